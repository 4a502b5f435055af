// The back office's keypad prompt and login on the demo installation and a small
// manager.kuv: the keys of each mode, card swipes, the idle limit and the rights.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/State.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

using bex::CLogin;
using bex::state;

// Codes fed to Feed: 13 and 27 are Enter and Esc, and 34 is page down. -1 is not a key at all but
// a marker that Feed turns into enough timer ticks to run past the idle limit.
constexpr int kEnter = 13, kEsc = 27, kPgDn = 34, kIdle = -1;

// "|0|item0|1|item1|...|" with n items.
std::string List(int n) {
  // For n = 2 this builds "|0|item0|1|item1|", and n = 0 leaves just "|"; each item's code comes
  // before its caption, which the list cases rely on when they search for "|9|" or "|10|".
  std::string s = "|";
  for (int i = 0; i < n; ++i) s += std::to_string(i) + "|item" + std::to_string(i) + "|";
  return s;
}

// Each character's value becomes one key code, so "12" gives {49, 50}; HandleKey and OnKeyDown
// both take these as key codes.
std::vector<int> Typed(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }
// The left vector is taken by value, so appending changes only the copy; this lets cases chain
// typed text with special keys, as in Typed("12.5") + {kEnter}.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class BexPrompt : public ::testing::Test {
 protected:
  // Start runs before every test, so each test begins from the installation's data; inst_ is
  // declared before app_ and is therefore built first.
  void SetUp() override { inst_.Start(app_); }
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

// Each key through the key handler, or as the keyboard and the dialog deliver it.
void Feed(CLogin& dlg, const std::vector<int>& keys, bool keyboard) {
  for (int k : keys) {
    // The loop runs from 0 through kKeypadIdleLimit inclusive, so the prompt gets one tick more
    // than the limit.
    if (k == kIdle) {
      for (int i = 0; i <= bex::kKeypadIdleLimit; ++i) dlg.OnTimer(CLogin::kTimer);
    } else if (!keyboard) {
      // On the key-handler path every key goes straight to HandleKey, Enter and Esc included.
      dlg.HandleKey(k, false);
    } else if (k == kEnter) {
      // On the keyboard path Enter and Esc arrive as OnOK and OnCancel, the way a dialog delivers
      // them, not as key-downs.
      dlg.OnOK();
    } else if (k == kEsc) {
      dlg.OnCancel();
    } else {
      // The point goes in as key code 190, not as its character; every other character passes
      // unchanged as a key code with a repeat count of 1.
      dlg.OnKeyDown(k == '.' ? 190 : static_cast<UINT>(k), 1, 0);
    }
  }
}

