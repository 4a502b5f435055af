// Claiming rooms: the lock file between stations (real processes), the hold handed to
// the table-lock thread, the holder mark and the current room's identity.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Process.h"

namespace {

class RoomLockTest : public ::testing::Test {
 protected:
  ShopInstallation shop;
  CProc proc;
};

TEST_F(RoomLockTest, LockMarksHolderAndUnlockLetsAnotherStationIn) {
  ASSERT_EQ(proc.LockRoom(" A01 "), 0);
  EXPECT_GT(room_lock_handle.load(), 0);
  EXPECT_EQ(hold_request.load(), 1);
  EXPECT_EQ(hold_path.Get(), "Y:\\zovur\\tmp\\room\\roomA01.KUV");
  EXPECT_EQ(ReadroomField("A01", "work_no"), "0001");
  EXPECT_EQ(ReadroomField("A01", "user_name"), "未登录!");

  // Another station (a process) is refused while this one holds the room.
  EXPECT_EQ(RunInChild([] {
              CProc other;
              station_no = "0002";
              return other.LockRoom("A01");
            }),
            2);
  proc.UnlockRoom();
  EXPECT_EQ(room_lock_handle.load(), -1);
  EXPECT_EQ(hold_request.load(), 0);
  EXPECT_TRUE(hold_path.IsEmpty());
  EXPECT_EQ(RunInChild([] {
              CProc other;
              station_no = "0002";
              LogInOperator("2002", "李四");
              const int r = other.LockRoom("A01");
              other.UnlockRoom();
              return r;
            }),
            0);
  EXPECT_EQ(ReadroomField("A01", "work_no"), "0002");
  EXPECT_EQ(ReadroomField("A01", "user_name"), "李四");
}

TEST_F(RoomLockTest, TypedNumbersThatAreNoRoomNeverNameAFile) {
  for (const std::string room : {"ZZ9", "..", "../x", "A0\\1", "", "A01/"}) {
    SCOPED_TRACE(room);
    EXPECT_EQ(proc.LockRoom(room), 2);
    EXPECT_EQ(room_lock_handle.load() > 0, false);
    EXPECT_EQ(hold_request.load(), 0);
  }
  EXPECT_FALSE(shop.Exists("Y:\\zovur\\tmp\\lock\\lockZZ9.KUV"));
  EXPECT_FALSE(shop.Exists("Y:\\zovur\\tmp\\lock\\lock...KUV"));
  EXPECT_FALSE(shop.Exists("Y:\\zovur\\tmp\\x.KUV"));
}

TEST_F(RoomLockTest, TmpFolderThatIsNotExactlyAFolderCannotBeMade) {
  tmp_path = "Y:\\zovur\\tmp\\.hidden";  // a dot folder does not count as present
  std::filesystem::create_directories(shop.Local("Y:\\zovur\\tmp") + "/.hidden");
  EXPECT_EQ(proc.LockRoom("A01"), 1);
  EXPECT_EQ(hold_request.load(), 0);
}

TEST_F(RoomLockTest, ProcessesRacingForOneRoomLeaveExactlyOneHolder) {
  constexpr int kStations = 4;
  ProcessSignal start, finish;
  ProcessSignal tried[kStations];
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < kStations; ++i) {
    children.push_back(std::make_unique<ChildProcess>([&, i] {
      CProc station;
      station_no = "000" + std::to_string(i + 1);
      start.Wait();
      const int r = station.LockRoom("A05");
      tried[i].Send(static_cast<char>('0' + r));
      finish.Wait();
      return r;
    }));
  }
  for (int i = 0; i < kStations; ++i) start.Send();
  int winners = 0;
  std::string winner;
  for (int i = 0; i < kStations; ++i) {
    char r = 0;
    ASSERT_TRUE(tried[i].Wait(20000, &r));
    EXPECT_TRUE(r == '0' || r == '2') << r;
    if (r == '0') {
      ++winners;
      winner = "000" + std::to_string(i + 1);
    }
  }
  EXPECT_EQ(winners, 1);
  // Every loser reads the holder from readroom.KUV.
  EXPECT_EQ(ReadroomField("A05", "work_no"), winner);
  for (int i = 0; i < kStations; ++i) finish.Send();
  int zeros = 0;
  for (auto& c : children) zeros += c->Wait() == 0;
  EXPECT_EQ(zeros, 1);
}

