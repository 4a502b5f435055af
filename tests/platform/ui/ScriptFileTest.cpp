// Input scripts: what each action plays into a dialog, and lines that cannot be read.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Headless.h"
#include "platform/ui/Wnd.h"

namespace h = ui::headless;

namespace {

// Reads CLOCK_MONOTONIC, so the elapsed time measured around DoModal cannot jump with changes to
// the wall clock.
struct timespec Monotonic() {
  struct timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

// Writes text to a file under gtest's temp directory and returns its path. The temporary ofstream
// is flushed and closed at the end of its statement, so the file is complete before the path is
// handed to QueueScriptFile. Reusing a name overwrites the earlier script.
std::string WriteScript(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

// Turns each event that reaches the dialog into one string in seen, in arrival order, so a test
// can compare the whole sequence against an expected list.
class Recorder : public CDialog {
 public:
  std::vector<std::string> seen;
  void OnKeyDown(UINT vk, UINT, UINT) override { seen.push_back("down " + std::to_string(vk)); }
  void OnKeyUp(UINT vk, UINT, UINT) override {
    // Only the release of key 16 is recorded and other key-ups are ignored. In the first test,
    // "keys ;9?" therefore adds a single "up 16" after "down 191".
    if (vk == 16) seen.push_back("up 16");
  }
  void OnLButtonDown(UINT, CPoint p) override { seen.push_back("press " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  void OnLButtonUp(UINT, CPoint p) override { seen.push_back("release " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  void OnRButtonDown(UINT, CPoint p) override { seen.push_back("rpress " + std::to_string(p.x) + " " + std::to_string(p.y)); }
  void OnMouseMove(UINT flags, CPoint p) override {
    // The " held" suffix comes from MK_LBUTTON, so "move 2 3" between "press 1 2" and "release 3
    // 4" is recorded as "move 2 3 held".
    seen.push_back("move " + std::to_string(p.x) + " " + std::to_string(p.y) + (flags & MK_LBUTTON ? " held" : ""));
  }
  BOOL OnMouseWheel(UINT, short delta, CPoint p) override {
    // Records the delta as delivered: the script line "wheel 7 8 -2" arrives as -240, which is 120
    // per notch.
    seen.push_back("wheel " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(delta));
    return TRUE;
  }
  void OnTextInput(const std::string& gbk) override { seen.push_back("text " + gbk); }
  void OnOK() override { seen.push_back("enter"); }
  // Records the headless clock in milliseconds. With the 500 ms timer, "wait 1000" produces ticks
  // at 500 and 1000.
  void OnTimer(UINT_PTR) override { seen.push_back("tick " + std::to_string(h::Now())); }
  BOOL OnInitDialog() override {
    // Starting the timer on init lets wait and sleep lines show up as ticks in seen.
    SetTimer(1, 500);
    return TRUE;
  }
};

TEST(ScriptFileTest, ActionsReachTheDialogInOrder) {
  h::Use();
  std::string error;
  const std::string shot = ::testing::TempDir() + "script_shot.png";
  // Removing an old shot first means the png.good() check below can only pass if this run wrote
  // the file.
  std::remove(shot.c_str());
  ASSERT_TRUE(h::QueueScriptFile(WriteScript("play.txt", "# a swipe and a few keys\n"
                                                         "  click 10 20\n"
                                                         "rclick 5 6\n"
                                                         "press 1 2\nmove 2 3\nrelease 3 4\n"
                                                         "wheel 7 8 -2\n"
                                                         "keys ;9?\n"
                                                         "key Return\n"
                                                         "vk 107\n"
                                                         "type ab\n"
                                                         "wait 1000\n"
                                                         "shot " + shot + "\n"),
                                 &error))
      << error;
  Recorder d;
  d.DoModal();
  // A click yields a press and a release at the same point. The indented click and the comment
  // line produce nothing extra.
  const std::vector<std::string> want = {
      "press 10 20", "release 10 20", "rpress 5 6", "press 1 2", "move 2 3 held", "release 3 4", "wheel 7 8 -240",
      "down 186",    "down 57",       "down 16",    "down 191", "up 16",
      "enter",       "down 107",      "text ab",    "tick 500", "tick 1000",
  };
  EXPECT_EQ(d.seen, want);
  std::ifstream png(shot);
  EXPECT_TRUE(png.good());
}

// sleep lets real time pass (the program's threads work meanwhile) and moves the clock
// as far, so the timers keep up with it.
TEST(ScriptFileTest, SleepPassesRealTimeAndTheClockWithIt) {
  h::Use();
  std::string error;
  ASSERT_TRUE(h::QueueScriptFile(WriteScript("sleep.txt", "sleep 1050\nkey Return\n"), &error)) << error;
  Recorder d;
  const struct timespec start = Monotonic();
  d.DoModal();
  const struct timespec end = Monotonic();
  // Adds whole seconds and the nanosecond difference as doubles, so a negative tv_nsec difference
  // still gives the right total.
  const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  EXPECT_GE(seconds, 1.0);
  // sleep 1050 moves the clock by the same amount, so both timer ticks fire before Return and
  // Now() stops at 1050.
  EXPECT_EQ(d.seen, (std::vector<std::string>{"tick 500", "tick 1000", "enter"}));
  EXPECT_EQ(h::Now(), 1050);
}

// until waits in real time for another process's step: the script goes on once the file
// is there, or after its time when it never comes.
TEST(ScriptFileTest, UntilWaitsForAFileThenGoesOn) {
  struct Case {
    const char* name;
    bool made;
  } cases[] = {{"the file made meanwhile", true}, {"the file never made", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    const std::string file = ::testing::TempDir() + "until-step.txt";
    std::remove(file.c_str());
    std::string error;
    // The 60000 ms limit is never reached when the file appears after about 300 ms. The 300 ms
    // limit makes the missing-file case time out quickly.
    ASSERT_TRUE(h::QueueScriptFile(WriteScript("until.txt", "until " + file + " " + (c.made ? "60000" : "300") +
                                                                "\nkey Return\n"),
                                   &error))
        << error;
    bool there = false;
    // Queued after the script lines, this runs only once until has finished. It records whether
    // the file existed when the script went on.
    h::Call([&] { there = std::ifstream(file).good(); });
    std::thread step;
    // Writes the file after 300 ms from another thread while DoModal is blocked in until.
    if (c.made) step = std::thread([file] {
        usleep(300 * 1000);
        std::ofstream(file) << "done";
      });
    Recorder d;
    d.DoModal();
    if (step.joinable()) step.join();
    EXPECT_EQ(there, c.made) << "the script went on before the step";
    EXPECT_EQ(d.seen, std::vector<std::string>{"enter"});
    // Unlike sleep, until waits in real time but leaves the headless clock at 0, so no tick is
    // recorded.
    EXPECT_EQ(h::Now(), 0) << "the clock stands";
  }
}

// With progress the script says where it is as it plays: each shot and every tenth line,
// in the order played, nothing before the first action runs.
TEST(ScriptFileTest, ProgressSaysEachShotAndEveryTenthLine) {
  h::Use();
  std::string text;
  for (int i = 1; i <= 24; ++i) text += i == 13 ? "shot " + ::testing::TempDir() + "progress.png\n" : "wait 10\n";
  const std::string path = WriteScript("progress.txt", text);
  std::string error;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(h::QueueScriptFile(path, &error, true)) << error;
  const std::string queued = ::testing::internal::GetCapturedStdout();
  // Queuing alone prints nothing; progress appears only as lines are played.
  EXPECT_EQ(queued, "");
  ::testing::internal::CaptureStdout();
  Recorder d;
  d.DoModal();
  const std::string played = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(played, "script: " + path + ":10: wait 10\nscript: " + path + ":13: shot " + ::testing::TempDir() +
                        "progress.png\nscript: " + path + ":20: wait 10\n");
}

TEST(ScriptFileTest, ALineItCannotReadNamesFileLineAndReason) {
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"click 10", "click takes two numbers X Y"},
      {"click 10 20 30", "click takes two numbers X Y"},
      {"key NoSuchKey", "unknown key name \"NoSuchKey\""},
      {"vk 300", "vk takes one key code 1-255"},
      {"keys", "keys needs a text"},
      {"wait soon", "wait takes milliseconds"},
      {"sleep -5", "sleep takes milliseconds"},
      {"sleep 2000000000", "sleep takes at most 3600000 milliseconds"},
      {"shot", "shot needs a file name"},
      {"until", "until takes a file and milliseconds"},
      {"until step.txt", "until takes a file and milliseconds"},
      {"until step.txt -1", "until takes a file and milliseconds"},
      {"jump 1 2", "unknown action \"jump\""},
      {"type ab\xFF\xFE" "cd", "type needs UTF-8 text that GBK can hold"},
      {"type \xE4\xB8", "type needs UTF-8 text that GBK can hold"},
      {"click 800 10", "click 800 10 lies outside the 800 by 600 screen"},
      {"click 10 600", "click 10 600 lies outside the 800 by 600 screen"},
      {"click -1 10", "click -1 10 lies outside the 800 by 600 screen"},
      {"rclick 900 900", "rclick 900 900 lies outside the 800 by 600 screen"},
      {"press 10 -3", "press 10 -3 lies outside the 800 by 600 screen"},
      {"move 10 700", "move 10 700 lies outside the 800 by 600 screen"},
      {"wheel 10 10", "wheel takes X Y and the notches (away from the user above 0, not 0)"},
      {"wheel 10 10 0", "wheel takes X Y and the notches (away from the user above 0, not 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    h::Use();
    const std::string path = WriteScript("bad.txt", "wait 10\n# fine so far\n" + std::string(c.line) + "\nwait 10\n");
    std::string error;
    EXPECT_FALSE(h::QueueScriptFile(path, &error));
    EXPECT_EQ(error, path + ":3: " + c.reason);
    // One unreadable line rejects the whole file: even the valid first wait is not queued.
    EXPECT_EQ(h::Pending(), 0u);  // nothing of it was queued
  }
  std::string error;
  // A file that does not exist fails with a reason containing "cannot be read"; only that fragment
  // is checked, not the full message.
  EXPECT_FALSE(h::QueueScriptFile(::testing::TempDir() + "no-such-script.txt", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
