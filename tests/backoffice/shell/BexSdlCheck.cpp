// bex's start-up on the SDL2 back end under a virtual X display, on the demo shop: the
// main window appears at 800 x 600, a click on 退出 (the key of code 27, Esc) ends it,
// and the run's status is 0.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "backoffice/app/App.h"
#include "backoffice/app/BexDlg.h"
#include "platform/ui/SdlBackend.h"
#include "tests/backoffice/shell/SdlShop.h"

namespace {

class Check : public bex::CBexDlg {
 public:
  Canvas shot;
  BOOL OnInitDialog() override {
    const BOOL result = bex::CBexDlg::OnInitDialog();
    ui::sdl::PushClick(680, 550);
    return result;
  }
  void OnLButtonDown(UINT flags, CPoint point) override {
    ui::sdl::CaptureWindow(&shot);
    bex::CBexDlg::OnLButtonDown(flags, point);
  }
};

}  // namespace

int main() {
  // Named as the installed program is, before the window opens.
  SetAppTitle("bex");
  TempDir dir;
  std::string shop, error;
  if (!OpenDemoShopOnSdl(dir, &shop, &error)) return Fail(error);

  bex::CBexApp app;
  app.program_folder = shop + "/program/";
  int result = 0;
  CSize size;
  Canvas shot;
  std::string title;
  app.run_main_window = [&] {
    Check window;
    result = window.DoModal();
    size = ui::sdl::WindowSize();
    title = ui::sdl::WindowTitle();
    shot = window.shot;
  };
  app.InitInstance();
  if (app.outcome() != bex::CBexApp::finished) return Fail("bex did not reach its main window");
  if (size.cx != 800 || size.cy != 600) return Fail("window is not 800x600");
  if (title != "bex") return Fail("the window is titled \"" + title + "\", not \"bex\"");
  if (result != IDCANCEL) return Fail("the window did not end by 退出");
  if (shot.Width() != 800 || shot.Height() != 600) return Fail("no picture of the window");
  shot.SavePng(BinaryDir() + "/bex_sdl.png");
  if (app.ExitStatus() != 0) return Fail("status not 0");
  std::printf("bex: SDL window 800x600 on the demo shop, ended by 退出 with status 0\n");
  return 0;
}
