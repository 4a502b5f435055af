// The back office's keypad prompt and login on the demo installation and a small
// manager.kuv: the keys of each mode, card swipes, the idle limit and the rights.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "backoffice/shell/App.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/State.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

using bex::CLogin;
using bex::state;

constexpr int kEnter = 13, kEsc = 27, kPgDn = 34, kIdle = -1;

// "|0|item0|1|item1|...|" with n items.
std::string List(int n) {
  std::string s = "|";
  for (int i = 0; i < n; ++i) s += std::to_string(i) + "|item" + std::to_string(i) + "|";
  return s;
}

std::vector<int> Typed(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class BexPrompt : public ::testing::Test {
 protected:
  void SetUp() override { inst_.Start(app_); }
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

// Each key through the key handler, or as the keyboard and the dialog deliver it.
void Feed(CLogin& dlg, const std::vector<int>& keys, bool keyboard) {
  for (int k : keys) {
    if (k == kIdle) {
      for (int i = 0; i <= bex::kKeypadIdleLimit; ++i) dlg.OnTimer(CLogin::kTimer);
    } else if (!keyboard) {
      dlg.HandleKey(k, false);
    } else if (k == kEnter) {
      dlg.OnOK();
    } else if (k == kEsc) {
      dlg.OnCancel();
    } else {
      dlg.OnKeyDown(k == '.' ? 190 : static_cast<UINT>(k), 1, 0);
    }
  }
}

TEST_F(BexPrompt, KeysByMode) {
  struct Case {
    const char* name;
    int mode, limit;
    std::string spec;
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
         EXPECT_TRUE(d.closed());
         EXPECT_EQ(d.result, 0);
         EXPECT_EQ(state().oper.logged_in, 1);
         EXPECT_EQ(state().oper.user_no, "0000100001");
         EXPECT_EQ(state().oper.user_no2, "0000100001");
       }},
      {"login refused: the message, the entry afresh", 3, 0, "", Typed("0000199999"),
       [](const CLogin& d) {
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.message, "用户输入错请重来.");
         EXPECT_EQ(d.entry, "");
         EXPECT_EQ(state().oper.logged_in, 0);
         EXPECT_EQ(state().oper.user_no, "00001");  // the typed number is kept
       }},
      {"login: a wrong password, then the right one", 3, 0, "", Typed("0000112345") + Typed("0000147193"),
       [](const CLogin& d) { EXPECT_TRUE(d.closed()); EXPECT_EQ(state().oper.logged_in, 1); }},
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
      {"number: above the limit shows the spec", 10, 50, "至多50", Typed("70"),
       [](const CLogin& d) { EXPECT_EQ(d.entry, ""); EXPECT_EQ(d.message, "至多50"); }},
      {"list of 10 stays one page; '0' is the tenth", 11, 0, List(10), Typed("0"),
       [](const CLogin& d) {
         EXPECT_EQ(d.prompt_mode, 11);
         EXPECT_EQ(d.result, static_cast<int>(List(10).find("|9|") + 1));
       }},
      {"list of 11 pages; page down from the last wraps", 11, 0, List(11), {kPgDn, kPgDn},
       [](const CLogin& d) {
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
  for (bool keyboard : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keyboard ? " (keyboard)" : " (key handler)"));
      state().oper = bex::Operator{};
      state().burst_count = 0;
      CLogin dlg;
      dlg.prompt_mode = c.mode;
      dlg.limit = c.limit;
      dlg.message_spec = c.spec;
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
    dlg.message_spec = c.mode == 22 ? List(25) : List(3);
    dlg.LoadPage();
    dlg.prompt_mode = c.mode;
    SoftKey& k = dlg.keys[0];
    k.left = 300, k.top = 300, k.right = 350, k.bottom = 320, k.level = 5, k.action = 3;
    dlg.OnLButtonDown(0, CPoint(310, 310));
    EXPECT_EQ(dlg.work_index, 1);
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
  dlg.message_spec = "|0|食品|1|组别|2|套餐|";
  dlg.LoadPage();
  dlg.OnLButtonDown(0, CPoint(20, 100));  // the second RSNO key
  dlg.OnLButtonUp(0, CPoint(20, 100));
  EXPECT_EQ(dlg.clicked_code, "1");
  EXPECT_EQ(dlg.result, 8);
  EXPECT_TRUE(dlg.closed());
}

// Key captures: two starts and Enter are a card; one start is a Shift typed by hand.
TEST_F(BexPrompt, Swipes) {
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
      {"a card in a digit entry is dropped", 16, 10, swipe, 0,
       [](const CLogin& d) {
         EXPECT_FALSE(d.closed());
         EXPECT_EQ(d.entry, "");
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
    if (c.ticks >= 0) {
      dlg.OnOK();
    } else {
      dlg.OnTimer(CLogin::kTimer);
      dlg.OnTimer(CLogin::kTimer);
      dlg.OnKeyDown('3', 1, 0);
    }
    c.check(dlg);
  }
}

}  // namespace
