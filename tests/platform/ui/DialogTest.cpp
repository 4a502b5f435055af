// Dialogs on the headless back end: modal loops, nested prompts over timers, repaint
// after a prompt closes, routing of keys and mouse, timers, message boxes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Wnd.h"

namespace h = ui::headless;

namespace {

// The three fills let pixel reads tell which window painted last: blue is a Probe's default, green
// marks the prompt and red marks the ticking screen.
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 160);

// A dialog that records what reaches it.
class Probe : public CDialog {
 public:
  // Template 110 makes the 408 x 328 dialog the mouse and pixel tests rely on.
  explicit Probe(UINT templ = 0, CWnd* parent = nullptr) : CDialog(templ, parent) {}
  std::vector<std::string> log;
  int paints = 0;
  COLORREF fill = kBlue;
  std::function<void(Probe*)> onClick;

  // OnPaint covers the whole client area with fill and counts calls, so a test can tell both that
  // a repaint happened and whose pixels are showing.
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, fill);
    ++paints;
  }
  // onClick lets a test open a nested modal prompt from inside this click handler.
  void OnLButtonDown(UINT, CPoint p) override {
    log.push_back("LD " + std::to_string(p.x) + "," + std::to_string(p.y));
    if (onClick) onClick(this);
  }
  void OnLButtonUp(UINT, CPoint p) override { log.push_back("LU " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnLButtonDblClk(UINT, CPoint p) override { log.push_back("LDBL " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnRButtonDown(UINT, CPoint p) override { log.push_back("RD " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnRButtonUp(UINT, CPoint p) override { log.push_back("RU " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnRButtonDblClk(UINT, CPoint p) override { log.push_back("RDBL " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void OnKeyDown(UINT vk, UINT, UINT) override { log.push_back("KD " + std::to_string(vk)); }
  void OnKeyUp(UINT vk, UINT, UINT) override { log.push_back("KU " + std::to_string(vk)); }
  BOOL OnHelpInfo(HELPINFO*) override { log.push_back("HELP"); return TRUE; }
  void OnOK() override { log.push_back("OK"); CDialog::OnOK(); }
  void OnCancel() override { log.push_back("CANCEL"); CDialog::OnCancel(); }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { h::Use(); }
};

// Events are queued before DoModal and replayed inside its loop; when the script runs out with no
// close, DoModal returns -1.
TEST_F(DialogTest, EnterEscCloseAndExhaustedScriptEndTheModalRun) {
  struct Case { std::function<void()> script; int result; const char* last; };
  std::vector<Case> cases = {
      {[] { h::Key(VK_RETURN); }, IDOK, "OK"},
      {[] { h::Key(VK_ESCAPE); }, IDCANCEL, "CANCEL"},
      {[] { h::CloseWindow(); }, IDCANCEL, "CANCEL"},
      {[] {}, -1, nullptr},
  };
  for (auto& c : cases) {
    h::Use();
    Probe d;
    c.script();
    EXPECT_EQ(d.DoModal(), c.result);
    if (c.last) {
      ASSERT_FALSE(d.log.empty());
      EXPECT_EQ(d.log.back(), c.last);
    }
    // Enter and Esc are the dialog's, never keys.
    for (auto& l : d.log) {
      EXPECT_NE(l, "KD 13");
      EXPECT_NE(l, "KD 27");
    }
  }
}

TEST_F(DialogTest, F1IsHelpOnlyAndOtherKeysArriveDownAndUp) {
  Probe d;
  h::Key(VK_F1);
  h::Key('7');
  h::KeyDown(VK_SHIFT);
  h::KeyDown(VK_SHIFT, true);
  h::KeyUp(VK_SHIFT);
  d.DoModal();
  // F1 becomes HELP and its press never arrives as a key, though its release does (KU 112). '7'
  // arrives as codes 55 down and up, and a repeated Shift press arrives as a second KD 16.
  std::vector<std::string> want = {"HELP", "KU 112", "KD 55", "KU 55", "KD 16", "KD 16", "KU 16"};
  EXPECT_EQ(d.log, want);
}

TEST_F(DialogTest, MouseReachesTheTopDialogInClientCoordinates) {
  Probe d(110);  // 408 x 328, centred at (196, 136)
  h::Click(200, 140);
  h::RightClick(300, 200);
  h::DoubleClick(250, 150);
  h::Click(10, 10);  // beside the prompt: nobody takes it
  d.DoModal();
  // Screen points become client points by subtracting the origin (196, 136): (200, 140) gives 4,4
  // and (300, 200) gives 104,64. A double click yields LD, LU, LDBL, LU.
  std::vector<std::string> want = {"LD 4,4",   "LU 4,4",   "RD 104,64", "RU 104,64",
                                   "LD 54,14", "LU 54,14", "LDBL 54,14", "LU 54,14"};
  EXPECT_EQ(d.log, want);
}

TEST_F(DialogTest, ReleaseGoesWhereThePressWent) {
  Probe d(110);
  h::MouseDown(200, 140);
  h::MouseUp(5, 5);  // outside the dialog: still let go
  d.DoModal();
  // The release at (5, 5) becomes (5 - 196, 5 - 136) = (-191, -131) and still reaches the dialog
  // that took the press.
  std::vector<std::string> want = {"LD 4,4", "LU -191,-131"};
  EXPECT_EQ(d.log, want);
}

// The timer starts in OnInitDialog, so it runs from the modal loop's start, and each tick records
// the virtual time and timer id.
class TimerDialog : public Probe {
 public:
  std::vector<std::pair<std::int64_t, UINT_PTR>> ticks;
  UINT period = 1000;
  BOOL OnInitDialog() override {
    SetTimer(1, period);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) override { ticks.emplace_back(h::Now(), id); }
};

TEST_F(DialogTest, TimersRunAtTheirPeriodAndShortOnesAtSixteenMilliseconds) {
  struct Case { UINT period; int advance; std::vector<std::int64_t> times; };
  // Periods under 16 ms fire every 16 ms. With period 1 and 60 ms advanced, ticks fall at 16, 32
  // and 48, and 64 is past the end. Period 50 over 120 ms gives 50 and 100.
  std::vector<Case> cases = {
      {1000, 3500, {1000, 2000, 3000}},
      {1, 60, {16, 32, 48}},
      {15, 40, {16, 32}},
      {16, 40, {16, 32}},
      {50, 120, {50, 100}},
  };
  for (auto& c : cases) {
    h::Use();
    TimerDialog d;
    d.period = c.period;
    h::Advance(c.advance);
    d.DoModal();
    std::vector<std::int64_t> times;
    for (auto& t : d.ticks) times.push_back(t.first);
    EXPECT_EQ(times, c.times) << "period " << c.period;
  }
}

TEST_F(DialogTest, KillTimerStopsItAndSetTimerAgainRestartsIt) {
  class D : public TimerDialog {
   public:
    // After the first tick at 50 the timer is restarted with a one-second period. The next ticks
    // at 1050 and 2050 show the new period counting from the restart.
    void OnTimer(UINT_PTR id) override {
      TimerDialog::OnTimer(id);
      if (ticks.size() == 1) {
        KillTimer(1);
        SetTimer(1, 1000);  // 50 ms first, then every second (the back-office frame does this)
      }
    }
  } d;
  d.period = 50;
  h::Advance(2100);
  d.DoModal();
  ASSERT_EQ(d.ticks.size(), 3u);
  EXPECT_EQ(d.ticks[0].first, 50);
  EXPECT_EQ(d.ticks[1].first, 1050);
  EXPECT_EQ(d.ticks[2].first, 2050);
}

// The screen below keeps its one-second timer and paints on every tick; a prompt is
// open above it.
class Screen : public TimerDialog {
 public:
  int drawn = 0;
  // Ticks paint straight through a client DC, alternating yellow on even counts and red on odd
  // ones. The fourth tick (drawn = 3) leaves red.
  void OnTimer(UINT_PTR id) override {
    TimerDialog::OnTimer(id);
    CClientDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(r, drawn % 2 ? kRed : RGB(255, 200, 0));
    ++drawn;
  }
};

TEST_F(DialogTest, PromptOverATickingScreenIsNeverPaintedOverAndTheScreenRepaintsAfter) {
  // Nothing runs until screen.DoModal at the end; the clicks, advances, keys and h::Call checks
  // queued here are replayed in order inside its loop.
  Screen screen;
  Probe prompt(110, &screen);
  prompt.fill = kGreen;
  screen.onClick = [&](Probe*) { prompt.DoModal(); };
  int paintsBefore = 0;
  // The first tick at 1000 comes before the click. The prompt is then open through the ticks at
  // 2000, 3000 and 4000.
  h::Advance(1000);
  h::Click(5, 5);  // opens the prompt
  h::Advance(3000);
  h::Call([&] {
    // Three ticks of the screen below while the prompt is open.
    EXPECT_EQ(screen.ticks.size(), 4u);
    EXPECT_EQ(h::Pixel(400, 300), kGreen);   // centre of the prompt
    EXPECT_EQ(h::Pixel(196, 136), kGreen);   // its corner
    // The prompt spans (196, 136) to (603, 463), and the screen's tick drawing never lands inside
    // it.
    EXPECT_EQ(h::Pixel(603, 463), kGreen);
    EXPECT_EQ(h::Pixel(195, 136), kRed) << "the screen's own pixels show its last tick";
    EXPECT_EQ(h::Pixel(10, 10), kRed);
    paintsBefore = screen.paints;
  });
  h::Key(VK_ESCAPE);  // closes the prompt
  h::Call([&] {
    // Closing the prompt repaints the uncovered screen exactly once, through its OnPaint and blue
    // fill.
    EXPECT_EQ(screen.paints, paintsBefore + 1);
    EXPECT_EQ(h::Pixel(400, 300), kBlue) << "the uncovered screen painted again";
  });
  h::Key(VK_ESCAPE);
  EXPECT_EQ(screen.DoModal(), IDCANCEL);
  EXPECT_EQ(prompt.log.back(), "CANCEL");
  EXPECT_EQ(screen.log.back(), "CANCEL");
}

TEST_F(DialogTest, InputGoesToTheTopDialogOnly) {
  Probe screen;
  Probe prompt(110, &screen);
  screen.onClick = [&](Probe*) { prompt.DoModal(); };
  h::Click(5, 5);
  h::Key('1');
  h::Key(VK_RETURN);
  h::Key('2');
  h::Key(VK_ESCAPE);
  screen.DoModal();
  std::vector<std::string> p = {"KD 49", "KU 49", "OK"};
  EXPECT_EQ(prompt.log, p);
  // The prompt closes on Enter's press, so the matching release KU 13 reaches the screen below, as
  // do the later '2' and Esc.
  std::vector<std::string> s = {"LD 5,5", "KU 13", "KD 50", "KU 50", "CANCEL"};
  EXPECT_EQ(screen.log, s);
}

TEST_F(DialogTest, MessageBoxesWorkWithoutAnyWindowAndAnswerByKey) {
  struct Case { UINT type; std::function<void()> keys; int result; };
  // MB_OK gives IDOK for Esc as well. Tab moves to the second button, so Enter or Space then picks
  // Cancel or No.
  std::vector<Case> cases = {
      {MB_OK, [] { h::Key(VK_RETURN); }, IDOK},
      {MB_OK, [] { h::Key(VK_ESCAPE); }, IDOK},
      {MB_OKCANCEL, [] { h::Key(VK_RETURN); }, IDOK},
      {MB_OKCANCEL, [] { h::Key(VK_ESCAPE); }, IDCANCEL},
      {MB_OKCANCEL, [] { h::Key(VK_TAB); h::Key(VK_RETURN); }, IDCANCEL},
      {MB_YESNO, [] { h::Key(VK_RETURN); }, IDYES},
      {MB_YESNO, [] { h::Key(VK_ESCAPE); }, IDNO},
      {MB_YESNO, [] { h::Key(VK_TAB); h::Key(VK_SPACE); }, IDNO},
  };
  for (auto& c : cases) {
    h::Use();
    c.keys();
    EXPECT_EQ(AfxMessageBox("字段名称不对!", c.type), c.result) << c.type;
  }
}

TEST_F(DialogTest, MessageBoxButtonsAnswerClicks) {
  h::Use();
  int result = 0;
  // The buttons are centred: with two 88-pixel buttons 24 apart, Cancel's centre lies
  // 56 pixels right of the screen's centre, 31 above the box's bottom edge.
  h::Call([&] {
    // The scan starts at 300, the fallback if no pixel is found. It climbs the middle column from
    // the bottom row to the box's lowest non-black pixel.
    int bottom = 300;
    for (int y = 599; y > 300; --y)
      if (h::Pixel(400, y) != RGB(0, 0, 0)) { bottom = y; break; }
    h::Click(400 + 56, bottom - 31);
  });
  result = MessageBox(nullptr, "确定?", "", MB_OKCANCEL);
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
