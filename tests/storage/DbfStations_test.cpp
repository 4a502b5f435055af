// Several stations on one table: forked child processes stand in for the other stations.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/storage/DbfTestTables.h"
#include "tests/support/Process.h"

using namespace dbftest;

namespace {

// Another station half way through appending one record: it holds the header lock, with
// nothing written yet, until this station's first refused lock attempt lets it finish.
class PausedAppend {
 public:
  // The child process starts here and runs this lambda; the append hook runs inside AppendRecords,
  // signals inAppend_ and then blocks on go_. Exit code 1 means the open failed, 2 that the count
  // after the append was not countAfter, and 0 means success.
  PausedAppend(const std::string& path, const std::string& record, uint32_t countAfter)
      : station_([this, path, record, countAfter] {
          CDbf d;
          if (d.Open(path) != 0) return 1;
          CDbf::SetAppendHook([this] {
            inAppend_.Send();
            go_.Wait();
          });
          d.AppendRecords(record, 1);
          appended_.Send();
          return d.RecordCount() == countAfter ? 0 : 2;
        }) {}

  // Blocks until the child's hook has sent inAppend_ and returns what ProcessSignal::Wait reports,
  // so callers can assert that the child is paused inside its append.
  bool Holding() { return inAppend_.Wait(); }
  // From now on this station's first refusal releases the other one; the sleeps taken.
  const std::vector<unsigned>& ReleaseAtFirstRefusal() {
    // Only the first recorded sleep (call 1) sends go_ and then waits for appended_, so the child
    // has finished its append before this station retries. Later sleeps are only recorded, without
    // any pause.
    sleeps_.emplace([this](int call) {
      if (call == 1) {
        go_.Send();
        appended_.Wait();
      }
    });
    // The reference points into sleeps_ and stays valid while this object lives, until
    // ReleaseAtFirstRefusal is called again.
    return sleeps_->sleeps;
  }
  // Returns the child's exit code: 0, 1 or 2 as described at the constructor.
  int Wait() { return station_.Wait(); }

 private:
  ProcessSignal inAppend_, go_, appended_;
  // The child's lambda uses the three signals, so station_ must stay declared after them, because
  // members are constructed in declaration order.
  ChildProcess station_;
  // Stays empty until ReleaseAtFirstRefusal; from then on, this process's lock-retry sleeps go to
  // the recorder.
  std::optional<SleepRecorder> sleeps_;
};

}  // namespace

TEST_F(DbfTest, WriteWhileAnotherStationHoldsTheHeaderLockGivesUpAfterItsWholeWait) {
  DbfImage img = Menu();
  std::string path = Put("t.KUV", img.Add({"1", "tea"}));
  std::string before = Bytes("t.KUV");
  ProcessSignal locked, done;
  ChildProcess station([&] {
    CDbf d;
    if (d.Open(path) != 0) return 1;
    // The child takes the header lock and holds it until done arrives, so every attempt this
    // station makes is refused.
    d.LockHeader();
    locked.Send();
    done.Wait();
    d.UnlockHeader();
    return 0;
  });
  ASSERT_TRUE(locked.Wait());
  // Sleeps are recorded rather than taken, so the whole retry wait passes at once.
  SleepRecorder sleeps;
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  // Cleared so that the error code checked below is the one set by the refused SetString.
  LastErrorCode() = 0;
  EXPECT_FALSE(d.SetString("NAME", "coffee"));
  // With the default of 10 retries, the pauses must add up to 11 × CQFile::kMillisecondsPerRetry.
  EXPECT_EQ(WholeWaitInShortPauses(sleeps.sleeps), "");
  EXPECT_EQ(LastErrorCode(), 11);
  EXPECT_EQ(Bytes("t.KUV"), before);  // nothing written
  EXPECT_EQ(d.GetString("NAME"), "tea");  // reads are not refused
  done.Send();
  EXPECT_EQ(station.Wait(), 0);
  // After the child has unlocked and exited, the same write goes through.
  d.SetString("NAME", "coffee");
  EXPECT_EQ(d.GetString("NAME"), "coffee");
}

