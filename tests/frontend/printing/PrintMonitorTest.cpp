// The print monitor on the demo shop: its reading of Pstatus.KUV rows written here the
// way spoolers write them, the release of a job held too long, and the screen driven on
// the headless back end.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/printing/PrintMonitor.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/frontend/printing/PrintStations.h"
#include "tests/frontend/service/ShopFixture.h"

namespace h = ui::headless;

namespace {

// The status table that the spoolers write and the monitor reads. Write and the tests below open
// it by this path.
const char* const kStatus = "Y:\\zovur\\run\\Pstatus.KUV";
// A job path in printer 01's folder, used as the job a spooler reports holding.
const char* const kJob = "Y:\\zovur\\print\\01\\00000012.KUV";

// One spooler's row as the spooler leaves it after a heartbeat.
struct Row {
  // The defaults describe a heartbeat with no job, no header and no recent jobs.
  Row(std::string n, int beat, std::string job = "", std::string header = "", std::vector<std::string> jobs = {})
      : no(std::move(n)), on_line(beat), work_file(std::move(job)), out_str1(std::move(header)),
        recent(std::move(jobs)) {}
  std::string no;
  // The heartbeat value. The monitor counts a change of it as a heartbeat, so writing the value
  // already seen counts as none.
  int on_line;
  std::string work_file;
  std::string out_str1;
  std::vector<std::string> recent;  // newest first, 36 characters each in the file
};

void Write(const Row& r) {
  CDbf t;
  ASSERT_EQ(t.Open(kStatus), 0);
  t.GoTop();
  ASSERT_EQ(t.Locate("no", '=', r.no), 0) << r.no;
  t.SetInt("on_line", r.on_line);
  t.SetInt("run_time", r.on_line);
  // Empty texts are stored as one blank. The release test still expects an empty work_file to read
  // back as "".
  t.SetString("work_file", r.work_file.empty() ? " " : r.work_file);
  t.SetString("out_str1", r.out_str1.empty() ? " " : r.out_str1);
  std::string recent;
  // Each recent job is padded or cut to 36 characters, and the entries are joined with no
  // separator.
  for (const std::string& s : r.recent) recent += fieldtext::FitText(s, 36);
  t.SetString("out_str2", recent.empty() ? " " : recent);
}

// Reads the color of one pixel of a resource bitmap, so that screen pixels can be compared with
// the skin image drawn there.
COLORREF SkinAt(UINT id, int x, int y) {
  CBitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBitmap(id)) << id;
  return ColorFromPixel(bitmap.Pixels().At(x, y));
}

class PrintMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    prompt_hooks() = DefaultPromptHooks();
    ASSERT_EQ(CProc::LoadFileImage(&images.printsvr, work_path + "\\printsvr.KUV", 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 0), 0);
    grpstr = "岚泽川餐饮管理软件";
    h::Use();
  }

  ShopInstallation shop;
};

// ---- the reading of Pstatus.KUV ----

