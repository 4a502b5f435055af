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
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

using namespace stafftest;

constexpr const char* kRooms = "Y:\\zovur\\run\\readroom.kuv";

class StaffStation : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.Start(app_);
    for (const char* program : {"bex", "KUV"})
      fs::copy_file(BinaryDir() + "/programs/" + program, inst_.program() + program,
                    fs::copy_options::overwrite_existing);
    CDbf shop;
    ASSERT_EQ(shop.Open("Y:\\zovur\\work\\workshop.kuv"), 0);
    shop.GoTop();
    ASSERT_TRUE(shop.SetInt("freshtime", 2));
    shop.Close();
  }
  // One office step: bex plays the script to its end.
  int Office(const std::string& script) {
    std::ofstream(inst_.program() + "bex.txt") << script;
    const std::string command = "cd " + inst_.program() + " && KUV_CONF=" + inst_.conf() + " timeout 120 ./bex";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Waits (real time) for the file the station's script makes.
  static bool WaitFor(const std::string& path) {
    for (int i = 0; i < 1200 && !fs::exists(path); ++i) usleep(100 * 1000);
    return fs::exists(path);
  }
  static std::string Status(const std::string& room) {
    CDbf rooms;
    if (rooms.Open(kRooms) != 0) return "<no file>";
    rooms.GoTop();
    const std::string status = rooms.Locate("room_no", '=', room) == 0 ? rooms.GetString("status") : "<none>";
    rooms.Close();
    return status;
  }

  BexInstallation inst_{"station = 1\nscript = kuv.txt\nbex.script = bex.txt\n"};
  bex::CBexApp app_;
};

// The table at the point opened with the log-in keys and 4 guests, then the ordering
// screen's picture (its appearance tells the test the step is done).
// The first from the main menu, the others on the map.
std::string OpenTable(int x, int y, const std::string& login, const std::string& shot, bool fromMenu = false) {
  return std::string(fromMenu ? "wait 1000\nclick 110 183\n" : "") + "wait 500\nclick " + std::to_string(x) + " " +
         std::to_string(y) + "\n" + login + "keys 4\nkey Return\nwait 1000\nshot " + shot + "\n";
}
const std::string kSunCard = "keys ;9000000004?\nkey Return\n";

TEST_F(StaffStation, CardLossAndPasswordReachTheStation) {
  const std::string dir = inst_.program();
  // Each step back to the map, where nobody is logged in then: 台图 from the ordering
  // screen, Esc from a refused log-in's prompt. After an office step, one poll period on
  // the ordering screen first.
  const std::string back = "click 751 22\nwait 1000\n";
  const std::string refused = "key Escape\nwait 1000\n";
  const std::string poll = "sleep 5000\n";
  std::ofstream(dir + "kuv.txt") << OpenTable(55, 74, kSunCard, "a01.png", true) << "until lost 120000\n" << poll << back
                                 << OpenTable(251, 74, kSunCard, "a03.png") << "until published 120000\n" << poll
                                 << back << OpenTable(545, 74, kSunCard, "a06.png") << refused
                                 << OpenTable(55, 130, "keys 0000212345\n", "a07.png") << refused
                                 << OpenTable(153, 74, "keys 0000254321\n", "a02.png") << back;
  setenv("KUV_CONF", inst_.conf().c_str(), 1);
  const std::string kuv = dir + "KUV";
  ChildProcess station([&] {
    if (chdir(dir.c_str()) != 0) return 126;
    execl(kuv.c_str(), "KUV", static_cast<char*>(nullptr));
    return 127;
  });
  unsetenv("KUV_CONF");
  const std::string login = "wait 1100\nkeys 0000147193\nwait 1000\n";
  const std::string sunLost = login + "click 257 249\n" +
                              "click " + std::to_string(LineCentre(131, 3).x) + " " +
                              std::to_string(LineCentre(131, 3).y) + "\nvk 46\nkey Return\n";
  const CPoint publish = AreaCentre(31, "PUBL");
  const std::string publishWorkers = "click " + std::to_string(publish.x) + " " + std::to_string(publish.y) + "\n";

  ASSERT_TRUE(WaitFor(dir + "a01.png")) << "the station never opened A01";
  // Lost, not published: the card still opens A03.
  ASSERT_EQ(Office(sunLost + "key Escape\nkey Escape\n"), 0);
  EXPECT_EQ(FileField(kWorkerPath, kSun, "lossed"), "1");
  std::ofstream(dir + "lost") << "lost";
  ASSERT_TRUE(WaitFor(dir + "a03.png")) << "the station never tried A03";
  // Published, and 刘收银's password 12345 changed to 54321 and published.
  ASSERT_EQ(Office(login + "click 257 249\n" + publishWorkers + "click " + std::to_string(LineCentre(131, 1).x) +
                   " " + std::to_string(LineCentre(131, 1).y) + "\nvk 73\nkeys 54321\nkey Return\n" +
                   publishWorkers + "key Escape\nkey Escape\n"),
            0);
  EXPECT_TRUE(FileField(kWorkerPath, kLiu, "password") == "54321") << "the new password was not stored";
  std::ofstream(dir + "published") << "published";
  EXPECT_EQ(station.Wait(180000), 0);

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

}  // namespace