TEST_F(DbfTest, AnAppendHoldingTheHeaderLockMakesAnotherStationsWriteWait) {
  DbfImage img = Menu();
  std::string path = Put("t.KUV", img.Add({"1", "tea"}));
  // The table has one record, so the child expects a count of 2 after appending "rice".
  PausedAppend station(path, img.Record({"2", "rice"}), 2);
  ASSERT_TRUE(station.Holding());
  // The first refusal lets the appending station finish; the retry then succeeds.
  station.ReleaseAtFirstRefusal();
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  d.SetString("NAME", "coffee");
  // Two attempts: the first was refused while the child appended, and the retry after the hook
  // released it succeeded.
  EXPECT_EQ(d.File().LastLockAttempts(), 2u);
  EXPECT_EQ(station.Wait(), 0);
  EXPECT_EQ(d.GetString("NAME"), "coffee");
  // ReadCount reads the file again, so it sees the child's record as well as this station's.
  EXPECT_EQ(d.ReadCount(), 2);
  d.Go(2);
  EXPECT_EQ(d.GetString("NAME"), "rice");
}

TEST_F(DbfTest, AppendingStationWaitsForAnotherStationsWriteLock) {
  std::string path = Put("t.KUV", Menu().Add({"1"}));
  ProcessSignal holding, release;
  ChildProcess station([&] {
    CQFile f;
    // The raw file locks bytes 0 to 3; TryLock gives 0 on success, and anything else ends the
    // child with code 1.
    if (!f.Open(path, CFile::modeReadWrite | CFile::shareDenyNone) || f.TryLock(0, 4) != 0) return 1;
    holding.Send();
    release.Wait();
    return f.Unlock(0, 4);
  });
  ASSERT_TRUE(holding.Wait());
  // Rounds of 11 attempts follow one another without limit; let go in the second round.
  SleepRecorder sleeps([&](int call) {
    if (call == 15) release.Send();
    if (call > 15) SleepMilliseconds(5);
  });
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.AppendBlank();
  // At least 15 sleeps shows that the append kept trying past the first round of 11.
  EXPECT_GE(sleeps.sleeps.size(), 15u);
  EXPECT_EQ(station.Wait(), 0);
  // The two live records are the original one and the blank one appended here.
  EXPECT_EQ(d.ReadCount(), 2);
}

TEST_F(DbfTest, ExclusiveOpensBetweenStations) {
  std::string path = Put("t.KUV", Menu().Add({"1"}));
  {
    ProcessSignal open, done;
    ChildProcess station([&] {
      CDbf d;
      if (d.Open(path, false) != 0) return 1;
      open.Send();
      done.Wait();
      return 0;
    });
    ASSERT_TRUE(open.Wait());
    CDbf d;
    // A shared open held elsewhere refuses an exclusive open, and the cursor stays closed.
    EXPECT_EQ(d.Open(path, true), causeSharingViolation);
    EXPECT_FALSE(d.IsOpen());
    // A second shared open is still allowed.
    EXPECT_EQ(d.Open(path, false), 0);
    done.Send();
    EXPECT_EQ(station.Wait(), 0);
  }
  {
    ProcessSignal open, done;
    ChildProcess station([&] {
      CDbf d;
      if (d.Open(path, true) != 0) return 1;
      open.Send();
      done.Wait();
      return 0;
    });
    ASSERT_TRUE(open.Wait());
    CDbf d;
    // An exclusive open held elsewhere refuses shared and exclusive opens alike.
    EXPECT_EQ(d.Open(path, false), causeSharingViolation);
    EXPECT_EQ(d.Open(path, true), causeSharingViolation);
    done.Send();
    EXPECT_EQ(station.Wait(), 0);
    // Once the child has exited and its open is gone, the exclusive open succeeds.
    EXPECT_EQ(d.Open(path, true), 0);
  }
}