TEST_F(PrintMonitorTest, HeartbeatsMoveTheStatusColumnsAndTheStateTable) {
  // The monitor keeps its counts in the printsvr.KUV image. Each step writes rows, runs one tick,
  // then checks spooler 01's record. run_time counts ticks since the last heartbeat; a heartbeat
  // resets it to 0 and moves on_line into old_line. old_time counts further heartbeats with the
  // same work_file, and a different job resets it to 0. A drop from 104 to 0 is still a change, so
  // the midnight step is a heartbeat too.
  CRps monitor;
  struct Step {
    const char* name;
    std::vector<Row> rows;  // written before the tick
    // Spooler 01 (station 0001, COM2) afterwards.
    int run_time, old_time, old_line, on_line;
    std::string work_file;
  };
  const std::vector<Step> steps = {
      {"first look: the file's 0 equals the empty image", {}, 1, 0, 0, 0, ""},
      {"no heartbeat", {}, 2, 0, 0, 0, ""},
      {"heartbeat with a job", {{"01", 100, kJob, "点菜单 A01"}}, 0, 0, 0, 100, kJob},
      {"no heartbeat, same job", {}, 1, 0, 0, 100, kJob},
      {"heartbeat, same job", {{"01", 101, kJob}}, 0, 1, 100, 101, kJob},
      {"heartbeat, same job again", {{"01", 102, kJob}}, 0, 2, 101, 102, kJob},
      {"heartbeat, another job", {{"01", 103, "Y:\\zovur\\print\\01\\00000013.KUV"}}, 0, 0, 102, 103,
       "Y:\\zovur\\print\\01\\00000013.KUV"},
      {"heartbeat, no job: the count stays", {{"01", 104}}, 0, 0, 103, 104, ""},
      {"heartbeat at midnight", {{"01", 0}}, 0, 0, 104, 0, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (const Row& r : s.rows) Write(r);
    ASSERT_EQ(monitor.RefreshStatus(), 0);
    EXPECT_EQ(PortField("01", "run_time"), std::to_string(s.run_time));
    EXPECT_EQ(fieldtext::ParseInt(PortField("01", "old_time")), s.old_time);
    EXPECT_EQ(fieldtext::ParseInt(PortField("01", "old_line")), s.old_line);
    EXPECT_EQ(fieldtext::ParseInt(PortField("01", "on_line")), s.on_line);
    EXPECT_EQ(PortField("01", "work_file"), s.work_file);
    // Row 1 is station 0001, and column 2 is COM2 (port index 1 plus one), which holds spooler
    // 01's run_time.
    EXPECT_EQ(monitor.state(1, 2), s.run_time);
  }
  // The texts come over as the spooler wrote them.
  Write({"01", 200, kJob, "点菜单 A01", {"A01 大厅1号 2份", "A02 大厅2号 1份"}});
  ASSERT_EQ(monitor.RefreshStatus(), 0);
  EXPECT_EQ(GbkToUtf8(PortField("01", "out_str1")), GbkToUtf8("点菜单 A01"));
  // Only the first entry's padding is expected back; the second entry's trailing blanks do not
  // come through the read.
  EXPECT_EQ(GbkToUtf8(PortField("01", "out_str2")),
            GbkToUtf8(fieldtext::FitText("A01 大厅1号 2份", 36) + "A02 大厅2号 1份"));
}

TEST_F(PrintMonitorTest, StateTableRowsColumnsAndTheStationSummary) {
  // Spooler 03 belongs to station 12 on COM9; spooler 04 has no port record at all.
  EditPort("03", "ps_no", "0012");
  EditPort("03", "ps_port", "COM9");
  EditPort("04", "no", "44");
  CRps monitor;
  // This first tick gives both 01 and 02 a count of 1. The heartbeat 500 then resets 01 to 0 on
  // the next tick, and five more ticks make it 5. Spooler 02 never beats, so seven ticks in all
  // leave it at 7.
  ASSERT_EQ(monitor.RefreshStatus(), 0);
  Write({"01", 500});
  for (int i = 0; i < 6; ++i) ASSERT_EQ(monitor.RefreshStatus(), 0);
  struct Cell {
    int row, column, value;
  };
  // Column 0 holds the station's smallest count, min(5, 7) = 5. A value of -1 means nothing is
  // shown in that cell.
  const Cell cells[] = {
      {1, 2, 5},   // 01: one heartbeat, then five ticks without one
      {1, 3, 7},   // 02: none in seven ticks
      {1, 0, 5},   // the station's best port
      {0, 1, 7},   // station 12 counts in row 0, COM9 as COM1
      {1, 4, -1},  // 04 has no port record: not shown
      {2, 0, -1},  {2, 2, -1}, {3, 0, -1},
  };
  for (const Cell& c : cells) EXPECT_EQ(monitor.state(c.row, c.column), c.value) << c.row << "," << c.column;
  // COM1 to COM8 map to index n-1. COM9 and names that are not COM ports map to 0.
  EXPECT_EQ(CRps::PortIndex("COM8"), 7);
  EXPECT_EQ(CRps::PortIndex("COM1"), 0);
  EXPECT_EQ(CRps::PortIndex("COM9"), 0);
  EXPECT_EQ(CRps::PortIndex("LPT1"), 0);
}

TEST_F(PrintMonitorTest, AJobHeldOverSixtyHeartbeatsIsReleasedInTheFile) {
  CRps monitor;
  ASSERT_EQ(monitor.RefreshStatus(), 0);
  // On beat 1 the tick sees the job and starts the count at 0. Each later beat adds one, so beat
  // 62 makes the count 61. That is over 60, and the monitor clears work_file in the file.
  for (int beat = 1; beat <= 62; ++beat) {
    SCOPED_TRACE(beat);
    // The spooler writes its job's path once; its heartbeats leave the field alone.
    {
      CDbf t;
      ASSERT_EQ(t.Open(kStatus), 0);
      t.GoTop();
      ASSERT_EQ(t.Locate("no", '=', "01"), 0);
      t.SetInt("on_line", 1000 + beat);
      if (beat == 1) t.SetString("work_file", kJob);
    }
    ASSERT_EQ(monitor.RefreshStatus(), 0);
    // Beat 1 starts the count at 0; the 62nd heartbeat with the job makes it 61.
    const bool released = beat >= 62;
    EXPECT_EQ(StatusField("01", "work_file"), released ? "" : kJob);
    if (beat == 62) {
      // The image keeps the old path until a later tick copies the cleared field in, as the check
      // after the loop shows.
      EXPECT_EQ(PortField("01", "work_file"), kJob) << "seen until the next tick";
    }
  }
  // Spooler 02 holding nothing is never written.
  EXPECT_EQ(StatusField("02", "work_file"), "");
  ASSERT_EQ(monitor.RefreshStatus(), 0);
  EXPECT_EQ(PortField("01", "work_file"), "");
}

TEST_F(PrintMonitorTest, AStatusTableThatCannotBeOpenedChangesNothing) {
  CRps monitor;
  Write({"01", 300, kJob});
  ASSERT_EQ(monitor.RefreshStatus(), 0);
  CDbf holder;
  // Opening the table with the second argument true holds it, and the monitor's own opens then
  // fail with a sharing violation.
  ASSERT_EQ(holder.Open(kStatus, true), 0);
  EXPECT_EQ(monitor.RefreshStatus(), causeSharingViolation);
  EXPECT_EQ(monitor.RefreshStatus(), causeSharingViolation);
  // The failed ticks leave the image as the first tick left it. After the close, a tick with no
  // new heartbeat counts to 1.
  EXPECT_EQ(PortField("01", "run_time"), "0") << "no tick counted while nothing was read";
  EXPECT_EQ(monitor.state(1, 2), 0);
  holder.Close();
  EXPECT_EQ(monitor.RefreshStatus(), 0);
  EXPECT_EQ(PortField("01", "run_time"), "1");
}

// The spooler threads read their port's record of the image while the monitor writes the
// status columns of the same image.
TEST_F(PrintMonitorTest, SpoolersReadThePortImageWhileTheMonitorWritesIt) {
  CRps monitor;
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  // The thread repeatedly looks up spooler 02's port record and counts any failed lookup or any
  // port value other than the demo's "0203" on COM3. Meanwhile the main thread's 200 ticks rewrite
  // that record's status columns, alternating between a job and none.
  std::thread spooler([&] {
    while (!stop.load()) {
      CMemDbf t;
      t.Attach(&images.printsvr);
      t.GoTop();
      if (t.Locate("no", '=', "02") != 0 || t.GetString("ps_prt_no") != "0203" || t.GetString("ps_port") != "COM3")
        bad.fetch_add(1);
    }
  });
  for (int i = 0; i < 200; ++i) {
    Write({"02", i, i % 2 ? kJob : ""});
    ASSERT_EQ(monitor.RefreshStatus(), 0);
  }
  stop = true;
  spooler.join();
  EXPECT_EQ(bad.load(), 0);
}

// ---- the screen ----

// A script step: heartbeats of the live spoolers, then one second.
void Second(const std::vector<Row>& live) {
  // The rows are written inside h::Call, then the headless clock is moved on one second.
  h::Call([live] {
    for (const Row& r : live) Write(r);
  });
  h::Advance(1000);
}

// Spooler 02's row is written once before the monitor starts and never again. Its count therefore
// grows by one each second and reaches 7 after the seven scripted seconds. The live spoolers 01,
// 03 and 04 get a new on_line value every second, so their counts stay at 0.
TEST_F(PrintMonitorTest, PortsJobsAndAStoppedPrinterOnTwoStations) {
  // Station 0002's spooler prints printer 02 as its backup while 0001's COM3 is stopped.
  EditPort("03", "ps_prt_bk", "02");
  Write({"02", 40000, "", "点菜单 A05", {"A05 大厅5号 3份"}});
  CRps monitor;
  auto live = [](int s) {
    return std::vector<Row>{
        {"01", 41000 + s, kJob, "点菜单 A01 大厅1号", {"A01 大厅1号  宫保鸡丁 2份", "A02 大厅2号  清蒸鲈鱼 1份"}},
        {"03", 41000 + s, "Y:\\zovur\\print\\02\\00000007.KUV", "凉菜单 201 牡丹厅", {"201 牡丹厅  凉拌黄瓜 1份"}},
        {"04", 41000 + s, "", "", {"收银 A03 结帐单", "收银 A02 结帐单"}}};
  };
  for (int s = 0; s < 7; ++s) Second(live(s));
  std::string one, two;
  COLORREF stoppedBox = 0, liveBox = 0, stoppedButton = 0, stationTwo = 0, emptyPlace = 0;
  h::Call([&] {
    one = monitor.displayed_station();
    // COM3 of 0001 at (310, 35), COM2 at (5... index 1 is odd: x 310; index 2 even: x 5.
    stoppedBox = h::Pixel(5 + 3, 175 + 3);
    liveBox = h::Pixel(310 + 3, 35 + 3);
    stationTwo = h::Pixel(615 + 3, 195 + 3);
    emptyPlace = h::Pixel(615 + 100, 315 + 60);
    // The boxes under a station button sit 45 pixels apart per port index, so COM3 (index 2) lies
    // at x 615 + 90.
    stoppedButton = h::Pixel(615 + 3 + 45 * 2, 115 + 3);
    h::SaveScreen(BinaryDir() + "/print_monitor_station1.png");
  });
  // Station 0002 by its button.
  h::Click(700, 250);
  Second(live(7));
  h::Call([&] {
    two = monitor.displayed_station();
    h::SaveScreen(BinaryDir() + "/print_monitor_station2.png");
  });
  // DoModal plays the queued script; the values captured inside h::Call are checked only after it
  // returns.
  monitor.DoModal();

  EXPECT_EQ(one, "0001");
  EXPECT_EQ(two, "0002");
  EXPECT_EQ(monitor.state(1, 3), 7) << "the stopped spooler";
  EXPECT_EQ(monitor.state(1, 0), 0);
  EXPECT_EQ(stoppedBox, SkinAt(191, 3, 3));
  EXPECT_EQ(liveBox, SkinAt(189, 3, 3));
  EXPECT_EQ(stoppedButton, SkinAt(191, 3, 3)) << "port 3's box under the station button";
  EXPECT_EQ(stationTwo, SkinAt(179, 3, 3));
  EXPECT_EQ(emptyPlace, SkinAt(136, 100, 60)) << "no station 3";
}

TEST_F(PrintMonitorTest, StationChoiceByMouseAndKey) {
  // Station 0001 gets no port on COM2 when it is COM9: drawn and counted as COM1.
  EditPort("01", "ps_port", "COM9");
  struct Step {
    const char* name;
    std::function<void()> input;
    std::string chosen, displayed;
  };
  // The chosen station follows keys and clicks. The displayed station falls back to 0001 when the
  // chosen one has no ports, as it does for 0003 and 0004.
  const std::vector<Step> steps = {
      {"opens on this station", [] {}, "0001", "0001"},
      {"key 2", [] {
         h::Key('2');
         h::Call([] { h::SaveScreen(BinaryDir() + "/print_monitor_key2.png"); });
       },
       "0002", "0002"},
      {"key 1 on the keypad", [] { h::Key(VK_NUMPAD1); }, "0001", "0001"},
      {"click on station 2's band", [] { h::Click(700, 196); }, "0002", "0002"},
      {"click on a band's edge chooses nothing", [] { h::Click(700, 315); }, "0002", "0002"},
      {"key 3: no ports there, the first station shows", [] {
         h::Key('3');
         h::Call([] { h::SaveScreen(BinaryDir() + "/print_monitor_key3.png"); });
       },
       "0003", "0001"},
      {"click left of the panel does nothing", [] { h::Click(600, 100); }, "0003", "0001"},
      {"click on station 4's band", [] { h::Click(791, 554); }, "0004", "0001"},
      {"Shift starts a capture: keys are not acted on", [] { h::Key(VK_SHIFT); h::Key('2'); }, "0004", "0001"},
      {"a quiet second ends it", [] { h::Advance(1000); h::Advance(1000); h::Key('2'); }, "0002", "0002"},
  };
  CRps monitor;
  std::vector<std::pair<std::string, std::string>> seen;
  for (const Step& s : steps) {
    s.input();
    h::Call([&] { seen.emplace_back(monitor.chosen_station(), monitor.displayed_station()); });
  }
  // Back on station 0001, one heartbeat from spooler 01 on COM9 makes its count 0. That count
  // shows in column 1 (COM1), while column 2 (COM2) has no port and reads -1.
  h::Key('1');
  Second({{"01", 9}});
  COLORREF com1 = 0;
  h::Call([&] {
    com1 = h::Pixel(5 + 3, 35 + 3);
    h::SaveScreen(BinaryDir() + "/print_monitor_com9.png");
  });
  monitor.DoModal();
  ASSERT_EQ(seen.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(seen[i].first, steps[i].chosen);
    EXPECT_EQ(seen[i].second, steps[i].displayed);
  }
  EXPECT_EQ(monitor.state(1, 1), 0);
  EXPECT_EQ(monitor.state(1, 2), -1);
  EXPECT_EQ(com1, SkinAt(189, 3, 3)) << "COM9's box where COM1's stands";
}

TEST_F(PrintMonitorTest, LeavingNeedsALogin) {
  // After the way out an Esc follows: it cancels a log-in prompt, or leaves when an
  // operator is logged in.
  struct Case {
    const char* name;
    bool logged_in;
    std::function<void()> leave;
    bool prompt;  // the log-in prompt was shown
    int result;   // -1: still open when the script ran out
  };
  // result -1 means the monitor was still open when the script ended. IDCANCEL means it closed.
  const std::vector<Case> cases = {
      {"Esc, nobody logged in, prompt cancelled", false, [] { h::Key(VK_ESCAPE); }, true, -1},
      {"0, nobody logged in, prompt cancelled", false, [] { h::Key('0'); }, true, -1},
      {"exit button, nobody logged in", false, [] { h::Click(700, 570); }, true, -1},
      {"Esc, logged in", true, [] { h::Key(VK_ESCAPE); }, false, IDCANCEL},
      {"exit button, logged in", true, [] { h::Click(700, 570); }, false, IDCANCEL},
      {"keypad 0, logged in", true, [] { h::Key(VK_NUMPAD0); }, false, IDCANCEL},
      // Enter leaves nothing: the Esc after it does.
      {"Enter, logged in", true, [] { h::Key(VK_RETURN); }, false, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oper.logged_in = c.logged_in ? 1 : 0;
    // Each case gets a fresh monitor on the headless back end.
    h::Use();
    CRps monitor;
    int promptMode = 0;
    std::string promptText;
    bool openAfterLeave = false, openAfterEsc = false;
    c.leave();
    h::Call([&] {
      // Right after the way out, the top window is either the monitor or a CLogin prompt.
      // promptMode 3 and the caption of the key coded "USER" identify that prompt.
      openAfterLeave = dynamic_cast<CRps*>(ui::Kit::Get().Top()) != nullptr;
      if (auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top())) {
        promptMode = d->prompt_mode;
        for (int i = 0; i < d->key_count; ++i)
          if (d->keys[i].code == "USER") promptText = d->keys[i].caption;
        if (c.name[0] == 'E') h::SaveScreen(BinaryDir() + "/print_monitor_login.png");
      }
    });
    // This Esc cancels the prompt when one is shown. Otherwise it closes the monitor, which is
    // also why the Enter case ends with IDCANCEL.
    h::Key(VK_ESCAPE);
    h::Call([&] { openAfterEsc = dynamic_cast<CRps*>(ui::Kit::Get().Top()) != nullptr; });
    const int result = monitor.DoModal();
    EXPECT_EQ(promptMode, c.prompt ? 3 : 0);
    if (c.prompt) {
      EXPECT_EQ(GbkToUtf8(promptText), GbkToUtf8("输入用名和密码."));
      EXPECT_TRUE(openAfterEsc) << "the monitor stays once the prompt is cancelled";
    }
    if (std::string(c.name).rfind("Enter", 0) == 0) {
      EXPECT_TRUE(openAfterLeave);
    }
    EXPECT_EQ(result, c.result);
  }
  // Resets the operator to logged out, so that later tests do not inherit a login.
  oper.logged_in = 0;
}

TEST_F(PrintMonitorTest, TheClockPlaceSaysWhyNothingIsCurrent) {
  CRps monitor;
  CDbf holder;
  // The status table is first read once with a heartbeat. It is then held for two seconds of
  // ticks, so each of those ticks fails to open it.
  Second({{"01", 10}});
  h::Call([&] { ASSERT_EQ(holder.Open(kStatus, true), 0); });
  h::Advance(1000);
  h::Advance(1000);
  int error = -1;
  bool red = false;
  h::Call([&] {
    error = monitor.status_error();
    // The area searched is the panel place where the clock otherwise stands. The red color is the
    // one used there for the file-error text.
    for (int y = 35; y < 75 && !red; ++y)
      for (int x = 615; x < 790 && !red; ++x) red = h::Pixel(x, y) == RGB(255, 96, 96);
    h::SaveScreen(BinaryDir() + "/print_monitor_status_error.png");
    holder.Close();
  });
  // The table is closed inside the same call, so the next second's tick reads it again and clears
  // the error to 0.
  h::Advance(1000);
  int after = -1;
  h::Call([&] { after = monitor.status_error(); });
  monitor.DoModal();
  EXPECT_EQ(error, causeSharingViolation);
  EXPECT_TRUE(red) << "the file-error text in the clock's place";
  EXPECT_EQ(after, 0);
}

}  // namespace
