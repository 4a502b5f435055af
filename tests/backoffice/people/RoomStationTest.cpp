// A running station (KUV, station 0001, every floor) and a back office (bex), both real
// headless programs on the demo shop. While the station has A03 open, the office's
// renumber and status reset of A03 are refused and write nothing; a room the office
// adds appears on the station's map at its next refresh, without publishing, and the
// station opens it with its working files under the new number.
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
                                    kBack);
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
  EXPECT_EQ(station->Wait(180000), 0);
  for (const char* shot : {"a03.png", "map_before.png", "map_added.png", "a13.png"}) Keep(shot);
  // The station opened A13: its row and its working files carry the new number.
  EXPECT_EQ(StatusField("A13", "status"), "3");
  EXPECT_EQ(StatusField("A13", "work_no"), "0001");
  EXPECT_TRUE(fs::exists(inst_.Local("Y:\\zovur\\tmp\\lock\\lockA13.KUV")));
  EXPECT_TRUE(fs::exists(inst_.Local("Y:\\zovur\\tmp\\room\\roomA13.KUV")));
}

}  // namespace
