// A station that cannot start, on the SDL2 back end under a virtual X display: the real
// window shows the failure's box with the file and the cause, the same picture as the
// headless box; OK ends the start, and standard error holds the same line.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/app/App.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Headless.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/StartReport.h"
#include "platform/ui/Wnd.h"

namespace {

constexpr COLORREF kDesk = RGB(0, 96, 96);

// A desk beneath the start: its first tick starts the station, its second (a lower
// dialog's timer runs on under the box) takes the picture and answers the box.
class Desk : public CDialog {
 public:
  bool sdl = false;
  CKUVApp::Outcome outcome = CKUVApp::notRun;
  Canvas shot;

  BOOL OnInitDialog() override {
    SetTimer(1, 20);
    return TRUE;
  }
  void OnPaint() override {
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, 800, 600, kDesk);
  }
  void OnTimer(UINT_PTR id) override {
    KillTimer(id);
    if (id == 1) {
      SetTimer(2, 500);
      CKUVApp app;
      app.InitInstance();
      outcome = app.outcome();
      EndDialog(IDOK);
      return;
    }
    if (!sdl) {
      shot = ui::headless::Screen();
      return;  // the script's end answers the box
    }
    ui::sdl::CaptureWindow(&shot);
    // OK is the box's one button, centred, 31 pixels above its lower edge.
    int bottom = 300;
    for (int y = 599; y > 300; --y)
      if (shot.At(400, y) != PixelFromColor(kDesk)) {
        bottom = y;
        break;
      }
    ui::sdl::PushClick(400, bottom - 31);
  }
};

int Fail(const std::string& why) {
  std::fprintf(stdout, "FAIL: %s\n", why.c_str());
  return 1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int Check(const std::string& dir) {
  const std::string conf = dir + "/station.conf";
  const std::string drive = dir + "/nowhere";
  std::ofstream(conf) << "drive.Y = " << drive << "\nlockdir = " << dir << "\n";
  if (!StationConfig::Load(conf)) return Fail("no configuration");
  const std::string errFile = dir + "/stderr.txt";
  const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::dup2(fd, 2) < 0) return Fail("no standard error file");

  std::string error;
  if (!ui::sdl::Use(&error)) return Fail("no SDL window: " + error);
  Desk onScreen;
  onScreen.sdl = true;
  onScreen.DoModal();
  if (onScreen.outcome != CKUVApp::setupFailed) return Fail("the start did not end as a failed setup");
  if (onScreen.shot.Width() != 800) return Fail("no picture of the window");

  ui::headless::Use();
  Desk headless;
  ui::headless::Advance(20);
  ui::headless::Advance(1000);
  headless.DoModal();
  if (headless.outcome != CKUVApp::setupFailed) return Fail("the headless start did not end as a failed setup");
  if (!(headless.shot == onScreen.shot)) {
    onScreen.shot.SavePng("start-failure-sdl.png");
    headless.shot.SavePng("start-failure-headless.png");
    return Fail("the window's box differs from the headless box (start-failure-sdl.png, start-failure-headless.png)");
  }
  Canvas desk;
  desk.Resize(800, 600, PixelFromColor(kDesk));
  if (onScreen.shot == desk) return Fail("no box on the window");

  const std::string line = ui::StartFailureLine(conf, "drive.Y = " + drive + ": 路径不对!") + "\n";
  const std::string err = ReadAll(errFile);
  std::size_t first = err.find(line);
  if (first == std::string::npos || err.find(line, first + 1) == std::string::npos)
    return Fail("standard error lacks the failure line of each start: " + err);
  std::printf("SDL window: the start-up failure box named %s, OK ended the start\n", conf.c_str());
  return 0;
}

int main() {
  char dirTemplate[] = "/tmp/kuvstartXXXXXX";
  const char* dir = ::mkdtemp(dirTemplate);
  if (!dir) return Fail("no temporary folder");
  const int result = Check(dir);
  std::filesystem::remove_all(dir);
  return result;
}