// Every case runs twice, through HandleKey and through the keyboard path, and must pass the same
// check on both.
TEST_F(BexPrompt, KeysByMode) {
  struct Case {
    const char* name;
    int mode, limit;
    std::string messageText;  // the key/value text the caller passes
    std::vector<int> keys;
    std::function<void(const CLogin&)> check;
  } cases[] = {
      {"login: two characters shown as typed", 3, 0, "输入用名和密码.", Typed("12"),
       [](const CLogin& d) { EXPECT_EQ(d.message, "12"); EXPECT_FALSE(d.closed()); }},
      {"login: seven characters, the password as stars", 3, 0, "", Typed("1234567"),
       [](const CLogin& d) { EXPECT_EQ(d.message, "12345**"); }},
      {"login: back drops the last character", 3, 0, "", Typed("1234567") + std::vector<int>{8},
       [](const CLogin& d) { EXPECT_EQ(d.message, "12345*"); }},
      {"login at the tenth character, without Enter", 3, 0, "", Typed("0000147193"),
       [](const CLogin& d) {
         // As the refusal case shows, the first five characters are taken as the user number; no
         // Enter is needed, and the number is stored widened to ten digits, 0000100001, in both
         // user_no and user_no2.
         EXPECT_TRUE(d.closed());
         EXPECT_EQ(d.result, 0);
         EXPECT_EQ(state().oper.logged_in, 1);
         EXPECT_EQ(state().oper.user_no, "0000100001");
         EXPECT_EQ(state().oper.user_no2, "0000100001");
       }},
      {"login refused: the message, the entry afresh", 3, 0, "", Typed("0000199999"),
       [](const CLogin& d) {
         // A refused login leaves the dialog open with the refusal text and an empty entry, but
         // user_no keeps the five typed digits without widening them.
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.message, "用户输入错请重来.");
         EXPECT_EQ(d.entry, "");
         EXPECT_EQ(state().oper.logged_in, 0);
         EXPECT_EQ(state().oper.user_no, "00001");  // the typed number is kept
       }},
      {"login: a wrong password, then the right one", 3, 0, "", Typed("0000112345") + Typed("0000147193"),
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(state().oper.logged_in, 1); }},
      {"login of the demo's user with a lost card, by keypad: the fields' rights", 3, 0, "", Typed("0000520004"),
       [](const CLogin& d) {
         // Only food_read and rept_read are set, and sys_read stays 0, so the rights come from the
         // user's fields even though the case name marks this user's card as lost.
         EXPECT_TRUE(d.closed());
         EXPECT_EQ(state().oper.food_read, 1);
         EXPECT_EQ(state().oper.rept_read, 1);
         EXPECT_EQ(state().oper.sys_read, 0);
       }},
      {"login: Enter closes without a login", 3, 0, "", Typed("123") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, 0); EXPECT_EQ(state().oper.logged_in, 0); }},
      {"login: Esc", 3, 0, "", {kEsc}, [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, -1); }},
      {"login: idle opens afresh (Enter)", 3, 0, "", {kIdle},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, 0); }},
      {"amount 12.5", 9, 0, "", Typed("12.5") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.amount, 1250); }},
      {"amount: empty Enter", 9, 0, "", {kEnter}, [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.amount, 0); }},
      {"amount: a third decimal dropped", 9, 0, "", Typed("1.234") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.amount, 123); }},
      {"amount 0.57 exactly", 9, 0, "", Typed("0.57") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.amount, 57); }},
      {"amount 2.01 exactly", 9, 0, "", Typed("2.01") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.amount, 201); }},
      {"amount: a second point not taken", 9, 0, "", Typed("1.2.3"),
       [](const CLogin& d) { EXPECT_EQ(d.entry, "1.23"); EXPECT_EQ(d.message, "1.23"); }},
      {"amount: too many whole digits not taken", 9, 0, "", Typed("123456789"),
       [](const CLogin& d) { EXPECT_EQ(d.entry, "1234567"); }},
      {"amount: Esc", 9, 0, "", {kEsc}, [](const CLogin& d) { EXPECT_EQ(d.amount, -1); }},
      {"amount: idle is Esc", 9, 0, "", Typed("5") + std::vector<int>{kIdle},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.amount, -1); }},
      {"number: Esc with a negative limit", 10, -1, "", Typed("5") + std::vector<int>{kEsc},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, -1); }},
      {"number: Esc with a limit", 10, 5, "", {kEsc}, [](const CLogin& d) { EXPECT_EQ(d.result, 0); }},
      {"number: at most nine digits", 10, -1, "", Typed("12345678901") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.entry, "123456789"); EXPECT_EQ(d.result, 123456789); }},
      {"number: above the limit shows the caller's text", 10, 50, "至多50", Typed("70"),
       [](const CLogin& d) { EXPECT_EQ(d.entry, ""); EXPECT_EQ(d.message, "至多50"); }},
      {"list of 10 stays one page; '0' is the tenth", 11, 0, List(10), Typed("0"),
       [](const CLogin& d) {
         // With exactly ten items the list stays in mode 11, and '0' picks the tenth item. The
         // result is the offset of that item's code in message_fill: in List(10) "|9|" starts at
         // 72, so the result is 73; in List(11) "|10|" starts at 80, giving 81.
         EXPECT_EQ(d.prompt_mode, 11);
         EXPECT_EQ(d.result, static_cast<int>(List(10).find("|9|") + 1));
       }},
      {"list of 11 pages; page down from the last wraps", 11, 0, List(11), {kPgDn, kPgDn},
       [](const CLogin& d) {
         // Eleven items switch the list to mode 22 with two pages (last_list_page 1); the first
         // page-down goes to page 1, the second wraps back to page 0, where key 2 again shows
         // item0 with code "0".
         EXPECT_EQ(d.prompt_mode, 22);
         EXPECT_EQ(d.last_list_page, 1);
         EXPECT_EQ(d.list_page, 0);
         EXPECT_EQ(d.keys[2].caption, "item0");
         EXPECT_EQ(d.keys[2].memo, "0");
       }},
      {"list of 11: the second page's first item", 11, 0, List(11), {kPgDn, '1'},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, static_cast<int>(List(11).find("|10|") + 1)); }},
      {"list: a digit without an item does nothing, not even a redraw", 11, 0, List(11), {kPgDn, '5'},
       [](const CLogin& d) { EXPECT_FALSE(d.closed()); EXPECT_EQ(d.redraws, 0); EXPECT_EQ(d.keys[3].action, 0); }},
      {"list: Esc", 11, 0, List(3), {kEsc}, [](const CLogin& d) { EXPECT_EQ(d.result, -1); }},
      {"digits, limit 4: a fifth ignored, Enter 0", 16, 4, "", Typed("12345") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.entry, "1234"); EXPECT_EQ(d.result, 0); EXPECT_TRUE(d.closed()); }},
      {"digits: Esc 1", 16, 4, "", {kEsc}, [](const CLogin& d) { EXPECT_EQ(d.result, 1); }},
      {"code, limit 10: padded with blanks", 19, 10, "", Typed("AB12") + std::vector<int>{kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.entry, "AB12      "); EXPECT_EQ(d.result, 0); }},
      {"yes/no: Enter 1", 24, 0, "|ISOK|是|ISNO|否|MES2|是否现在修改? |", {kEnter},
       [](const CLogin& d) { EXPECT_EQ(d.result, 1); EXPECT_EQ(d.keys[3].caption, "是否现在修改? "); }},
      {"yes/no: Esc 0", 24, 0, "", {kEsc}, [](const CLogin& d) { EXPECT_EQ(d.result, 0); }},
      {"yes/no: 61 idle seconds answer no", 24, 0, "", {kIdle},
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, 0); }},
      {"message: idle is read", 91, 0, "", {kIdle}, [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(d.result, 1); }},
  };
  // Keyboard false runs first, then true; the same table is reused for both passes.
  for (bool keyboard : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keyboard ? " (keyboard)" : " (key handler)"));
      // A login in one case would otherwise carry logged_in and the user numbers into the next
      // case, and a swipe would carry burst_count.
      state().oper = bex::Operator{};
      state().burst_count = 0;
      CLogin dlg;
      // prompt_mode, limit and message_fill are all set before LoadPage, so the page it loads
      // follows them.
      dlg.prompt_mode = c.mode;
      dlg.limit = c.limit;
      dlg.message_fill = c.messageText;
      dlg.LoadPage();
      Feed(dlg, c.keys, keyboard);
      c.check(dlg);
    }
  }
}

