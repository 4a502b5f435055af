// The food field editors on the demo menu, as one table of cases: the prompts seen and
// answered, then the fields on disk and in the image and the counters of renewal.kuv.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "platform/file/File.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"

namespace {

using namespace foodtest;
using bex::state;

// Adds nothing to BexScreenTest; each test restores the shipped menu tables itself before it edits
// anything.
class FoodEditors : public BexScreenTest {};

// A field of 0201 expected on disk and in the image.
using Field = std::tuple<const char*, std::string>;

TEST_F(FoodEditors, Cases) {
  // "A" plus ten two-byte characters makes 21 bytes. The expected cut keeps 19 bytes ("A" and nine
  // characters), because a 20th byte would split the tenth character.
  const std::string longName = "A" + U(u8"一二三四五六七八九十");  // 21 bytes into 20
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void(bex::CProc&)> edit;
    std::vector<Script> answers;
    std::vector<int> modes;
    std::string confirmation;  // a part of the mode 17 message
    std::vector<Field> fields;  // of 0201, on disk and in the image
    int foodPublished = 0;
    std::string dayCount = "<none>";  // food_num of 0201 in foodnum.kuv
    int countPublished = 0;
  };
  using P = bex::CProc;
  // Runs the editor on 0201 twice in a row, so a toggle comes back to its first value; such cases
  // need two answers and expect two mode-17 prompts.
  auto twice = [](void (P::*op)(const std::string&)) {
    return [op](P& p) {
      (p.*op)("0201");
      (p.*op)("0201");
    };
  };
  // The key defaults to 0201. An empty key makes the editor ask for the number first, which is why
  // those cases start with a typed "0201\r" and a mode-16 prompt.
  auto once = [](void (P::*op)(const std::string&), std::string key = "0201") {
    return [op, key](P& p) { (p.*op)(key); };
  };
  // Answers are consumed in order, one per prompt. A mode of -1 is the text prompt of the name
  // editors, and an empty modes list means the editor asked nothing at all.
  const std::vector<Case> cases = {
      {"pause: set, the confirmation by the image's 0", nullptr, once(&P::ToggleFoodPause), {Enter()}, {17},
       "|FDNO|:0201|FDNM|:宫保鸡丁|STOP|暂停供应|FDST|:食品在热售!|", {{"pause", "1"}}},
      {"pause twice comes back", nullptr, twice(&P::ToggleFoodPause), {Enter(), Enter()}, {17, 17},
       "|STOP|恢复供应|FDST|:食品已暂停!|", {{"pause", "0"}}},
      {"charge: 1 cleared", nullptr, once(&P::ToggleFoodCharge), {Enter()}, {17},
       "|STOP|免服务费|FDST|:收服务费!|", {{"charge", "0"}}},
      {"charge twice", nullptr, twice(&P::ToggleFoodCharge), {Enter(), Enter()}, {17, 17},
       "|STOP|收服务费|FDST|:免服务费!|", {{"charge", "1"}}},
      {"rehow", nullptr, once(&P::ToggleFoodRehow), {Enter()}, {17},
       "|STOP|不能改数量|FDST|:食品可以修改数量!|", {{"rehow", "0"}}},
      {"rehow twice", nullptr, twice(&P::ToggleFoodRehow), {Enter(), Enter()}, {17, 17},
       "|STOP|可改数量|FDST|:食品不能修改数量!|", {{"rehow", "1"}}},
      {"close print", nullptr, once(&P::ToggleFoodClosePrint), {Enter()}, {17},
       "|STOP|清机列印|FDST|:清机时不列印当日销售信息!|", {{"print", "1"}}},
      {"close print twice", nullptr, twice(&P::ToggleFoodClosePrint), {Enter(), Enter()}, {17, 17},
       "|STOP|清机不列印|FDST|:清机时列印当日销售信息!|", {{"print", "0"}}},
      {"market price", nullptr, once(&P::ToggleFoodCurrentPrice), {Enter()}, {17},
       "|STOP|时价|FDST|:定价食品!|", {{"current", "1"}}},
      {"market price twice", nullptr, twice(&P::ToggleFoodCurrentPrice), {Enter(), Enter()}, {17, 17},
       "|STOP|定价|FDST|:时价食品!|", {{"current", "0"}}},
      {"commission", nullptr, once(&P::ToggleFoodCommission), {Enter()}, {17}, "|STOP|提成|FDST|:无提成!|",
       {{"rich", "1"}}},
      {"commission twice", nullptr, twice(&P::ToggleFoodCommission), {Enter(), Enter()}, {17, 17},
       "|STOP|不提成|FDST|:有提成!|", {{"rich", "0"}}},
      {"a toggle declined", nullptr, once(&P::ToggleFoodPause), {Esc()}, {17}, "", {{"pause", "0"}}},
      {"a stale image: asked from the disk's value, and the state asked written",
       [] { SetOnDisk("0201", "pause", 1); }, once(&P::ToggleFoodPause), {Enter()}, {17},
       "|STOP|恢复供应|FDST|:食品已暂停!|", {{"pause", "0"}}},
      {"an empty number is asked, and the table published", nullptr, once(&P::ToggleFoodPause, ""),
       {Keys("0201\r"), Enter()}, {16, 17}, "", {{"pause", "1"}}, 1},
      {"first name into both", nullptr, once(&P::EditFoodName1), {Text(U(u8"新名"))}, {-1}, "",
       {{"food_namc", "新名"}, {"food_name", "新名"}}},
      {"second name alone", nullptr, once(&P::EditFoodName2), {Text("Chicken")}, {-1}, "",
       {{"food_namc", "宫保鸡丁"}, {"food_name", "Chicken"}}},
      {"the first name overwrites a second given before", nullptr,
       [](P& p) {
         // The answers follow the call order: "Chicken" goes to the second name, then 鸡 from the
         // first name overwrites both names.
         p.EditFoodName2("0201");
         p.EditFoodName1("0201");
       },
       {Text("Chicken"), Text(U(u8"鸡"))}, {-1, -1}, "", {{"food_namc", "鸡"}, {"food_name", "鸡"}}},
      {"an empty name is written", nullptr, once(&P::EditFoodName1), {Text("")}, {-1}, "",
       {{"food_namc", ""}, {"food_name", ""}}},
      {"a long name cut before a Chinese character", nullptr, once(&P::EditFoodName1), {Text(longName)}, {-1}, "",
       {{"food_namc", "A一二三四五六七八九"}}},
      {"a name asked by number is not published", nullptr, once(&P::EditFoodName1, ""),
       {Keys("0201\r"), Text(U(u8"鸡"))}, {16, -1}, "", {{"food_namc", "鸡"}}, 0},
      {"type: set meal", nullptr, once(&P::EditFoodMode), {Keys("3")}, {11}, "", {{"food_mode", "2"}}},
      {"category: the first", nullptr, once(&P::EditFoodKind), {Keys("1")}, {11}, "", {{"kind_no", "01"}}},
      {"category cancelled", nullptr, once(&P::EditFoodKind), {Esc()}, {11}, "", {{"kind_no", "02"}}},
      {"category: an empty chooser changes nothing", [] { state().images.foodkind.Replace(""); },
       once(&P::EditFoodKind), {}, {}, "", {{"kind_no", "02"}}},
      {"printer: the second", nullptr, once(&P::EditFoodPrinter), {Keys("2")}, {11}, "", {{"print_no", "02"}}},
      {"unit: the fourth", nullptr, once(&P::EditFoodUnits), {Keys("4")}, {11}, "", {{"units", "0004"}}},
      {"discount level 9", nullptr, once(&P::EditFoodDiscountLevel), {Keys("0")}, {11}, "", {{"discount", "9"}}},
      {"gift level cancelled", nullptr, once(&P::EditFoodGiftLevel), {Esc()}, {11}, "", {{"can_tend", "3"}}},
      {"gift level 0, asked and published", nullptr, once(&P::EditFoodGiftLevel, ""), {Keys("0201\r"), Keys("1")},
       {16, 11}, "", {{"can_tend", "0"}}, 1},
      {"portions 0", nullptr, once(&P::EditFoodDeal), {Keys("0\r")}, {10}, "", {{"deal", "0"}}},
      {"portions cancelled", nullptr, once(&P::EditFoodDeal), {Esc()}, {10}, "", {{"deal", "1"}}},
      {"price 12.34 is 1234", nullptr, once(&P::EditFoodPrice), {Keys("12.34\r")}, {9}, "", {{"price", "1234"}}},
      {"price 0", nullptr, once(&P::EditFoodPrice), {Keys("0\r")}, {9}, "", {{"price", "0"}}},
      {"quota of an unlimited dish: asked first, foodnum appended", nullptr, once(&P::EditFoodDailyQuota),
       {Enter(), Keys("15\r")}, {17, 10}, "|STOP|设置扣炖|FDST|:为敞开供应食品!|", {{"food_max", "15"}}, 0, "15"},
      {"quota declined", nullptr, once(&P::EditFoodDailyQuota), {Esc()}, {17}, "", {{"food_max", "0"}}},
      {"quota of a limited dish: not asked, foodnum updated", nullptr,
       [](P& p) {
         // The first call finds an unlimited dish, so it asks for confirmation and then the quota
         // (15). The second call finds it limited and asks only the number (7), giving modes 17,
         // 10, 10.
         p.EditFoodDailyQuota("0201");
         p.EditFoodDailyQuota("0201");
       },
       {Enter(), Keys("15\r"), Keys("7\r")}, {17, 10, 10}, "", {{"food_max", "7"}}, 0, "7"},
      {"quota 0: unlimited again", nullptr,
       [](P& p) {
         // As above, but the second quota is 0. The dish becomes unlimited again, while
         // foodnum.kuv still keeps one record of 0201, holding 0.
         p.EditFoodDailyQuota("0201");
         p.EditFoodDailyQuota("0201");
       },
       {Enter(), Keys("15\r"), Keys("0\r")}, {17, 10, 10}, "", {{"food_max", "0"}}, 0, "0"},
      {"quota asked by number: each table published", nullptr, once(&P::EditFoodDailyQuota, ""),
       {Keys("0201\r"), Enter(), Keys("3\r")}, {16, 17, 10}, "", {{"food_max", "3"}}, 1, "3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the shipped tables, so no case sees another's edits.
    hl::Use();
    RestoreMenu(inst_);
    // The processor exists before the setup hook runs. A hook that writes the disk (the
    // stale-image case) therefore leaves the image holding the older value.
    bex::CProc proc;
    if (c.before) c.before();
    // Read after the setup hook, so only publications made by the edit itself are counted.
    const int foodBefore = Published("food.kuv"), countBefore = Published("foodnum.kuv");
    std::vector<Seen> seen;
    for (const Script& s : c.answers) Answer(&seen, s);
    // Queued after the case's answers: any prompt beyond them records mode 0 with this text and is
    // cancelled by Escape. The extra prompt then shows up in the modes compared below instead of
    // blocking the run.
    hl::Call([&] { seen.push_back({0, "a prompt too many"}); });
    hl::Key(VK_ESCAPE);
    c.edit(proc);
    EXPECT_EQ(Modes(seen), c.modes);
    if (!c.confirmation.empty()) {
      // The confirmation is matched as a substring of the mode-17 text, so a case gives only the
      // part it cares about.
      EXPECT_NE(TextOf(seen, 17).find(c.confirmation), std::string::npos) << TextOf(seen, 17);
    }
    // Each field is checked both on disk and in the in-memory image, so the written record and the
    // cached one must agree.
    for (const auto& [field, value] : c.fields) {
      SCOPED_TRACE(field);
      EXPECT_EQ(OnDisk("food.kuv", "0201", field), value);
      EXPECT_EQ(InImage(state().images.food, "0201", field), value);
    }
    EXPECT_EQ(Published("food.kuv") - foodBefore, c.foodPublished);
    EXPECT_EQ(OnDisk("foodnum.kuv", "0201", "food_num"), c.dayCount);
    EXPECT_EQ(CountOnDisk("foodnum.kuv", "0201"), c.dayCount == "<none>" ? 0 : 1);
    EXPECT_EQ(Published("foodnum.kuv") - countBefore, c.countPublished);
  }
}

// foodnum.kuv held by another: the quota editor shows the file error and leaves the
// dish's maximum as it was, so the maximum and the day's count never part.
TEST_F(FoodEditors, QuotaNotWrittenLeavesTheMaximum) {
  hl::Use();
  RestoreMenu(inst_);
  ProcessSignal held, done;
  // The child holds foodnum.kuv open for the whole edit. It signals once the file is open, and
  // closes only when told the edit has returned.
  ChildProcess holder([&] {
    CDbf t;
    if (t.Open(FoodPath("foodnum.kuv"), true) != 0) return 1;
    held.Send();
    done.Wait(60000);
    t.Close();
    return 0;
  });
  // The editor must not start before the file is actually held.
  ASSERT_TRUE(held.Wait());
  bex::CProc proc;
  // Cleared so that back() below is a message of this edit.
  bex::CProc::MessagesShown().clear();
  std::vector<Seen> seen;
  Answer(&seen, Keys("5\r"));
  Answer(&seen, Enter());
  // 0207 is already limited, so no confirmation is asked: the number 5 is typed, then the
  // file-error message (mode 91) is dismissed with Enter.
  proc.EditFoodDailyQuota("0207");
  done.Send();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(Modes(seen), (std::vector<int>{10, 91}));
  ASSERT_FALSE(bex::CProc::MessagesShown().empty());
  EXPECT_NE(bex::CProc::MessagesShown().back().find(::CProc::GetFileErrorText(causeSharingViolation)),
            std::string::npos);
  // food_max keeps its shipped 20 on disk and in the image, matching the untouched day count in
  // foodnum.kuv.
  EXPECT_EQ(OnDisk("food.kuv", "0207", "food_max"), "20");
  EXPECT_EQ(InImage(state().images.food, "0207", "food_max"), "20");
  EXPECT_EQ(OnDisk("foodnum.kuv", "0207", "food_num"), "20");
}

}  // namespace
