// A whole station driven from outside: the main menu, the table map, the log-in and
// the ordering screen, and a configured input script that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>
#include <vector>

#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "frontend/app/KUVDlg.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/Images.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/frontend/shell/AppStartup.h"
#include "tests/support/Process.h"

namespace {

namespace h = ui::headless;

TEST(AppScriptTest, AScriptLineItCannotReadEndsStartUpBeforeTheMainWindow) {
  DemoCopy demo;
  const std::string script = demo.scratch("bad-script.txt");
  std::ofstream(script) << "click 110 183\nclick 250\n";
  demo.Configure("script = " + script + "\n");
  const StartupReport report = RunStartup(demo);
  EXPECT_EQ(report.at("outcome"), std::to_string(CKUVApp::scriptFailed));
}

// The KUV program with a script whose third line cannot be played: it ends with exit
// code 2 and names the file, the line and the reason on standard error, whatever the line.
TEST(AppScriptTest, TheProgramStopsAtABadLineWithItsNumberAndExitCodeTwo) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"click 250", "click takes two numbers X Y"},
      {"type 12\xFF\xFE", "type needs UTF-8 text that GBK can hold"},
      {"click 800 300", "click 800 300 lies outside the 800 by 600 screen"},
      {"click 100 -1", "click 100 -1 lies outside the 800 by 600 screen"},
  };
  DemoCopy demo;
  const std::string script = demo.scratch("bad-script.txt");
  demo.Configure("script = " + script + "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream(script) << "# the table map\nclick 110 183\n" << c.line << "\nkey Return\n";
    const std::string err = demo.scratch("stderr.txt");
    EXPECT_EQ(RunShell("KUV_CONF=" + demo.conf() + " " + BinaryDir() + "/programs/KUV </dev/null >/dev/null 2>" + err), 2);
    EXPECT_NE(ReadTextFile(err).find(script + ":3: " + c.reason + "\n"), std::string::npos) << ReadTextFile(err);
  }
}

TEST(AppScriptTest, EachWorkLevelReachesItsOrderingPageThroughTheMainMenu) {
  struct Case {
    const char* keys;  // staff number and password at the log-in prompt
    int level;
  };
  for (const Case& c : {Case{"0000188888", 1}, Case{"0000311111", 3}, Case{"0000422222", 4}}) {
    SCOPED_TRACE(c.level);
    DemoCopy demo;
    const std::string picture = BinaryDir() + "/rfd_work_level" + std::to_string(c.level) + ".png";
    std::filesystem::remove(picture);
    StartupRun run;
    run.main_window = [&](StartupReport& r) {
      CKUVDlg window;
      h::Advance(1000);
      h::Click(110, 183);  // the table map
      h::Advance(500);
      h::Click(250, 75);   // table A03: claimed, the log-in prompt opens
      for (const char* p = c.keys; *p; ++p) h::Key(static_cast<unsigned char>(*p));
      h::Key('4');  // guests
      h::Key(VK_RETURN);
      h::Advance(1500);
      h::Call([&] {
        r["level"] = std::to_string(menu_level.load());
        r["saved"] = h::SaveScreen(picture) ? "1" : "0";
      });
      window.DoModal();
    };
    const StartupReport report = RunStartup(demo, run);
    EXPECT_EQ(report.at("level"), "3");
    EXPECT_EQ(report.at("saved"), "1");
  }
}

// What a screen shows of an error: the file-error text of the last failure (the table
// map shows it in its message line) and any file-error text in a prompt on the screen.
std::string ErrorsShown() {
  std::string shown;
  if (LastErrorCode() != 0) shown += "[" + CProc::GetFileErrorText(LastErrorCode()) + "]";
  for (CDialog* d : ui::Kit::Get().Stack()) {
    auto* prompt = dynamic_cast<CLogin*>(d);
    if (prompt == nullptr) continue;
    for (int cause = 1; cause <= 14; ++cause)
      if (prompt->message_text.find(CProc::GetFileErrorText(cause)) != std::string::npos)
        shown += "[" + prompt->message_text + "]";
  }
  return shown;
}

