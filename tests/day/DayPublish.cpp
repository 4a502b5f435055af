// A running station learns of the back office's edit: KUV sits on the ordering screen of
// a table while the menu's dish 0101 gets a new name and price and the back office
// publishes the change; without a restart the station then orders the dish under its
// new name and price.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "storage/Dbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayRig.h"

namespace {

namespace fs = std::filesystem;
using day::DayRig;
using day::Table;

const char* const kManager = "0000188888";  // 张经理 on station 0001

TEST(Day, PublishedMenuReachesARunningStation) {
  DayRig rig;
  const Table t = {"0001", "A01", 55, 74, "", kManager, {}};
  const std::string onScreen = rig.root() + "/on-ordering-screen.png";
  const std::string published = rig.root() + "/published";
  const std::string after = BinaryDir() + "/day_published_menu.png";
  // On the ordering screen, the station's picture tells the test so; the dish is keyed
  // once the change is published and the watcher has had time to see it, then sent (送单)
  // into the room's food file.
  const std::string script = day::OpenAndKeyScript(t) + "shot " + onScreen + "\nuntil " + published +
                             " 120000\nsleep 7000\nkeys 0101\nwait 500\nshot " + after +
                             "\nclick 751 65\nwait 1000\nsleep 1000\n";
  const pid_t station = rig.StartStation("0001", script, "publish");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(onScreen)) << "the station never reached the ordering screen";

  // The editor's change of the dish, then its publication.
  {
    CDbf food;
    ASSERT_EQ(food.Open("Y:\\zovur\\food\\food.kuv"), 0);
    food.GoTop();
    ASSERT_EQ(food.Locate("food_no", '=', "0101"), 0);
    ASSERT_TRUE(food.SetString("food_namc", "拍黄瓜"));
    ASSERT_TRUE(food.SetString("food_name", "Smashed cucumber"));
    ASSERT_TRUE(food.SetInt("price", 2250));
  }
  day::BexOnShopFolders();
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  {
    bex::CProc proc;
    EXPECT_TRUE(proc.MarkTableRenewed(bex::state().folders.food_path + "\\food.kuv"));
  }
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
  std::ofstream(published) << "published";

  EXPECT_EQ(DayRig::Wait(station, 180000), 0);
  // The room's food file holds the line under the new name and price.
  CDbf lines;
  ASSERT_EQ(lines.Open("Y:\\zovur\\tmp\\food\\foodA01.KUV"), 0);
  lines.GoTop();
  ASSERT_GT(lines.RecordCount(), 0u);
  ASSERT_EQ(lines.Locate("food_no", '=', "0101"), 0);
  EXPECT_EQ(lines.GetString("food_namc"), "拍黄瓜");
  EXPECT_EQ(lines.GetString("food_name"), "Smashed cucumber");
  EXPECT_EQ(lines.GetMoney("price"), 2250);
  EXPECT_TRUE(fs::exists(after));
}

}  // namespace

namespace day {

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 1200 && !fs::exists(path); ++i) usleep(100 * 1000);
  return fs::exists(path);
}

void BexOnShopFolders() {
  bex::ResetState();
  bex::state().folders.run_path = "Y:\\zovur\\run";
  bex::state().folders.food_path = "Y:\\zovur\\food";
}

}  // namespace day
