// A running station and the food records' editors: KUV opens A03, orders 0201 with a
// taste, quota dish 0207 and set meal 0801, and sends. While A03 is open the back office
// refuses to renumber 0201 or 0801 and to delete 0201, naming the table, and no file
// changes. Once A03 is settled, and while the station keys 0201 on A05 without sending
// it, 0201 becomes 0299 and 0207 becomes 0297 in every table. A poll period after the
// publication the same station orders 0299 with its tastes and 0297 from the day's
// remaining portions, refuses 0201, and the 0201 line keyed before still sends, prints
// on its kitchen printer and settles at its price.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayChecks.h"
#include "tests/day/DayRig.h"
#include "tools/glyphs/Glyphs.h"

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
  return day::CountRecords(path, {{field, value}});
}

// A number field of the first record whose key field holds key; absent without one.
int Number(const std::string& path, const std::string& keyField, const std::string& key, const std::string& field,
           int absent) {
  CDbf t;
  if (t.Open(path) != 0) return -1;
  t.GoTop();
  return t.RecordCount() > 0 && t.Locate(keyField, '=', key) == 0 ? t.GetInt(field) : absent;
}

int Counter(const std::string& path) { return Number("Y:\\zovur\\run\\renewal.kuv", "filename", path, "status", 0); }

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

// The dish's sold-out mark in food.kuv set to pause (unpublished).
bool SetPause(const std::string& dish, int pause) {
  CDbf f;
  if (f.Open("Y:\\zovur\\food\\food.kuv") != 0) return false;
  f.GoTop();
  return f.Locate("food_no", '=', dish) == 0 && f.SetInt("pause", pause);
}

// The day's remaining portions of a quota dish in foodnum.kuv (-1 without a record).
int Portions(const std::string& dish) { return Number("Y:\\zovur\\food\\foodnum.kuv", "food_no", dish, "food_num", -1); }