// A newcomer's first steps on the demo shop as built: the main menu, the table map, a
// free table (log-in prompt, then the ordering screen), the bill view, the cashier, the
// bookings and the print monitor. No screen shows an error message.
TEST(AppScriptTest, EachKindOfScreenOfTheDemoShowsNoError) {
  struct Step {
    const char* screen;  // checked and pictured after the input, "" for input only
    std::vector<CPoint> clicks;
    const char* keys;
  };
  const std::vector<std::vector<Step>> walks = {
      {{"menu", {}, ""},
       {"map", {{110, 183}}, ""},
       {"free-table", {{250, 75}}, ""},
       {"ordering", {}, "00003111114\r"},
       {"bill-view", {{751, 103}}, ""}},
      {{"cashier", {{251, 183}}, "0000212345\r"}},
      {{"bookings", {{391, 183}}, "0000188888\r"}},
      {{"print-monitor", {{531, 183}}, "0000188888\r"}},
  };
  for (const auto& walk : walks) {
    DemoCopy demo;
    StartupRun run;
    run.main_window = [&](StartupReport& r) {
      CKUVDlg window;
      h::Advance(1000);
      for (const Step& step : walk) {
        for (const CPoint& p : step.clicks) {
          h::Click(p.x, p.y);
          h::Advance(500);
        }
        for (const char* k = step.keys; *k; ++k) h::Key(*k == '\r' ? static_cast<unsigned>(VK_RETURN) : static_cast<unsigned char>(*k));
        h::Advance(1500);
        const std::string screen = std::string("screen.") + step.screen;
        h::Call([&r, screen] {
          r[screen] = ErrorsShown();
          r[screen + ".top"] = ui::Kit::Get().Top() != nullptr ? typeid(*ui::Kit::Get().Top()).name() : "";
          h::SaveScreen(BinaryDir() + "/demo_" + screen.substr(7) + ".png");
        });
      }
      window.DoModal();
    };
    const StartupReport report = RunStartup(demo, run);
    for (const Step& step : walk) {
      const std::string screen = std::string("screen.") + step.screen;
      ASSERT_EQ(report.count(screen), 1u) << step.screen << " was not reached";
      EXPECT_TRUE(report.at(screen).empty())
          << step.screen << " (" << report.at(screen + ".top") << "): " << GbkToUtf8(report.at(screen));
    }
  }
}

// The ordering screen records a dish's tastes as a station does; the bill view the
// waiter opens with 送单看帐 shows each of them in the dish's row caption, as the
// kitchen tickets print them.
TEST(AppScriptTest, TheBillViewShowsTheTastesTheOrderingScreenRecorded) {
  DemoCopy demo;
  const std::string picture = BinaryDir() + "/rvw_tastes_recorded.png";
  std::filesystem::remove(picture);
  StartupRun run;
  run.main_window = [&](StartupReport& r) {
    CKUVDlg window;
    h::Advance(1000);
    h::Click(110, 183);  // the table map
    h::Advance(500);
    h::Click(250, 75);   // A03, 张经理 with four guests
    for (const char* k = "00003111114"; *k; ++k) h::Key(static_cast<unsigned char>(*k));
    h::Key(VK_RETURN);
    h::Advance(1500);
    // 0201 with its first two tastes (少辣, 特辣), then 0101 without any.
    for (const char* k = "0201"; *k; ++k) h::Key(static_cast<unsigned char>(*k));
    h::Advance(500);
    h::Click(220, 483);
    h::Advance(500);
    h::Click(320, 483);
    h::Advance(500);
    for (const char* k = "0101"; *k; ++k) h::Key(static_cast<unsigned char>(*k));
    h::Advance(500);
    h::Click(751, 103);  // 送单看帐
    h::Advance(1500);
    h::Call([&r, picture] {
      auto* view = dynamic_cast<CRvw*>(ui::Kit::Get().Top());
      r["view"] = view != nullptr ? "1" : "0";
      if (view == nullptr) return;
      h::SaveScreen(picture);
      for (int slot = CRvw::kFirstDisplaySlot; slot < CRvw::kAreas; ++slot) {
        const std::string& caption = view->area(slot).caption;
        if (view->area(slot).code == "FOOD" && !caption.empty()) r["caption." + caption.substr(0, 4)] = caption;
      }
      // What the station wrote: the taste names of 0201, in order.
      CMemDbf feel;
      feel.Attach(&images.cur_feel);
      for (feel.GoTop(); feel.GetCount() > 0 && !feel.IsEof(); feel.Skip(1)) {
        r["tastes"] += fieldtext::Trim(feel.GetString("feel_name", false)) + "/";
        r["first"] += fieldtext::Trim(feel.GetString("feel_namc", false));
      }
    });
    window.DoModal();
  };
  const StartupReport report = RunStartup(demo, run);
  ASSERT_EQ(report.at("view"), "1") << "the bill view did not open";
  EXPECT_EQ(report.at("tastes"), "少辣/特辣/");
  EXPECT_EQ(report.at("first"), "") << "the station writes the name in feel_name only";
  ASSERT_EQ(report.count("caption.0201"), 1u);
  const std::string chicken = report.at("caption.0201");
  EXPECT_NE(chicken.find("少辣"), std::string::npos) << GbkToUtf8(chicken);
  EXPECT_NE(chicken.find("特辣"), std::string::npos) << GbkToUtf8(chicken);
  EXPECT_EQ(chicken.find("()"), std::string::npos) << GbkToUtf8(chicken);
  ASSERT_EQ(report.count("caption.0101"), 1u);
  EXPECT_EQ(report.at("caption.0101").find("("), std::string::npos) << GbkToUtf8(report.at("caption.0101"));
}

}  // namespace
