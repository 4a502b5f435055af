// Job file names from the print folders' counters, and the one job saver.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/printing/PrintClock.h"
#include "frontend/printing/PrintHooks.h"
#include "common/printing/PrintLine.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// SetUp maps drive Y to a temporary folder and sets the print path and station number 0007. Job
// names are made under Y:\print, and prompt messages are collected in `messages`.
class PrintJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig::LoadText("drive.Y = " + dir.path() + "\n");
    prn_path = "Y:\\print";
    station_no = "0007";
    printing::Prompts().message = [this](CProc&, const std::string& text) { messages.push_back(text); };
  }
  void TearDown() override {
    // The prompts and the station config are restored, so later tests show real prompts and see no
    // Y drive.
    printing::Prompts() = printing::DefaultPrompts();
    StationConfig::LoadText("");
  }
  std::string Local(const std::string& relative) { return dir / relative; }
  std::string Counter(const std::string& no) { return ReadTextFile(Local("print/" + no + "/count.no")); }
  static std::string Base(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }
  // A random name has four digits, then the station number 0007, then .KUV; for example
  // "12340007.KUV" passes, because its first non-digit comes at index 8.
  static bool IsRandom(const std::string& base) {
    return base.size() == 12 && base.substr(4) == "0007.KUV" &&
           base.find_first_not_of("0123456789") == 8;
  }

  TempDir dir;
  // The virtual clock makes retry delays measurable through Elapsed without real waiting.
  VirtualClock clock;
  CProc proc;
  std::vector<std::string> messages;
};

// A new folder starts its counter at "00001" followed by a NUL byte, and its name is the counter
// plus "000.KUV"; each folder, PT included, has its own counter.
TEST_F(PrintJobsTest, NewFolderCounterAndWrap) {
  EXPECT_EQ(proc.MakePrintJobName("03"), "Y:\\print\\03\\00001000.KUV");
  EXPECT_EQ(Counter("03"), std::string("00001\0", 6));
  EXPECT_EQ(Base(proc.MakePrintJobName("03")), "00002000.KUV");
  EXPECT_EQ(Base(proc.MakePrintJobName("PT")), "00001000.KUV");

  struct Case {
    std::string stored;
    std::string next;
  } cases[] = {
      {std::string("89999\0", 6), "90000000.KUV"},
      {std::string("90000\0", 6), "90001000.KUV"},  // 90001 is still handed out
      {std::string("90001\0", 6), "00001000.KUV"},  // then it wraps to 1
      {std::string("12", 2), "12001000.KUV"},       // a short counter reads zero digits
  };
  for (const Case& c : cases) {
    WriteTextFile(Local("print/04/count.no"), c.stored);
    EXPECT_EQ(Base(proc.MakePrintJobName("04")), c.next) << c.stored;
  }
  // A waiting job of the wrapped number: a random name instead.
  WriteTextFile(Local("print/04/count.no"), std::string("90001\0", 6));
  WriteTextFile(Local("print/04/00001000.KUV"), "job");
  const std::string name = Base(proc.MakePrintJobName("04"));
  EXPECT_TRUE(IsRandom(name)) << name;
}

TEST_F(PrintJobsTest, RandomNamesWhenTheCounterCannotBeUsed) {
  proc.MakePrintJobName("05");
  // A read-only counter cannot be advanced, so a random name is used.
  ASSERT_EQ(::chmod(Local("print/05/count.no").c_str(), 0444), 0);  // read-only
  std::string name = Base(proc.MakePrintJobName("05"));
  EXPECT_TRUE(IsRandom(name)) << name;

  proc.MakePrintJobName("06");
  // The counter is opened in exclusive mode in this same process, and that is enough to make the
  // naming code retry and then fall back.
  CFile holder;  // another station has the counter open
  ASSERT_TRUE(holder.Open("Y:\\print\\06\\count.no", CFile::modeReadWrite | CFile::shareExclusive));
  const int64_t before = clock.Elapsed();
  name = Base(proc.MakePrintJobName("06"));
  EXPECT_TRUE(IsRandom(name)) << name;
  // Worked number: five opens 50 ms apart make 250 ms of virtual time.
  EXPECT_EQ(clock.Elapsed() - before, 250) << "five opens 50 ms apart";
  holder.Close();
  // After the holder closes, the counter carries on from 00001 to 00002.
  EXPECT_EQ(Base(proc.MakePrintJobName("06")), "00002000.KUV");
}

