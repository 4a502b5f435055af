// Stations killed at chosen writes, and writes refused or failed: after the next open
// every live record is there exactly once, nothing deleted comes back, no blank record,
// and every write that did not happen says so.
#include <gtest/gtest.h>

#include <set>

#include "platform/file/FileSystem.h"
#include "platform/file/WriteHook.h"
#include "tests/storage/DbfTestTables.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"
#include "tests/support/UnknownFields.h"

using namespace dbftest;

namespace {

std::string Code(int i) { return std::to_string(i); }

class DbfKillTest : public DbfTest {
 protected:
  void TearDown() override {
    writehook::Reset();
    DbfTest::TearDown();
  }
  // n records numbered 1..n; those for which deleted(i) holds are marked deleted.
  std::string PutNumbered(int n, const std::function<bool(int)>& deleted) {
    DbfImage img = Menu();
    for (int i = 1; i <= n; ++i) img.Add({Code(i), "dish", std::to_string(i % 97), "T"}, deleted(i));
    return Put("t.KUV", img);
  }
  // The NO of every live record, in table order, as a fresh station sees them.
  std::vector<std::string> LiveAfterOpen(const std::string& path, std::string* problem) {
    std::vector<std::string> out;
    CDbf d;
    if (int cause = d.Open(path); cause != 0) {
      *problem = "does not open: " + std::to_string(cause);
      return out;
    }
    for (d.GoTop(); !d.IsEof() && d.RecordCount() > 0; d.Skip(1)) {
      std::string no = d.GetString("NO");
      if (no.empty()) *problem = "a blank record";
      out.push_back(no);
    }
    if (d.LiveCount() != static_cast<int>(out.size())) *problem = "the live count disagrees";
    return out;
  }
};

std::vector<std::string> Numbers(int n, const std::function<bool(int)>& keep) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i)
    if (keep(i)) out.push_back(Code(i));
  return out;
}

}  // namespace

// A pack rewrites the table in place; a station killed at any of its writes leaves the
// table as it was or packed, never a record twice or a deleted one back.
TEST_F(DbfKillTest, PackKilledAtItsWritesLosesAndDoublesNothing) {
  const int n = 2000;
  auto deleted = [](int i) { return i % 2 == 0 || i == 1; };
  const std::vector<std::string> live = Numbers(n, [&](int i) { return !deleted(i); });
  auto pack = [&] {
    CDbf d;
    if (d.Open("Y:\\t.KUV") != 0) return 1;
    return d.Pack() ? 0 : 2;
  };
  PutNumbered(n, deleted);
  const uint64_t total = CountWrites(pack);
  ASSERT_GE(total, 5u);
  for (uint64_t at : SpreadOver(total)) {
    const std::string path = PutNumbered(n, deleted);
    StationEnd end = RunKilledAt(at, pack);
    ASSERT_TRUE(end.killed) << at;
    std::string problem;
    EXPECT_EQ(LiveAfterOpen(path, &problem), live) << "killed before write " << at;
    EXPECT_EQ(problem, "") << "killed before write " << at;
    // Whatever the kill left, the next pack finishes the job.
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    d.Pack();
    EXPECT_EQ(d.RecordCount(), live.size()) << at;
    EXPECT_EQ(ListFolder("Y:\\*.pak").size(), 0u) << at;
  }
}

// A pack whose write fails part way puts the table back and says so; a station that had
// the table open before keeps working on it.
TEST_F(DbfKillTest, PackWhoseWriteFailsPutsTheTableBack) {
  const int n = 300;
  auto deleted = [](int i) { return i % 3 == 0; };
  const std::vector<std::string> live = Numbers(n, [&](int i) { return !deleted(i); });
  const std::string path = PutNumbered(n, deleted);
  const std::string before = Bytes("t.KUV");
  uint64_t total = 0;
  {
    writehook::Reset();
    CDbf probe;
    ASSERT_EQ(probe.Open(path, true), 0);
    ASSERT_TRUE(probe.Pack());
    total = writehook::Count();
  }
  for (uint64_t at = 1; at <= total; ++at) {
    PutNumbered(n, deleted);
    CDbf other;
    ASSERT_EQ(other.Open(path), 0);
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    writehook::Reset();
    writehook::FailAt(at, sysDiskFull);
    LastErrorCode() = 0;
    const bool packed = d.Pack();
    writehook::Reset();
    std::string problem;
    EXPECT_EQ(LiveAfterOpen(path, &problem), live) << "write " << at << " failed";
    EXPECT_EQ(problem, "") << at;
    if (!packed) {
      EXPECT_NE(LastErrorCode(), 0) << at;
      EXPECT_EQ(Bytes("t.KUV"), before) << "write " << at << " failed";
    }
    // The other station's handle still reads and writes the table.
    other.ReadCount();
    other.GoTop();
    EXPECT_EQ(other.GetString("NO"), "1") << at;
    EXPECT_TRUE(other.SetString("NAME", "soup")) << at;
  }
}

