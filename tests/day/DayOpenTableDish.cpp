// A running station and the food records' editors: KUV opens A03, orders 0201 with a
// taste and set meal 0801, and sends. While A03 is open the back office refuses to
// renumber 0201 or 0801 and to delete 0201, naming the table, and no file changes. Once
// A03 is settled, 0201 becomes 0299 and quota dish 0207 becomes 0297 in every table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayRig.h"

namespace {

namespace fs = std::filesystem;
namespace hl = ui::headless;
using day::DayRig;
using day::Table;

std::string Bytes(const std::string& local) {
  std::ifstream in(local, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Records(const std::string& path, const std::string& field, const std::string& value) {
  CDbf t;
  if (t.Open(path) != 0) return -1;
  int n = 0;
  t.GoTop();
  for (int f = t.RecordCount() > 0 ? t.Locate(field, '=', value) : 1; f == 0; f = t.LocateNext(field, '=', value)) ++n;
  t.Close();
  return n;
}

int Counter(const std::string& path) {
  CDbf t;
  if (t.Open("Y:\\zovur\\run\\renewal.kuv") != 0) return -1;
  t.GoTop();
  const int n = t.RecordCount() > 0 && t.Locate("filename", '=', path) == 0 ? t.GetInt("status") : 0;
  t.Close();
  return n;
}

// The back office on the shop's folders with the menu images and the rooms loaded.
void BexOnShop() {
  day::BexOnShopFolders();
  bex::state().folders.tmp_path = "Y:\\zovur\\tmp";
  auto& i = bex::state().images;
  ::CProc::LoadFileImage(&i.food, "Y:\\zovur\\food\\food.kuv", 0);
  ::CProc::LoadFileImage(&i.foodgrp, "Y:\\zovur\\food\\foodgrp.kuv", 0);
  ::CProc::LoadFileImage(&i.foodfeel, "Y:\\zovur\\food\\foodfeel.kuv", 0);
  ::CProc::LoadFileImage(&i.room, "Y:\\zovur\\work\\room.kuv", 0);
}

TEST(Day, OpenTableKeepsItsDishes) {
  DayRig rig;
  const Table t = {"0001", "A03", 251, 74, "", "0000188888", {"0201+", "0801"}};
  const std::string sent = BinaryDir() + "/day_open_table_sent.png", checked = rig.root() + "/checked";
  const std::string script = day::OpenAndKeyScript(t) + "click 751 65\nwait 1000\nsleep 1000\nshot " + sent +
                             "\nuntil " + checked + " 120000\nclick 751 192\nwait 1000\nkey Return\nwait 3000\n"
                             "sleep 2000\n";
  const pid_t station = rig.StartStation("0001", script, "open-table");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(sent)) << "the station never sent A03's order";
  ASSERT_GT(Records("Y:\\zovur\\tmp\\food\\foodA03.KUV", "food_no", "0201"), 0);

  // 0201 sold out, so that only the open table stands in the delete's way.
  {
    CDbf f;
    ASSERT_EQ(f.Open("Y:\\zovur\\food\\food.kuv"), 0);
    f.GoTop();
    ASSERT_EQ(f.Locate("food_no", '=', "0201"), 0);
    ASSERT_TRUE(f.SetInt("pause", 1));
    f.Close();
  }
  BexOnShop();
  hl::Use();
  const std::vector<std::string> tables = {"food.kuv", "foodgrp.kuv", "foodfeel.kuv", "foodnum.kuv"};
  std::vector<std::string> before;
  for (const std::string& name : tables) before.push_back(Bytes(rig.Local("Y:\\zovur\\food\\" + name)));
  {
    bex::CProc proc;
    bex::CProc::MessagesShown().clear();
    hl::Key(VK_RETURN);  // the renumber's confirmation
    EXPECT_FALSE(proc.RenumberFood("0201", "0299"));
    hl::Key(VK_RETURN);
    EXPECT_FALSE(proc.RenumberFood("0801", "0899"));
    // Its memberships set aside in the image, so that only the open table refuses.
    bex::state().images.foodgrp.Replace("");
    hl::Key(VK_RETURN);  // the delete question
    EXPECT_EQ(proc.DeleteFood("0201"), 1);
    const auto& shown = bex::CProc::MessagesShown();
    ASSERT_EQ(shown.size(), 3u);
    for (const std::string& m : shown) EXPECT_NE(m.find("A03"), std::string::npos) << m;
  }
  for (size_t i = 0; i < tables.size(); ++i)
    EXPECT_EQ(Bytes(rig.Local("Y:\\zovur\\food\\" + tables[i])), before[i]) << tables[i];
  std::ofstream(checked) << "checked";
  EXPECT_EQ(DayRig::Wait(station, 180000), 0);

  // A03 settled: the renumbers go through and reach every table.
  BexOnShop();
  const int counters = Counter("Y:\\zovur\\food\\food.kuv") + Counter("Y:\\zovur\\food\\foodgrp.kuv") +
                       Counter("Y:\\zovur\\food\\foodfeel.kuv");
  {
    bex::CProc proc;
    hl::Key(VK_RETURN);
    EXPECT_TRUE(proc.RenumberFood("0201", "0299"));
    hl::Key(VK_RETURN);
    EXPECT_TRUE(proc.RenumberFood("0207", "0297"));
  }
  EXPECT_EQ(Records("Y:\\zovur\\food\\food.kuv", "food_no", "0299"), 1);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodgrp.kuv", "food_no", "0299"), 2);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodfeel.kuv", "food_no", "0299"), 21);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodnum.kuv", "food_no", "0297"), 1);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodnum.kuv", "food_no", "0207"), 0);
  EXPECT_EQ(Counter("Y:\\zovur\\food\\food.kuv") + Counter("Y:\\zovur\\food\\foodgrp.kuv") +
                Counter("Y:\\zovur\\food\\foodfeel.kuv"),
            counters + 6);
  EXPECT_TRUE(fs::exists(sent));
}

}  // namespace
