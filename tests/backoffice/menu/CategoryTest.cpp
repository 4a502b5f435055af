// The food categories on the demo shop's foodkind.kuv: add, renumber, the flag, the
// printers and the list of page 17. Nothing is published.
#include "tests/backoffice/menu/MenuFixture.h"
#include "storage/FieldText.h"
#include "tests/backoffice/menu/TasteFixture.h"

namespace {

using namespace tastetest;

const std::vector<std::string> kKinds = {"kind_no", "kind_namc", "floor_stat", "prt_sum"};

// The list line of the category, "" when the page does not show it.
std::string LineOf(bex::CProc& p, const std::string& kind) {
  for (int n = 0; n < 20; ++n)
    if (fieldtext::Trim(menutest::LineKey(p, n)) == kind) return menutest::Line(p, n).caption;
  return "";
}

TEST_F(TasteTest, CategoryAddToggleAndPrinters) {
  menutest::Areas(p_, 20);
  struct Step {
    const char* name;
    std::function<int(Screen&)> run;
    std::vector<std::string> answers;
    int result;
    std::string message;
  };
  const Step steps[] = {
      {"a blank number", [](Screen& s) { return s.AddCategory("          "); }, {"\r"}, 1, "大类编号不能为空!"},
      {"wider than the field", [](Screen& s) { return s.AddCategory("123       "); }, {"\r"}, 1, "大类编号123太长,最多2位!"},
      {"an existing number", [](Screen& s) { return s.AddCategory("01        "); }, {"\r"}, 1, "大类编号01已经存在"},
      {"added", [](Screen& s) { return s.AddCategory("11        "); }, {}, 0, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Played(s.answers, [&] { return s.run(screen_); }), s.result);
    EXPECT_EQ(LastMessage(), s.message);
  }
  EXPECT_EQ(CountRows("foodkind.kuv", {"kind_no"}, "11"), 1);
  EXPECT_EQ(CountRows("foodkind.kuv", {"kind_no"}, "12"), 0);
  EXPECT_EQ(p_.foodkind.GetString("kind_no", true), "11");  // the screen turns to its page
  screen_.ShowCategoryList();
  // Only the number: blank names, ten blanks for the department, and counted (blank is not "0").
  EXPECT_EQ(LineOf(p_, "11"), "  11      " + std::string(8, ' ') + "   " + std::string(8, ' ') + "   " +
                                  std::string(10, ' ') + " " + "  统计" + "      " + " " + "   ");
  // The flag: blank reads as 0, so 1 first, then 0; Esc leaves it.
  const std::pair<const char*, const char*> toggles[] = {{"\r", "1"}, {"\r", "0"}, {"\x1b", "0"}};
  for (const auto& [answer, flag] : toggles) {
    Answer(answer);
    screen_.ToggleCategoryFloorStat("11");
    EXPECT_EQ(FileField("foodkind.kuv", {{"kind_no", "11"}}, "floor_stat"), flag);
  }
  // Printer 2 alone: two blanks, then its number; the list names it alone.
  Answer("1");
  screen_.EditCategorySummaryPrinter2("11");
  EXPECT_EQ(FileField("foodkind.kuv", {{"kind_no", "11"}}, "prt_sum"), "01");
  CDbf kinds;
  ASSERT_EQ(kinds.Open(FoodPath("foodkind.kuv")), 0);
  kinds.GoTop();
  ASSERT_EQ(kinds.Locate("kind_no", '=', "11"), 0);
  EXPECT_EQ(kinds.GetString("prt_sum", false), "  01");
  kinds.Close();
  // Level and department from their lists.
  Answer("0");
  screen_.EditCategoryLevel("11");
  Answer("2");
  screen_.EditCategoryDepartment("11");
  screen_.ShowCategoryList();
  const std::string line = LineOf(p_, "11");
  EXPECT_NE(line.find(" " + std::string(6, ' ') + "      9   热菜档"), std::string::npos) << line;
  EXPECT_NE(line.find("水吧"), std::string::npos) << line;
  EXPECT_EQ(line.find("统计"), std::string::npos) << line;
  // Category edits reach the stations when they next load: nothing published.
  EXPECT_EQ(Published("foodkind.kuv"), 0);
}

// The summary printers of the demo's categories: the first name in five bytes, its third
// character cut to a blank, so that the second name stands apart from it.
TEST_F(TasteTest, CategoryListKeepsThePrinterNamesApart) {
  menutest::Areas(p_, 20);
  screen_.ShowCategoryList();
  const std::pair<const char*, std::string> cases[] = {
      {"01", "   凉菜 收银      "}, {"02", "   热菜 收银      "}, {"06", "   点心 收银      "},
      {"07", "   水吧 收银      "}, {"09", "   楼面 传菜口    "},
  };
  for (const auto& [kind, printers] : cases) {
    SCOPED_TRACE(kind);
    const std::string line = LineOf(p_, kind);
    ASSERT_GE(line.size(), printers.size());
    EXPECT_EQ(line.substr(line.size() - printers.size()), printers) << GbkToUtf8(line);
  }
}

TEST_F(TasteTest, CategoryRenumber) {
  struct Case {
    int lang;
    std::string name;  // in the confirmation
  };
  const Case cases[] = {{0, "Hot"}, {1, "热菜"}};
  std::string from = "02";
  const char* to[] = {"12", "13"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].lang);
    state().lang_no = cases[i].lang;
    SeenPrompts().clear();
    Answer(std::string(to[i]) + "\r");
    Answer("\r");
    screen_.RenumberCategory(from, "");
    ASSERT_GE(SeenPrompts().size(), 2u);
    EXPECT_EQ(SeenPrompts()[1].mode, 23);
    EXPECT_EQ(SeenPrompts()[1].text,
              "|FDNO|:" + from + "|FDNM|:" + cases[i].name + "|STOP|修改|FDST|:新编号为" + to[i] + "!|");
    EXPECT_EQ(CountRows("foodkind.kuv", {"kind_no"}, to[i]), 1);
    EXPECT_EQ(screen_.proc.view.selection[0], to[i]);
    from = to[i];
  }
  state().lang_no = 0;
  // The foods keep the old number.
  EXPECT_EQ(FileField("food.kuv", {{"food_no", "0201"}}, "kind_no"), "02");
  // Refusals: a number in use, a missing one, a number wider than the field.
  const struct {
    std::string kind, typed, message;
  } refusals[] = {
      {"13", "01", "大类编号01已存在!"}, {"77", "78", "大类编号77不存在!"}, {"13", "123", "大类编号123太长,最多2位!"}};
  for (const auto& r : refusals) {
    Answer(r.typed + "\r");
    Answer("\r");
    screen_.RenumberCategory(r.kind, "");
    EXPECT_EQ(LastMessage(), r.message);
  }
  EXPECT_EQ(CountRows("foodkind.kuv", {"kind_no"}, "13"), 1);
}

