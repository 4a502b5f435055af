// Runs one dialog on the SDL2 back end (under a virtual X display) and the same dialog
// headless: the window is 800 x 600, takes a click, shows what the click drew at once,
// and its picture equals the headless screen.
#include <cstdio>
#include <string>

#include "platform/ui/Headless.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Wnd.h"

namespace {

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
    if (sdl)
      ui::sdl::CaptureWindow(&shot);
    else
      shot = ui::headless::Screen();
    EndDialog(IDOK);
  }
};

int Fail(const std::string& why) {
  std::fprintf(stderr, "FAIL: %s\n", why.c_str());
  return 1;
}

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

  ui::headless::Use();
  Demo headless;
  ui::headless::Click(123, 234);
  headless.DoModal();
  if (!(headless.shot == onScreen.shot)) {
    onScreen.shot.SavePng("sdl-shot.png");
    headless.shot.SavePng("headless-shot.png");
    return Fail("window picture differs from the headless screen (sdl-shot.png, headless-shot.png)");
  }
  std::printf("SDL window 800x600: click at 123,234, picture equals the headless screen\n");
  return 0;
}
