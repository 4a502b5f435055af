// The room code's writes when another station holds a table's lock, when a write fails,
// and when the station is killed at one of them: each reports its failure and changes
// nothing, and what a killed station leaves opens again with no blank record.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/file/WriteHook.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

std::string Kind(const char* kind, const std::string& room) {
  return std::string("Y:\\zovur\\tmp\\") + kind + "\\" + kind + room + ".KUV";
}
const char* const kReadroom = "Y:\\zovur\\run\\readroom.KUV";
const char* const kFoodnum = "Y:\\zovur\\food\\foodnum.KUV";
const char* const kWorkroom = "Y:\\zovur\\run\\workroom.KUV";

// No thread runs in this fixture: stations are forked from it.
class RoomWritesTest : public ::testing::Test {
 protected:
  RoomWritesTest() {
    LogInOperator();
    CQFile::SetSleepHook([](unsigned) {});  // a refused lock gives up at once
  }
  ~RoomWritesTest() override {
    CQFile::SetSleepHook({});
    writehook::Reset();
    proc.UnlockRoom();
  }

  // The room claimed and open with one order line, as the current room.
  void OpenWithALine(const std::string& room) {
    ASSERT_EQ(proc.LockRoom(room), 0);
    cur_room_no = room;
    ASSERT_GE(proc.LoadRoomInfo(room), 0);
    ASSERT_EQ(proc.OpenTable(room), 0);
    CDbf food;
    ASSERT_EQ(food.Open(Kind("food", room)), 0);
    std::string line = food.BlankRecord();
    food.FillString(&line, "no", "0001   1");
    food.FillString(&line, "food_no", "0101");
    food.FillInt(&line, "money", 1800);
    food.AppendRecords(line, 1);
    food.Close();
    ASSERT_EQ(proc.SetRoomStatus(room, 3), 3);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
  }
  std::string Bytes(const std::string& windowsPath) const { return ReadTextFile(shop.Local(windowsPath)); }

