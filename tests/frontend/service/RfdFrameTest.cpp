// The ordering screen's frame on the demo shop: the grid by mode number, the category
// tabs, presses and releases, the idle limit, card swipes and the keys.
#include "tests/frontend/service/RfdFixture.h"

namespace rfdtest {
namespace {

using RfdFrameTest = RfdTest;

// Mode n lays n columns over eight rows, 8n cells, starting at x 181 and y 47, with rows 52 apart
// and 50 high. For example, mode 4, cell 5: column 5 % 4 = 1 gives left 313, and row 5 / 4 = 1
// gives top 99 and right 444.
TEST_F(RfdFrameTest, GridCellsFollowTheModeNumber) {
  struct Case {
    int mode;
    int cells;
    std::vector<int> columns;
    int width;
    int base;
  };
  const Case cases[] = {
      {3, 24, {181, 357, 533}, 175, 30},
      {4, 32, {181, 313, 445, 577}, 131, 20},
      {5, 40, {181, 286, 391, 496, 601}, 100, 10},
      {6, 48, {181, 286, 391, 496, 601, 706}, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    feature.mode_no = c.mode;
    CRfd screen;
    Prepare(screen);
    screen.LoadLayout();
    EXPECT_EQ(screen.grid_base(), c.base);
    const int columns = static_cast<int>(c.columns.size());
    for (int i = 0; i < c.cells; ++i) {
      const RfdKey& k = screen.key(CRfd::kFirstGrid + i);
      EXPECT_EQ(k.code, "FOOD") << i;
      EXPECT_EQ(k.left, c.columns[static_cast<size_t>(i % columns)]) << i;
      EXPECT_EQ(k.top, 47 + 52 * (i / columns)) << i;
      EXPECT_EQ(k.bottom, k.top + 50) << i;
      // The sixth column of mode 6 ends at the screen's edge.
      EXPECT_EQ(k.right, std::min(k.left + c.width, 799)) << i;
    }
    // The eighth row's top is 47 + 52 * 7 = 411 in every mode.
    EXPECT_EQ(screen.key(CRfd::kFirstGrid + c.cells - 1).top, 411);
    // Cells past the mode's count, up to the last grid key, carry no code.
    for (int i = CRfd::kFirstGrid + c.cells; i <= CRfd::kLastGrid; ++i) EXPECT_EQ(screen.key(i).code, "") << i;
  }
}

// The pictures of modes 3, 4 and 6 are only saved, not compared. Then, in mode 3, SEND and SBIL
// get show slots 15 and 60, and the pixel just inside each key's corner must equal the background
// bitmap's pixel at that point.
TEST_F(RfdFrameTest, PicturesOfEveryModeAndSkinSlotsTheModeLacks) {
  for (int mode : {3, 4, 6}) {
    feature.mode_no = mode;
    TestRfd screen;
    h::Advance(10);
    At([&] { h::SaveScreen(BinaryDir() + "/rfd_mode" + std::to_string(mode) + ".png"); });
    Run(screen);
  }
  // Keys naming a slot loaded only for mode 5, or no slot at all, show the background
  // where they stand (their captions still show).
  feature.mode_no = 3;
  SetLayout("SEND", "soft_show", 15);
  SetLayout("SBIL", "soft_show", 60);
  CBitmap background;
  ASSERT_TRUE(background.LoadBitmap(196));
  TestRfd screen;
  std::vector<std::pair<COLORREF, COLORREF>> seen;
  h::Advance(10);
  At([&] {
    // Only the fixed keys 0-20 are searched, so SEND and SBIL must both be among them for seen to
    // hold two entries.
    for (int i = 0; i < 21; ++i) {
      const RfdKey& k = screen.key(i);
      if (k.code != "SEND" && k.code != "SBIL") continue;
      seen.push_back({h::Pixel(k.left + 1, k.top + 1), ColorFromPixel(background.Pixels().At(k.left + 1, k.top + 1))});
    }
  });
  Run(screen);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [shown, back] : seen) EXPECT_EQ(shown, back);
}

// Run at each page level: the keys 0-20 of that page that have a code number 19 for levels 1-3 and
// 16 for level 4, and only level 4 lacks SCHK.
TEST_F(RfdFrameTest, EveryWorkLevelHasItsPage) {
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    TestRfd screen;
    bool settle = false;
    int fixed = 0;
    h::Advance(10);
    At([&] {
      for (int i = 0; i < 21; ++i) {
        fixed += screen.key(i).page == level && !screen.key(i).code.empty() ? 1 : 0;
        settle = settle || fieldtext::Trim(screen.key(i).code) == "SCHK";
      }
      h::SaveScreen(BinaryDir() + "/rfd_page_level" + std::to_string(level) + ".png");
    });
    Run(screen, level);
    EXPECT_EQ(settle, level != 4);  // the waiters' page has no settle key
    EXPECT_EQ(fixed, level != 4 ? 19 : 16);
  }
}

// Three snapshots of the tab captions are taken: the first page, after one forward tab and after a
// second. Both clicks use the point found on the first page. The second page's last tab stands
// there too, so the second click returns to the first page.
TEST_F(RfdFrameTest, CategoryTabsPageForwardAndBackToTheFirst) {
  TestRfd screen;
  std::vector<std::vector<std::string>> pages;
  auto note = [&] {
    At([&] {
      std::vector<std::string> tabs;
      for (int i = 0; i < 20; ++i)
        if (screen.key(i).code == "CLSS") tabs.push_back(screen.key(i).caption);
      pages.push_back(tabs);
    });
  };
  note();
  Click(KeyCentre("CLSS", "下一页"));
  note();
  Click(KeyCentre("CLSS", "下一页"));
  note();
  Run(screen);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"凉菜", "热菜", "海鲜", "汤羹", "主食", "下一页"}));
  // The next page starts with the group the forward tab took the place of; its last
  // tab leads back to the first page.
  EXPECT_EQ(pages[1], (std::vector<std::string>{"点心", "酒水", "套餐", "点心精选", "", "下一页"}));
  EXPECT_EQ(pages[2], pages[0]);
}

