// The menu screen on the demo installation: its key map against recording operations,
// the screen's own find, add and renumber, the publishing key of each page, and pictures
// of its eight pages.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/app/BexDlg.h"
#include "backoffice/menu/Foodcard.h"
#include "backoffice/menu/MenuViews.h"
#include "backoffice/shell/State.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

namespace hl = ui::headless;
using bex::MenuOp;
using bex::state;

// The screen with every operation and prompt recorded instead of run.
class RecordingFoodcard : public bex::CFoodcard {
 public:
  using Redraw = bex::CMaintScreen::Redraw;
  std::vector<std::string> calls;
  std::deque<std::string> food_numbers;  // AskFoodNo's answers, then "0555"
  std::vector<std::string> told;
  int result = 0;                       // what every operation reports
  bool record_only = true;              // false: the operations run

  // The screen as it opens, without its window.
  void Open() {
    proc.view = bex::ViewState{};
    proc.view.selection = {"", "", "*", "*", "*", ""};
    state().menu_level = 11;
    proc.LoadSoftKeys(11);
    proc.LoadSecondSoftKeys(111);
    ShowView(11, true);
  }
  Redraw Key(UINT key) { return Command(key); }
  void View(int page) { ShowView(page, false); }

 protected:
  int Run(const bex::MenuCall& c, std::string* out) override {
    std::string text = std::string(bex::MenuOpName(c.op)) + "(" + c.a;
    if (!c.b.empty() || c.n != 0) text += "," + c.b;
    if (c.n != 0) text += "," + std::to_string(c.n);
    calls.push_back(text + ")");
    if (!record_only) return CFoodcard::Run(c, out);
    if (c.op == MenuOp::kCopyFood && out) *out = result == 0 ? "0999" : "";
    return result;
  }
  std::string AskFoodNo(const std::string& prompt) override {
    calls.push_back("ask:" + prompt);
    if (food_numbers.empty()) return "0555";
    std::string answer = food_numbers.front();
    food_numbers.pop_front();
    return answer;
  }
  std::string AskText(const std::string&, const std::string& prompt) override {
    calls.push_back("text:" + prompt);
    return "鸡";
  }
  std::string AskUserNo(const std::string& prompt) override {
    calls.push_back("no:" + prompt);
    return "205       ";
  }
  void Tell(const std::string& text) override { told.push_back(text); }
};