  // Tables open in A03 and A01 with a line of one key each, both let go and the files
  // kept for PutBack.
  void TwoTablesKept() {
    ASSERT_NO_FATAL_FAILURE(OpenWithALine("A03"));
    ASSERT_NO_FATAL_FAILURE(OpenWithALine("A01"));
    proc.UnlockRoom();
    std::filesystem::copy(shop.root(), saved_.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // The kept files back, A01 claimed and current as the bill view leaves it.
  void PutBack() {
    proc.UnlockRoom();
    std::filesystem::remove_all(shop.root());
    std::filesystem::copy(saved_.path(), shop.root(), std::filesystem::copy_options::recursive);
    ASSERT_EQ(proc.LockRoom("A01"), 0);
    cur_room_no = "A01";
    ASSERT_GE(proc.LoadRoomInfo("A01"), 0);
    ASSERT_EQ(proc.LoadRoomFiles("A01"), 0);
  }
  // Claimed as an operator opens the room, then let go.
  static void Claim(const std::string& room) {
    CProc station;
    EXPECT_EQ(station.LockRoom(room), 0) << room;
    station.UnlockRoom();
  }

  // "" when every record of the table is live-or-deleted with a non-blank key field.
  static std::string Blanks(const std::string& windowsPath, const char* key) {
    CDbf t;
    if (int cause = t.Open(windowsPath); cause != 0) return "does not open: " + std::to_string(cause);
    for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
      if (t.GetString(key).empty()) return "a blank record";
    return "";
  }

  ShopInstallation shop;
  CProc proc;
  TempDir saved_;
};

}  // namespace

// Another station holds the table's lock for longer than a write waits: each operation
// reports failure, writes nothing, and leaves the file-error cause.
TEST_F(RoomWritesTest, AStationHoldingTheLockMakesEachOperationFailAndChangeNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenWithALine("A01"));
  struct Case {
    const char* what;
    std::string held;
    std::function<bool()> fails;  // true when the operation reported its failure
    std::string untouched;        // a file that must keep its bytes besides the held one
  } cases[] = {
      {"room status", kReadroom, [&] { return proc.SetRoomStatus("A02", 3) == -1; }, ""},
      {"freeing a settled room", kReadroom, [&] {
         return proc.SetRoomStatus("A01", 1) == -1;
       }, ""},
      {"transfer", kReadroom, [&] { return MoveTableTo(proc, "201", nullptr) == 7 && cur_room_no.Get() == "A01"; },
       Kind("food", "A01")},
      {"guests and waiter", Kind("bill", "A01"), [&] { return proc.SetGuestsAndWaiter("A01", 6) == 1; }, kReadroom},
      {"quota deduction", kFoodnum, [&] {
         proc.messages = "菜品";
         return proc.DeductFoodStock("0207", 1, 0) == 1 && proc.messages == "菜品\nfoodnum.KUV\n共享冲突!";
       }, ""},
      {"holder mark", kReadroom, [&] { return proc.MarkRoomHolder("A02") == 1; }, ""},
      {"station status", kWorkroom, [&] { return proc.SetWorkroomStatus(1) == causeSharingViolation; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Bytes(c.held);
    const std::string otherBefore = c.untouched.empty() ? "" : Bytes(c.untouched);
    TableLockHolder holder(c.held);
    ASSERT_TRUE(holder.Holding());
    LastErrorCode() = 0;
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(FailureCause(), causeSharingViolation);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(Bytes(c.held), before);
    if (!c.untouched.empty()) {
      EXPECT_EQ(Bytes(c.untouched), otherBefore);
    }
  }
  EXPECT_EQ(Column(Kind("food", "201"), "no"), std::vector<std::string>{});
}

// A station killed at any write while it opens a table leaves room files that open, and
// no blank bill; a write made to fail makes the opening report it.
TEST_F(RoomWritesTest, OpeningATableKilledOrFailedAtEachWriteLeavesFilesThatOpen) {
  ASSERT_EQ(proc.LockRoom("A03"), 0);
  cur_room_no = "A03";
  ASSERT_GE(proc.LoadRoomInfo("A03"), 0);
  auto open = [] {
    CProc station;
    return station.OpenTable("A03");
  };
  const uint64_t total = CountWrites(open);
  ASSERT_GE(total, 10u);  // six copies of two changes each, and bill record 1
  for (uint64_t at = 1; at <= total; ++at) {
    SCOPED_TRACE("write " + std::to_string(at));
    ASSERT_TRUE(RunKilledAt(at, open).killed);
    for (const char* kind : {"room", "bill", "food", "feel", "pay", "work"}) {
      CDbf t;
      EXPECT_EQ(t.Open(Kind(kind, "A03")), 0) << kind;
    }
    EXPECT_EQ(Blanks(Kind("bill", "A03"), "room_no"), "");

    writehook::Reset();
    writehook::FailAt(at, sysDiskFull);
    const int result = proc.OpenTable("A03");
    // The first two changes copy the hold file, and a hold file already there serves.
    if (at > 2) {
      EXPECT_NE(result, 0);
    }
    writehook::Reset();
    EXPECT_EQ(Blanks(Kind("bill", "A03"), "room_no"), "");
  }
}

// A new dish's quota record and a new station's status line go in whole: a station killed
// at any write leaves the record complete or absent, never a blank that sells the dish
// out or names no station.
TEST_F(RoomWritesTest, NewQuotaAndStationRecordsKilledAtEachWriteAreWholeOrAbsent) {
  struct Case {
    const char* what;
    const char* table;
    const char* key;
    std::function<int()> write;
    std::function<bool(CDbf&)> whole;  // on the new record, when there is one
  } cases[] = {
      {"quota", kFoodnum, "food_no", [] { return CProc().DeductFoodStock("0999", 2, 10); },
       [](CDbf& t) { return t.GetInt("food_num") == 10 || t.GetInt("food_num") == 8; }},
      {"station status", kWorkroom, "work_no", [] {
         station_no = "0009";
         user_no = "1001";
         return CProc().SetWorkroomStatus(1);
       }, [](CDbf& t) { return t.GetString("user_no") == "1001" && t.GetInt("status") == 1; }},
  };
  for (const Case& c : cases) {
    const std::string pristine = Bytes(c.table);
    const uint64_t total = CountWrites(c.write);
    ASSERT_GE(total, 1u) << c.what;
    for (uint64_t at = 1; at <= total; ++at) {
      SCOPED_TRACE(std::string(c.what) + ", write " + std::to_string(at));
      ASSERT_TRUE(WriteWholeFile(c.table, pristine));
      ASSERT_TRUE(RunKilledAt(at, c.write).killed);
      EXPECT_EQ(Blanks(c.table, c.key), "");
      CDbf t;
      ASSERT_EQ(t.Open(c.table), 0);
      const bool added = t.LocateFirst(c.key, '=', c.what == std::string("quota") ? "0999" : "0009") == 0;
      if (added) {
        EXPECT_TRUE(c.whole(t));
      }
    }
    ASSERT_TRUE(WriteWholeFile(c.table, pristine));
  }
}

// A transfer whose write fails at any point before it is done leaves the table where it
// was: both rooms keep their statuses, the target holds no line, the source all of its.
TEST_F(RoomWritesTest, ATransferWhoseWriteFailsAnywhereLeavesTheTableWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(OpenWithALine("A01"));
  const std::vector<std::string> sourceLines = Column(Kind("food", "A01"), "no");
  auto transferFailingAt = [this](uint64_t at) {
    return [this, at] {
      writehook::Reset();
      writehook::FailAt(at, sysDiskFull);
      return MoveTableTo(proc, "201", nullptr);
    };
  };
  // A failed transfer changes nothing, so every write is tried from the same start until
  // the first that comes after the table has moved.
  uint64_t failed = 0;
  for (uint64_t at = 1; at <= 500; ++at) {
    SCOPED_TRACE("write " + std::to_string(at));
    const int result = RunInChild(transferFailingAt(at));
    if (result == 0) {
      // Reported done: then it is done, in both rooms.
      EXPECT_EQ(ReadroomField("A01", "status"), "1");
      EXPECT_EQ(ReadroomField("201", "status"), "3");
      EXPECT_EQ(Column(Kind("food", "201"), "no"), sourceLines);
      break;
    }
    ++failed;
    EXPECT_TRUE(result == 2 || result == 6 || result == 7) << result;
    EXPECT_EQ(ReadroomField("A01", "status"), "3");
    EXPECT_EQ(ReadroomField("201", "status"), "1");
    EXPECT_EQ(Column(Kind("food", "201"), "no"), std::vector<std::string>{});
    EXPECT_EQ(Column(Kind("food", "A01"), "no"), sourceLines);
  }
  EXPECT_GE(failed, 8u);  // the claim, the working set, the lines and both statuses
}

// A transfer into a free table and into a table in use (whose line has the moved line's
// key), killed before each of its writes; then each room is claimed as an operator opens
// it, in either order. The table stands open in exactly one room: moved, the target holds
// its own lines and the moved ones and the source is free; else the target is as it was
// and the source open. The source's files keep their lines either way, the operator is
// told when a claim finished the transfer, and nothing is left to finish.
TEST_F(RoomWritesTest, AKilledTransferLandsInOneRoom) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(TwoTablesKept());
  const std::vector<std::string> sourceLines = Column(Kind("food", "A01"), "no", false);
  std::vector<std::string> told;
  printing::Prompts().message = [&](CProc&, const std::string& text) { told.push_back(text); };
  const std::string journal = shop.Local("Y:\\zovur\\tmp\\move\\moveA01.jnl");
  struct Target {
    std::string room, status;
    std::vector<std::string> before, after;  // its order-line keys
  };
  const std::vector<Target> targets = {
      {"A05", "1", {}, {"0001   1"}},
      {"A03", "3", {"0001   1"}, {"0001   1", "0001   2"}},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.room);
    const auto move = [this, room = t.room] { return MoveTableTo(proc, room, nullptr); };
    ASSERT_NO_FATAL_FAILURE(PutBack());
    const uint64_t total = CountWrites(move);
    ASSERT_GT(total, 8u);
    EXPECT_EQ(Column(Kind("food", t.room), "no", false), t.after);
    std::set<bool> outcomes;
    for (uint64_t n = 1; n <= total; ++n) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      ASSERT_NO_FATAL_FAILURE(PutBack());
      const StationEnd end = RunKilledAt(n, move);
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      proc.UnlockRoom();
      told.clear();
      if (n % 2) {
        Claim("A01");
        Claim(t.room);
      } else {
        Claim(t.room);
        Claim("A01");
      }
      const std::string source = ReadroomField("A01", "status"), target = ReadroomField(t.room, "status");
      const bool moved = source == "1";
      outcomes.insert(moved);
      EXPECT_EQ(source, moved ? "1" : "3");
      EXPECT_EQ(target, moved ? "3" : t.status) << "the table open in both rooms or in none";
      const std::vector<std::string> keys = Column(Kind("food", t.room), "no", false);
      if (moved || t.status == "3") {
        EXPECT_EQ(keys, moved ? t.after : t.before);
      } else {
        EXPECT_LE(keys.size(), 0u) << "a free target holds lines";
      }
      EXPECT_EQ(Column(Kind("food", "A01"), "no", false), sourceLines);
      EXPECT_FALSE(fs::exists(journal));
      EXPECT_LE(told.size(), 1u);
      if (!told.empty()) {
        EXPECT_NE(told[0].find("A01 转台到 " + t.room), std::string::npos) << told[0];
      }
      told.clear();
      Claim("A01");
      Claim(t.room);
      EXPECT_TRUE(told.empty()) << "finished twice";
    }
    EXPECT_EQ(outcomes.size(), 2u);
  }
  printing::Prompts() = printing::DefaultPrompts();
}

