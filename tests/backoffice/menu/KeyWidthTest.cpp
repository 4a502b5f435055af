// The menu screen's keys and numbers: a category or requirement number another office
// gave meanwhile is never given twice, a number wider than its field is refused (never
// cut), one that fits is stored right-aligned, and a letter at the digits-only number
// prompt is refused.
#include "storage/FieldText.h"
#include "tests/backoffice/menu/MenuFixture.h"
#include "tests/backoffice/menu/TasteFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace tastetest;

// Another back office, a process of its own, appends the record to the file.
int OtherOfficeAppends(const std::string& file, const std::vector<std::pair<std::string, std::string>>& fields) {
  return RunInChild([&] {
    AppendToFile(file, fields);
    return 0;
  });
}

// The bytes of the field in the first live record of the keys, untrimmed.
std::string RawField(const std::string& file, const std::vector<std::pair<std::string, std::string>>& keys,
                     const std::string& field) {
  CDbf t;
  if (t.Open(FoodPath(file)) != 0) return "<not opened>";
  std::string value = "<none>";
  for (uint32_t i = 1; i <= t.RecordCount() && value == "<none>"; ++i) {
    t.Go(static_cast<int>(i));
    const std::string raw = t.GetRecords(1);
    if (raw.empty() || raw[0] == '*') continue;
    bool all = true;
    for (const auto& [k, v] : keys) all = all && t.GetString(k, true) == v;
    if (all) value = t.GetString(field, false);
  }
  t.Close();
  return value;
}

TEST_F(TasteTest, ANumberAnotherOfficeGaveIsRefused) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::pair<std::string, std::string>> added;  // the other office's record
    std::vector<std::string> fields;
    std::string row;  // the number as Rows shows it
    std::vector<std::string> answers;
    std::function<void(Screen&)> edit;
    std::string told;
  } cases[] = {
      {"category renumber", "foodkind.kuv", {{"kind_no", "77"}}, {"kind_no"}, "77", {"\r", "\r"},
       [](Screen& s) { s.RenumberCategory("01", "77"); }, "大类编号77已存在!"},
      {"category add", "foodkind.kuv", {{"kind_no", "78"}}, {"kind_no"}, "78", {"\r"},
       [](Screen& s) { s.AddCategory("78"); }, "大类编号78已经存在"},
      {"requirement renumber", "needfeel.kuv", {{"need_no", "1"}, {"feel_no", "77"}}, {"need_no", "feel_no"}, "1,77",
       {"\r", "\r"}, [](Screen& s) { s.RenumberRequirementTaste("101", "77"); }, "要求编号77已存在!"},
      {"requirement add", "needfeel.kuv", {{"need_no", "1"}, {"feel_no", "78"}}, {"need_no", "feel_no"}, "1,78",
       {"\r"}, [](Screen& s) { s.proc.AddRequirementTaste("178"); }, "要求编号178已经存在"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(OtherOfficeAppends(c.file, c.added), 0);
    Played(c.answers, [&] {
      c.edit(screen_);
      return 0;
    });
    EXPECT_EQ(CountRows(c.file, c.fields, c.row), 1);
    EXPECT_EQ(bex::CProc::MessagesShown(), std::vector<std::string>{c.told});
  }
}

