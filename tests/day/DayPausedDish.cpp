// A running station and the back office's edit pattern: KUV sits on the ordering screen
// of a table, where dish 0201 is taken; the back office pauses 0201 through the record
// edit pattern and publishes; without a restart the station then refuses 0201, and the
// send puts no new 0201 line into the room's food file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayRig.h"

namespace {

namespace fs = std::filesystem;
using day::DayRig;
using day::Table;

const char* const kManager = "0000188888";  // 张经理 on station 0001

TEST(Day, PausedDishRefusedByARunningStation) {
  DayRig rig;
  const Table t = {"0001", "A01", 55, 74, "", kManager, {"0201"}};
  const std::string onScreen = rig.root() + "/on-ordering-screen.png";
  const std::string published = rig.root() + "/published";
  const std::string refused = BinaryDir() + "/day_paused_dish_refused.png";
  // 0201 keyed before the change; after it the refusal is shot and closed, then 送单.
  const std::string script = day::OpenAndKeyScript(t) + "shot " + onScreen + "\nuntil " + published +
                             " 120000\nsleep 7000\nkeys 0201\nwait 500\nshot " + refused +
                             "\nkey Return\nwait 500\nclick 751 65\nwait 1000\nsleep 1000\n";
  const pid_t station = rig.StartStation("0001", script, "pause");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(onScreen)) << "the station never reached the ordering screen";

  // The back office's toggle of the dish's pause flag, then its publication.
  day::BexOnShopFolders();
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  {
    bex::CProc proc;
    TableImage image;
    CMemDbf cursor;
    bex::EditTable food{&cursor, &image, bex::state().folders.food_path + "\\food.kuv", {"food_no"}};
    ASSERT_EQ(::CProc::LoadFileImage(&image, food.path, 1), 0);
    ASSERT_TRUE(proc.FindInImage(food, {"0201"}));
    int now = -1;
    ASSERT_TRUE(proc.ToggleField(food, {"0201"}, "pause", [](int) { return true; }, &now));
    EXPECT_EQ(now, 1);
    EXPECT_TRUE(proc.Publish(food));
  }
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
  std::ofstream(published) << "published";

  EXPECT_EQ(DayRig::Wait(station, 180000), 0);
  // The room's food file: the portion taken before the change, and none after it.
  CDbf lines;
  ASSERT_EQ(lines.Open("Y:\\zovur\\tmp\\food\\foodA01.KUV"), 0);
  int portions = 0;
  lines.GoTop();
  for (int found = lines.RecordCount() > 0 ? lines.Locate("food_no", '=', "0201") : 1; found == 0;
       found = lines.LocateNext("food_no", '=', "0201"))
    portions += lines.GetInt("amount");
  EXPECT_EQ(portions, 1);
  EXPECT_TRUE(fs::exists(refused));
}

}  // namespace