TEST_F(DbfKillTest, ZapKilledAtEachWriteLeavesTheTableWholeOrEmpty) {
  const int n = 50;
  auto deleted = [](int i) { return i == 1 || i == 7; };  // record 1 deleted: it must not come back
  const std::vector<std::string> live = Numbers(n, [&](int i) { return !deleted(i); });
  auto zap = [] {
    CDbf d;
    if (d.Open("Y:\\t.KUV") != 0) return 1;
    d.Zap();
    return 0;
  };
  PutNumbered(n, deleted);
  const uint64_t total = CountWrites(zap);
  ASSERT_EQ(total, 2u);  // the count with the end marker, the length
  for (uint64_t at = 1; at <= total; ++at) {
    const std::string path = PutNumbered(n, deleted);
    ASSERT_TRUE(RunKilledAt(at, zap).killed) << at;
    std::string problem;
    const std::vector<std::string> left = LiveAfterOpen(path, &problem);
    EXPECT_TRUE(left == live || left.empty()) << "killed before write " << at << ": " << left.size() << " records";
    EXPECT_EQ(problem, "") << at;
  }
}

TEST_F(DbfKillTest, AnAppendKilledAtEachWriteLeavesTheRecordWholeOrAbsent) {
  auto append = [] {
    CDbf d;
    if (d.Open("Y:\\t.KUV") != 0) return 1;
    d.AppendRecords(Menu().Record({"new", "rice", "5", "T"}), 1);
    return 0;
  };
  const std::vector<std::string> before = {"1", "2", "3"};
  std::vector<std::string> after = before;
  after.push_back("new");
  PutNumbered(3, [](int) { return false; });
  const uint64_t total = CountWrites(append);
  ASSERT_GE(total, 2u);
  for (uint64_t at = 1; at <= total; ++at) {
    const std::string path = PutNumbered(3, [](int) { return false; });
    ASSERT_TRUE(RunKilledAt(at, append).killed) << at;
    std::string problem;
    const std::vector<std::string> left = LiveAfterOpen(path, &problem);
    EXPECT_TRUE(left == before || left == after) << "killed before write " << at;
    EXPECT_EQ(problem, "") << at;
  }
}

// A record built whole goes in with one write: a kill leaves it complete or absent.
TEST_F(DbfKillTest, ARecordBuiltWholeIsAppendedInOneWrite) {
  std::string path = PutNumbered(2, [](int) { return false; });
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  std::string rec = d.BlankRecord();
  EXPECT_TRUE(d.FillString(&rec, "no", "A12"));
  EXPECT_TRUE(d.FillInt(&rec, "amount", -5));
  EXPECT_TRUE(d.FillInt(&rec, "flag", 1));
  {
    const ExpectUnknownField unknown("nope");
    EXPECT_FALSE(d.FillString(&rec, "nope", "x"));
  }
  EXPECT_EQ(rec, Menu().Record({"A12", "", "-5", "T"}));
  writehook::Reset();
  d.AppendRecords(rec, 1);
  EXPECT_EQ(writehook::Count(), 3u);  // the record behind an end marker, the count, its mark
  EXPECT_EQ(d.GetString("NO"), "A12");
  EXPECT_EQ(d.GetInt("AMOUNT"), -5);
}

// Every field and record write reports whether its bytes reached the file: refused while
// another station holds the lock, or failed, it returns false, changes nothing and leaves
// the cause.
TEST_F(DbfKillTest, FieldWritesReportRefusedAndFailedWrites) {
  const std::string path = PutNumbered(3, [](int) { return false; });
  struct Case {
    const char* what;
    std::function<bool(CDbf&)> write;
  } cases[] = {
      {"SetString", [](CDbf& d) { return d.SetString("NAME", "soup"); }},
      {"SetInt", [](CDbf& d) { return d.SetInt("AMOUNT", 42); }},
      {"SetBool", [](CDbf& d) { return d.SetBool("FLAG", false); }},
      {"SetMoney", [](CDbf& d) { return d.SetMoney("AMOUNT", 4200); }},
      {"PutRecord", [](CDbf& d) { return d.PutRecord(Menu().Record({"9", "x"})); }},
      {"Delete", [](CDbf& d) { return d.Delete(); }},
  };
  const std::string before = Bytes("t.KUV");
  {
    TableLockHolder holder(path);
    ASSERT_TRUE(holder.Holding());
    SleepRecorder sleeps;
    for (const Case& c : cases) {
      CDbf d;
      ASSERT_EQ(d.Open(path), 0);
      d.Go(2);
      LastErrorCode() = 0;
      EXPECT_FALSE(c.write(d)) << c.what;
      EXPECT_EQ(LastErrorCode(), 11) << c.what;
      EXPECT_EQ(Bytes("t.KUV"), before) << c.what;
    }
  }
  for (const Case& c : cases) {
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    d.Go(2);
    writehook::Reset();
    writehook::FailAt(1, sysDiskFull);
    LastErrorCode() = 0;
    EXPECT_FALSE(c.write(d)) << c.what;
    EXPECT_NE(LastErrorCode(), 0) << c.what;
    EXPECT_EQ(Bytes("t.KUV"), before) << c.what;
    writehook::Reset();
    EXPECT_TRUE(c.write(d)) << c.what << " once the lock is free";
    PutNumbered(3, [](int) { return false; });
  }
}
