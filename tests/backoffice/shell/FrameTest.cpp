// The maintenance screens' frame on the headless kit: a small layout of its own for
// every page of the six screens, and a test screen whose commands and views record
// what reaches them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/menu/Foodcard.h"
#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/MaintScreen.h"
#include "backoffice/shell/State.h"
#include "common/core/Clock.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

namespace hl = ui::headless;
using bex::ScreenId;
using bex::state;

void AddArea(DbfImage& t, const std::string& code, const std::string& caption, int x0, int y0, int x1, int y1,
             int key, int level, int show, int hide, int action, const std::string& memo = "") {
  t.Add({code, caption, caption, std::to_string(x0), std::to_string(y0), std::to_string(x1), std::to_string(y1),
         std::to_string(key), std::to_string(level), std::to_string(show), std::to_string(hide), memo, "1",
         std::to_string(action)});
}

// Every page of the six screens: key A (65) at (100,100)-(199,139), key B (66) lying
// over its lower right part, key C (67) drawn but with sys_proc 0, a key sending 0.
// Every second group: a header, four lines and a detail row "ROWC".
constexpr int kLineTop = 220, kLineHeight = 20;
CPoint LinePoint(int line) { return CPoint(400, kLineTop + line * kLineHeight + 10); }
const CPoint kRowCode(400, 320 + 10);

std::string Layout() {
  DbfImage t = LayoutTable();
  std::set<int> pages, groups;
  for (ScreenId id : {ScreenId::kFoodcard, ScreenId::kLeaguer, ScreenId::kManager, ScreenId::kWorker, ScreenId::kRoom,
                      ScreenId::kSystem})
    for (const bex::ScreenPage& p : bex::ScreenRowOf(id).pages) {
      pages.insert(p.page);
      groups.insert(p.group);
    }
  for (int page : pages) {
    AddArea(t, "KEYA", "甲" + std::to_string(page), 100, 100, 199, 139, 65, page, 30, 37, 1, "F1");
    AddArea(t, "KEYB", "乙", 150, 120, 249, 159, 66, page, 31, 37, 1);
    AddArea(t, "KEYC", "丙", 300, 100, 399, 139, 67, page, 32, 37, 0);
    AddArea(t, "KEYZ", "零", 500, 100, 599, 139, 0, page, 33, 37, 1);
  }
  for (int group : groups) {
    AddArea(t, "TTLE", "", 20, 200, 779, 219, 0, group, 51, 51, 1);
    for (int line = 0; line < 4; ++line)
      AddArea(t, "FOOD", "", 20, kLineTop + line * kLineHeight, 779, kLineTop + line * kLineHeight + kLineHeight - 1,
              0, group, 51, 51, 1);
    AddArea(t, "ROWC", "", 20, 320, 779, 339, 0, group, 51, 51, 1);
  }
  return t.Bytes();
}

// The line keys the test view writes: line 3 shows a line without a key.
const char* const kLineKeys[] = {"K1", "K2", "", "K4"};

class TestScreen : public bex::CMaintScreen {
 public:
  explicit TestScreen(ScreenId id) : CMaintScreen(bex::ScreenRowOf(id)) {}

  struct Call {
    int page;
    UINT key;
  };
  std::vector<Call> commands;
  std::vector<int> views;
  std::function<void(TestScreen&)> on_command;  // what a command does besides being counted
  void Fill() { ShowView(page(), true); }

 protected:
  Redraw Command(UINT key) override {
    commands.push_back({page(), key});
    if (on_command) on_command(*this);
    return key == 13 ? Redraw::kNotListed : Redraw::kList;
  }
  void ShowView(int shown, bool) override {
    views.push_back(shown);
    proc.slot_texts[100].line_key.clear();
    proc.slots[100].caption = "标题 " + std::to_string(shown);
    for (int line = 0; line < 4; ++line) {
      proc.slots[101 + line].caption = "第" + std::to_string(line + 1) + "行";
      proc.slot_texts[101 + line].line_key = kLineKeys[line];
    }
  }
};

class BexFrame : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    state().images.showbex.Replace(Layout());
    state().oper.logged_in = 1;
  }
};

struct Outcome {
  std::vector<TestScreen::Call> commands;
  int page = 0;
  int result = 0;
};

// Runs a screen through the script; what reached its commands.
Outcome RunScreen(ScreenId id, const std::function<void()>& script, std::function<void(TestScreen&)> check = nullptr) {
  hl::Use();
  TestScreen screen(id);
  hl::Advance(100);
  script();
  hl::Call([&] {
    if (check) check(screen);
  });
  hl::Key(VK_ESCAPE);
  Outcome o;
  o.result = screen.DoModal();
  o.commands = screen.commands;
  o.page = state().menu_level;
  return o;
}