// A close key (sys_func set, sys_proc 3 or more) released inside by mode; a release
// outside the pressed key does nothing.
TEST_F(BexPrompt, CloseKeysByMode) {
  struct Case {
    int mode, limit;
    bool inside;
    bool closed;
    int result;
  } cases[] = {
      {11, 0, true, true, -1}, {22, 0, true, true, -1}, {10, -1, true, true, -1}, {10, 5, true, true, 0},
      {24, 0, true, true, 0},  {16, 4, true, true, 0},  {24, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " limit " << c.limit << " inside " << c.inside);
    CLogin dlg;
    dlg.prompt_mode = c.mode;
    dlg.limit = c.limit;
    dlg.message_fill = c.mode == 22 ? List(25) : List(3);
    dlg.LoadPage();
    // prompt_mode is set again after LoadPage, which can change it (a long mode 11 list becomes
    // 22), so the close key is judged in the case's own mode.
    dlg.prompt_mode = c.mode;
    SoftKey& k = dlg.keys[0];
    // Key 0 becomes a 50 by 20 rectangle at 300,300 with level 5 and action 3, so that it is a
    // close key.
    k.left = 300, k.top = 300, k.right = 350, k.bottom = 320, k.level = 5, k.action = 3;
    // The press lands inside the rectangle, and work_index then reads 1 while key 0 is held.
    dlg.OnLButtonDown(0, CPoint(310, 310));
    EXPECT_EQ(dlg.work_index, 1);
    // 349,319 lies inside, one short of the right and bottom edges, while 351 is one past the
    // right edge. work_index returns to 0 either way.
    dlg.OnLButtonUp(0, c.inside ? CPoint(349, 319) : CPoint(351, 319));
    EXPECT_EQ(dlg.closed(), c.closed);
    EXPECT_EQ(dlg.result, c.result);
    EXPECT_EQ(dlg.work_index, 0);
  }
}