TEST_F(DbfTest, TwoStationsAppendingAtOnceBothGetTheirRecords) {
  DbfImage img = Menu();
  std::string path = Put("t.KUV", img.Add({"0"}));
  ProcessSignal inAppend, go;
  ChildProcess first([&] {
    CDbf d;
    if (d.Open(path) != 0) return 1;
    // The child pauses inside its append until this station's first refused lock attempt sends go.
    CDbf::SetAppendHook([&] {
      inAppend.Send();
      go.Wait();
    });
    d.AppendBlank();
    d.SetString("NO", "A");
    return 0;
  });
  ASSERT_TRUE(inAppend.Wait());
  SleepRecorder sleeps([&](int call) {
    // The first sleep releases the child; every sleep takes a real 5 ms so the child can finish.
    if (call == 1) go.Send();
    SleepMilliseconds(5);
  });
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.AppendBlank();  // waits for the first station's header lock, then recounts
  d.SetString("NO", "B");
  EXPECT_EQ(first.Wait(), 0);
  // 3 = the starting record "0" + the child's "A" + this station's "B".
  EXPECT_EQ(d.RecordCount(), 3u);
  EXPECT_EQ(DbfImage::GetCount(Bytes("t.KUV")), 3u);
  EXPECT_EQ(d.ReadCount(), 3);
  d.Go(2);
  // The child started appending first, so its record is number 2.
  EXPECT_EQ(d.GetString("NO"), "A");
  d.Go(3);
  EXPECT_EQ(d.GetString("NO"), "B");
}

TEST_F(DbfTest, FourStationsAppendingFiveHundredRecordsEach) {
  // The record length is 1 + 2 + 5 + 9 = 17 bytes, counting the deletion flag.
  DbfImage img({{"STATION", 'C', 2}, {"SEQ", 'N', 5}, {"NAME", 'C', 9}});
  std::string path = Put("log.KUV", img);
  constexpr int kStations = 4, kEach = 500;
  std::vector<std::unique_ptr<ChildProcess>> stations;
  ProcessSignal start;
  for (int s = 0; s < kStations; ++s) {
    stations.push_back(std::make_unique<ChildProcess>([&, s] {
      // In the children, each retry pause becomes a real 1 ms sleep.
      CQFile::SetSleepHook([](unsigned) { SleepMilliseconds(1); });  // waits, only shorter
      CDbf d;
      if (d.Open(path) != 0) return 1;
      start.Wait();
      for (int i = 0; i < kEach; ++i) {
        // Even stations (0 and 2) append whole records and odd stations (1 and 3) append blank
        // ones.
        if (s % 2 == 0) {
          d.AppendRecords(img.Record({"S" + std::to_string(s), std::to_string(i), "whole"}), 1);
        } else {
          d.AppendBlank();  // a blank record; its fields are filled by locked writes
        }
      }
      return 0;
    }));
  }
  // One start signal goes to each station, so all of them begin together.
  for (int s = 0; s < kStations; ++s) start.Send();
  for (auto& st : stations) EXPECT_EQ(st->Wait(), 0);

  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.RecordCount(), static_cast<uint32_t>(kStations * kEach));
  EXPECT_EQ(d.LiveCount(), kStations * kEach);
  std::string file = Bytes("log.KUV");
  size_t whole = static_cast<size_t>(img.HeaderLength() + kStations * kEach * img.RecordLength());
  EXPECT_TRUE(file.size() == whole || file.size() == whole + 1) << file.size();
  std::map<std::string, std::vector<int>> seen;
  int blanks = 0;
  for (d.GoTop(); !d.IsEof(); d.Skip(1)) {
    std::string rec = d.GetRecords(1);
    ASSERT_EQ(rec.size(), static_cast<size_t>(img.RecordLength()));
    // A blank record is all spaces, including its deletion flag.
    if (rec == std::string(rec.size(), ' ')) {
      ++blanks;
      continue;
    }
    ASSERT_EQ(d.GetString("NAME"), "whole");
    seen[d.GetString("STATION")].push_back(d.GetInt("SEQ"));
  }
  // 2 odd stations × 500 = 1000 blank records.
  EXPECT_EQ(blanks, kStations / 2 * kEach);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kStations / 2));
  for (auto& [station, seqs] : seen) {
    ASSERT_EQ(seqs.size(), static_cast<size_t>(kEach)) << station;
    // Each station appends in sequence, so its SEQ values are expected to appear as 0 to 499 in
    // file order.
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seqs[i], i) << station;  // each station's order kept
  }
}