TEST_F(RoomLockTest, HoldPassesBetweenTheLockThreadAndAnotherStation) {
  // The other station starts before this one opens anything, so it shares no handle.
  ProcessSignal held, tried, released;
  ChildProcess other([&] {
    held.Wait();
    CDbf hold;
    const bool refused = hold.Open("Y:\\zovur\\tmp\\room\\roomA02.KUV", true) != 0;
    tried.Send(refused ? 'r' : 'h');
    released.Wait();
    return hold.Open("Y:\\zovur\\tmp\\room\\roomA02.KUV", true) == 0 ? 0 : 1;
  });
  TableLockRunner thread;
  LogInOperator();
  ASSERT_EQ(proc.LockRoom("A02"), 0);
  cur_room_no = "A02";
  // The hold file does not exist before the table is opened: nothing is held yet.
  ASSERT_EQ(proc.LoadRoomInfo("A02"), 1);
  EXPECT_EQ(proc.OpenRoomTablesIfLocked("A02"), 2);
  ASSERT_EQ(proc.OpenTable("A02"), 0);
  ASSERT_TRUE(WaitFor([] { return hold_held.load() == 1; }));
  EXPECT_EQ(proc.OpenRoomTablesIfLocked("A02"), 0);
  proc.CloseRoomTables();

  held.Send();
  char r = 0;
  ASSERT_TRUE(tried.Wait(20000, &r));
  EXPECT_EQ(r, 'r');

  proc.UnlockRoom();
  ASSERT_TRUE(WaitFor([] { return hold_held.load() == 0; }));
  EXPECT_EQ(proc.OpenRoomTablesIfLocked("A02"), 2);
  released.Send();
  EXPECT_EQ(other.Wait(), 0);
}

// On a loaded machine the table-lock thread may first run after a table is opened: the
// screens and the send wait for it instead of taking the room for another station's.
TEST_F(RoomLockTest, AHoldAskedForBeforeTheLockThreadFirstRunsIsWaitedFor) {
  LogInOperator();
  ASSERT_EQ(proc.LockRoom("A03"), 0);
  ASSERT_EQ(proc.OpenTable("A03"), 0);
  // No thread started: nothing to wait for.
  EXPECT_FALSE(WaitForRoomHold());
  std::thread late;
  ASSERT_TRUE(StartTableLockThread([&late](std::function<void()> body) {
    late = std::thread([body = std::move(body)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      body();
    });
    return true;
  }));
  EXPECT_EQ(proc.OpenRoomTablesIfLocked("A03"), 0);
  proc.CloseRoomTables();
  EXPECT_TRUE(WaitForRoomHold());
  BackgroundThreadsStop() = true;
  late.join();
  BackgroundThreadsStop() = false;
  // Once run, the thread is no longer waited for after it ended.
  EXPECT_FALSE(WaitForRoomHold());
}

TEST_F(RoomLockTest, LockingAnotherRoomMovesTheHold) {
  TableLockRunner thread;
  LogInOperator();
  for (const char* room : {"A03", "A04"}) {
    ASSERT_EQ(proc.LockRoom(room), 0);
    ASSERT_EQ(proc.OpenTable(room), 0);
    ASSERT_TRUE(WaitFor([] { return hold_held.load() == 1; })) << room;
  }
  // A03's hold file is free again, A04's is held.
  CDbf probe;
  EXPECT_EQ(probe.Open("Y:\\zovur\\tmp\\room\\roomA03.KUV", true), 0);
  probe.Close();
  EXPECT_NE(probe.Open("Y:\\zovur\\tmp\\room\\roomA04.KUV", true), 0);
}

TEST_F(RoomLockTest, LoadRoomInfoFillsTheCurrentRoom) {
  EXPECT_EQ(proc.LoadRoomInfo("A01"), -1);  // no lock yet
  ASSERT_EQ(proc.LockRoom("A01"), 0);
  EXPECT_EQ(proc.LoadRoomInfo("A01"), 1);
  EXPECT_EQ(cur_room_namc.Get(), "大厅1号");
  EXPECT_EQ(cur_room_disp.Get(), "大厅1号");
  EXPECT_EQ(cur_style_no.Get(), "1");
  EXPECT_EQ(cur_floor_no.Get(), "01");
  EXPECT_EQ(cur_style_disp.Get(), "大厅");
  EXPECT_EQ(cur_floor_disp.Get(), "一楼大厅");
  EXPECT_EQ(proc.LoadRoomInfo("QQ"), -1);

  // Unknown type and floor take the first record's names; empty names the number.
  {
    CDbf t;
    ASSERT_EQ(t.Open("Y:\\zovur\\run\\readroom.KUV"), 0);
    t.GoTop();
    t.SetString("style_no", "9");
    t.SetString("room_namc", "");
    t.SetString("room_name", "");
  }
  lang_flag = 1;
  EXPECT_EQ(proc.LoadRoomInfo("A01"), 1);
  EXPECT_EQ(cur_style_disp.Get(), "Hall");
  EXPECT_EQ(cur_room_disp.Get(), "A01");
}

}  // namespace