std::vector<UINT> Keys(const Outcome& o) {
  std::vector<UINT> keys;
  for (const auto& c : o.commands) keys.push_back(c.key);
  return keys;
}

TEST_F(BexFrame, PressAndRelease) {
  struct Case {
    const char* name;
    CPoint down, up;
    std::vector<UINT> sent;
  } cases[] = {
      {"inside", {120, 110}, {120, 110}, {65}},
      {"outside every key", {50, 50}, {50, 50}, {}},
      {"where two keys overlap, the lower slot", {170, 130}, {170, 130}, {65}},
      {"the upper key alone", {230, 150}, {230, 150}, {66}},
      {"sys_proc 0 is never pressed", {320, 110}, {320, 110}, {}},
      {"a key sending 0", {520, 110}, {520, 110}, {}},
      {"top left corner", {100, 100}, {100, 100}, {65}},
      {"bottom right corner", {199, 139}, {199, 139}, {65}},
      {"just past the corner", {200, 160}, {200, 160}, {}},
      {"released outside the key", {120, 110}, {50, 50}, {}},
      {"pressed outside, released inside", {50, 50}, {120, 110}, {}},
      {"released on the other key", {120, 110}, {230, 150}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunScreen(ScreenId::kLeaguer, [&] {
      hl::MouseDown(c.down.x, c.down.y);
      hl::MouseUp(c.up.x, c.up.y);
    });
    EXPECT_EQ(Keys(o), c.sent);
    EXPECT_EQ(o.result, IDCANCEL);
  }
}

// A pressed key shows its pressed look until released, then its own again.
TEST_F(BexFrame, PressedLook) {
  hl::Use();
  TestScreen screen(ScreenId::kFoodcard);
  COLORREF before = 0, pressed = 0, after = 0;
  hl::Advance(100);
  hl::Call([&] { before = hl::Pixel(105, 135); });
  hl::MouseDown(120, 110);
  hl::Call([&] { pressed = hl::Pixel(105, 135); });
  hl::MouseUp(50, 50);
  hl::Call([&] { after = hl::Pixel(105, 135); });
  hl::Key(VK_ESCAPE);
  screen.DoModal();
  EXPECT_NE(before, pressed);
  EXPECT_EQ(before, after);
  EXPECT_TRUE(screen.commands.empty());
}

TEST_F(BexFrame, Keys) {
  struct Case {
    const char* name;
    ScreenId id;
    std::function<void()> keys;
    std::vector<UINT> sent;
  } cases[] = {
      {"keypad 5 is 5", ScreenId::kRoom, [] { hl::Key(VK_NUMPAD5); }, {'5'}},
      {"main 5", ScreenId::kRoom, [] { hl::Key('5'); }, {'5'}},
      {"keypad * is 42", ScreenId::kRoom, [] { hl::Key(106); }, {42}},
      {"keypad / stays 111, not the publishing key", ScreenId::kFoodcard, [] { hl::Key(111); }, {111}},
      {"keypad + stays 107 on the menu screen", ScreenId::kFoodcard, [] { hl::Key(107); }, {107}},
      {"keypad + is 43 on the members screen", ScreenId::kLeaguer, [] { hl::Key(107); }, {43}},
      {"keypad + is 43 on the code tables", ScreenId::kSystem, [] { hl::Key(107); }, {43}},
      {"Enter sends 13", ScreenId::kWorker, [] { hl::Key(VK_RETURN); }, {13}},
      {"letters", ScreenId::kManager, [] { hl::Key('W'); }, {'W'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunScreen(c.id, c.keys);
    EXPECT_EQ(Keys(o), c.sent);
  }
}

// Enter changes nothing: no view, no page.
TEST_F(BexFrame, EnterChangesNothing) {
  size_t views = 0;
  const Outcome o = RunScreen(
      ScreenId::kFoodcard,
      [] { hl::Key(VK_RETURN); },
      [&](TestScreen& s) { views = s.views.size(); });
  EXPECT_EQ(views, 1u);  // the opening's only
  EXPECT_EQ(o.page, 11);
}

// Each page key turns to its page (both groups loaded, menu step 1); 28 turns back to
// the first page; Esc closes the screen from every page.
TEST_F(BexFrame, PagesAndEsc) {
  for (ScreenId id : {ScreenId::kFoodcard, ScreenId::kLeaguer, ScreenId::kManager, ScreenId::kWorker, ScreenId::kRoom,
                      ScreenId::kSystem}) {
    const bex::ScreenRow& row = bex::ScreenRowOf(id);
    for (const auto& [key, target] : row.page_keys) {
      SCOPED_TRACE(std::string(row.name) + " key " + std::to_string(key));
      const bex::ScreenPage* p = row.Page(target);
      ASSERT_NE(p, nullptr);
      hl::Use();
      TestScreen screen(id);
      int level = 0, step = 0, window = 0, firstAgain = 0;
      std::string header;
      hl::Advance(100);
      hl::Key(key);
      hl::Call([&] {
        level = state().menu_level;
        step = state().menu_step;
        window = screen.proc.window_level;
        header = screen.proc.slots[100].code;
      });
      hl::MouseDown(120, 110);  // key A of the page
      hl::MouseUp(120, 110);
      hl::Key(28);
      hl::Call([&] { firstAgain = state().menu_level; });
      hl::Key(key);
      hl::Key(VK_ESCAPE);
      hl::Call([] { ADD_FAILURE() << "Esc left the screen open"; });
      EXPECT_EQ(screen.DoModal(), IDCANCEL);
      EXPECT_EQ(level, target);
      EXPECT_EQ(step, 1);
      EXPECT_EQ(window, target);
      EXPECT_EQ(header, "TTLE");
      EXPECT_EQ(firstAgain, row.first_page());
      ASSERT_EQ(screen.commands.size(), 1u);
      EXPECT_EQ(screen.commands[0].page, target);
      EXPECT_EQ(screen.commands[0].key, 65u);
      EXPECT_EQ(state().menu_level, target);  // Esc leaves the page's level; the main menu resets it
    }
  }
}

// The click rules of the six screens, on every page: a line with a key, a line without
// one, and the detail row.
TEST_F(BexFrame, ClickRules) {
  for (ScreenId id : {ScreenId::kFoodcard, ScreenId::kLeaguer, ScreenId::kManager, ScreenId::kWorker, ScreenId::kRoom,
                      ScreenId::kSystem}) {
    const bex::ScreenRow& row = bex::ScreenRowOf(id);
    for (const bex::ScreenPage& p : row.pages) {
      for (int line : {1, 2}) {
        SCOPED_TRACE(std::string(row.name) + " page " + std::to_string(p.page) + " line " + std::to_string(line));
        hl::Use();
        TestScreen screen(id);
        bex::ViewState before, after;
        hl::Advance(100);
        hl::Call([&] {
          // Straight to the page, as its own key or command would turn there.
          state().menu_level = p.page;
          screen.proc.LoadSoftKeys(p.page);
          screen.proc.LoadSecondSoftKeys(p.group);
          screen.Fill();
          screen.proc.view.selection = {"s0", "s1", "s2", "s3", "s4", "s5"};
          screen.proc.view.last_selection = "last";
          before = screen.proc.view;
        });
        hl::MouseDown(LinePoint(line).x, LinePoint(line).y);
        hl::MouseUp(LinePoint(line).x, LinePoint(line).y);
        hl::Call([&] { after = screen.proc.view; });
        hl::Key(VK_ESCAPE);
        screen.DoModal();
        // Clicking loads no view of its own, and a line area sends no key.
        EXPECT_TRUE(screen.commands.empty());
        bex::ViewState want = before;
        const std::string key = p.row_code ? "FOOD" : kLineKeys[line];
        if (!(p.refuse_empty && key.empty())) {
          want.selection[static_cast<size_t>(p.selection)] = key;
          if (p.also_last) want.last_selection = key;
        }
        EXPECT_EQ(after.selection, want.selection);
        EXPECT_EQ(after.last_selection, want.last_selection);
      }
    }
  }
}

// The header area selects nothing; the row code area of the user screen's detail page
// stores its code.
TEST_F(BexFrame, HeaderAndRowCode) {
  hl::Use();
  TestScreen screen(ScreenId::kManager);
  std::string header, rowCode;
  hl::Advance(100);
  hl::Key(113);
  hl::Call([&] { screen.proc.view.selection[1] = "none"; });
  hl::Click(400, 205);
  hl::Call([&] { header = screen.proc.view.selection[1]; });
  hl::Click(kRowCode.x, kRowCode.y);
  hl::Call([&] { rowCode = screen.proc.view.selection[1]; });
  hl::Key(VK_ESCAPE);
  screen.DoModal();
  EXPECT_EQ(header, "none");
  EXPECT_EQ(rowCode, "ROWC");
}

// A card swipe is swallowed whole; a Shift pressed by hand swallows keys only until a
// quiet tick (its keys dropped) or Enter.
TEST_F(BexFrame, Capture) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<UINT> sent;
    int startsLeft = 0;  // the capture is the program's: a screen that closes leaves it
  } cases[] = {
      {"a swipe, then a key",
       [] {
         hl::Key(186);
         for (char c : std::string("9100000001")) hl::Key(static_cast<UINT>(c));
         hl::KeyDown(VK_SHIFT);
         hl::Key(191);
         hl::KeyUp(VK_SHIFT);
         hl::Key(VK_RETURN);
         hl::Key('A');
       },
       {'A'}},
      {"a lone Shift, a quiet tick, then a key",
       [] {
         hl::KeyDown(VK_SHIFT);
         hl::KeyUp(VK_SHIFT);
         hl::Key('W');
         hl::Advance(2100);
         hl::Key('A');
       },
       {'A'}},
      {"a lone Shift ends on Enter",
       [] {
         hl::KeyDown(VK_SHIFT);
         hl::KeyUp(VK_SHIFT);
         hl::Key('W');
         hl::Key(VK_RETURN);
         hl::Key('A');
       },
       {13, 'A'}},
      {"a lone Shift before the tick swallows the key",
       [] {
         hl::KeyDown(VK_SHIFT);
         hl::KeyUp(VK_SHIFT);
         hl::Key('A');
       },
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state().burst_count = 0;
    const Outcome o = RunScreen(ScreenId::kFoodcard, c.keys);
    EXPECT_EQ(Keys(o), c.sent);
    EXPECT_EQ(state().burst_count, c.startsLeft);
  }
}

// A lone Shift still running when a screen opens ends there.
TEST_F(BexFrame, OpeningEndsALoneShift) {
  state().capture.Key(VK_SHIFT);
  const Outcome o = RunScreen(ScreenId::kRoom, [] { hl::Key('A'); });
  EXPECT_EQ(Keys(o), std::vector<UINT>{'A'});
}

// The clock: its first tick after 50 ms, then one a second; under an open prompt it
// keeps moving and never paints over the prompt. Pictures of the full repaint and of
// the screen after the prompt closed over it.
TEST_F(BexFrame, ClockAndPrompt) {
  SetClockSource(&ScriptClock);
  hl::Use();
  TestScreen screen(ScreenId::kWorker);
  int guardAt40 = 0, guardAt60 = 0;
  std::vector<std::uint32_t> clockAt40, clockAt60, clockAt900, clockAt1100, prompt1, prompt2, clockP1, clockP2;
  std::vector<std::uint32_t> full, afterPrompt;
  screen.on_command = [](TestScreen& s) { s.proc.ShowMessage("已经保存."); };
  hl::Advance(40);
  hl::Call([&] {
    guardAt40 = screen.proc.tick_state;
    clockAt40 = ScreenArea(700, 5, 790, 30);
  });
  hl::Advance(20);
  hl::Call([&] {
    guardAt60 = screen.proc.tick_state;
    clockAt60 = ScreenArea(700, 5, 790, 30);
  });
  hl::Advance(840);
  hl::Call([&] {
    clockAt900 = ScreenArea(700, 5, 790, 30);
    full = ScreenArea(0, 40, 800, 590);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_frame.png"));
  });
  hl::Advance(200);
  hl::Call([&] { clockAt1100 = ScreenArea(700, 5, 790, 30); });
  hl::Key('A');  // its command shows a message
  hl::Call([&] {
    prompt1 = ScreenArea(196, 136, 604, 464);
    clockP1 = ScreenArea(700, 5, 790, 30);
  });
  hl::Advance(3000);
  hl::Call([&] {
    prompt2 = ScreenArea(196, 136, 604, 464);
    clockP2 = ScreenArea(700, 5, 790, 30);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_frame_prompt.png"));
  });
  hl::Key(VK_RETURN);
  hl::Call([&] {
    afterPrompt = ScreenArea(0, 40, 800, 590);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_frame_after_prompt.png"));
  });
  hl::Key(VK_ESCAPE);
  screen.DoModal();
  SetClockSource(nullptr);
  EXPECT_EQ(guardAt40, -1);
  EXPECT_EQ(guardAt60, 0);
  EXPECT_NE(clockAt40, clockAt60);   // drawn at the first tick
  EXPECT_EQ(clockAt60, clockAt900);  // no tick in between
  EXPECT_NE(clockAt900, clockAt1100);
  EXPECT_FALSE(prompt1.empty());
  EXPECT_EQ(prompt1, prompt2);   // nothing drawn over the prompt
  EXPECT_NE(clockP1, clockP2);   // while the clock moved
  EXPECT_EQ(full, afterPrompt);  // the screen whole again once the prompt closed
}

// Every screen's full repaint draws its keys and list areas, the user screen's too.
TEST_F(BexFrame, FullRepaintOfEveryScreen) {
  for (ScreenId id : {ScreenId::kFoodcard, ScreenId::kLeaguer, ScreenId::kManager, ScreenId::kWorker, ScreenId::kRoom,
                      ScreenId::kSystem}) {
    SCOPED_TRACE(bex::ScreenRowOf(id).name);
    hl::Use();
    TestScreen screen(id);
    COLORREF key = 0, line = 0, background = 0;
    hl::Advance(10);  // before the first tick
    hl::Call([&] {
      key = hl::Pixel(105, 105);
      line = hl::Pixel(25, kLineTop + 2);
      background = hl::Pixel(25, 590);
    });
    hl::Key(VK_ESCAPE);
    screen.DoModal();
    EXPECT_NE(key, background);
    EXPECT_NE(line, background);
  }
}

// The main menu opens the screens through the frame: their first page's keys.
TEST_F(BexFrame, ScreensRunInTheFrame) {
  bex::CFoodcard dlg;
  int window = 0;
  hl::Call([&] { window = dlg.proc.window_level; });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(window, 11);
}

// The list paging of every view.
TEST(BexPaging, Pages) {
  EXPECT_EQ(bex::CProc::LastPage(0, 10), 0);
  EXPECT_EQ(bex::CProc::LastPage(10, 10), 0);
  EXPECT_EQ(bex::CProc::LastPage(11, 10), 1);
  EXPECT_EQ(bex::CProc::LastPage(11, 0), 0);  // no line areas: no division
  struct Case {
    int page, lines, records;
    int first, pageAfter;
  } cases[] = {{0, 10, 25, 1, 0}, {2, 10, 25, 21, 2}, {3, 10, 25, 1, 0}, {0, 0, 25, 0, 0}, {1, 10, 0, 0, 1}};
  for (const Case& c : cases) {
    bex::ListPaging p{c.page, 0, c.lines};
    EXPECT_EQ(bex::CProc::FirstRecord(p, c.records), c.first);
    EXPECT_EQ(p.page, c.pageAfter);
  }
  EXPECT_EQ(bex::CProc::PageOf(21, 10), 2);
  EXPECT_EQ(bex::CProc::PageOf(20, 10), 1);
  EXPECT_EQ(bex::CProc::PageOf(5, 0), 0);
  bex::ListPaging p{0, 2, 10};
  bex::CProc::PageBack(p, true);
  EXPECT_EQ(p.page, 2);
  bex::CProc::PageOn(p, true);
  EXPECT_EQ(p.page, 0);
  bex::CProc::PageBack(p, false);
  EXPECT_EQ(p.page, 0);
  p.page = 2;
  bex::CProc::PageOn(p, false);
  EXPECT_EQ(p.page, 3);
}

// The line areas are the "FOOD" areas of the second group; a group without one shows nothing.
TEST_F(BexFrame, LineAreas) {
  bex::CProc proc;
  proc.LoadSoftKeys(11);
  proc.LoadSecondSoftKeys(111);
  EXPECT_EQ(proc.CountLineAreas(), 4);
  proc.LoadSecondSoftKeys(999);
  EXPECT_EQ(proc.CountLineAreas(), 0);
}

}  // namespace

namespace {

// A dialog that opens ends a lone Shift's capture: the prompt and the text entry.
TEST_F(BexFrame, DialogsEndALoneShift) {
  for (bool entry : {false, true}) {
    SCOPED_TRACE(entry ? "text entry" : "prompt");
    hl::Use();
    state().burst_count = 0;
    state().capture.Key(VK_SHIFT);
    int during = -1;
    hl::Call([&] { during = state().burst_count; });
    hl::Key(VK_ESCAPE);
    if (entry) {
      bex::CEnterhz dlg(nullptr);
      dlg.DoModal();
    } else {
      bex::CLogin dlg(nullptr);
      dlg.prompt_mode = 91;
      dlg.DoModal();
    }
    EXPECT_EQ(during, 0);
  }
}

}  // namespace
