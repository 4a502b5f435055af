// A running station (KUV, station 0001, every floor) and a back office (bex), both real
// headless programs on the demo shop. While the station has A03 open, the office's
// renumber and status reset of A03 are refused and write nothing; a room the office
// adds appears on the station's map at its next refresh, without publishing, and the
// station opens it with its working files under the new number. Once A03 is settled the
// reset frees it and the renumber goes through, and the map shows the new number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/backoffice/people/RoomFixture.h"
#include "tests/backoffice/people/StationFixture.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

using namespace roomtest;

class RoomStation : public stationtest::OfficeBesideStation {
 protected:
  // One office step on the rooms screen: bex logs in, opens 房台管理 and plays the keys.
  int OnRoomScreen(const std::string& keys) {
    return Office("wait 1100\nkeys 0000147193\nwait 1000\nclick 257 329\nwait 500\n" + keys +
                  "key Escape\nkey Escape\n");
  }
  void Keep(const char* shot) {
    const std::string from = inst_.program() + shot;
    if (fs::exists(from)) fs::copy_file(from, BinaryDir() + "/room_station_" + shot, fs::copy_options::overwrite_existing);
  }
};

const std::string kSunCard = "keys ;9000000004?\nkey Return\n";
// Back to the map from the ordering screen, nobody logged in.
const std::string kBack = "click 751 22\nwait 1000\nclick 640 151\nwait 500\n";

TEST_F(RoomStation, HeldRoomRefusedAndAddedRoomOpens) {
  const std::string dir = inst_.program();
  const auto station = StartStation("wait 1000\nclick 110 183\nwait 500\nclick 251 74\n" + kSunCard +
                                    "keys 4\nkey Return\nwait 1000\nshot a03.png\nuntil tried 120000\n" + kBack +
                                    "sleep 3500\nwait 2500\nshot map_before.png\nuntil added 120000\nsleep 3500\nwait 2500\nshot map_added.png\n" +
                                    "click 153 245\n" + kSunCard + "keys 4\nkey Return\nwait 1000\nshot a13.png\n" +
                                    kBack + "until renumbered 120000\nsleep 3500\nwait 2500\nshot map_renumbered.png\n");
  ASSERT_TRUE(WaitFor(dir + "a03.png")) << "the station never opened A03";
  const std::vector<std::string> before = TableBytes(inst_);
  // A03 held (the station is in it): renumber and reset are refused.
  const std::string a03 = ClickAt(LineCentre(151, 2));
  ASSERT_EQ(OnRoomScreen(a03 + "vk 65\nkeys A31\nkey Return\nkey Return\nkey Return\n" + a03 +
                         "vk 70\nkey Return\nkey Return\n"),
            0);
  EXPECT_EQ(TableBytes(inst_), before);
  EXPECT_EQ(StatusField("A31", "room_no"), "<none>");
  std::ofstream(dir + "tried") << "tried";
  ASSERT_TRUE(WaitFor(dir + "map_before.png"));
  // Back on the map the table stays open (status 3): still refused.
  const std::string open = StatusField("A03", "status");
  EXPECT_EQ(open, "3");
  ASSERT_EQ(OnRoomScreen(a03 + "vk 65\nkeys A31\nkey Return\nkey Return\nkey Return\n"), 0);
  EXPECT_EQ(StatusField("A03", "status"), open);
  EXPECT_EQ(RoomField("A31", "room_no"), "<none>");
  // A13 added on floor 01 (key 1, the chooser's first floor); nothing published.
  ASSERT_EQ(OnRoomScreen("vk 45\nkeys A13\nkey Return\nwait 300\nvk 49\nkeys 1\n"), 0);
  EXPECT_EQ(RoomField("A13", "floor_no"), "01");
  EXPECT_EQ(StatusField("A13", "floor_no"), "01");
  std::ofstream(dir + "added") << "added";
  ASSERT_TRUE(WaitFor(dir + "a13.png"));
  // A03 settled (the cashier's status 5 and amount): the reset frees it as the stations'
  // overtime close does, and the renumber then goes through.
  SetFields(kReadroomPath, "room_no", "A03", {{"status", "5"}, {"bill_amt", "5600"}});
  ASSERT_EQ(OnRoomScreen(a03 + "vk 70\nkey Return\n" + a03 + "vk 65\nkeys A31\nkey Return\nkey Return\n"), 0);
  EXPECT_EQ(StatusField("A31", "status"), "1");
  EXPECT_EQ(StatusField("A31", "bill_amt"), "");
  EXPECT_EQ(RoomField("A31", "room_namc"), "大厅3号");
  EXPECT_EQ(StatusField("A03", "room_no"), "<none>");
  std::ofstream(dir + "renumbered") << "renumbered";
  EXPECT_EQ(station->Wait(180000), 0);
  for (const char* shot : {"a03.png", "map_before.png", "map_added.png", "a13.png", "map_renumbered.png"}) Keep(shot);
  // The station opened A13: its row and its working files carry the new number.
  EXPECT_EQ(StatusField("A13", "status"), "3");
  EXPECT_EQ(StatusField("A13", "work_no"), "0001");
  EXPECT_TRUE(fs::exists(inst_.Local("Y:\\zovur\\tmp\\lock\\lockA13.KUV")));
  EXPECT_TRUE(fs::exists(inst_.Local("Y:\\zovur\\tmp\\room\\roomA13.KUV")));
}

