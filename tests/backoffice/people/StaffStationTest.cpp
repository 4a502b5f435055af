// A running station and a back office on the demo shop, both real headless programs.
// The station (freshtime 2) opens tables with 孙服务's card and waits for each office
// step; the office reports the card lost, and only once it publishes is the card refused
// at the station's next log-in. Then 刘收银's password is changed and published: the
// old one is refused, the new one opens a table.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/backoffice/people/StaffFixture.h"
#include "tests/backoffice/people/StationFixture.h"
#include "tests/support/Process.h"
#include "tools/printer/StandIn.h"

namespace fs = std::filesystem;

namespace {

using namespace stafftest;

constexpr const char* kRooms = "Y:\\zovur\\run\\readroom.kuv";

class StaffStation : public stationtest::OfficeBesideStation {
 protected:
  static std::string Room(const std::string& room, const char* field = "status") {
    CDbf rooms;
    if (rooms.Open(kRooms) != 0) return "<no file>";
    rooms.GoTop();
    const std::string value = rooms.Locate("room_no", '=', room) == 0 ? rooms.GetString(field) : "<none>";
    rooms.Close();
    return value;
  }
  static std::string Status(const std::string& room) { return Room(room); }
  // The office's steps on the staff screen, each a whole bex run: log in, 员工管理, the
  // keys.
  int OnStaffScreen(const std::string& keys) {
    return Office("wait 1100\nkeys 0000147193\nwait 1000\nclick 257 249\n" + keys + "key Escape\nkey Escape\n");
  }
};

// The table at the point opened with the log-in keys and 4 guests, then the ordering
// screen's picture (its appearance tells the test the step is done).
// The first from the main menu, the others on the map.
std::string OpenTable(int x, int y, const std::string& login, const std::string& shot, bool fromMenu = false) {
  return std::string(fromMenu ? "wait 1000\nclick 110 183\n" : "") + "wait 500\nclick " + std::to_string(x) + " " +
         std::to_string(y) + "\n" + login + "keys 4\nkey Return\nwait 1000\nshot " + shot + "\n";
}
const std::string kSunCard = "keys ;9000000004?\nkey Return\n";
// Each step back to the map and nobody logged in: 台图 from the ordering screen, then
// 注销 (nothing when nobody is); Esc from a refused log-in's prompt. After an office
// step, one poll period on the ordering screen first.
const std::string back = "click 751 22\nwait 1000\nclick 640 151\nwait 500\n";
const std::string refused = "key Escape\nwait 1000\n";
const std::string poll = "sleep 5000\n";

TEST_F(StaffStation, CardLossAndPasswordReachTheStation) {
  const std::string dir = inst_.program();
  const auto station = StartStation(OpenTable(55, 74, kSunCard, "a01.png", true) + "until lost 120000\n" + poll + back +
                                    OpenTable(251, 74, kSunCard, "a03.png") + "until published 120000\n" + poll +
                                    back + OpenTable(545, 74, kSunCard, "a06.png") + refused +
                                    OpenTable(55, 130, "keys 0000212345\n", "a07.png") + refused +
                                    OpenTable(153, 74, "keys 0000254321\n", "a02.png") + back);
  const std::string sunLost = ClickAt(LineCentre(131, 3)) + "vk 46\nkey Return\n";
  const std::string publishWorkers = ClickAt(AreaCentre(31, "PUBL"));

  ASSERT_TRUE(WaitFor(dir + "a01.png")) << "the station never opened A01";
  // Lost, not published: the card still opens A03.
  ASSERT_EQ(OnStaffScreen(sunLost), 0);
  EXPECT_EQ(FileField(kWorkerPath, kSun, "lossed"), "1");
  std::ofstream(dir + "lost") << "lost";
  ASSERT_TRUE(WaitFor(dir + "a03.png")) << "the station never tried A03";
  // Published, and 刘收银's password 12345 changed to 54321 and published.
  ASSERT_EQ(OnStaffScreen(publishWorkers + ClickAt(LineCentre(131, 1)) + "vk 73\nkeys 54321\nkey Return\n" +
                         publishWorkers),
            0);
  EXPECT_TRUE(FileField(kWorkerPath, kLiu, "password") == "54321") << "the new password was not stored";
  std::ofstream(dir + "published") << "published";
  EXPECT_EQ(station->Wait(180000), 0);

  for (const char* shot : {"a01.png", "a03.png", "a06.png", "a07.png", "a02.png"})
    if (fs::exists(dir + shot))
      fs::copy_file(dir + shot, BinaryDir() + "/staff_station_" + shot, fs::copy_options::overwrite_existing);
  const std::string free = "1";
  EXPECT_NE(Status("A01"), free) << "孙服务's card did not log in";
  EXPECT_NE(Status("A03"), free) << "the card was refused before the loss was published";
  EXPECT_EQ(Status("A06"), free) << "the lost card logged in after the publication";
  EXPECT_EQ(Status("A07"), free) << "the old password still logged in";
  EXPECT_NE(Status("A02"), free) << "the new password did not log in";
}

// 结帐权 granted to 赵楼面 (the captain, who orders on the ordering screen) and
// published while 张经理 waits on an ordering screen: at his next log-in 送单结帐 settles
// the table. Withdrawn and published, it settles nothing at the log-in after.
TEST_F(StaffStation, SettleRightReachesTheStation) {
  const std::string dir = inst_.program();
  // The bill printer, on a pseudo-terminal: a settlement prints the bill.
  printer::StandIn billPrinter(inst_.root() + "/COM1", 19200);
  ASSERT_TRUE(billPrinter.ok());
  std::ofstream(inst_.conf(), std::ios::app) << "port.COM1 = " << inst_.root() << "/COM1\n";
  // A dish, 送单结帐 and its question answered, real time for the bill printer.
  const std::string settle = "keys 0101\nwait 500\nclick 751 192\nwait 1000\nkey Return\nwait 3000\nsleep 2000\n";
  const std::string zhang = "keys 0000188888\n", zhao = "keys 0000311111\n";
  const auto station = StartStation(OpenTable(447, 74, zhang, "z1.png", true) + "until granted 120000\n" + poll +
                                    back + OpenTable(349, 74, zhao, "s1.png") + settle + "shot s1b.png\n" + back +
                                    OpenTable(153, 130, zhang, "z2.png") + "until withdrawn 120000\n" + poll + back +
                                    OpenTable(251, 130, zhao, "s2.png") + settle + "shot s2b.png\n");
  const std::string toggleCheck = ClickAt(LineCentre(131, 2)) + "key F2\n" + ClickAt(AreaCentre(132, "CHEC")) +
                                  "vk 75\nkey Return\n" + ClickAt(AreaCentre(32, "PUBL"));
  const char* const zhaoNo = "0000100003";
  ASSERT_TRUE(WaitFor(dir + "z1.png")) << "the station never opened A05";
  ASSERT_EQ(OnStaffScreen(toggleCheck), 0);
  EXPECT_EQ(FileField(kWorkerPath, zhaoNo, "check_bill"), "1");
  std::ofstream(dir + "granted") << "granted";
  ASSERT_TRUE(WaitFor(dir + "z2.png")) << "the station never came back to 张经理";
  ASSERT_EQ(OnStaffScreen(toggleCheck), 0);
  EXPECT_EQ(FileField(kWorkerPath, zhaoNo, "check_bill"), "0");
  std::ofstream(dir + "withdrawn") << "withdrawn";
  EXPECT_EQ(station->Wait(180000), 0);
  for (const char* shot : {"s1b.png", "s2b.png"})
    if (fs::exists(dir + shot))
      fs::copy_file(dir + shot, BinaryDir() + "/staff_station_" + shot, fs::copy_options::overwrite_existing);
  EXPECT_NE(Room("A04", "bill_no"), "") << "not settled with 结帐权 granted";
  EXPECT_EQ(Room("A09", "bill_no"), "") << "settled with 结帐权 withdrawn";
  EXPECT_NE(Room("A09"), "1") << "赵楼面 did not open A09";
}

}  // namespace