// A transfer into a table in use killed with the moved line in the target and the
// statuses not yet written; the target's claim that finishes it is itself killed before
// each of its writes. The next claims still finish it once: the moved line once in the
// target, the target open, the source free.
TEST_F(RoomWritesTest, AFinishingClaimKilledIsFinishedByTheNext) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(TwoTablesKept());
  printing::Prompts().message = [](CProc&, const std::string&) {};
  const std::vector<std::string> moved = {"0001   1", "0001   2"};
  const auto move = [this] { return MoveTableTo(proc, "A03", nullptr); };
  ASSERT_NO_FATAL_FAILURE(PutBack());
  const uint64_t transferWrites = CountWrites(move);
  bool found = false;
  for (uint64_t n = 1; n <= transferWrites && !found; ++n) {
    ASSERT_NO_FATAL_FAILURE(PutBack());
    ASSERT_TRUE(RunKilledAt(n, move).killed);
    found = Column(Kind("food", "A03"), "no", false) == moved && ReadroomField("A01", "status") == "3";
  }
  ASSERT_TRUE(found) << "no kill leaves the line moved and the statuses unwritten";
  proc.UnlockRoom();
  TempDir killed;
  fs::copy(shop.root(), killed.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto claimTarget = [] {
    CProc station;
    return station.LockRoom("A03") == 0 ? 0 : 3;
  };
  const uint64_t total = CountWrites(claimTarget);
  ASSERT_GT(total, 3u);
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("claim killed before write " + std::to_string(n) + " of " + std::to_string(total));
    fs::remove_all(shop.root());
    fs::copy(killed.path(), shop.root(), fs::copy_options::recursive);
    const StationEnd end = RunKilledAt(n, claimTarget);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    Claim("A03");
    Claim("A01");
    EXPECT_EQ(Column(Kind("food", "A03"), "no", false), moved);
    EXPECT_EQ(ReadroomField("A03", "status"), "3");
    EXPECT_EQ(ReadroomField("A01", "status"), "1");
    EXPECT_FALSE(fs::exists(shop.Local("Y:\\zovur\\tmp\\move\\moveA01.jnl")));
  }
  printing::Prompts() = printing::DefaultPrompts();
}
