// A station that cannot start says why: each broken configuration ends the start with
// status 1, the file and the cause on standard error, and the same in a message box.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "frontend/app/App.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Headless.h"
#include "platform/ui/StartReport.h"
#include "platform/ui/Wnd.h"
#include "tests/frontend/shell/AppStartup.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;
namespace h = ui::headless;

namespace {

// status stays -1 until the child's result is stored. err holds what the program wrote to standard
// error.
struct ProgramRun {
  int status = -1;
  std::string err;  // standard error, UTF-8
};

// The real program on the installation's configuration, without any display.
ProgramRun RunKuv(const DemoCopy& demo) {
  // Standard error goes to a file in the scratch area because the child replaces itself with the
  // program. The file is read back once the child has ended.
  const std::string errFile = demo.scratch("stderr.txt");
  const std::string kuv = BinaryDir() + "/programs/KUV";
  const std::string conf = demo.conf();
  ProgramRun run;
  // The environment is changed only in the child. It gets the dummy SDL video driver, and both
  // display variables are removed.
  run.status = RunInChild([&] {
    ::setenv("KUV_CONF", conf.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // The file is truncated so that err holds only this run. 126 means the file could not be
    // opened, and 127 is returned only if execl fails. Neither value can be mistaken for the 0 or
    // 1 the tests expect.
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 126;
    ::dup2(fd, 2);
    ::execl(kuv.c_str(), kuv.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  run.err = ReadTextFile(errFile);
  return run;
}

// The screen while the start-up's first box is open, saved as picture; the outcome.
std::string StartupBox(const DemoCopy& demo, const std::string& picture) {
  // The old picture is removed first, so LoadPng can only succeed on a picture this run saved.
  fs::remove(picture);
  // The first callback switches the app to the headless kit and saves the screen through h::Call.
  // The second ignores the report. The outcome comes back as the string form of the enum value.
  StartupReport r = RunStartup(demo, {[picture](CKUVApp&) {
                                        h::Use();
                                        h::Call([picture] { h::SaveScreen(picture); });
                                      },
                                      [](StartupReport&) {}});
  return r["outcome"];
}

// The kit's box of that text, as the screen shows it in that font ("" the default).
Canvas ExpectedBox(const std::string& text, const std::string& font) {
  h::Use();
  ui::SetFontFile(font);
  Canvas shot;
  h::Call([&] { shot = h::Screen(); });
  MessageBox(nullptr, text, AppTitle(), MB_OK);
  // The font is reset to the default afterwards, so the next case draws with it.
  ui::SetFontFile("");
  return shot;
}

// Causes are written in GBK, while standard error is UTF-8, so each cause is converted before it
// is searched for.
std::string Utf8(const std::string& gbk) { return GbkToUtf8(gbk); }

class AppFailure : public ::testing::Test {
 protected:
  // Every configuration starts with headless mode, the demo's lock folder and its resource folder,
  // and then the caller's lines follow.
  static std::string Conf(const DemoCopy& demo, const std::string& lines) {
    return "headless = 1\nlockdir = " + demo.lockdir() + "\nresources = " + demo.root() + "/res\n" + lines;
  }
};

// Each case breaks one setting in a fresh demo copy. The program must then exit with status 1,
// print "KUV: file: cause" on standard error, report the case's outcome and show a box identical
// to the kit's MessageBox of file and cause.
TEST_F(AppFailure, EachBrokenSetupEndsTheStartNamingFileAndCause) {
  struct Case {
    const char* name;
    std::function<void(DemoCopy&)> breakIt;
    std::function<std::string(const DemoCopy&)> file;
    std::function<std::string(const DemoCopy&)> cause;  // GBK
    CKUVApp::Outcome outcome;
  };
  auto confFile = [](const DemoCopy& d) { return d.conf(); };
  auto fixed = [](const char* text) { return [text](const DemoCopy&) { return std::string(text); }; };
  const std::string notFound = "文件没有找到!", badPath = "路径不对!", invalid = "无效文件!";
  const Case cases[] = {
      {"the configuration file missing", [](DemoCopy& d) { fs::remove(d.conf()); }, confFile,
       [&](const DemoCopy&) { return notFound; }, CKUVApp::setupFailed},
      {"a lock folder that is not there",
       [](DemoCopy& d) {
         // The whole configuration is written here instead of through Conf, because Conf would add
         // the demo's real lock folder.
         WriteTextFile(d.conf(), "headless = 1\nlockdir = " + d.root() + "/nolock\nresources = " + d.root() +
                                     "/res\ndrive.Y = " + d.root() + "\nstation = 1\n");
       },
       [](const DemoCopy& d) { return d.root() + "/nolock"; }, [&](const DemoCopy&) { return notFound; },
       CKUVApp::setupFailed},
      {"no drive.Y", [](DemoCopy& d) { WriteTextFile(d.conf(), Conf(d, "station = 1\n")); }, confFile,
       fixed("drive.Y is not set"), CKUVApp::setupFailed},
      {"drive.Y on no folder",
       [](DemoCopy& d) { WriteTextFile(d.conf(), Conf(d, "drive.Y = " + d.root() + "/nowhere\nstation = 1\n")); },
       confFile, [&](const DemoCopy& d) { return "drive.Y = " + d.root() + "/nowhere: " + badPath; },
       CKUVApp::setupFailed},
      {"drive.Y on a folder without the tables",
       [](DemoCopy& d) { WriteTextFile(d.conf(), Conf(d, "drive.Y = " + d.root() + "/res\nstation = 1\n")); },
       [](const DemoCopy& d) { return d.root() + "/res/zovur/shop/station.KUV"; },
       [&](const DemoCopy&) { return badPath; }, CKUVApp::tablesFailed},
      {"workshop.KUV of 0 bytes", [](DemoCopy& d) { WriteTextFile(d.Local("zovur/work/workshop.KUV"), ""); },
       [](const DemoCopy& d) { return d.Local("zovur/work/workshop.KUV"); },
       [&](const DemoCopy&) { return invalid; }, CKUVApp::tablesFailed},
      {"a catalogue table in neither copy", [](DemoCopy& d) { fs::remove(d.Local("zovur/work/payment.KUV")); },
       [](const DemoCopy& d) { return d.Local("zovur/work/payment.KUV"); },
       [&](const DemoCopy&) { return "付款方式参数库\n" + notFound + "\n" + badPath; }, CKUVApp::tablesFailed},
      {"station = abc", [](DemoCopy& d) { d.Configure("station = abc\n"); }, confFile,
       fixed("station = abc: no such station (1 to 4 digits, or a work_no of station.KUV)"),
       CKUVApp::tablesFailed},
      {"the bill port on a file",
       [](DemoCopy& d) {
         // A regular file is named as the port device, so the port setting points at something
         // that exists but is not a serial port.
         WriteTextFile(d.scratch("not-a-port"), "x");
         d.Configure("port.COM1 = " + d.scratch("not-a-port") + "\n");
       },
       confFile, [](const DemoCopy& d) { return "port.COM1 = " + d.scratch("not-a-port") + ": not a serial port"; },
       CKUVApp::setupFailed},
      {"a font file that is no font",
       [](DemoCopy& d) {
         WriteTextFile(d.scratch("font.ttf"), "not a font");
         d.Configure("font = " + d.scratch("font.ttf") + "\n");
       },
       [](const DemoCopy& d) { return d.scratch("font.ttf"); }, [&](const DemoCopy&) { return invalid; },
       CKUVApp::setupFailed},
      {"a resource folder that is not there",
       [](DemoCopy& d) {
         WriteTextFile(d.conf(), Conf(d, "drive.Y = " + d.root() + "\nstation = 1\nresources = " + d.root() + "/none\n"));
       },
       [](const DemoCopy& d) { return d.root() + "/none/kuv"; }, [&](const DemoCopy&) { return badPath; },
       CKUVApp::setupFailed},
      {"a resource folder without the program's pictures",
       [](DemoCopy& d) {
         // The kuv folder exists but is empty, so the first missing picture is 128.png.
         fs::create_directories(d.root() + "/empty/kuv");
         WriteTextFile(d.conf(), Conf(d, "drive.Y = " + d.root() + "\nstation = 1\nresources = " + d.root() + "/empty\n"));
       },
       [](const DemoCopy& d) { return d.root() + "/empty/kuv/128.png"; },
       [&](const DemoCopy&) { return notFound; }, CKUVApp::setupFailed},
  };
  // A fresh DemoCopy for each case keeps one broken setting from carrying into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoCopy demo;
    c.breakIt(demo);
    // The file and the cause are worked out after breaking the setup, since both depend on the
    // demo's paths.
    const std::string file = c.file(demo), cause = c.cause(demo);

    const ProgramRun run = RunKuv(demo);
    EXPECT_EQ(run.status, 1);
    const std::string line = "KUV: " + file + ": " + Utf8(cause);
    std::string oneLine = line;
    // Standard error shows a cause of several lines on one line: "a\nb\nc" becomes "a; b; c". The
    // trailing "\n" in the search requires it to end a line.
    for (std::size_t at; (at = oneLine.find('\n')) != std::string::npos;) oneLine.replace(at, 1, "; ");
    EXPECT_NE(run.err.find(oneLine + "\n"), std::string::npos) << run.err;

    // The picture is overwritten by each case, and on a mismatch the message names it so it can be
    // looked at.
    const std::string picture = BinaryDir() + "/tests/frontend/shell/start-failure-box.png";
    EXPECT_EQ(StartupBox(demo, picture), std::to_string(c.outcome));
    Canvas shown;
    ASSERT_TRUE(shown.LoadPng(picture)) << "no box was shown";
    // A font that is no font draws no text, in the box too.
    const std::string font = c.outcome == CKUVApp::setupFailed && file == demo.scratch("font.ttf") ? file : "";
    EXPECT_TRUE(shown == ExpectedBox(file + "\n" + cause, font)) << "the box differs from the file and cause: " << picture;
  }
}

// Unlike a file that is no font, a missing font file or port device only warns. The port warning
// names the configuration file and says COM1 stays closed.
TEST_F(AppFailure, AMissingFontOrPortDeviceStartsOnWithAWarning) {
  DemoCopy demo;
  demo.Configure("font = " + demo.scratch("nofont.ttf") + "\nport.COM1 = " + demo.scratch("ttyNone") + "\n");
  const ProgramRun run = RunKuv(demo);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("KUV: warning: " + demo.scratch("nofont.ttf") + ": " + U8(u8"文件没有找到!")), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("KUV: warning: " + demo.conf() + ": port.COM1 = " + demo.scratch("ttyNone") + ": " +
                         U8(u8"文件没有找到!") + "; COM1 stays closed"),
            std::string::npos)
      << run.err;
}

}  // namespace