// 热菜 fills the eight cells from kFirstGrid to 28; show 11 is a plain dish and 12 is the paused
// one. 海鲜 fills two cells, and both show 时价 in text3.
TEST_F(RfdFrameTest, ATabShowsItsDishesAndPausedAndMarketPricedOnes) {
  TestRfd screen;
  std::vector<std::string> captions, prices;
  std::vector<int> skins;
  Click(KeyCentre("CLSS", "热菜"));
  At([&] {
    for (int i = CRfd::kFirstGrid; i <= 28; ++i) {
      captions.push_back(screen.key(i).caption);
      skins.push_back(screen.key(i).show);
    }
  });
  Click(KeyCentre("CLSS", "海鲜"));
  At([&] {
    for (int i = CRfd::kFirstGrid; i <= 22; ++i) prices.push_back(screen.key(i).text3);
    h::SaveScreen(BinaryDir() + "/rfd_seafood.png");
  });
  Run(screen);
  EXPECT_EQ(captions, (std::vector<std::string>{"宫保鸡丁", "鱼香肉丝", "麻婆豆腐", "红烧肉", "干炒牛河", "清炒菜心",
                                                "北京烤鸭", "脆皮烧鹅"}));
  EXPECT_EQ(skins[7], 12);  // 脆皮烧鹅 is paused
  EXPECT_EQ(skins[0], 11);
  EXPECT_EQ(prices, (std::vector<std::string>{"时价", "时价"}));
}

TEST_F(RfdFrameTest, KeysOfAnotherLevelCloseWithTheirLevelAndStep) {
  TestRfd screen;
  Click(KeyCentre("MAP"));
  // MAP closes the screen with IDOK, for level 1, step 1.
  EXPECT_EQ(Run(screen), IDOK);
  EXPECT_EQ(menu_level.load(), 1);
  EXPECT_EQ(menu_step.load(), 1);

  // The first run left level 1, so level 3 is set again before VIEW, which closes for level 2,
  // step 1.
  menu_level = 3;
  TestRfd again;
  Click(KeyCentre("VIEW"));
  EXPECT_EQ(Run(again), IDOK);
  EXPECT_EQ(menu_level.load(), 2);
  EXPECT_EQ(menu_step.load(), 1);
}