// A clicked list key keeps its code and chooses its item.
TEST_F(BexPrompt, ClickedListKey) {
  CLogin dlg;
  dlg.prompt_mode = 11;
  dlg.message_fill = "|0|食品|1|组别|2|套餐|";
  dlg.LoadPage();
  dlg.OnLButtonDown(0, CPoint(20, 100));  // the second RSNO key
  dlg.OnLButtonUp(0, CPoint(20, 100));
  EXPECT_EQ(dlg.clicked_code, "1");
  EXPECT_EQ(dlg.result, 8);
  EXPECT_TRUE(dlg.closed());
}

// Key captures: two starts and Enter are a card; one start is a Shift typed by hand.
TEST_F(BexPrompt, Swipes) {
  // A whole swipe: the start key, the digits 9100000001, Shift (16), then the end code 191. The
  // loop below adds Enter through OnOK.
  const std::vector<UINT> swipe = {186, '9', '1', '0', '0', '0', '0', '0', '0', '0', '1', 16, 191};
  struct Case {
    const char* name;
    int mode, limit;
    std::vector<UINT> keys;
    int ticks;  // timer ticks before Enter; -1: no Enter
    std::function<void(const CLogin&)> check;
  } cases[] = {
      {"a card at the login", 3, 0, swipe, 0,
       [](const CLogin& d) {
         EXPECT_TRUE(d.closed());
         EXPECT_EQ(state().oper.logged_in, 1);
         EXPECT_EQ(state().oper.user_no, "0000100001");
       }},
      {"an unknown card is refused", 3, 0, {186, '7', '7', 16, 191}, 0,
       [](const CLogin& d) {
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.message, "用户输入错请重来.");
         EXPECT_EQ(state().oper.logged_in, 0);
       }},
      {"the demo's card reported lost is refused", 3, 0, {186, '9', '1', '0', '0', '0', '0', '0', '0', '0', '5', 16, 191}, 0,
       [](const CLogin& d) {
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.message, "用户输入错请重来.");
         EXPECT_EQ(state().oper.logged_in, 0);
       }},
      {"a card in a digit entry is dropped", 16, 10, swipe, 0,
       [](const CLogin& d) {
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.entry, "");
         // The card is dropped in a digit entry: none of its digits reach the entry, and
         // burst_count ends at 0.
         EXPECT_EQ(state().burst_count, 0);
       }},
      {"a lone Shift, digits and Enter: typed", 16, 10, {16, '1', '2'}, 0,
       [](const CLogin& d) {
         EXPECT_TRUE(d.closed());
         EXPECT_EQ(d.entry, "12");
         EXPECT_EQ(d.result, 0);
       }},
      {"a lone Shift quiet for a tick: the keys typed, later keys heard", 16, 10, {16, '1', '2'}, -1,
       [](const CLogin& d) {
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.entry, "123");
         EXPECT_EQ(state().burst_count, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().oper = bex::Operator{};
    state().burst_count = 0;
    CLogin dlg;
    dlg.prompt_mode = c.mode;
    dlg.limit = c.limit;
    dlg.LoadPage();
    for (UINT k : c.keys) dlg.OnKeyDown(k, 1, 0);
    // Every case with ticks of 0 or more ends with Enter and no ticks; only -1 takes the other
    // branch.
    if (c.ticks >= 0) {
      dlg.OnOK();
    } else {
      // Two quiet ticks release the held keys as typed, so '1' and '2' reach the entry; the later
      // '3' is then heard at once, giving "123".
      dlg.OnTimer(CLogin::kTimer);
      dlg.OnTimer(CLogin::kTimer);
      dlg.OnKeyDown('3', 1, 0);
    }
    c.check(dlg);
  }
}

}  // namespace

