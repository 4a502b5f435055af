// Food records on the demo menu as one table of cases: add, delete, renumber and copy,
// with the prompts seen, the tables on disk and in the images, and what was published.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "tests/support/DbfImage.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"

namespace {

using namespace foodtest;
using bex::state;
using P = bex::CProc;

// No SetUp of its own: each test calls hl::Use and RestoreMenu itself.
class FoodRecords : public BexScreenTest {};

// The counters of food, foodgrp, foodfeel and foodnum.
std::array<int, 4> Counters() {
  // The order food, foodgrp, foodfeel, foodnum is the index order of Case::published.
  return {Published("food.kuv"), Published("foodgrp.kuv"), Published("foodfeel.kuv"), Published("foodnum.kuv")};
}

void Pause(const std::string& food) {
  // Sets pause 1 on disk and reloads the food image, so the file and the image agree that the food
  // is paused before a delete.
  SetOnDisk(food, "pause", 1);
  ::CProc::LoadFileImage(&state().images.food, FoodPath("food.kuv"), 0);
}
// The food is no group's member any more.
void NoMember(const std::string& food) { SetAllOnDisk("foodgrp.kuv", "food_no", food, "****", &state().images.foodgrp); }

// A record only on disk, as another back office adds it.
void AddOnDisk(const std::string& food) {
  // Appends to the file only, not to the image, as another back office would: the record is
  // visible on disk but unknown in memory.
  CDbf t;
  ASSERT_EQ(t.Open(FoodPath("food.kuv")), 0);
  t.AppendBlank();
  t.SetString("food_no", food);
  t.SetString("food_namc", "别处");
  t.Close();
}

// Each case starts from a restored menu and a fresh P, then compares the result, the prompt modes,
// the last message, the published counter deltas and its own checks.
TEST_F(FoodRecords, Cases) {
  struct Case {
    // before prepares disk and images; run returns the editor's result as text; answers are queued
    // in order; modes lists the prompts expected; published holds each counter's expected rise.
    const char* name;
    std::function<void()> before;
    std::function<std::string(P&)> run;
    std::vector<Script> answers;
    std::vector<int> modes;
    std::string result;
    std::string message;  // the mode 91 message ("" none expected)
    std::array<int, 4> published;
    std::function<void(P&)> check;
  };
  // AddFood's int as text: "0" when added, "1" when refused, as the cases expect.
  auto add = [](std::string n) { return [n](P& p) { return std::to_string(p.AddFood(n)); }; };
  auto del = [](std::string n) { return [n](P& p) { return std::to_string(p.DeleteFood(n)); }; };
  // RenumberFood's bool as "yes" or "no".
  auto renumber = [](std::string a, std::string b) {
    return [a, b](P& p) { return std::string(p.RenumberFood(a, b) ? "yes" : "no"); };
  };
  // CopyFood returns the new number, or "" when nothing is copied.
  auto copy = [](std::string n) { return [n](P& p) { return p.CopyFood(n); }; };
  const std::vector<Case> cases = {
      {"add: a number in the image is refused", nullptr, add("0201"), {Enter()}, {91}, "1", "食品编号0201已经存在",
       {0, 0, 0, 0}, [](P&) { EXPECT_EQ(CountOnDisk("food.kuv", "0201"), 1); }},
      {"add: a new number, deal 1 and rich 1, not published, the cursor on it", nullptr, add("0990"), {}, {}, "0",
       "", {0, 0, 0, 0},
       [](P& p) {
         // A new number gets one record with deal and rich set to 1 in both file and image, and
         // the editor's cursor rests on it.
         EXPECT_EQ(CountOnDisk("food.kuv", "0990"), 1);
         EXPECT_EQ(OnDisk("food.kuv", "0990", "deal"), "1");
         EXPECT_EQ(OnDisk("food.kuv", "0990", "rich"), "1");
         EXPECT_EQ(InImage(state().images.food, "0990", "deal"), "1");
         EXPECT_EQ(p.food.GetString("food_no", true), "0990");
       }},
      {"add: a number only in the file is reused", [] { AddOnDisk("0990"); }, add("0990"), {}, {}, "0", "",
       {0, 0, 0, 0},
       [](P&) {
         // The file-only record is reused, not doubled: its name 别处 from AddOnDisk stays, and deal
         // and rich are set on it.
         EXPECT_EQ(CountOnDisk("food.kuv", "0990"), 1);
         EXPECT_EQ(OnDisk("food.kuv", "0990", "food_namc"), "别处");
         EXPECT_EQ(OnDisk("food.kuv", "0990", "deal"), "1");
         EXPECT_EQ(InImage(state().images.food, "0990", "rich"), "1");
       }},
      {"delete: a number shorter than 4", nullptr, del("208"), {}, {}, "1", "", {0, 0, 0, 0}, nullptr},
      {"delete: refused when not sold out", nullptr, del("0201"), {Enter()}, {91}, "1",
       "食品编号:0201\n食品名称:宫保鸡丁\n不是沽清食品，不能删除!", {0, 0, 0, 0},
       [](P&) { EXPECT_EQ(CountOnDisk("food.kuv", "0201"), 1); }},
      {"delete: refused when a member of a group", nullptr, del("0208"), {Enter()}, {91}, "1",
       "组别库中有0208食品编号,不能删除!", {0, 0, 0, 0}, nullptr},
      {"delete: declined", [] { NoMember("0208"); }, del("0208"), {Esc()}, {24}, "1", "", {0, 0, 0, 0},
       [](P&) { EXPECT_EQ(CountOnDisk("food.kuv", "0208"), 1); }},
      {"delete: a set meal with members stays blank in place, published",
       [] {
         // A delete needs the food paused and in no group, so both are arranged first.
         Pause("0801");
         NoMember("0801");
       },
       del("0801"), {Enter()}, {24}, "0", "", {1, 0, 0, 0},
       [](P&) {
         EXPECT_EQ(CountOnDisk("food.kuv", "0801"), 0);
         const std::string keys = KeysOnDisk("food.kuv", "food_no");
         // The blank number sits in place between 0706 and 0802, which is shown by the empty entry
         // in "0706//0802/".
         EXPECT_NE(keys.find("0706//0802/"), std::string::npos) << keys;
         EXPECT_EQ(InImage(state().images.food, "0801", "food_no"), "<none>");
         // 0801's own links as a group, five members, are left as they were.
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0801", "grp_no"), 5);  // its members' links stay
       }},
      {"delete then add again: the old tastes are found",
       [] {
         Pause("0204");
         NoMember("0204");
       },
       [](P& p) {
         // Delete and re-add in one run; the result "00" means both calls succeeded.
         const std::string deleted = std::to_string(p.DeleteFood("0204"));
         return deleted + std::to_string(p.AddFood("0204"));
       },
       {Enter()}, {24}, "00", "", {1, 0, 0, 0},
       [](P&) {
         EXPECT_EQ(CountOnDisk("food.kuv", "0204"), 1);
         // The re-added record starts with a blank name, yet one foodfeel link of 0204 is still
         // found.
         EXPECT_EQ(OnDisk("food.kuv", "0204", "food_namc"), "");
         EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0204"), 1);
       }},
      {"renumber to a used number: refused before any question", nullptr, renumber("0201", "0202"), {Enter()},
       {91}, "no", "食品编号0202已存在!", {0, 0, 0, 0},
       [](P&) { EXPECT_EQ(CountOnDisk("food.kuv", "0201"), 1); }},
      {"renumber to a number another office added to the file: refused, no link merged",
       [] { AddOnDisk("0299"); }, renumber("0201", "0299"), {Enter(), Enter()}, {17, 91}, "no", "食品编号0299已存在!",
       {0, 0, 0, 0},
       [](P&) {
         // The file-only 0299 is caught after the mode 17 question, and no taste or group link has
         // moved to 0299.
         EXPECT_EQ(CountOnDisk("food.kuv", "0201"), 1);
         EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0299"), 0);
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0299"), 0);
       }},
      {"renumber of a missing number", nullptr, renumber("0999", "0998"), {Enter()}, {91}, "no",
       "食品编号0999不存在!", {0, 0, 0, 0}, nullptr},
      {"renumber declined", nullptr, renumber("0201", "0299"), {Esc()}, {17}, "no", "", {0, 0, 0, 0},
       [](P&) { EXPECT_EQ(CountOnDisk("food.kuv", "0299"), 0); }},
      {"renumber of a set meal: group and member numbers change, all published", nullptr, renumber("0801", "0899"),
       {Enter()}, {17}, "yes", "", {1, 1, 1, 1},
       [](P& p) {
         EXPECT_EQ(CountOnDisk("food.kuv", "0801"), 0);
         EXPECT_EQ(CountOnDisk("food.kuv", "0899"), 1);
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0801", "grp_no"), 0);
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0899", "grp_no"), 5);
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0899", "food_no"), 1);
         // The foodgrp image is searched by grp_no, so the renumbered group is checked in memory
         // too.
         EXPECT_EQ(InImage(state().images.foodgrp, "0899", "grp_no", "grp_no"), "0899");
         EXPECT_EQ(p.food.GetString("food_no", true), "0899");
       }},
      {"renumber asks an empty new number; tastes and the day's count move", nullptr, renumber("0201", ""),
       {Keys("0299\r"), Enter()}, {16, 17}, "yes", "", {1, 1, 1, 1},
       [](P&) {
         // All 21 taste links and both group memberships move from 0201 to 0299.
         EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0201"), 0);
         EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0299"), 21);
         EXPECT_EQ(InImage(state().images.foodfeel, "0299", "feel_namc"), "少辣");
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0299"), 2);
       }},
      {"renumber of a quota dish moves its day's count", nullptr, renumber("0207", "0297"), {Enter()}, {17}, "yes",
       "", {1, 1, 1, 1},
       [](P&) {
         // The day's count of 20 moves with the dish; no 0207 count record is left.
         EXPECT_EQ(OnDisk("foodnum.kuv", "0297", "food_num"), "20");
         EXPECT_EQ(CountOnDisk("foodnum.kuv", "0207"), 0);
       }},
      {"copy of a dish in two groups: one membership, every taste", nullptr, copy("0201"), {Keys("0298\r")}, {16},
       "0298", "", {1, 1, 1, 0},
       [](P&) {
         EXPECT_EQ(CountOnDisk("food.kuv", "0298"), 1);
         // The copy carries 0201's price and name, joins one of 0201's two groups, and copies all
         // 21 tastes with feel_price 0.
         EXPECT_EQ(OnDisk("food.kuv", "0298", "price"), "4200");
         EXPECT_EQ(OnDisk("food.kuv", "0298", "food_namc"), "宫保鸡丁");
         EXPECT_EQ(CountOnDisk("food.kuv", "0201"), 1);
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0298"), 1);
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0201"), 2);
         EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0298"), 21);
         EXPECT_EQ(OnDisk("foodfeel.kuv", "0298", "feel_price"), "0");
         EXPECT_EQ(InImage(state().images.foodfeel, "0298", "feel_namc"), "少辣");
       }},
      {"copy: a used number asked again, then cancelled, copies nothing", nullptr, copy("0201"),
       {Keys("0202\r"), Esc()}, {16, 16}, "", "", {0, 0, 0, 0},
       [](P&) { EXPECT_EQ(KeysOnDisk("food.kuv", "food_no").find("0298"), std::string::npos); }},
      {"copy: a number another office added meanwhile is refused aloud, its dish left as it is",
       [] { AddOnDisk("0298"); }, copy("0201"), {Keys("0298\r"), Enter()}, {16, 91}, "", "食品编号0298已经存在",
       {0, 0, 0, 0},
       [this](P&) {
         // The dish AddOnDisk planted keeps its name and gains no links, and foodcopy.jnl is left
         // empty.
         EXPECT_EQ(CountOnDisk("food.kuv", "0298"), 1);
         EXPECT_EQ(OnDisk("food.kuv", "0298", "food_namc"), "别处");
         EXPECT_EQ(CountOnDisk("foodgrp.kuv", "0298"), 0);
         EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0298"), 0);
         EXPECT_EQ(inst_.Read(FoodPath("foodcopy.jnl")), "");
       }},
      {"copy: a used number, then a free one", nullptr, copy("0202"), {Keys("0201\r"), Keys("0297\r")}, {16, 16},
       "0297", "", {1, 1, 1, 0}, [](P&) { EXPECT_EQ(CountOnDisk("foodfeel.kuv", "0297"), 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Use();
    RestoreMenu(inst_);
    P proc;
    P::MessagesShown().clear();
    if (c.before) c.before();
    const std::array<int, 4> before = Counters();
    std::vector<Seen> seen;
    // The scripted answers are queued in the order the prompts should come.
    for (const Script& s : c.answers) Answer(&seen, s);
    // A sentinel queued after them: a prompt beyond the expected ones is recorded as mode 0 and
    // dismissed with Escape, so it fails the modes check rather than hanging the test.
    hl::Call([&] { seen.push_back({0, "a prompt too many"}); });
    hl::Key(VK_ESCAPE);
    EXPECT_EQ(c.run(proc), c.result);
    EXPECT_EQ(Modes(seen), c.modes);
    // Only the last message shown is compared; "" stands for no message.
    EXPECT_EQ(P::MessagesShown().empty() ? "" : P::MessagesShown().back(), c.message);
    const std::array<int, 4> after = Counters();
    // Counter deltas, not values, so earlier cases' publishing does not matter.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i] - before[i], c.published[i]) << "table " << i;
    if (c.check) c.check(proc);
  }
}

}  // namespace

namespace {

// A dish paused and in no group, yet ordered at table A03, with set meal 0801 holding a member
// line there too: every edit must be refused.
TEST_F(FoodRecords, OpenTablesKeepTheirDishes) {
  hl::Use();
  RestoreMenu(inst_);
  Pause("0201");
  NoMember("0201");
  OpenTableA03(inst_);
  // Taken after setup, so each refused case must leave every file exactly as it stands here.
  const auto before = inst_.Snapshot();
  struct Case {
    const char* name;
    std::function<std::string(P&)> run;
    std::vector<Script> answers;
    std::string message;
  } cases[] = {
      {"renumber of an ordered dish", [](P& p) { return std::string(p.RenumberFood("0201", "0299") ? "yes" : "no"); },
       {Enter(), Enter()}, "房台A03的点单中有食品编号0201,不能修改!"},
      {"renumber of an ordered set meal", [](P& p) { return std::string(p.RenumberFood("0801", "0899") ? "yes" : "no"); },
       {Enter(), Enter()}, "房台A03的点单中有食品编号0801,不能修改!"},
      {"delete of a paused ordered dish", [](P& p) { return std::to_string(p.DeleteFood("0201")); },
       {Enter(), Enter()}, "房台A03的点单中有食品编号0201,不能修改!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P proc;
    P::MessagesShown().clear();
    std::vector<Seen> seen;
    for (const Script& s : c.answers) Answer(&seen, s);
    const std::string result = c.run(proc);
    // Either form of refusal: "no" from a renumber or "1" from a delete.
    EXPECT_TRUE(result == "no" || result == "1") << result;
    ASSERT_FALSE(P::MessagesShown().empty());
    EXPECT_EQ(P::MessagesShown().back(), c.message);
    EXPECT_EQ(inst_.Snapshot(), before);
  }
  // A working file another holder keeps exclusively: refused with its file error.
  ProcessSignal held, done;
  // The child keeps A03's working file open until done is sent; held confirms the open first.
  ChildProcess holder([&] {
    CDbf t;
    if (t.Open(state().folders.tmp_path + "\\food\\foodA03.KUV", true) != 0) return 1;
    held.Send();
    done.Wait(60000);
    t.Close();
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  {
    P proc;
    P::MessagesShown().clear();
    std::vector<Seen> seen;
    Answer(&seen, Enter());
    Answer(&seen, Enter());
    EXPECT_FALSE(proc.RenumberFood("0201", "0299"));
    ASSERT_FALSE(P::MessagesShown().empty());
    // The message must hold the sharing-violation text for the held working file.
    EXPECT_NE(P::MessagesShown().back().find(::CProc::GetFileErrorText(causeSharingViolation)), std::string::npos);
    EXPECT_EQ(inst_.Snapshot(), before);
  }
  done.Send();
  EXPECT_EQ(holder.Wait(), 0);
  // The table settled (its working file gone): the renumber goes through.
  inst_.Remove(state().folders.tmp_path + "\\food\\foodA03.KUV");
  P proc;
  std::vector<Seen> seen;
  Answer(&seen, Enter());
  // With the working file gone, a single Enter for the mode 17 question is enough, and 0299 exists
  // once.
  EXPECT_TRUE(proc.RenumberFood("0201", "0299"));
  EXPECT_EQ(CountOnDisk("food.kuv", "0299"), 1);
}

}  // namespace
