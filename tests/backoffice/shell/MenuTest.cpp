// The back office's main menu on the demo installation, headless: the login on the
// first tick, the areas opened by read right, and the pictures of the prompt.
#include <gtest/gtest.h>

#include <vector>

#include "backoffice/app/BexDlg.h"
#include "backoffice/shell/Login.h"
#include "backoffice/menu/Foodcard.h"
#include "backoffice/people/Leaguer.h"
#include "backoffice/shell/State.h"
#include "common/core/Clock.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Wnd.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

using bex::state;
namespace hl = ui::headless;

class BexMenu : public BexScreenTest {};

void TypeKeys(const std::string& text) {
  for (char c : text) hl::Key(static_cast<UINT>(c));
}

// The report key (slot 6, at 170,390) carries each function code in turn.
TEST_F(BexMenu, FunctionCodesByRight) {
  using O = bex::Operator;
  struct Case {
    int code, action;
    int O::*right;
    bool granted;
    bool rightButton;
  };
  std::vector<Case> cases;
  const std::pair<int, int O::*> codes[] = {{11, &O::food_read}, {21, &O::leag_read}, {31, &O::staff_read},
                                            {41, &O::bexe_read}, {51, &O::room_read}, {81, &O::sys_read}};
  for (const auto& [code, right] : codes)
    for (bool granted : {true, false}) cases.push_back({code, 1, right, granted, false});
  for (int code = 91; code <= 99; ++code)
    for (bool granted : {true, false}) cases.push_back({code, 1, &O::rept_read, granted, false});
  cases.push_back({11, 2, &O::food_read, true, false});  // action 2 opens nothing
  cases.push_back({21, 1, &O::leag_read, true, true});   // a right click opens as a left one
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " action " << c.action << " granted " << c.granted
                                    << (c.rightButton ? " right button" : ""));
    hl::Use();
    state().oper = O{};
    state().oper.logged_in = 1;
    if (c.granted) state().oper.*c.right = 1;
    bex::CBexDlg dlg;
    bool opened = false, backAtMenu = false;
    int levelDuring = -1, levelAfter = -1;
    hl::Advance(1100);
    hl::Call([&] {
      dlg.proc.slots[6].level = c.code;
      dlg.proc.slots[6].action = c.action;
    });
    if (c.rightButton) hl::RightClick(200, 400);
    else hl::Click(200, 400);
    hl::Call([&] {
      opened = ui::Kit::Get().Top() != &dlg;
      levelDuring = state().menu_level;
    });
    hl::Key(VK_ESCAPE);
    hl::Call([&] {
      backAtMenu = true;
      levelAfter = state().menu_level;
    });
    hl::Key(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const bool opens = c.granted && c.action == 1;
    EXPECT_EQ(opened, opens);
    EXPECT_EQ(backAtMenu, opens);
    EXPECT_EQ(levelDuring, opens && c.code < 91 ? c.code : 0);
    EXPECT_EQ(levelAfter, opens ? 0 : -1);
  }
}