// Each command is pressed first without its right and then with it. The discount chooser is asked
// once, and only with the right; SCHK and STOP show a prompt only with it.
TEST_F(RfdFrameTest, SettleDiscountAndPauseNeedTheirRights) {
  struct Case {
    const char* code;
    std::atomic<int>* right;
    bool chooser;  // the discount chooser is asked; else a prompt of the command shows
  };
  const Case cases[] = {
      {"SCHK", &oper.check_bill, false},
      {"AGIO", &oper.agio_level, true},
      {"STOP", &oper.pause_food, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    for (int held : {0, 1}) {
      *c.right = held;
      TestRfd screen;
      std::string seen = "-";
      Click(KeyCentre(c.code));
      At([&] { seen = TopPrompt(); });
      Run(screen);
      if (c.chooser) EXPECT_EQ(screen.discount_asks, held);
      else if (held) EXPECT_NE(seen, "");
      else EXPECT_EQ(seen, "");
    }
  }
}

// MAP is moved to x 100 and y 546-590 so that it reaches across the edge. A press at 179 goes to
// the panel (pressed() negative) and a press at 180 to the soft key (positive). pressed() is read
// between down and up, while the press is still held.
TEST_F(RfdFrameTest, PressesLeftOfTheEdgeReachOnlyThePanel) {
  // A panel key and a soft key both reach across x 179/180 here.
  SetLayout("MAP", "soft_x0", 100);
  SetLayout("MAP", "soft_y0", 546);
  SetLayout("MAP", "soft_y1", 590);
  struct Case {
    int x;
    int pressed;  // > 0 a soft key, < 0 a panel entry
  };
  for (const Case& c : {Case{179, -1}, Case{180, 1}}) {
    SCOPED_TRACE(c.x);
    TestRfd screen;
    int pressed = 0;
    h::MouseDown(c.x, 560);
    At([&] { pressed = screen.pressed(); });
    h::MouseUp(c.x, 560);
    Run(screen);
    EXPECT_EQ(pressed > 0 ? 1 : pressed < 0 ? -1 : 0, c.pressed);
  }
}

// With a 30-second limit, 30 idle seconds keep the screen at level 3; only the 31st closes it and
// sets level 1.
TEST_F(RfdFrameTest, IdleLimitClosesToTheMapAfterItsLastSecond) {
  escatime = 30;
  for (int seconds : {30, 31}) {
    SCOPED_TRACE(seconds);
    menu_level = 3;
    TestRfd screen;
    h::Advance(seconds * 1000);
    Run(screen);
    EXPECT_EQ(screen.ended(), seconds == 31);
    EXPECT_EQ(menu_level.load(), seconds == 31 ? 1 : 3);
  }
}

// ;9000000001? as a keyboard-wedge reader types it, Enter after.
void Swipe(const std::string& digits) {
  // On a US layout VK_OEM_1 types ';' and Shift with VK_OEM_2 types '?', the marks around the
  // digits.
  h::Key(VK_OEM_1);
  for (char c : digits) h::Key(static_cast<unsigned char>(c));
  h::KeyDown(VK_SHIFT);
  h::Key(VK_OEM_2);
  h::KeyUp(VK_SHIFT);
  h::Key(VK_RETURN);
}

// A swipe logs in the card's operator and closes the screen only at page level 3 and with at least
// one digit. Otherwise the operator stays 0000100003 from the login at the start of the case.
TEST_F(RfdFrameTest, CardSwipesLogInOnlyAtPageLevelThreeWithDigits) {
  struct Case {
    const char* name;
    int page;
    std::string digits;
    bool closes;
    const char* operator_no;
  };
  const Case cases[] = {
      {"page level 3: 张经理's card", 3, "9000000001", true, "0000100001"},
      {"another page level", 4, "9000000001", false, "0000100003"},
      {"an empty digit run", 3, "", false, "0000100003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Logged in again for each case, because the first case's swipe changes the operator.
    LogIn("00003", "11111");
    TestRfd screen;
    Swipe(c.digits);
    Run(screen, c.page);
    EXPECT_EQ(screen.ended(), c.closes);
    EXPECT_EQ(user_no.Get(), c.operator_no);
  }
}

// A lone Shift, without the card's start mark, must leave later keys to the typed code: the 12
// typed 50 ms later is still there.
TEST_F(RfdFrameTest, ALoneShiftSwallowsNoLaterKeys) {
  TestRfd screen;
  std::string typed;
  h::KeyDown(VK_SHIFT);  // a capital typed by hand, not a card
  h::KeyUp(VK_SHIFT);
  h::Advance(50);
  Digits("12");
  At([&] { typed = screen.typed_code(); });
  Run(screen);
  EXPECT_EQ(typed, "12");
}

// Each case starts from an empty order. Four digits naming a dish order it and empty the code;
// 9999 names none and empties the code without a line. Delete and the pad's point clear the MESS
// text but keep the typed 12. A letter without zjfood shows its character code, 65 for A.
TEST_F(RfdFrameTest, KeysActAsTheirCodesSay) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::string typed;
    std::string status;
    int lines;  // order lines afterwards
  };
  const Case cases[] = {
      {"digits show in the MESS area", [] { Digits("123"); }, "123", "123", 0},
      {"keypad digits are digits", [] { h::Key(VK_NUMPAD1); h::Key(VK_NUMPAD2); }, "12", "12", 0},
      {"the fourth digit orders and empties the code", [] { Digits("0101"); }, "", "", 1},
      {"a number naming no dish empties the code", [] { Digits("9999"); }, "", "", 0},
      {"Delete removes a line, not the code", [] { Digits("12"); h::Key(VK_DELETE); }, "12", "", 0},
      {"the pad's point removes a line too", [] { Digits("12"); h::Key(VK_DECIMAL); }, "12", "", 0},
      {"a letter without zjfood shows its number", [] { h::Key('A'); }, "", "65", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);  // an empty order again
    TestRfd screen;
    std::string typed, status;
    // -1 tells a count that was never read apart from zero lines.
    int lines = -1;
    c.keys();
    At([&] {
      typed = screen.typed_code();
      status = screen.status();
      lines = screen.line_count();
    });
    Run(screen);
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(RfdFrameTest, LettersWithZjfoodShowTheMatchingDishes) {
  // With zjfood on, B then J narrow the grid to 0201 and 0207, whose letter codes in the trailing
  // comment both contain BJ.
  feature.zjfood = 1;
  TestRfd screen;
  std::vector<std::string> shown;
  h::Key('B');
  h::Key('J');
  At([&] {
    for (int i = CRfd::kFirstGrid; i <= CRfd::kLastGrid; ++i)
      if (!screen.key(i).caption.empty()) shown.push_back(screen.key(i).memo);
  });
  Run(screen);
  EXPECT_EQ(shown, (std::vector<std::string>{"0201", "0207"}));  // GBJD, BJKY
}

}  // namespace
}  // namespace rfdtest