TEST(Day, OpenTableKeepsItsDishes) {
  DayRig rig;
  // The kitchen printer's glyphs, so that its tickets can be read on the paper.
  std::string error;
  ASSERT_TRUE(glyphs::GenerateGlyphTables(rig.Local("Y:\\zovur\\hzk"), &error)) << error;
  const pid_t spoolers = rig.StartSpoolers("0001");
  const Table t = {"0001", "A03", 251, 74, "", "0000188888", {"0201+", "0207", "0801"}};
  const std::string shots = BinaryDir() + "/day_open_table_";
  const std::string sent = shots + "sent.png", keyed = shots + "keyed.png", tastes = shots + "tastes.png",
                    refused = shots + "refused.png", checked = rig.root() + "/checked",
                    renumbered = rig.root() + "/renumbered";
  // A03 sent, then settled (送单结帐) once the office has tried; A05 opened and 0201 keyed
  // but not sent. Once the renumbers are published, one poll period on the ordering screen
  // (freshtime 4: five watcher passes; the map compares only every 300), then 0299 with
  // its first taste, 0297, 0201 and set meal 0801 keyed, and A05 sent and settled.
  const std::string settle = "click 751 192\nwait 1000\nkey Return\nwait 3000\nsleep 2000\n";
  const std::string script = day::OpenAndKeyScript(t) + "click 751 65\nwait 1000\nsleep 1000\nshot " + sent +
                             "\nuntil " + checked + " 120000\n" + settle +
                             "click 447 74\nwait 1000\nkeys 4\nkey Return\nwait 1000\nkeys 0201\nwait 500\nshot " +
                             keyed + "\nuntil " + renumbered + " 120000\nsleep 7000\nkeys 0299\nwait 500\nshot " +
                             tastes + "\nclick 220 485\nwait 200\nkeys 0297\nwait 200\nkeys 0201\nwait 500\nshot " +
                             refused + "\nkeys 0801\nwait 500\n" + settle;
  for (const std::string& shot : {sent, keyed, tastes, refused}) fs::remove(shot);
  const pid_t station = rig.StartStation("0001", script, "open-table");
  ASSERT_GT(station, 0);
  ASSERT_TRUE(day::WaitForFile(sent)) << "the station never sent A03's order";
  ASSERT_GT(Records("Y:\\zovur\\tmp\\food\\foodA03.KUV", "food_no", "0201"), 0);

  // 0201 sold out, so that only the open table stands in the delete's way.
  ASSERT_TRUE(SetPause("0201", 1));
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
  // On sale again for the station's orders after the renumber.
  ASSERT_TRUE(SetPause("0201", 0));
  std::ofstream(checked) << "checked";

  // A03 settled, 0201 keyed on A05: the line lives in the station alone, so the
  // renumbers go through and reach every table.
  ASSERT_TRUE(day::WaitForFile(keyed)) << "the station never keyed 0201 on A05";
  EXPECT_EQ(Records("Y:\\zovur\\tmp\\food\\foodA03.KUV", "food_no", "0201"), 0);
  EXPECT_EQ(Records("Y:\\zovur\\tmp\\food\\foodA05.KUV", "food_no", "0201"), 0) << "an unsent line is not in the file";
  const int remaining = Portions("0207");
  EXPECT_EQ(remaining, 19) << "A03's duck taken from the day's 20";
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
  std::ofstream(renumbered) << "renumbered";
  EXPECT_EQ(Records("Y:\\zovur\\food\\food.kuv", "food_no", "0299"), 1);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodgrp.kuv", "food_no", "0299"), 2);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodfeel.kuv", "food_no", "0299"), 21);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodnum.kuv", "food_no", "0297"), 1);
  EXPECT_EQ(Records("Y:\\zovur\\food\\foodnum.kuv", "food_no", "0207"), 0);
  EXPECT_EQ(Counter("Y:\\zovur\\food\\food.kuv") + Counter("Y:\\zovur\\food\\foodgrp.kuv") +
                Counter("Y:\\zovur\\food\\foodfeel.kuv"),
            counters + 6);

  EXPECT_EQ(DayRig::Wait(station, 180000), 0);
  EXPECT_TRUE(rig.PrintFoldersEmpty(90000));
  kill(spoolers, SIGKILL);
  DayRig::Wait(spoolers, 10000);
  // A05 as settled: 0299 with a taste and as 0801's member, 0297 from the day's remaining
  // portions, 0201 only as the line keyed before the renumber, at its price and on its
  // printer 01 (热菜档).
  const std::string log = "Y:\\zovur\\day\\";
  EXPECT_EQ(day::CountRecords(log + "food_log.KUV", {{"room_no", "A05"}, {"food_no", "0299"}, {"food_grp", ""}}), 1);
  EXPECT_EQ(day::CountRecords(log + "food_log.KUV", {{"room_no", "A05"}, {"food_no", "0299"}, {"food_grp", "0801"}}), 1)
      << "0801's member under its new number";
  EXPECT_GT(day::CountRecords(log + "feel_log.KUV", {{"room_no", "A05"}, {"food_no", "0299"}}), 0) << "its taste";
  EXPECT_EQ(day::CountRecords(log + "food_log.KUV", {{"room_no", "A05"}, {"food_no", "0297"}}), 1);
  EXPECT_EQ(Portions("0297"), remaining - 1);
  EXPECT_EQ(day::CountRecords(log + "food_log.KUV", {{"room_no", "A05"}, {"food_no", "0201"}}), 1);
  EXPECT_EQ(day::CountRecords(log + "food_log.KUV", {{"room_no", "A05"}, {"food_no", "0201"}, {"price", "4200"},
                                                     {"print_no", "01"}, {"food_namc", "宫保鸡丁"}}),
            1);
  day::Tally checks;
  day::CheckBills({"A03", "A05"}, &checks);
  day::CheckTickets(rig.Jobs(), rig.root(), 0, &checks);
  for (const std::string& f : checks.failures) ADD_FAILURE() << f;
  // A05's order tickets on printer 01 (热菜档, port COM2): 0299 with its taste; the line
  // keyed before the renumber and 0801's member without one. Printer 01's jobs print in their order,
  // one cut piece each; A05's pieces are pictured.
  int jobs = 0, first = 0, tasted = 0, plain = 0;
  for (const auto& [key, bytes] : rig.Jobs()) {
    if (!key.starts_with("01\\")) continue;
    ++jobs;
    std::string text;
    for (const std::string& line : day::JobLines(bytes)) text += line + "\n";
    if (text.find("A05") == std::string::npos) continue;
    if (first == 0) first = jobs;
    if (text.find("出品单") == std::string::npos || text.find("宫保鸡丁") == std::string::npos) continue;
    ++(text.find("少辣") != std::string::npos ? tasted : plain);
  }
  EXPECT_EQ(tasted, 1) << "0299 with its taste";
  EXPECT_EQ(plain, 2) << "the 0201 line keyed before the renumber and 0801's member";
  printer::StandIn* kitchen = rig.Printer("0001", "COM2");
  for (int i = 0; i < 600 && kitchen->Pieces() < jobs; ++i) usleep(100 * 1000);
  ASSERT_GT(first, 0);
  EXPECT_EQ(kitchen->SavePieces(shots + "kitchen-", first - 1), jobs) << "pictured from " << shots << "kitchen-" << first;
  for (const std::string& shot : {sent, keyed, tastes, refused}) EXPECT_TRUE(fs::exists(shot)) << shot;
}

}  // namespace