TEST_F(DbfTest, PackKeepsTheRecordsAnotherStationAppendedSinceItCounted) {
  DbfImage img = Menu();
  // Records 1, 2 (deleted) and 3.
  std::string path = Put("p.KUV", img.Add({"1"}).Add({"2"}, true).Add({"3"}));
  CDbf packer, other;
  ASSERT_EQ(packer.Open(path), 0);
  // Both cursors count the table at open, so packer still counts 3 records when it packs.
  ASSERT_EQ(other.Open(path), 0);
  // The table now holds six slots: 1, 2*, 3, 4, 5* and 6, where * marks a deleted record.
  other.AppendRecords(img.Record({"4"}) + img.Record({"5"}, true) + img.Record({"6"}), 3);
  EXPECT_TRUE(packer.Pack());
  EXPECT_EQ(DbfImage::GetCount(Bytes("p.KUV")), 4u);
  // Pack leaves no end marker: the header plus 4 × 16 bytes.
  EXPECT_EQ(Bytes("p.KUV").size(), static_cast<size_t>(img.HeaderLength() + 4 * img.RecordLength()));
  std::vector<std::string> kept;
  for (packer.GoTop(); !packer.IsEof(); packer.Skip(1)) kept.push_back(packer.GetString("NO"));
  EXPECT_EQ(kept, (std::vector<std::string>{"1", "3", "4", "6"}));
  EXPECT_EQ(packer.LiveCount(), 4);
}

// Pack and Zap wait for another station's append to finish and then work on the table
// it left, instead of cutting or overwriting what the append writes.
TEST_F(DbfTest, PackAndZapWaitForAnotherStationsAppend) {
  struct Case {
    const char* name;
    std::function<void(CDbf&)> run;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"pack", [](CDbf& d) { EXPECT_TRUE(d.Pack()); }, {"1", "9"}},
      {"zap", [](CDbf& d) { d.Zap(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbfImage img = Menu();
    std::string path = Put("t.KUV", img.Add({"1"}).Add({"2"}, true));
    // The table starts with two records, so the child expects a count of 3 after appending "9".
    PausedAppend station(path, img.Record({"9"}), 3);
    ASSERT_TRUE(station.Holding());
    const std::vector<unsigned>& sleeps = station.ReleaseAtFirstRefusal();
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    c.run(d);
    EXPECT_EQ(station.Wait(), 0);
    // At least one refused attempt shows that this station waited for the append.
    EXPECT_GE(sleeps.size(), 1u);
    const std::string file = Bytes("t.KUV");
    EXPECT_EQ(DbfImage::GetCount(file), c.left.size());
    std::vector<std::string> left;
    CDbf check;
    ASSERT_EQ(check.Open(path), 0);
    // The count check keeps the loop from reading records of a table that Zap left empty.
    for (check.GoTop(); check.RecordCount() > 0 && !check.IsEof(); check.Skip(1))
      left.push_back(check.GetString("NO"));
    EXPECT_EQ(left, c.left);
  }
}

// A station opening the table while another appends reads the count before the append and
// the records after it; that is a table in use, not a damaged one, and its writes go on.
TEST_F(DbfTest, OpeningWhileAnotherStationAppendsNeverFindsTheTableDamaged) {
  DbfImage img = Menu();
  // The table starts empty; the child appends 400 one-record batches.
  const std::string path = Put("t.KUV", img);
  constexpr int kAppends = 400;
  ProcessSignal start;
  ChildProcess appender([&] {
    CDbf d;
    if (d.Open(path) != 0) return 1;
    start.Wait();
    for (int i = 0; i < kAppends; ++i) d.AppendRecords(img.Record({"1", "tea"}), 1);
    return 0;
  });
  start.Send();
  int damaged = 0, opens = 0;
  // Opens a fresh cursor again and again until it sees every append counted.
  for (;;) {
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    ++opens;
    // Damaged is checked on each open, and the total count must stay 0.
    if (d.Damaged()) ++damaged;
    if (d.RecordCount() >= kAppends) break;
  }
  EXPECT_EQ(appender.Wait(), 0);
  EXPECT_EQ(damaged, 0) << "of " << opens << " opens";
}
