// Running stations and the menu screen. The taste choice: KUV sits on the ordering screen
// of a table while the back office takes 0201's tastes away and selects catalogue taste
// 0002 (中辣) for it, publishing foodfeel.kuv. At the station's next look 0201 offers that
// taste first: 0201 keyed, the taste clicked and sent puts it into the room's feel file.
// A requirement taste deleted (and so published) is no longer offered at the next look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayRig.h"

namespace {

namespace fs = std::filesystem;
namespace hl = ui::headless;
using day::DayRig;
using day::Table;

// A station on table A01's ordering screen, waiting for the back office's change (the
// file "published" in the shop folder), then playing after; its process id.
pid_t StationAfterChange(DayRig& rig, const std::string& after, const std::string& tag) {
  const Table t = {"0001", "A01", 55, 74, "", "0000188888", {}};
  const std::string onScreen = rig.root() + "/on-ordering-screen.png";
  const std::string script = day::OpenAndKeyScript(t) + "shot " + onScreen + "\nuntil " + rig.root() +
                             "/published 120000\nsleep 7000\n" + after;
  const pid_t station = rig.StartStation("0001", script, tag);
  if (station > 0 && !day::WaitForFile(onScreen)) ADD_FAILURE() << "the station never reached the ordering screen";
  return station;
}

// The back office's change on the shop's folders, with no message box; then the
// station is told.
void BackOfficeChange(DayRig& rig, const std::function<void()>& change) {
  day::BexOnShopFolders();
  std::vector<std::string> boxes;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  hl::Use();
  change();
  SetMessageBoxHook(nullptr);
  EXPECT_TRUE(boxes.empty());
  std::ofstream(rig.root() + "/published") << "published";
}

TEST(Day, SelectedTasteOfferedByARunningStation) {
  DayRig rig;
  const std::string offered = BinaryDir() + "/day_selected_taste_offered.png";
  const pid_t station = StationAfterChange(
      rig, "keys 0201\nwait 500\nshot " + offered + "\nclick 220 485\nwait 300\nclick 751 65\nwait 1000\nsleep 1000\n",
      "taste-choice");
  ASSERT_GT(station, 0);
  BackOfficeChange(rig, [] {
    bex::CProc proc;
    ASSERT_EQ(::CProc::LoadFileImage(&bex::state().images.foodfeel, bex::state().folders.food_path + "\\foodfeel.kuv", 1), 0);
    ASSERT_EQ(::CProc::LoadFileImage(&bex::state().images.feel, bex::state().folders.food_path + "\\feel.kuv", 1), 0);
    // 0201's links 01-21 removed, each confirmed.
    for (int n = 1; n <= 21; ++n) {
      hl::Key(VK_RETURN);
      char no[4];
      std::snprintf(no, sizeof no, "%02d", n);
      EXPECT_EQ(proc.DeleteFoodTaste("0201", no), 0) << no;
    }
    // Page 18: 0002 selected for 0201, confirmed.
    hl::Key(VK_RETURN);
    proc.ToggleFoodTaste("0201", "0002");
  });

  EXPECT_EQ(DayRig::Wait(station, 180000), 0);
  CDbf feel;
  ASSERT_EQ(feel.Open("Y:\\zovur\\tmp\\feel\\feelA01.KUV"), 0);
  int found = 0;
  std::string seen;
  for (uint32_t r = 1; r <= feel.RecordCount(); ++r) {
    feel.Go(static_cast<int>(r));
    seen += feel.GetRecords(1) + "\n";
    // The station names the taste in its language's field.
    if (feel.GetString("food_no") == "0201" && feel.GetString("feel_no") == "01" &&
        (feel.GetString("feel_name") == "中辣" || feel.GetString("feel_namc") == "中辣"))
      ++found;
  }
  EXPECT_EQ(found, 1) << seen;
  EXPECT_TRUE(fs::exists(offered));
}

TEST(Day, DeletedRequirementTasteNotOfferedByARunningStation) {
  DayRig rig;
  const std::string types = BinaryDir() + "/day_requirement_types.png";
  const std::string tastes = BinaryDir() + "/day_requirement_tastes.png";
  // 0201 keyed, 要求, the first requirement type (辣度, at the bottom), its first taste
  // (in the list at the top), then 送单.
  const pid_t station = StationAfterChange(rig,
                                           "keys 0201\nwait 500\nclick 751 232\nwait 300\nshot " + types +
                                               "\nclick 220 485\nwait 300\nshot " + tastes +
                                               "\nclick 230 70\nwait 300\nclick 751 65\nwait 1000\nsleep 1000\n",
                                           "requirement-delete");
  ASSERT_GT(station, 0);
  BackOfficeChange(rig, [] {
    bex::CProc proc;
    ASSERT_EQ(::CProc::LoadFileImage(&bex::state().images.needfeel, bex::state().folders.food_path + "\\needfeel.kuv", 1), 0);
    EXPECT_EQ(proc.DeleteRequirementTaste("101"), 0);  // 微辣, published
  });

  EXPECT_EQ(DayRig::Wait(station, 180000), 0);
  CDbf feel;
  ASSERT_EQ(feel.Open("Y:\\zovur\\tmp\\feel\\feelA01.KUV"), 0);
  std::string seen;
  for (uint32_t r = 1; r <= feel.RecordCount(); ++r) {
    feel.Go(static_cast<int>(r));
    seen += feel.GetString("feel_name") + "/" + feel.GetString("feel_namc") + ";";
  }
  EXPECT_EQ(seen.find("微辣"), std::string::npos) << seen;
  EXPECT_NE(seen.find("中辣"), std::string::npos) << seen;
}

}  // namespace