// Every numeric editor of the menu given a value one digit wider than its field: refused
// with the width message, the file unchanged; a value that fits is stored right-aligned
// and reads back equal.
TEST_F(TasteTest, ANumberIsNeverCut) {
  using Keys = std::vector<std::pair<std::string, std::string>>;
  const Keys dish = {{"food_no", "0201"}}, link = {{"food_no", "0201"}, {"feel_no", "01"}},
             member = {{"grp_no", "0801"}, {"food_no", "0201"}}, need = {{"need_no", "1"}, {"feel_no", "01"}};
  struct Case {
    const char* name;
    const char* file;
    Keys keys;
    const char* field;
    std::string typed;
    std::function<void(bex::CProc&)> edit;
    std::string told;    // "" when the value fits
    std::string stored;  // the field's bytes afterwards when it fits
  } cases[] = {
      {"dish price", "food.kuv", dish, "price", "1234567.89", [](bex::CProc& p) { p.EditFoodPrice("0201"); },
       "food.kuv\n1234567.89\n金额超出字段宽度, 未作修改!", ""},
      {"dish price that fits", "food.kuv", dish, "price", "2.5", [](bex::CProc& p) { p.EditFoodPrice("0201"); }, "",
       "     250"},
      {"dish portions", "food.kuv", dish, "deal", "1000", [](bex::CProc& p) { p.EditFoodDeal("0201"); },
       "food.kuv\n1000\n数值超出字段宽度, 未作修改!", ""},
      {"dish quota", "foodnum.kuv", {{"food_no", "0201"}}, "food_num", "12345",
       [](bex::CProc& p) { p.EditFoodDailyQuota("0201"); }, "foodnum.kuv\n12345\n数值超出字段宽度, 未作修改!", ""},
      {"taste link portions", "foodfeel.kuv", link, "deal", "1000",
       [](bex::CProc& p) { p.EditFoodTasteDeal("0201", "01"); }, "foodfeel.kuv\n1000\n数值超出字段宽度, 未作修改!", ""},
      {"taste link price", "foodfeel.kuv", link, "feel_price", "1234567.89",
       [](bex::CProc& p) { p.EditFoodTastePrice("0201", "01"); },
       "foodfeel.kuv\n1234567.89\n金额超出字段宽度, 未作修改!", ""},
      {"taste link price that fits", "foodfeel.kuv", link, "feel_price", "2.5",
       [](bex::CProc& p) { p.EditFoodTastePrice("0201", "01"); }, "", "     250"},
      {"set member portions", "foodgrp.kuv", member, "deal", "1000",
       [](bex::CProc& p) { p.EditGroupMemberDeal("0801", "0201"); }, "foodgrp.kuv\n1000\n数值超出字段宽度, 未作修改!",
       ""},
      {"requirement portions", "needfeel.kuv", need, "deal", "123456789",
       [](bex::CProc& p) { p.EditRequirementTasteDeal("101"); },
       "needfeel.kuv\n123456789\n数值超出字段宽度, 未作修改!", ""},
      {"requirement price", "needfeel.kuv", need, "feel_price", "1234567.89",
       [](bex::CProc& p) { p.EditRequirementTastePrice("101"); },
       "needfeel.kuv\n1234567.89\n金额超出字段宽度, 未作修改!", ""},
      {"requirement portions that fit", "needfeel.kuv", need, "deal", "12345678",
       [](bex::CProc& p) { p.EditRequirementTasteDeal("101"); }, "", "12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = RawField(c.file, c.keys, c.field);
    const std::string dishBefore = RawField("food.kuv", dish, "food_max");
    std::vector<std::string> answers = {c.typed + "\r"};
    if (!c.told.empty()) answers.push_back("\r");
    // The quota of a dish sold without a limit is confirmed first.
    if (std::string(c.field) == "food_num") answers.insert(answers.begin(), "\r");
    Played(answers, [&] {
      c.edit(p_);
      return 0;
    });
    if (c.told.empty()) {
      EXPECT_TRUE(bex::CProc::MessagesShown().empty());
      EXPECT_EQ(RawField(c.file, c.keys, c.field), c.stored);
    } else {
      EXPECT_EQ(bex::CProc::MessagesShown(), std::vector<std::string>{c.told});
      EXPECT_EQ(RawField(c.file, c.keys, c.field), before);
      EXPECT_EQ(RawField("food.kuv", dish, "food_max"), dishBefore);
    }
  }
}

// "0A1B" at the digits-only dish-number prompt: refused with what it takes, no dish added.
TEST_F(TasteTest, ALetterAtTheDishNumberPromptIsRefused) {
  const size_t dishes = Rows("food.kuv", {"food_no"}).size();
  std::string number = "?";
  Played({"0A1B\r", "\r"}, [&] {
    p_.InputFoodNo(number);
    if (!number.empty()) p_.AddFood(number);
    return 0;
  });
  EXPECT_EQ(number, "");
  EXPECT_EQ(bex::CProc::MessagesShown(), std::vector<std::string>{"食品编号只能输入数字!"});
  EXPECT_EQ(Rows("food.kuv", {"food_no"}).size(), dishes);
  EXPECT_EQ(CountRows("food.kuv", {"food_no"}, "01"), 0);
}

}  // namespace