namespace {

// User writes one T or F per name in this order, and SetUp adds one logical field per name,
// upper-cased, in the same order, so each record's values line up with the table's fields. The
// list holds 17 rights.
const char* const kRights[] = {"food_read", "food_repl", "room_read", "room_repl", "staff_read", "staff_repl",
                               "cash_read", "cash_repl", "leag_read", "leag_repl", "sys_read", "sys_repl",
                               "card_repl", "rept_read", "pass_repl", "bexe_read", "bexe_repl"};

// A manager.kuv record: number, card, password, lang_no, names, systemer, lossed, and
// the right fields that are true.
std::vector<std::string> User(const std::string& no, const std::string& card, const std::string& password,
                              const std::string& systemer, const std::string& lossed,
                              const std::vector<std::string>& rights, const std::string& lang = "0") {
  // The first eight values follow SetUp's first eight fields. The names are built from the last
  // five digits: "0000100011" gives "中文00011" and "Name00011", and LanguageAndName checks the
  // second of these.
  std::vector<std::string> r = {no, card, password, lang, "中文" + no.substr(5), "Name" + no.substr(5), systemer, lossed};
  for (const char* f : kRights) {
    bool on = false;
    // on stays true once any listed name equals f, and names not found in kRights are ignored.
    for (const std::string& g : rights) on = on || g == f;
    r.push_back(on ? "T" : "F");
  }
  return r;
}

class BexLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    // PASSWORD is 20 characters wide, which the twenty-character and nineteen-character password
    // cases depend on.
    std::vector<DbfField> fields = {{"USER_NO", 'C', 10}, {"USER_ICNO", 'C', 16}, {"PASSWORD", 'C', 20},
                                    {"LANG_NO", 'N', 1},  {"USER_NAMC", 'C', 11}, {"USER_NAME", 'C', 11},
                                    {"SYSTEMER", 'N', 1}, {"LOSSED", 'N', 1}};
    for (const char* f : kRights) {
      std::string upper(f);
      // std::toupper is passed an unsigned char value, since a negative char other than EOF is
      // outside its allowed range.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      fields.push_back({upper, 'L', 1});
    }
    DbfImage t(fields);
    // Logging in as "00011" with "pw" is refused, so the five typed digits never reach this record
    // filed under 00002.
    t.Add(User("0000200011", "", "pw", "7", "0", {}));  // the same number under another shop group
    t.Add(User("0000100011", "8100000011", "AbCdE", "0", "0", {"food_read"}));
    t.Add(User("0000100012", "8100000012", "abc", "0", "0", {"room_read"}, "2"));
    t.Add(User("0000100013", "", "12345678901234567890", "0", "0", {"leag_read"}));
    t.Add(User("0000100014", "", "admin", "7", "0", {}));
    t.Add(User("0000100015", "", "admin", "7", "0", {"food_read"}));
    t.Add(User("0000100016", "8100000016", "lost", "7", "1", {"food_read", "rept_read"}));
    // This card text equals user 00011's number, but a card login with it reaches 0000100017,
    // because cards are matched on USER_ICNO only.
    t.Add(User("0000100017", "0000100011", "x", "0", "0", {"sys_read"}));
    // The table is written before Start, so the started app reads this manager.KUV.
    inst_.Write("Y:\\zovur\\work\\manager.KUV", t.Bytes());
    inst_.Start(app_);
  }
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