// Enter and digits open nothing; Esc ends the menu.
TEST_F(BexMenu, KeysOpenNothing) {
  state().oper.logged_in = 1;
  state().oper.food_read = 1;
  bex::CBexDlg dlg;
  hl::Advance(1100);
  hl::Key(VK_RETURN);
  hl::Key('1');
  hl::Key(VK_NUMPAD1);
  hl::Call([] { EXPECT_EQ(state().menu_level, 0); });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The login over the menu: Enter opens a fresh prompt, a wrong password is refused, the
// right one logs in; pictures of the login and the menu, and of the clock a second on.
TEST_F(BexMenu, LoginThenMenu) {
  SetClockSource(&ScriptClock);
  bex::CBexDlg dlg;
  std::vector<std::uint32_t> prompt1, prompt2, clock1, clock2;
  hl::Advance(1100);
  hl::Call([&] {
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_login.png"));
    prompt1 = ScreenArea(196, 136, 604, 464);
    clock1 = ScreenArea(700, 5, 791, 31);
  });
  hl::Advance(1000);
  hl::Call([&] {
    prompt2 = ScreenArea(196, 136, 604, 464);
    clock2 = ScreenArea(700, 5, 791, 31);
  });
  hl::Key(VK_RETURN);  // a fresh prompt
  TypeKeys("0000112345");
  hl::Call([] { EXPECT_EQ(state().oper.logged_in, 0); });
  TypeKeys("0000147193");
  hl::Advance(1000);
  hl::Call([] {
    EXPECT_EQ(state().oper.logged_in, 1);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_menu.png"));
  });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(state().oper.user_no, "0000100001");
  SetClockSource(nullptr);
  EXPECT_EQ(prompt1, prompt2);
  EXPECT_NE(clock1, clock2);
}

// Esc at the login closes the menu.
TEST_F(BexMenu, EscAtLoginEnds) {
  bex::CBexDlg dlg;
  hl::Advance(1100);
  hl::Key(VK_ESCAPE);
  hl::Call([] { ADD_FAILURE() << "the menu stayed open"; });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(state().oper.logged_in, 0);
}

// A staff card swiped at the login: start key, digits, Shift for '?', Return.
TEST_F(BexMenu, SwipeAtLogin) {
  bex::CBexDlg dlg;
  hl::Advance(1100);
  hl::Key(186);
  TypeKeys("9100000001");
  hl::KeyDown(VK_SHIFT);
  hl::Key(191);
  hl::KeyUp(VK_SHIFT);
  hl::Key(VK_RETURN);
  hl::Call([] { EXPECT_EQ(state().oper.logged_in, 1); });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(state().oper.user_no, "0000100001");
}

// Pictures of a question, a paged list and a stand-in screen.
TEST_F(BexMenu, Pictures) {
  {
    bex::CLogin dlg;
    dlg.prompt_mode = 24;
    dlg.message_fill = "|ISOK|是|ISNO|否|MSGI|信息|MES1|修改统计状态|MES2|是否现在修改? |";
    hl::Call([] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_yesno.png")); });
    hl::Key(VK_RETURN);
    dlg.DoModal();
    EXPECT_EQ(dlg.result, 1);
  }
  {
    bex::CLogin dlg;
    dlg.prompt_mode = 11;
    dlg.message = "选择类别";
    for (int i = 0; i < 15; ++i) dlg.message_fill += "|" + std::to_string(i) + "|类别" + std::to_string(i);
    dlg.message_fill += "|";
    hl::Call([] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_list.png")); });
    hl::Key(VK_ESCAPE);
    dlg.DoModal();
    EXPECT_EQ(dlg.prompt_mode, 22);
    EXPECT_EQ(dlg.result, -1);
  }
  {
    bex::CLeaguer dlg;
    hl::Call([] {
      EXPECT_EQ(state().menu_level, 21);
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_standin.png"));
    });
    hl::Key(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
}

}  // namespace

namespace {

// The showmsg pages the back office uses, with its own skins: bex_page_<mode>.png.
TEST_F(BexMenu, PromptPages) {
  for (int mode : {3, 9, 10, 11, 15, 16, 17, 19, 22, 24, 91}) {
    SCOPED_TRACE(mode);
    hl::Use();
    bex::CLogin dlg;
    dlg.prompt_mode = mode;
    dlg.message = mode == 91 ? "已经保存." : "";
    dlg.message_fill = mode == 11   ? "|0|食品|1|组别|2|套餐|3|酒席|"
                       : mode == 22 ? "|0|a|1|b|2|c|3|d|4|e|5|f|6|g|7|h|8|i|9|j|10|k|"
                       : mode == 17 ? "|STOP|是否删除该记录?|FDST|删除|"
                                    : "|ISOK|是|ISNO|否|MSGI|信息|MES1|修改统计状态|MES2|是否现在修改? |";
    if (mode == 22) dlg.prompt_mode = 11;
    const std::string png = BinaryDir() + "/bex_page_" + std::to_string(mode) + ".png";
    hl::Call([png] { EXPECT_TRUE(hl::SaveScreen(png)); });
    hl::Key(VK_ESCAPE);
    dlg.DoModal();
    EXPECT_TRUE(dlg.closed());
  }
}

// A Shift typed by hand on the menu leaves it hearing keys: after Enter, or after a
// quiet tick, the burst is over and Esc ends the menu.
TEST_F(BexMenu, LoneShiftOnTheMenu) {
  for (bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "Enter" : "a quiet tick");
    hl::Use();
    state().oper.logged_in = 1;
    bex::CBexDlg dlg;
    hl::Advance(1100);
    hl::KeyDown(VK_SHIFT);
    hl::KeyUp(VK_SHIFT);
    hl::Key('1');
    if (enter) hl::Key(VK_RETURN);
    else hl::Advance(2100);
    hl::Call([] { EXPECT_EQ(state().burst_count, 0); });
    hl::Key(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(state().burst_count, 0);
  }
}

// A Shift typed by hand at the login, then the ten characters: the login's own quiet
// tick takes them as typed; the menu behind it leaves the capture alone.
TEST_F(BexMenu, LoneShiftAtTheLogin) {
  bex::CBexDlg dlg;
  hl::Advance(1150);
  hl::KeyDown(VK_SHIFT);
  hl::KeyUp(VK_SHIFT);
  TypeKeys("0000147193");
  hl::Advance(2100);
  hl::Call([] { EXPECT_EQ(state().oper.logged_in, 1); });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Closing the window acts as Esc: at the login, and on the menu.
TEST_F(BexMenu, ClosingTheWindow) {
  for (bool atLogin : {true, false}) {
    SCOPED_TRACE(atLogin ? "at the login" : "on the menu");
    hl::Use();
    state().oper = bex::Operator{};
    state().oper.logged_in = atLogin ? 0 : 1;
    bex::CBexDlg dlg;
    hl::Advance(1100);
    hl::CloseWindow();
    hl::Call([] { ADD_FAILURE() << "the menu stayed open"; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_NE(dlg.OnQueryDragIcon(), nullptr);
  }
}

// F1 shows the prompt again.
TEST_F(BexMenu, HelpShowsThePrompt) {
  bex::CLogin dlg;
  dlg.prompt_mode = 3;
  dlg.message_fill = "输入用名和密码.";
  dlg.LoadPage();
  dlg.HandleKey('1', false);
  dlg.OnHelpInfo(nullptr);
  EXPECT_EQ(dlg.message, "输入用名和密码.");
  EXPECT_EQ(dlg.entry, "1");
}

}  // namespace
