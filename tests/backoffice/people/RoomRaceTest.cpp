// The office and a station at once, each a real process. A station opening, settling and
// freeing tables while the office adds, renames, hides and resets other rooms loses no
// status and no office write. The office renumbering A05 while a station opens it: each
// time exactly one of them wins.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/core/Globals.h"
#include "common/core/RoomFiles.h"
#include "storage/FieldText.h"
#include "tests/backoffice/people/RoomFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace roomtest;

class RoomRace : public RoomScreens {};

void StationPaths() {
  run_path = "Y:\\zovur\\run";
  tmp_path = "Y:\\zovur\\tmp";
  day_path = "Y:\\zovur\\day";
  rooms::EnsureFolder("Y:\\zovur\\tmp");
  rooms::EnsureFolder("Y:\\zovur\\tmp\\lock");
}

// A station's table write on the room, as it makes them: the room claimed, its row found,
// the status (and holder) written, the claim let go. 1 written, 0 the room was not there
// or not claimed, -1 a write failed.
int StationWrite(const std::string& room, int status) {
  rooms::RoomClaim claim;
  if (rooms::ClaimRoom(room, &claim) != 0) return 0;
  CDbf table;
  if (table.Open(kReadroomPath, false) != 0) return -1;
  int result = 0;
  if (rooms::FindRoom(table, room)) {
    const bool held = status != 3 || table.SetString("work_no", "0001");
    result = held && rooms::WriteRoomStatus(table, status) == status ? 1 : -1;
  }
  table.Close();
  return result;
}

TEST_F(RoomRace, StationStatusesAndOfficeEdits) {
  ProcessSignal ready, stop;
  ChildProcess station([&] {
    StationPaths();
    ready.Send();
    int bad = 0;
    // Open, settle, free A06 to A08 until told to stop, then leave A07 open.
    do {
      for (const char* room : {"A06", "A07", "A08"})
        for (int status : {3, 5, 1})
          if (StationWrite(room, status) != 1) ++bad;
    } while (!stop.Wait(0) && bad < 100);
    if (StationWrite("A07", 3) != 1) ++bad;
    return bad;
  });
  ASSERT_TRUE(ready.Wait());
  SetFields(kReadroomPath, "room_no", "A04", {{"status", "5"}});
  for (const char* room : {"A13", "A14", "A15"})
    OnRooms(-1, [&] {
      hl::Key(VK_INSERT);
      Keys(room);
      Enter();
    });
  OnRooms(0, [] {
    hl::Key('B');
    ReplaceText("R1");
  });
  OnRooms(1, [] {
    hl::Key('G');
    Enter();
  });
  OnRooms(3, [] {
    hl::Key('F');
    Enter();
  });
  stop.Send();
  EXPECT_EQ(station.Wait(), 0) << "a station write was refused or lost";
  EXPECT_TRUE(bex::CProc::MessagesShown().empty());
  for (const char* room : {"A13", "A14", "A15"}) {
    EXPECT_EQ(RoomField(room, "room_namc"), room);
    EXPECT_EQ(StatusField(room, "status"), "1");
  }
  EXPECT_EQ(StatusField("A01", "room_namc"), "R1");
  EXPECT_EQ(StatusField("A02", "disp_flag"), "F");
  EXPECT_EQ(StatusField("A04", "status"), "1");
  EXPECT_EQ(StatusField("A06", "status"), "1");
  EXPECT_EQ(StatusField("A07", "status"), "3");
  EXPECT_EQ(StatusField("A08", "status"), "1");
  EXPECT_EQ(RecordCount(kRoomPath), 23);
  EXPECT_EQ(RecordCount(kReadroomPath), 23);
}

TEST_F(RoomRace, RenumberVersusOpening) {
  const std::vector<std::string> start = TableBytes(inst_);
  int opened = 0, renumbered = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PutBack(inst_, kRoomPath, start[0]);
    PutBack(inst_, kReadroomPath, start[1]);
    ProcessSignal ready, go;
    ChildProcess station([&] {
      StationPaths();
      ready.Send();
      go.Wait();
      // Later each round, so that the office's steps fall before, around and after it.
      usleep(static_cast<useconds_t>(round) * 1500);
      // The station's opening: the row looked up, then the claim, then the row again.
      if (!rooms::RoomInReadroom("A05")) return 0;
      return StationWrite("A05", 3) == 1 ? 1 : 0;
    });
    ASSERT_TRUE(ready.Wait());
    go.Send();
    OnRooms(4, [] {
      hl::Key('A');
      Keys("A21");
      Enter();
      Enter();
      Enter();  // the refusal's message, when there is one
    });
    const int stationOpened = station.Wait();
    const bool landed = RoomField("A21", "room_no") == "A21";
    EXPECT_NE(stationOpened == 1, landed) << "both or neither won";
    if (stationOpened == 1) {
      ++opened;
      EXPECT_EQ(StatusField("A05", "status"), "3");
      EXPECT_EQ(StatusField("A21", "room_no"), "<none>");
      EXPECT_EQ(RoomField("A05", "room_no"), "A05");
    } else {
      ++renumbered;
      EXPECT_EQ(StatusField("A21", "status"), "1");
      EXPECT_EQ(StatusField("A21", "work_no"), "");
      EXPECT_EQ(StatusField("A05", "room_no"), "<none>");
      EXPECT_EQ(RoomField("A05", "room_no"), "<none>");
    }
  }
  RecordProperty("opened", opened);
  RecordProperty("renumbered", renumbered);
}

}  // namespace