TEST_F(BexLogin, Users) {
  using O = bex::Operator;
  struct Case {
    const char* name;
    std::string user, password;
    bool byCard;
    int answer;
    std::string user_no;  // who is logged in
    // Each pair names an Operator field and its expected value, read through .* after the login. A
    // systemer of 7 with every field false gives 1 for every listed right, while a true field
    // gives 2.
    std::vector<std::pair<int O::*, int>> rights;
  } cases[] = {
      {"stored mixed case, typed lower", "00011", "abcde", false, 0, "0000100011", {{&O::food_read, 1}, {&O::room_read, 0}}},
      {"stored lower, typed upper", "00012", "ABC", false, 0, "0000100012", {{&O::room_read, 1}, {&O::food_read, 0}}},
      {"trailing blanks either side", "00012", "abc  ", false, 0, "0000100012", {}},
      {"only twenty characters count", "00013", "12345678901234567890zz", false, 0, "0000100013", {{&O::leag_read, 1}}},
      {"nineteen are not enough", "00013", "1234567890123456789", false, 1, "", {}},
      {"administrator, every field false: every right 1", "00014", "admin", false, 0, "0000100014",
       {{&O::food_read, 1}, {&O::food_repl, 1}, {&O::room_read, 1}, {&O::room_repl, 1}, {&O::staff_read, 1},
        {&O::staff_repl, 1}, {&O::leag_read, 1}, {&O::leag_repl, 1}, {&O::sys_read, 1}, {&O::sys_repl, 1},
        {&O::rept_read, 1}, {&O::pass_repl, 1}, {&O::bexe_read, 1}, {&O::bexe_repl, 1}}},
      {"administrator with a true field: 2", "00015", "admin", false, 0, "0000100015", {{&O::food_read, 2}, {&O::room_read, 1}}},
      {"administrator with a lost card, by keypad: the fields' rights", "00016", "LOST", false, 0, "0000100016",
       {{&O::food_read, 1}, {&O::rept_read, 1}, {&O::room_read, 0}, {&O::bexe_read, 0}}},
      {"a lost card is refused", "8100000016", "", true, 1, "", {}},
      {"the same number under another shop group", "00011", "pw", false, 1, "", {}},
      {"a wrong password", "00011", "abcdf", false, 1, "", {}},
      {"a card matches only user_icno", "0000100011", "", true, 0, "0000100017", {{&O::sys_read, 1}, {&O::food_read, 0}}},
      {"a card, the password not looked at", "8100000011", "", true, 0, "0000100011", {{&O::food_read, 1}}},
      {"an unknown card", "8100000099", "", true, 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().oper = O{};
    // 9 is a value that no login sets, so a refused login must leave it, along with logged_in,
    // untouched.
    state().oper.food_read = 9;  // a refusal changes nothing
    bex::CProc proc;
    EXPECT_EQ(proc.StaffLogin(c.user, c.password, c.byCard), c.answer);
    if (c.answer != 0) {
      EXPECT_EQ(state().oper.logged_in, 0);
      EXPECT_EQ(state().oper.food_read, 9);
      continue;
    }
    EXPECT_EQ(state().oper.logged_in, 1);
    EXPECT_EQ(state().oper.user_no, c.user_no);
    EXPECT_EQ(state().oper.user_no2, c.user_no);
    for (const auto& [field, value] : c.rights) EXPECT_EQ(state().oper.*field, value);
  }
}

// lang_no 2 turns the captions to the first language, and the name with them.
TEST_F(BexLogin, LanguageAndName) {
  bex::CProc proc;
  // lang_no starts at 1. User 00011, whose lang_no field is 0, leaves it at 1 and shows the
  // USER_NAME value. User 00012, whose field is 2, turns it to 0 and shows the USER_NAMC value.
  state().lang_no = 1;
  ASSERT_EQ(proc.StaffLogin("00011", "abcde", false), 0);
  EXPECT_EQ(state().lang_no, 1);
  EXPECT_EQ(state().oper.disp_name, "Name00011");
  ASSERT_EQ(proc.StaffLogin("00012", "abc", false), 0);
  EXPECT_EQ(state().lang_no, 0);
  EXPECT_EQ(state().oper.disp_name, "中文00012");
}

}  // namespace