class Foodcard : public ::testing::Test {
 protected:
  void SetUp() override {
    inst_.Start(app_);
    inst_.UseScreen();
    state().oper.logged_in = 1;
    state().oper.food_read = 1;
  }
  // The screen on the page with the selections of the cases below.
  void Place(RecordingFoodcard& s, int page) {
    s.Open();
    s.proc.view.selection = {"0101", "PRIC", "02  ", "0201", "0801", "101"};
    state().menu_level = page;
    s.calls.clear();
  }
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

using R = RecordingFoodcard::Redraw;
const char* const kFoodFile = "Y:\\zovur\\food\\food.kuv";
const char* const kFeelFile = "Y:\\zovur\\food\\foodfeel.kuv";
const char* const kGroupFile = "Y:\\zovur\\food\\foodgrp.kuv";

struct Row {
  int page;
  UINT key;
  bool write;          // the command tests food_repl
  const char* calls;   // what reaches the operations and prompts, joined by " "
  R redraw;
  int after = 0;       // the page after it (0: the same)
};

std::string P(const char* file) { return std::string("Publish(") + file + ")"; }

// Every row of the key map: page, key, right, what it calls, its redraw, the page after.
std::vector<Row> KeyMap() {
  std::vector<Row> rows = {
      {11, 33, false, "", R::kList},
      {11, 34, false, "", R::kList},
      {11, 35, false, "", R::kList},
      {11, 36, false, "", R::kList},
      {11, 45, true, "ask: AddFood(0555)", R::kNone, 12},
      {11, 46, true, "DeleteFood(0101)", R::kList},
      {11, 111, false, "ask:", R::kList},
      {11, 'A', true, "ask:食品新编号 RenumberFood(0101,0555)", R::kKeysAndList},
      {11, 'S', true, "text:请输入搜索内容", R::kList},
      {11, '1', true, "SortFoods()", R::kList},
      {11, 'R', true, "PrintSoldOutList()", R::kNone},
      {11, 'O', true, "ToggleFoodStatistics(0101)", R::kNone},
      {11, 107, true, "CopyFood(0101)", R::kNone, 12},
      {12, 33, false, "", R::kMarking},
      {12, 34, false, "", R::kMarking},
      {12, 35, false, "", R::kMarking},
      {12, 36, false, "", R::kMarking},
      {12, 45, true, "ask: AddFood(0555)", R::kMarking},
      {12, 46, false, "", R::kNotListed},
      {12, 111, false, "ask:", R::kMarking},
      {12, 'A', true, "ask:食品新编号 RenumberFood(0101,0555)", R::kKeysAndMarking},
      {12, 'S', false, "", R::kNotListed},
      {12, '1', false, "", R::kNotListed},
      {12, 'R', false, "", R::kNotListed},
      {12, 'O', false, "", R::kNotListed},
      {12, 107, true, "CopyFood(0101)", R::kKeysAndMarking},
      {13, 33, false, "", R::kMarking},
      {13, 34, false, "", R::kMarking},
      {13, 35, false, "", R::kMarking},
      {13, 36, false, "", R::kMarking},
      {13, 45, true, "", R::kNone, 18},
      {13, 46, true, "DeleteFoodTaste(0101,02  )", R::kMarking},
      {13, 'A', true, "RenumberFoodTaste(0101,02  )", R::kKeysAndMarking},
      {13, 'B', true, "EditFoodTasteMethod(0101,02  )", R::kMarking},
      {13, 'C', true, "EditFoodTasteName1(0101,02  )", R::kMarking},
      {13, 'D', true, "EditFoodTasteName2(0101,02  )", R::kMarking},
      {13, 'E', true, "EditFoodTasteDeal(0101,02  )", R::kMarking},
      {13, 'F', true, "EditFoodTasteUnits(0101,02  )", R::kMarking},
      {13, 'H', true, "EditFoodTastePrice(0101,02  )", R::kMarking},
      {13, 'P', true, "EditFoodTastePrinter(0101,02  )", R::kMarking},
      {13, 'Q', true, "ToggleFoodTastePrint(0101,02  )", R::kMarking},
      {14, 33, false, "", R::kMarking},
      {14, 34, false, "", R::kMarking},
      {14, 45, true, "AddFoodToGroup(0101)", R::kMarking},
      {14, 46, true, "DeleteGroupMember(0801,0101)", R::kMarking},
      {14, 'A', true, "RenumberFoodTaste(0101,02  )", R::kMarking},
      {15, 33, false, "", R::kMarking},
      {15, 34, false, "", R::kMarking},
      {15, 45, true, "AddGroupMember(0101)", R::kMarking},
      {15, 46, true, "DeleteGroupMember(0101,0201)", R::kMarking},
      {15, 'A', true, "EditGroupMemberUnits(0101,0201)", R::kMarking},
      {15, 'B', true, "EditGroupMemberDeal(0101,0201)", R::kMarking},
      {16, 33, false, "", R::kMarking},
      {16, 34, false, "", R::kMarking},
      {16, 35, true, "RenumberRequirementTaste(101)", R::kMarking},
      {16, 36, true, "EditRequirementTasteName1(101,请输入要求名称1)", R::kMarking},
      {16, 37, true, "EditRequirementTasteName2(101,请输入要求名称2)", R::kMarking},
      {16, 38, true, "no:输入三位编号 AddRequirementTaste(205)", R::kKeysAndMarking},
      {16, 39, true, "EditRequirementTasteDeal(101)", R::kMarking},
      {16, 40, true, "EditRequirementTastePrinter(101)", R::kMarking},
      {16, 41, true, "EditRequirementTasteMethod(101)", R::kMarking},
      {16, 42, true, "SortRequirementTastes()", R::kMarking},
      {16, 43, true, "EditRequirementTastePrice(101)", R::kMarking},
      {16, 46, true, "DeleteRequirementTaste(101)", R::kMarking},
      {16, 'P', true, "EditRequirementTastePrinter(101,,1)", R::kMarking},
      {16, 47, false, "", R::kNotListed},
      {17, 33, false, "", R::kList},
      {17, 34, false, "", R::kList},
      {17, 35, true, "RenumberCategory(0101)", R::kList},
      {17, 36, true, "EditCategoryName1(0101,请输入大类名称1)", R::kList},
      {17, 37, true, "EditCategoryName2(0101,请输入大类名称2)", R::kList},
      {17, 38, true, "ToggleCategoryFloorStat(0101)", R::kList},
      {17, 39, true, "EditCategoryLevel(0101)", R::kList},
      {17, 40, true, "no:大类编号 AddCategory(205       )", R::kKeysAndList},
      {17, 41, true, "EditCategorySummaryPrinter1(0101)", R::kList},
      {17, 42, true, "EditCategoryDepartment(0101)", R::kList},
      {17, 43, true, "EditCategorySummaryPrinter2(0101)", R::kList},
      {17, 46, false, "", R::kNotListed},
      {17, 47, false, "", R::kNotListed},
      {18, 33, false, "", R::kMarking},
      {18, 34, false, "", R::kMarking},
      {18, 45, false, "AddTaste()", R::kMarking},
      {18, 46, false, "DeleteTaste(02  )", R::kMarking},
      {18, '2', false, "ToggleFoodTaste(0101,02  )", R::kMarking},
      {18, 'A', false, "RenumberFoodTaste(0101,02  )", R::kKeysAndMarking},
      {18, 'C', false, "EditTasteName(02  ,,1)", R::kMarking},
      {18, 'D', false, "EditTasteName(02  ,,2)", R::kMarking},
  };
  // The food field editors on pages 11 and 12.
  const std::pair<char, const char*> editors[] = {
      {'B', "EditFoodKind"},          {'C', "EditFoodName1"},        {'D', "EditFoodName2"},
      {'E', "EditFoodDeal"},          {'F', "EditFoodUnits"},        {'G', "ToggleFoodCurrentPrice"},
      {'H', "EditFoodPrice"},         {'J', "EditFoodDailyQuota"},   {'K', "EditFoodGiftLevel"},
      {'L', "ToggleFoodCommission"},  {'M', "ToggleFoodRehow"},      {'N', "ToggleFoodCharge"},
      {'P', "EditFoodPrinter"},       {'Q', "ToggleFoodClosePrint"}, {'T', "EditFoodMode"},
      {'W', "ToggleFoodPause"},       {'Z', "EditFoodDiscountLevel"}};
  static std::vector<std::string> texts;  // the rows keep pointers into it
  texts.clear();
  texts.reserve(64);
  for (const auto& [key, name] : editors) {
    texts.push_back(std::string(name) + "(0101)");
    const bool keys = key == 'B' || key == 'C' || key == 'D';
    rows.push_back({11, static_cast<UINT>(key), true, texts.back().c_str(), keys ? R::kKeysAndList : R::kList});
    rows.push_back({12, static_cast<UINT>(key), true, texts.back().c_str(), R::kMarking});
  }
  // The publishing key: food on 11 and 12, tastes on 13, groups on 14 (with the right) and 15.
  for (const auto& [page, file, write] : {std::tuple{11, kFoodFile, false}, std::tuple{12, kFoodFile, false},
                                          std::tuple{13, kFeelFile, false}, std::tuple{14, kGroupFile, true},
                                          std::tuple{15, kGroupFile, false}, std::tuple{18, kGroupFile, false}}) {
    texts.push_back(P(file));
    rows.push_back({page, 47, write, texts.back().c_str(), R::kNone});
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
  return out;
}

// Every row with the right held and without: a writing command without the right calls
// nothing and redraws nothing; the others do the same either way.
TEST_F(Foodcard, KeyMapByPageKeyAndRight) {
  for (const Row& row : KeyMap()) {
    for (bool right : {true, false}) {
      SCOPED_TRACE(testing::Message() << "page " << row.page << " key " << row.key << (right ? " with" : " without")
                                      << " the right");
      state().oper.food_repl = right ? 1 : 0;
      RecordingFoodcard s;
      Place(s, row.page);
      if (row.key == 111) s.food_numbers = {"0102"};  // a number in the image
      const R redraw = s.Key(row.key);
      if (row.write && !right) {
        EXPECT_EQ(Joined(s.calls), "");
        EXPECT_EQ(redraw, R::kNone);
        EXPECT_EQ(state().menu_level, row.page);
        continue;
      }
      // Find and renumber ask first; the renumber's new number is not in the image.
      EXPECT_EQ(Joined(s.calls), row.calls);
      EXPECT_EQ(static_cast<int>(redraw), static_cast<int>(row.redraw));
      EXPECT_EQ(state().menu_level, row.after ? row.after : row.page);
    }
  }
}

// An operation that reports it did nothing leaves the page without a redraw.
TEST_F(Foodcard, AFailedAddOrDeleteRedrawsNothing) {
  state().oper.food_repl = 1;
  const std::pair<int, UINT> keys[] = {{11, 45}, {11, 46}, {11, 107}, {12, 45}, {13, 46}, {14, 45}, {14, 46},
                                       {15, 45}, {15, 46}, {16, 38}, {16, 46}, {17, 40}, {18, 45}, {18, 46}};
  for (const auto& [page, key] : keys) {
    SCOPED_TRACE(testing::Message() << "page " << page << " key " << key);
    RecordingFoodcard s;
    Place(s, page);
    s.result = 1;
    EXPECT_EQ(s.Key(key), R::kNone);
    EXPECT_EQ(state().menu_level, page);
  }
}

// 审计 holds the read right only: every page and the list's paging, find, and the
// publishing key on 11, 12, 13 and 15; nothing that writes.
TEST_F(Foodcard, ReadRightOnlyBrowsesFindsAndPublishes) {
  state().oper.food_repl = 0;
  RecordingFoodcard s;
  s.Open();
  std::vector<std::string> published;
  for (int page = 11; page <= 17; ++page) {
    state().menu_level = page;
    for (UINT key = 1; key < 256; ++key) {
      if (key == 27 || key == 28 || (key >= 113 && key <= 118)) continue;  // Esc and the page keys
      s.calls.clear();
      s.Key(key);
      EXPECT_EQ(state().menu_level, page) << key;
      for (const std::string& c : s.calls) {
        const bool allowed = c.rfind("Publish(", 0) == 0 || c == "ask:";  // find asks its number
        EXPECT_TRUE(allowed) << "page " << page << " key " << key << ": " << c;
        if (c.rfind("Publish(", 0) == 0) published.push_back(std::to_string(page) + " " + c);
      }
    }
  }
  EXPECT_EQ(Joined(published), "11 " + P(kFoodFile) + " 12 " + P(kFoodFile) + " 13 " + P(kFeelFile) + " 15 " +
                                   P(kGroupFile));
}

// Page 18 is entered by Insert on page 13 and by no other key of any page.
TEST_F(Foodcard, TasteCataloguePageOnlyThroughInsertOnTheTastesPage) {
  state().oper.food_repl = 1;
  for (int page = 11; page <= 17; ++page)
    for (UINT key = 1; key < 256; ++key) {
      if (key == 27) continue;
      RecordingFoodcard s;
      Place(s, page);
      s.HandleKey(key, TRUE);
      const bool insertOnTastes = page == 13 && key == 45;
      EXPECT_EQ(state().menu_level == 18, insertOnTastes) << "page " << page << " key " << key;
    }
}

// On pages 16 and 17 the keyboard's End, Home and arrows are those pages' commands.
TEST_F(Foodcard, KeyboardEndHomeAndArrowsRunTheCommandsOfPages16And17) {
  state().oper.food_repl = 1;
  const char* const expected[2][6] = {
      {"RenumberRequirementTaste(101)", "EditRequirementTasteName1(101,请输入要求名称1)",
       "EditRequirementTasteName2(101,请输入要求名称2)", "no:输入三位编号 AddRequirementTaste(205)",
       "EditRequirementTasteDeal(101)", "EditRequirementTastePrinter(101)"},
      {"RenumberCategory(0101)", "EditCategoryName1(0101,请输入大类名称1)", "EditCategoryName2(0101,请输入大类名称2)",
       "ToggleCategoryFloorStat(0101)", "EditCategoryLevel(0101)", "no:大类编号 AddCategory(205       )"}};
  const UINT keys[] = {VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 6; ++k) {
      RecordingFoodcard s;
      Place(s, 16 + p);
      s.HandleKey(keys[k], TRUE);
      EXPECT_EQ(Joined(s.calls), expected[p][k]) << "page " << 16 + p << " key " << keys[k];
      EXPECT_EQ(state().menu_level, 16 + p);
    }
}

TEST_F(Foodcard, FindMakesTheNumberAsTypedCurrentAndRefusesANumberNotThere) {
  RecordingFoodcard s;
  Place(s, 11);
  s.food_numbers = {"0302", "0555"};
  EXPECT_EQ(s.Key(111), R::kList);
  EXPECT_EQ(s.proc.view.selection[0], "0302");
  // The food list's page follows the record (14th record, ten lines a page).
  EXPECT_EQ(bex::menu::Paging(s.proc, 11).page, 1);
  EXPECT_EQ(s.Key(111), R::kNone);
  EXPECT_EQ(s.proc.view.selection[0], "0302");
  ASSERT_EQ(s.told.size(), 1u);
  EXPECT_EQ(s.told[0], "食品编号0555不存在");
}

// Renumber: a number in use is refused with its message; the new number becomes the
// current food only when the food was renumbered.
TEST_F(Foodcard, RenumberTakesTheNewNumberOnlyWhenRenumbered) {
  state().oper.food_repl = 1;
  RecordingFoodcard s;
  Place(s, 11);
  s.food_numbers = {"0102"};
  EXPECT_EQ(s.Key('A'), R::kNone);
  EXPECT_EQ(s.told, std::vector<std::string>{"食品编号0102已经存在"});
  EXPECT_EQ(s.proc.view.selection[0], "0101");
  s.result = 1;  // declined, or the file would not open
  s.Key('A');
  EXPECT_EQ(s.proc.view.selection[0], "0101");
  s.result = 0;
  s.Key('A');
  EXPECT_EQ(s.proc.view.selection[0], "0555");
}

TEST_F(Foodcard, InsertOnTheDetailStaysAndACategoryNumberShowsNoFood) {
  state().oper.food_repl = 1;
  RecordingFoodcard s;
  Place(s, 12);
  s.food_numbers = {"0777"};
  s.Key(45);
  EXPECT_EQ(state().menu_level, 12);
  EXPECT_EQ(s.proc.view.selection[0], "0777");
  // A category clicked on page 17, then F2: the detail of a number that is no food.
  Place(s, 17);
  s.proc.view.selection[0] = "01";
  s.HandleKey(113, TRUE);
  EXPECT_EQ(state().menu_level, 12);
  for (int slot = 101; slot < 200; ++slot)
    if (s.proc.slots[static_cast<size_t>(slot)].code == "FDNO") {
      EXPECT_EQ(s.proc.slots[static_cast<size_t>(slot)].caption, "食品编号:");
    }
}

// The detail's browsing keys walk the food image in record order, wrapping, and the
// list's page follows.
TEST_F(Foodcard, DetailBrowsingWalksTheFoodImage) {
  RecordingFoodcard s;
  Place(s, 12);
  s.View(12);  // the cursor on 0101, record 1
  const int count = s.proc.food.GetCount();
  s.Key(33);
  EXPECT_EQ(s.proc.food.GetRecNo(), count);
  EXPECT_EQ(bex::menu::Paging(s.proc, 11).page, (count - 1) / 10);
  s.Key(34);
  EXPECT_EQ(s.proc.view.selection[0], "0101");
  s.Key(34);
  EXPECT_EQ(s.proc.view.selection[0], "0102");
  s.Key(35);
  EXPECT_EQ(s.proc.food.GetRecNo(), count);
  s.Key(36);
  EXPECT_EQ(s.proc.view.selection[0], "0101");
}

// The food list pages by its last page as counted from the image, with and without a
// search text.
TEST_F(Foodcard, FoodListPaging) {
  RecordingFoodcard s;
  Place(s, 11);
  s.View(11);
  bex::ListPaging& paging = bex::menu::Paging(s.proc, 11);
  const int last = paging.last;
  ASSERT_GT(last, 0);
  s.Key(33);  // from the first page to the last
  EXPECT_EQ(paging.page, last);
  s.Key(34);  // after the last to the first
  EXPECT_EQ(paging.page, 0);
  s.Key(35);
  EXPECT_EQ(paging.page, last);
  s.Key(36);
  EXPECT_EQ(paging.page, 0);
  // With a search text PgUp stops at the first page and PgDn past the last shows the first.
  s.proc.menu.search = "0";
  s.View(11);
  s.Key(33);
  EXPECT_EQ(paging.page, 0);
  for (int i = 0; i <= last; ++i) s.Key(34);
  s.View(11);
  EXPECT_EQ(paging.page, 0);
}

// 47 moves the counter of the page's own table in renewal.kuv; 16 and 17 publish nothing.
TEST_F(Foodcard, PublishingMovesTheCounterOfThePagesTable) {
  state().oper.food_repl = 1;
  auto counter = [](const std::string& path) {
    CDbf t;
    if (t.Open(kRenewalPath) != 0) return -1;
    for (uint32_t i = 1; i <= t.RecordCount(); ++i) {
      t.Go(static_cast<int>(i));
      if (fieldtext::EqualsNoCase(t.GetString("filename"), path)) return t.GetInt("status");
    }
    return 0;
  };
  struct Case {
    int page;
    const char* file;
  };
  const Case cases[] = {{11, kFoodFile}, {12, kFoodFile}, {13, kFeelFile}, {14, kGroupFile},
                        {15, kGroupFile}, {18, kGroupFile}, {16, nullptr}, {17, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const int food = counter(kFoodFile), feel = counter(kFeelFile), group = counter(kGroupFile);
    RecordingFoodcard s;
    s.record_only = false;
    Place(s, c.page);
    s.Key(47);
    EXPECT_EQ(counter(kFoodFile), food + (c.file == kFoodFile ? 1 : 0));
    EXPECT_EQ(counter(kFeelFile), feel + (c.file == kFeelFile ? 1 : 0));
    EXPECT_EQ(counter(kGroupFile), group + (c.file == kGroupFile ? 1 : 0));
  }
}

}  // namespace

namespace {

void TypeKeys(const std::string& text) {
  for (char c : text) hl::Key(static_cast<UINT>(c));
}

// From bex's main menu as 菜单文员: the menu screen, its food list searched (S) for the
// text.
void OpenMenuSearching(const char8_t* text) {
  hl::Advance(1100);
  TypeKeys("0000220001");  // 菜单文员
  hl::Advance(1000);
  hl::Click(257, 169);     // 菜谱管理
  hl::Advance(200);
  hl::Key('S');
  hl::Type(reinterpret_cast<const char*>(text));
  hl::Click(196 + 280, 136 + 280);  // 正确
}

// The eight pages on the demo menu, reached from bex's main menu as 菜单文员:
// bex_food_<page>.png in the build folder.
TEST_F(Foodcard, PicturesOfTheEightPages) {
  state().oper = bex::Operator{};
  bex::CBexDlg dlg;
  std::vector<std::string> seen;  // page and current food at each picture
  auto picture = [&](int page) {
    hl::Advance(100);
    hl::Call([&seen, page] {
      auto* screen = dynamic_cast<bex::CFoodcard*>(ui::Kit::Get().Top());
      seen.push_back(std::to_string(state().menu_level) + " " + (screen ? screen->proc.view.selection[0] : "-"));
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_food_" + std::to_string(page) + ".png"));
    });
  };
  OpenMenuSearching(u8"鸡");
  picture(11);
  hl::Key(111);  // find the sold-out 0208
  TypeKeys("0208");
  hl::Key(VK_RETURN);
  hl::Key(VK_F2);
  picture(12);
  hl::Key(111);
  TypeKeys("0201");
  hl::Key(VK_RETURN);
  hl::Key(VK_F3);
  picture(13);
  hl::Key(VK_INSERT);
  picture(18);
  hl::Key(VK_F4);
  picture(14);
  hl::Key(VK_F2);
  hl::Key(111);
  TypeKeys("0801");
  hl::Key(VK_RETURN);
  hl::Key(VK_F5);
  picture(15);
  hl::Key(VK_F6);
  picture(16);
  hl::Key(VK_F7);
  picture(17);
  hl::Key(VK_ESCAPE);
  hl::Call([] { EXPECT_EQ(state().menu_level, 0); });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(state().oper.user_no, "0000100002");
  EXPECT_EQ(seen, (std::vector<std::string>{"11 0101", "12 0208", "13 0201", "18 0201", "14 0201", "15 0801",
                                            "16 0801", "17 0801"}));
}

// A search for one character on the demo menu lists the dishes that hold it, not one
// where its bytes lie across two others (沙 in 干炒牛河): bex_food_search.png in the build
// folder.
TEST_F(Foodcard, PictureOfASearchForACharacter) {
  state().oper = bex::Operator{};
  bex::CBexDlg dlg;
  std::vector<std::string> listed;
  OpenMenuSearching(u8"沙");
  hl::Advance(100);
  hl::Call([&listed] {
    auto* screen = dynamic_cast<bex::CFoodcard*>(ui::Kit::Get().Top());
    ASSERT_NE(screen, nullptr);
    for (size_t s = bex::CProc::kFirstGroup + 1; s < 2 * bex::CProc::kFirstGroup; ++s)
      if (screen->proc.slots[s].code == "FOOD" && !screen->proc.slot_texts[s].line_key.empty())
        listed.push_back(screen->proc.slot_texts[s].line_key);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_food_search.png"));
  });
  hl::Key(VK_ESCAPE);
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(listed, std::vector<std::string>{"0604"});  // 流沙包
}

}  // namespace
