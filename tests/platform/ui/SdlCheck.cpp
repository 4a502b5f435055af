// Runs dialogs on the SDL2 back end (under a virtual X display) and the same dialogs
// headless: the window is 800 x 600, takes a click, shows what the click drew at once,
// and its picture equals the headless screen; the report list takes a dragged heading,
// the wheel and a click as on the headless screen.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Headless.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Wnd.h"

namespace {

// The screen as the back end in use shows it.
void Capture(bool sdl, Canvas* out) {
  if (sdl)
    ui::sdl::CaptureWindow(out);
  else
    *out = ui::headless::Screen();
}

class Demo : public CDialog {
 public:
  bool sdl = false;
  Canvas shot;
  CPoint clicked{-1, -1};
  CFont big;

  BOOL OnInitDialog() override {
    big.Create(24, 12);
    if (sdl) ui::sdl::PushClick(123, 234);
    return TRUE;
  }
  void OnPaint() override {
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 800, 600, RGB(10, 39, 122));
    dc.FillSolidRect(100, 100, 200, 80, RGB(0, 128, 0));
    dc.SelectObject(&big);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect r(100, 100, 300, 180);
    dc.DrawText("叫起 KUV", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  void OnLButtonDown(UINT, CPoint p) override {
    clicked = p;
    {
      CClientDC dc(this);
      dc.FillSolidRect(p.x - 5, p.y - 5, 10, 10, RGB(255, 0, 0));
    }
    // Drawn outside painting: on the screen already.
    Capture(sdl, &shot);
    EndDialog(IDOK);
  }
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "FAIL: %s\n", why.c_str());
  return 1;
}

// 0 when the two pictures are the same; else both are saved under name.
int SameAsHeadless(const Canvas& sdl, const Canvas& headless, const std::string& name) {
  if (headless == sdl) return 0;
  sdl.SavePng(name + "-sdl-shot.png");
  headless.SavePng(name + "-headless-shot.png");
  return Fail("window picture differs from the headless screen (" + name + "-sdl-shot.png, " + name +
              "-headless-shot.png)");
}

class ListDemo : public CDialog {
 public:
  bool sdl = false;
  Canvas shot;
  CListCtrl list;
  std::vector<int> order;

  ListDemo() {
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(14, 82, 600, 570), this, 1000);
    list.SetBkColor(RGB(0, 39, 122));
    list.SetTextBkColor(RGB(0, 39, 122));
    list.SetTextColor(RGB(0, 255, 0));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP);
    for (int c = 0; c < 4; ++c) list.InsertColumn(c, "列" + std::to_string(c), LVCFMT_LEFT, 100);
    for (int r = 0; r < 60; ++r)
      for (int c = 0; c < 4; ++c) {
        if (c == 0) list.InsertItem(r, "");
        list.SetItemText(r, c, std::to_string(r) + "." + std::to_string(c));
      }
  }
  BOOL OnInitDialog() override {
    if (sdl) {
      ui::sdl::PushDrag(14 + 2 + 250, 92, 14 + 5, 92);  // the third heading to the front
      ui::sdl::PushWheel(200, 300, -2);                  // six rows down
      ui::sdl::PushClick(200, 82 + 2 + 22 + 20 + 5);     // the second row shown
      ui::sdl::PushClick(790, 590);                      // beside the list: done
    }
    return TRUE;
  }
  void OnLButtonDown(UINT, CPoint) override {
    order.assign(4, -1);
    list.GetColumnOrderArray(order.data());
    Capture(sdl, &shot);
    EndDialog(IDOK);
  }
};

}  // namespace

int main() {
  std::string error;
  if (!ui::sdl::Use(&error)) return Fail("no SDL window: " + error);
  Demo onScreen;
  onScreen.sdl = true;
  if (onScreen.DoModal() != IDOK) return Fail("the SDL dialog did not end by its click");
  CSize size = ui::sdl::WindowSize();
  if (size.cx != 800 || size.cy != 600) return Fail("window is not 800x600");
  if (onScreen.clicked != CPoint(123, 234)) return Fail("click arrived elsewhere");
  if (onScreen.shot.Width() != 800) return Fail("no screenshot");
  if (onScreen.shot.At(123, 234) != 0xFF0000) return Fail("the click's drawing is not on the window");
  ListDemo listOnScreen;
  listOnScreen.sdl = true;
  if (listOnScreen.DoModal() != IDOK) return Fail("the SDL list did not end by its click");
  if (listOnScreen.order != std::vector<int>{2, 0, 1, 3}) return Fail("the dragged heading is not in front");
  if (listOnScreen.list.GetTopIndex() != 6) return Fail("the wheel did not scroll six rows");
  if (listOnScreen.list.GetSelectionMark() != 7) return Fail("the click did not select the row under it");

  ui::headless::Use();
  Demo headless;
  ui::headless::Click(123, 234);
  headless.DoModal();
  if (SameAsHeadless(onScreen.shot, headless.shot, "dialog") != 0) return 1;
  ui::headless::Use();
  ListDemo listHeadless;
  ui::headless::MouseDown(14 + 2 + 250, 92);
  ui::headless::MouseMove((14 + 2 + 250 + 14 + 5) / 2, 92);
  ui::headless::MouseMove(14 + 5, 92);
  ui::headless::MouseUp(14 + 5, 92);
  ui::headless::Wheel(200, 300, -2);
  ui::headless::Click(200, 82 + 2 + 22 + 20 + 5);
  ui::headless::Click(790, 590);
  listHeadless.DoModal();
  if (SameAsHeadless(listOnScreen.shot, listHeadless.shot, "list") != 0) return 1;
  std::printf("SDL window 800x600: click at 123,234, picture equals the headless screen; the report list took a "
              "dragged heading, the wheel and a click as the headless screen does\n");
  return 0;
}