// Four child processes with the station numbers 0001 to 0004 each take 60 names in folder 07 on
// the real clock. The 240 names gathered from their lists must all differ.
TEST_F(PrintJobsTest, FourProcessesNameDistinctJobs) {
  constexpr int kEach = 60;
  // A null clock makes the naming code use real time here, and the virtual clock is set back at
  // the end of the test.
  printing::SetClock(nullptr);
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int p = 0; p < 4; ++p) {
    children.push_back(std::make_unique<ChildProcess>([this, p] {
      station_no = "000" + std::to_string(p + 1);
      std::string list;
      for (int i = 0; i < kEach; ++i) {
        const std::string name = proc.MakePrintJobName("07");
        // A name is only taken once its job exists.
        if (!WriteNewFile(name, "x")) return 2;
        list += name + "\n";
      }
      WriteTextFile(dir / ("names" + std::to_string(p)), list);
      return 0;
    }));
  }
  for (auto& c : children) EXPECT_EQ(c->Wait(), 0);
  std::set<std::string> all;
  for (int p = 0; p < 4; ++p) {
    std::string list = ReadTextFile(dir / ("names" + std::to_string(p)));
    for (size_t at = 0; at < list.size();) {
      const size_t nl = list.find('\n', at);
      // insert reports false for a name already seen, so the check fails on any duplicate across
      // the processes.
      EXPECT_TRUE(all.insert(list.substr(at, nl - at)).second) << list.substr(at, nl - at);
      at = nl + 1;
    }
  }
  EXPECT_EQ(all.size(), 4u * kEach);
  printing::SetClock(&clock);
}

// A saved job's bytes must equal the buffer, and the folder may hold only count.no and .KUV files
// afterwards, so no partly written file is left under another name.
TEST_F(PrintJobsTest, SaveWritesWholeJobsAndGivesUpWithAMessage) {
  images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
  printline::Document doc(images.ticket_buffer);
  doc.Start();
  doc.Add("  0 5", "A01   张三");
  doc.Add(" -1-1");
  std::string saved;
  ASSERT_EQ(proc.SavePrintJob(&images.ticket_buffer, "03", "A01  1份 宫保鸡丁", &saved), 0);
  EXPECT_EQ(saved, "Y:\\print\\03\\00001000.KUV");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(saved, &bytes));
  EXPECT_EQ(bytes, images.ticket_buffer.Bytes());
  for (const auto& e : fs::directory_iterator(Local("print/03")))
    EXPECT_TRUE(e.path().filename() == "count.no" || e.path().extension() == ".KUV") << e.path();
  EXPECT_TRUE(messages.empty());

  // A print folder that cannot hold files (a plain file stands where it should be):
  // five attempts 100 ms apart, then the message, and the caller goes on.
  WriteTextFile(Local("print/09"), "not a folder");
  const int64_t before = clock.Elapsed();
  const int cause = proc.SavePrintJob(&images.ticket_buffer, "09", "A01  1份 宫保鸡丁");
  EXPECT_NE(cause, 0);
  EXPECT_LE(clock.Elapsed() - before, 1000);
  ASSERT_EQ(messages.size(), 1u);
  // The message lists the folder, the title and the file error text, one per line, after its first
  // line.
  EXPECT_EQ(messages[0], "打印任务不能保存!\n09\nA01  1份 宫保鸡丁\n" + CProc::GetFileErrorText(cause));
  EXPECT_FALSE(CProc::GetFileErrorText(cause).empty());
}

}  // namespace

namespace {

// A saver killed at any moment leaves only whole jobs under names a spooler lists.
TEST_F(PrintJobsTest, KilledSaverLeavesOnlyWholeJobs) {
  // Real time is used, the buffer is built with 3000 dish lines, and over 12 rounds a child saves
  // jobs in folder 08 until it is killed after 2 to 18.5 ms. Every .KUV file that is left must
  // equal the whole buffer.
  printing::SetClock(nullptr);
  images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
  printline::Document doc(images.ticket_buffer);
  doc.Start();
  for (int i = 0; i < 3000; ++i) doc.Add(" 16 0", "宫保鸡丁一份宫保鸡丁一份");  // large enough to be caught mid-write
  doc.Add(" -1-1");
  const std::string whole = images.ticket_buffer.Bytes();
  for (int round = 0; round < 12; ++round) {
    ProcessSignal started;
    ChildProcess saver([&] {
      proc.SavePrintJob(&images.ticket_buffer, "08", "");  // one whole job, then the kill may come
      started.Send();
      for (;;) proc.SavePrintJob(&images.ticket_buffer, "08", "");
      return 0;
    });
    ASSERT_TRUE(started.Wait());
    ::usleep(static_cast<useconds_t>(2000 + round * 1500));
    ::kill(saver.pid(), SIGKILL);
    // A process killed by SIGKILL is expected to report 128 plus the signal number.
    EXPECT_EQ(saver.Wait(), 128 + SIGKILL);
  }
  const std::vector<std::string> jobs = ListFolder("Y:\\print\\08\\*.KUV");
  EXPECT_FALSE(jobs.empty());
  for (const std::string& name : jobs) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile("Y:\\print\\08\\" + name, &bytes));
    EXPECT_EQ(bytes, whole) << name;
  }
  printing::SetClock(&clock);
}

}  // namespace
