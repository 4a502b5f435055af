// The menu screen's publishing key reaches a running station: KUV sits on a table's
// ordering screen while another back office writes a new price for 0201 into food.kuv.
// Before the menu screen's 47 the station still sends the old price; after it, the new.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "storage/Dbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayRig.h"

namespace {

namespace fs = std::filesystem;
using day::DayRig;
using day::Table;

TEST(Day, MenuScreenPublishReachesARunningStation) {
  DayRig rig;
  const Table t = {"0001", "A01", 55, 74, "", "0000188888", {}};
  const std::string onScreen = rig.root() + "/on-ordering-screen.png";
  const std::string changed = rig.root() + "/changed", firstSent = rig.root() + "/first-sent.png";
  const std::string published = rig.root() + "/published";
  // 0201 keyed and sent (送单) once after the change, and once more after its publication,
  // each when the watcher has had time to see what there is to see.
  const std::string send = "keys 0201\nwait 500\nclick 751 65\nwait 1000\nsleep 1000\n";
  const std::string script = day::OpenAndKeyScript(t) + "shot " + onScreen + "\nuntil " + changed +
                             " 120000\nsleep 7000\n" + send + "shot " + firstSent + "\nuntil " + published +
                             " 120000\nsleep 7000\n" + send;
  const pid_t station = rig.StartStation("0001", script, "menu-publish");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(onScreen)) << "the station never reached the ordering screen";

  // Another back office's edit of the file.
  {
    CDbf food;
    ASSERT_EQ(food.Open("Y:\\zovur\\food\\food.kuv"), 0);
    food.GoTop();
    ASSERT_EQ(food.Locate("food_no", '=', "0201"), 0);
    ASSERT_EQ(food.GetMoney("price"), 4200);
    ASSERT_TRUE(food.SetInt("price", 4650));
  }
  std::ofstream(changed) << "changed";
  ASSERT_TRUE(day::WaitForFile(firstSent)) << "the station never sent the first line";

  // 47 on the menu screen's food list.
  day::BexOnShopFolders();
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  {
    bex::CFoodcard screen;
    bex::state().menu_level = 11;
    screen.HandleKey(47, TRUE);
  }
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
  std::ofstream(published) << "published";

  EXPECT_EQ(DayRig::Wait(station, 180000), 0);
  // The room's food file: the first 0201 line at the old price, the second at the new.
  CDbf lines;
  ASSERT_EQ(lines.Open("Y:\\zovur\\tmp\\food\\foodA01.KUV"), 0);
  std::vector<int64_t> prices;
  for (uint32_t r = 1; r <= lines.RecordCount(); ++r) {
    lines.Go(static_cast<int>(r));
    if (lines.GetString("food_no") == "0201") prices.push_back(lines.GetMoney("price"));
  }
  EXPECT_EQ(prices, (std::vector<int64_t>{4200, 4650}));
}

}  // namespace