TEST_F(TasteTest, CategoryAddedByAnotherStation) {
  AppendToFile("foodkind.kuv", {{"kind_no", "14"}});
  // Not added twice, and this office is told; its image shows the other's record.
  EXPECT_EQ(Played({"\r"}, [&] { return screen_.AddCategory("14        "); }), 1);
  EXPECT_EQ(LastMessage(), "大类编号14已经存在");
  EXPECT_EQ(CountRows("foodkind.kuv", {"kind_no"}, "14"), 1);
  EXPECT_EQ(p_.foodkind.GetString("kind_no", true), "14");
}

}  // namespace

namespace {

using namespace tastetest;

// Another back office counted 04 meanwhile: the toggle flips the file's value, not the
// image's, and so does not undo that change twice over.
TEST_F(TasteTest, CategoryFlagFlippedFromTheFile) {
  ASSERT_EQ(FileField("foodkind.kuv", {{"kind_no", "04"}}, "floor_stat"), "0");
  SetFileField("foodkind.kuv", {{"kind_no", "04"}}, "floor_stat", "1");
  Answer("\r");
  screen_.ToggleCategoryFloorStat("04");
  EXPECT_EQ(FileField("foodkind.kuv", {{"kind_no", "04"}}, "floor_stat"), "0");
  EXPECT_EQ(p_.foodkind.GetInt("floor_stat"), 0);
}

}  // namespace