// The bill's service-charge rate of an open room's working bill file.
std::string BillRate(const std::string& room) {
  CDbf bill;
  if (bill.Open("Y:\\zovur\\tmp\\bill\\bill" + room + ".KUV", false) != 0) return "<no bill>";
  bill.GoTop();
  const std::string rate = bill.RecordCount() > 0 ? bill.GetString("chargerate", true) : "<empty>";
  bill.Close();
  return rate;
}

// 包房's rate from 10 to 12, published on the type list: after one poll period a table
// opened on a private room carries 12, one opened before keeps 10. A free room renamed
// or hidden changes on the map at its next refresh; a hidden table in use stays.
TEST_F(RoomStation, RateNamesAndHidingReachTheStation) {
  const std::string dir = inst_.program();
  const auto station = StartStation("wait 1000\nclick 110 183\nwait 500\nclick 545 130\n" + kSunCard +
                                    "keys 4\nkey Return\nwait 1000\nshot r201.png\nuntil published 120000\n" +
                                    "sleep 5000\nwait 3000\n" + kBack + "click 55 186\n" + kSunCard +
                                    "keys 4\nkey Return\nwait 1000\nshot r202.png\n" + kBack +
                                    "sleep 3500\nwait 2500\nshot map_changed.png\n");
  ASSERT_TRUE(WaitFor(dir + "r201.png")) << "the station never opened 201";
  const std::string confirm = ClickAt(kEnterhzConfirm);
  std::string clear;
  for (int i = 0; i < 12; ++i) clear += "vk 8\n";
  ASSERT_EQ(OnRoomScreen("key F2\n" + ClickAt(LineCentre(152, 1)) + "vk 65\nkeys 12\nkey Return\n" +
                         ClickAt(AreaCentre(52, "PUBL")) + "vk 28\n" + ClickAt(LineCentre(151, 1)) + "vk 66\n" +
                         clear + "type R2\n" + confirm + ClickAt(LineCentre(151, 4)) + "vk 71\nkey Return\n" +
                         ClickAt(LineCentre(151, 12)) + "vk 71\nkey Return\n"),
            0);
  EXPECT_EQ(StyleField("2", "cover_rate"), "12");
  EXPECT_EQ(StatusField("A02", "room_namc"), "R2");
  EXPECT_EQ(StatusField("A05", "disp_flag"), "F");
  EXPECT_EQ(StatusField("201", "disp_flag"), "F");
  std::ofstream(dir + "published") << "published";
  EXPECT_EQ(station->Wait(180000), 0);
  for (const char* shot : {"r201.png", "r202.png", "map_changed.png"}) Keep(shot);
  EXPECT_EQ(BillRate("201"), "10");
  EXPECT_EQ(BillRate("202"), "12");
  EXPECT_EQ(StatusField("201", "status"), "3");
}

}  // namespace
