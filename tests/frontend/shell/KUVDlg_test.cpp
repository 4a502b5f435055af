// The main menu's dispatcher: for each menu level, step and operator, which screens and
// commands run and where the menu level and step end.
#include <gtest/gtest.h>

#include "tests/frontend/shell/KUVDlgFixture.h"

namespace {

// One dispatcher run: the starting menu level and step, the rights granted before the menu is
// built, the log it must write and the level and step it must leave. The fields after end_step
// feed the RecordingMenu's switches and have defaults. Rows are aggregate-initialised in field
// order, so a row that sets bill_kit_ended must spell out every field before it.
struct DispatchCase {
  const char* name;
  int level, step;
  const char* rights;  // "-" nobody logged in; "none"; or rights by comma
  const char* expect;  // the log; "!right" stands for the message naming that right
  int end_level, end_step;
  // With TRUE the row expects the map to follow the bill view ("bill@2,1 map@1,1"). The FALSE rows
  // expect the bill view alone.
  BOOL bill_refused = TRUE;
  // Rights given when the log-in prompt succeeds. Rows leaving it empty expect a lone "login" with
  // the level and step unchanged.
  const char* login_grants = "";
  // Nonzero makes the shop change fail, and that row expects the error text after "shop" in the
  // log.
  int shop_result = 0;
  // When true the row expects the level and step the screen left, so a map run from 1,0 ends at
  // 1,1 instead of 0,0.
  bool screens_keep_level = false;
  // FALSE lets the ordering screen stand. With screens_keep_level set as well, that row logs only
  // order@3,1 and ends at 3,1.
  BOOL order_refused = TRUE;
  // How many times the bill view asks to be opened again; 2 gives three bill entries in the log.
  int bill_refreshes = 0;
  // When true the run stops after the bill view at 2,1, even from level 5, where the cashier would
  // otherwise follow.
  bool bill_kit_ended = false;
};

// Every screen of the recording menu closes to level 0, so a table-map row ends there.
const DispatchCase kCases[] = {
    {"map at step 1", 1, 1, "-", "map@1,1", 0, 0},
    {"map: step 0 becomes 1", 1, 0, "-", "map@1,1", 0, 0},
    {"level 1 at another step walks down and ends", 1, 2, "-", "", 0, 1},
    {"bill view shown", 2, 1, "none", "bill@2,1", 0, 0, FALSE},
    {"bill view refused: the map", 2, 1, "none", "bill@2,1 map@1,1", 0, 0},
    {"bill view at another step: the map", 2, 3, "none", "map@1,1", 0, 0},
    {"ordering refused: bill view, then map", 3, 1, "none", "order@3,1 bill@2,1 map@1,1", 0, 0},
    {"ordering at another step: bill view", 3, 2, "none", "bill@2,1", 0, 0, FALSE},
    {"cashier, then map", 4, 7, "-", "cash@4,7 map@1,1", 0, 0},
    {"bill view, then cashier, then map", 5, 1, "-", "bill@2,1 cash@4,1 map@1,1", 0, 0, FALSE},
    {"level 5 at another step: cashier", 5, 2, "-", "cash@4,1 map@1,1", 0, 0},
    {"level 6 walks down to level 5 at step 0", 6, 1, "none", "cash@4,1 map@1,1", 0, 0},
    {"level 7 at step 3 reaches 5 at step 1", 7, 3, "none", "bill@2,1 cash@4,1 map@1,1", 0, 0},
    {"level 7 asks for an operator first", 7, 3, "-", "login", 7, 3},
    {"print monitor, then map", 8, 1, "-", "monitor@8,1 map@1,1", 0, 0},
    {"level 8 at another step: map", 8, 2, "-", "map@1,1", 0, 0},
    {"back office ends the loop", 9, 4, "-", "office", 0, 0},
    {"level 10 walks down to the back office", 10, 1, "none", "office", 0, 0},
    {"shift report", 11, 1, "ganger", "shift", 11, 1},
    {"shift report without ganger: no back office", 11, 1, "finish,removebill", "!ganger", 11, 1},
    {"day close", 12, 1, "finish", "dayclose", 12, 1},
    {"day close without finish: no shift report", 12, 1, "ganger", "!finish", 12, 1},
    {"void", 13, 1, "removebill", "void", 13, 1},
    {"void without removebill: no day close", 13, 1, "finish,ganger", "!removebill", 13, 1},
    {"pause dish", 14, 1, "pause_food", "pause", 14, 1},
    {"pause dish without the right: no void", 14, 1, "removebill,finish", "!pause_food", 14, 1},
    {"area choice: any operator", 15, 1, "none", "area", 15, 1},
    {"clear payment", 16, 1, "nocash", "clearpay", 16, 1},
    {"clear payment without nocash", 16, 1, "prn_bill", "!nocash", 16, 1},
    {"reprint", 17, 1, "prn_bill", "reprint", 17, 1},
    {"reprint without prn_bill", 17, 1, "nocash", "!prn_bill", 17, 1},
    {"floor list", 18, 1, "none", "floor", 18, 1},
    {"period", 19, 1, "none", "period", 19, 1},
    {"shop change", 20, 1, "none", "shop", 20, 1},
    {"failed shop change", 20, 1, "none", "shop text:单位切换出现错误,\n请关机再开.", 20, 1, TRUE, "", 1},
    {"set date box", 21, 1, "none", "box:设定日期!", 21, 1},
    {"find bill box", 22, 1, "none", "box:查单!", 22, 1},
    {"bookings", 23, 1, "room_book", "booking@23,1", 0, 1},
    {"bookings at another step: nothing opens", 23, 2, "room_book", "", 0, 1},
    {"bookings without room_book", 23, 1, "none", "!room_book", 23, 1},
    {"a level above the table walks down", 24, 2, "room_book", "booking@23,1", 0, 1},
    {"a map closed without naming a screen ends", 1, 0, "-", "map@1,1", 1, 1, TRUE, "", 0, true},
    {"a bill view closing to refresh opens again", 2, 1, "none", "bill@2,1 bill@2,1 bill@2,1", 0, 0, FALSE, "", 0,
     false, TRUE, 2},
    {"a bill view ended by the kit ends", 2, 1, "none", "bill@2,1", 2, 1, FALSE, "", 0, false, TRUE, 0, true},
    {"ended by the kit before the cashier", 5, 1, "-", "bill@2,1", 2, 1, FALSE, "", 0, false, TRUE, 0, true},
    {"ordering closed without naming a screen ends", 3, 1, "none", "order@3,1", 3, 1, TRUE, "", 0, true, FALSE},
    {"log-in refused ends the command", 11, 1, "-", "login", 11, 1},
    {"logged in at the prompt", 11, 1, "-", "login shift", 11, 1, TRUE, "ganger"},
    {"logged in at the prompt without the right", 12, 1, "-", "login !finish", 12, 1, TRUE, "ganger"},
};

// Builds the log a row expects. The pattern is split on blanks and empty words are dropped. Each
// "!right" becomes "text:" plus MissingRightText(right), and the words are joined with single
// blanks. Example: "login !finish" gives "login text:" followed by the missing-right message for
// finish.
std::string Expected(const std::string& pattern) {
  std::string out;
  std::stringstream in(pattern);
  std::string word;
  while (std::getline(in, word, ' ')) {
    if (word.empty()) continue;
    // The message comes from the same function the menu uses, so rows hold no wording and follow
    // whatever language is current.
    if (word[0] == '!') word = "text:" + CKUVDlg::MissingRightText(word.c_str() + 1);
    out += (out.empty() ? "" : " ") + word;
  }
  return out;
}

using MainMenuDispatchTest = MainMenuTest;

TEST_F(MainMenuDispatchTest, LevelsStepsAndRights) {
  for (const DispatchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // GrantRights is called on the class before the menu is built, so each row sets its own rights
    // instead of keeping the previous row's.
    RecordingMenu::GrantRights(c.rights);
    RecordingMenu menu;
    menu.bill_refused = c.bill_refused;
    menu.login_grants = c.login_grants;
    menu.shop_result = c.shop_result;
    menu.screens_keep_level = c.screens_keep_level;
    menu.order_refused = c.order_refused;
    menu.bill_refreshes = c.bill_refreshes;
    menu.bill_kit_ended = c.bill_kit_ended;
    // menu_level and menu_step are shared by every row and read back with load(). Each row
    // therefore writes both just before RunMenuCommand and compares them after it.
    menu_level = c.level;
    menu_step = c.step;
    menu.RunMenuCommand();
    EXPECT_EQ(menu.Log(), Expected(c.expect));
    EXPECT_EQ(menu_level.load(), c.end_level);
    EXPECT_EQ(menu_step.load(), c.end_step);
  }
}

// For both shop results the command runs inside a headless call, and a second call records whether
// the menu is still there afterwards. Whatever the result, the operator must end logged out and
// without ganger, even though ganger was granted. Only result 1 closes the menu, with IDOK.
TEST_F(MainMenuDispatchTest, ShopChangeLogsOutAndOnlyAFailureClosesTheMenu) {
  for (int result : {0, 1}) {
    SCOPED_TRACE(result);
    ui::headless::Use();
    RecordingMenu::GrantRights("ganger,finish");
    RecordingMenu menu;
    menu.shop_result = result;
    ui::headless::Call([&] {
      menu_level = 20;
      menu_step = 1;
      menu.RunMenuCommand();
    });
    bool stillOpen = false;
    // Queued after the command; the test expects it to run only when the change succeeded and the
    // menu stayed open.
    ui::headless::Call([&] { stillOpen = true; });
    const int ended = menu.DoModal();
    EXPECT_EQ(oper.logged_in.load(), 0);
    EXPECT_EQ(oper.ganger.load(), 0);
    // A failed change closes the menu at once (the program then ends); otherwise it
    // stays until the script runs out.
    EXPECT_EQ(ended, result != 0 ? IDOK : -1);
    EXPECT_EQ(stillOpen, result == 0);
  }
}

// Each right's message must name the right in brackets in the first language and carry the English
// phrase in the second, and the two texts must differ.
TEST_F(MainMenuDispatchTest, MissingRightMessageNamesTheRight) {
  for (const char* right : {"ganger", "finish", "removebill", "pause_food", "nocash", "prn_bill", "room_book"}) {
    // lang_flag is a global read at each call, so it is set before each of the two texts is built.
    lang_flag = 0;
    std::string first = CKUVDlg::MissingRightText(right);
    lang_flag = 1;
    std::string second = CKUVDlg::MissingRightText(right);
    EXPECT_NE(first.find(std::string("(") + right + ")"), std::string::npos) << right;
    EXPECT_NE(second.find("You have no right to "), std::string::npos) << right;
    EXPECT_NE(first, second);
  }
  // Put back to the first language so later tests start from it. The finish message must also hold
  // a fixed word besides its bracketed code.
  lang_flag = 0;
  EXPECT_NE(CKUVDlg::MissingRightText("finish").find("清机"), std::string::npos);
}

}  // namespace
