// The bill printer on a pseudo-terminal and a virtual clock: the bytes of each record
// kind, and what happens when the printer is not ready or stops in the middle.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/Ports.h"
#include "platform/system/Measuring.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

class BillPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.slave().empty());
    link = dir / "COM1";
    ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
    StationConfig::LoadText("port.COM1 = " + link + "\n");
    billport = "COM1";
    port_handles[kBillPortSlot].Close();
    images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    printing::Prompts().message = [this](CProc&, const std::string& text) { messages.push_back(text); };
    printing::Prompts().printer_error = [this](CProc&) {
      dialogs.push_back(clock.Elapsed());
      return answer(static_cast<int>(dialogs.size()));
    };
  }
  void TearDown() override {
    StopReader();
    port_handles[kBillPortSlot].Close();
    printing::Prompts() = printing::DefaultPrompts();
    StationConfig::LoadText("");
    feature.copy_count = 2;
  }
  void Fill(const std::vector<std::string>& records) {
    printline::Document doc(images.bill_buffer);
    doc.Start();
    for (const std::string& r : records) doc.Add(r);
  }
  int BufferCount() {
    CMemDbf c;
    c.Attach(&images.bill_buffer);
    return c.Refresh();
  }
  // Reads the printer's end in the background; once stopAfter bytes are in, calls stop.
  void StartReader(size_t stopAfter, std::function<void()> stop) {
    reading = true;
    reader = std::thread([this, stopAfter, stop] {
      bool stopped = false;
      while (reading) {
        struct pollfd p = {pty.master(), POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        char buf[512];
        ssize_t n = read(pty.master(), buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        received.append(buf, static_cast<size_t>(n));
        if (!stopped && received.size() >= stopAfter && stop) {
          stop();
          stopped = true;
        }
      }
    });
  }
  void StopReader() {
    reading = false;
    if (reader.joinable()) reader.join();
  }
  std::string Received() {
    StopReader();
    // What is still in the line.
    for (;;) {
      struct pollfd p = {pty.master(), POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      char buf[512];
      ssize_t n = read(pty.master(), buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
    }
    return received;
  }

  Pty pty;
  TempDir dir;
  std::string link;
  VirtualClock clock;
  CProc proc;
  std::vector<std::string> messages;
  std::vector<int64_t> dialogs;  // the virtual moment of each printer-error dialog
  std::function<int(int)> answer = [](int) { return 0; };
  std::thread reader;
  std::atomic<bool> reading{false};
  std::mutex mutex;
  std::string received;
};

TEST_F(BillPrinterTest, BytesOfEveryRecordKind) {
  Fill({" -1-115", "  1-110 ", " 17 1 总计  ", "  0 1", " 51 1欢迎光临 ", " 8 1 ---", " -1-1"});
  StartReader(0, nullptr);
  proc.PrintBillBuffer();
  const std::string want = std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10) +  // feed 15, cut
                           std::string("\x1b\x33\x10\x1b\x64\x0a\r\n", 8) +           // feed 10, no cut
                           "\x1d\x21\x11 总计\r\n" +                                    // leading blank kept
                           std::string("\x1d\x21\x00\r\n", 5) +                        // empty text line
                           "\x1d\x21\x33欢迎光临\r\n" +                                  // GS ! 51
                           std::string("\x1d\x21\x08", 3) + "---\r\n" +                 // " 8 1 " reads 8
                           std::string("\x1b\x33\x10\x1b\x64\x00\r\n\x1b\x69", 10);    // cut, no feed
  EXPECT_EQ(Received(), want);
  EXPECT_EQ(BufferCount(), 0);  // emptied once out
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(proc.CheckBillPrinter(), 0);
}

// A record goes to the port in blocks, each with one look at the printer's lines, not
// a look and a write for every byte: the printing thread's system calls stay far below
// the bytes it sends.
TEST_F(BillPrinterTest, RecordsGoToThePortInBlocks) {
  std::vector<std::string> doc;
  for (int i = 0; i < 200; ++i) doc.push_back(" 16 0第" + std::to_string(i) + "行 菜品名称与数量");
  doc.push_back(" -1-115");
  Fill(doc);
  StartReader(0, nullptr);
  SyscallCounter counter;
  if (!counter.Available()) GTEST_SKIP() << "the kernel does not let this process count its calls";
  proc.PrintBillBuffer();
  const uint64_t calls = counter.Count();
  const std::string got = Received();
  ASSERT_GT(got.size(), 5000u);
  EXPECT_EQ(got.substr(got.size() - 10), std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10));
  EXPECT_LT(calls, got.size() / 2) << calls << " calls for " << got.size() << " bytes";
}

TEST_F(BillPrinterTest, NotReadyAtTheStartAsksAtOnce) {
  struct Case {
    unsigned lines;
    bool failing;
  } cases[] = {
      {modemCts | modemDsr | modemRing, false},  // ring on: not ready
      {modemCts, false},
      {modemDsr | modemCarrier, false},
      {0, true},  // the adapter pulled: the status call fails, no spin
  };
  for (const Case& c : cases) {
    dialogs.clear();
    Fill({" 16 0abc", " -1-1"});
    ASSERT_TRUE(SetPtyModemLines(link, c.lines, c.failing));
    EXPECT_EQ(proc.CheckBillPrinter(), 1) << c.lines;
    const int64_t start = clock.Elapsed();
    proc.PrintBillBuffer();
    ASSERT_EQ(dialogs.size(), 1u) << c.lines;
    EXPECT_EQ(dialogs[0], start) << "asked at once";
    EXPECT_EQ(BufferCount(), 2) << "given up: the document stays";
  }
  EXPECT_EQ(Received(), "");
}

TEST_F(BillPrinterTest, StoppedMidLineRestartsAfterFifteenSecondsThenAsks) {
  struct Case {
    const char* name;
    unsigned lines;
    bool failing;
  } cases[] = {{"CTS low", modemDsr, false}, {"status fails", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    dialogs.clear();
    ClearPtyModemLines(link);
    // Long enough that the line cannot swallow it before the printer stops.
    std::vector<std::string> doc;
    for (int i = 0; i < 3000; ++i) doc.push_back(" 16 0第" + std::to_string(i) + "行 菜品名称与数量");
    doc.push_back(" -1-115");
    Fill(doc);
    std::atomic<int64_t> stoppedAt{-1};
    StartReader(20000, [&] {
      stoppedAt = clock.Elapsed();
      SetPtyModemLines(link, c.lines, c.failing);
    });
    answer = [&](int) {
      ClearPtyModemLines(link);  // the operator mends the printer and retries
      return 1;
    };
    proc.PrintBillBuffer();
    const std::string got = Received();
    // The whole document once more after the first lines.
    std::string whole;
    for (const std::string& r : doc) {
      const printline::Codes codes = printline::Read(r);
      if (codes.size < 0) {
        whole += std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10);
      } else {
        std::string t = codes.text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        whole += std::string("\x1d\x21\x10", 3) + t + "\r\n";
      }
    }
    ASSERT_GT(got.size(), whole.size());
    EXPECT_EQ(got.substr(got.size() - whole.size()), whole);
    const std::string before = got.substr(0, got.size() - whole.size());
    EXPECT_EQ(before, whole.substr(0, before.size())) << "the first pass is the document's beginning";
    EXPECT_LT(before.size(), whole.size());
    ASSERT_EQ(dialogs.size(), 1u);
    // Up to 15 s of stall until the restart (counted from the last record the printer took,
    // which a slow reader may leave a little before the stop), then 15 s more at the
    // document's first line before the dialog.
    EXPECT_GE(dialogs[0] - stoppedAt, 15000);
    EXPECT_LE(dialogs[0] - stoppedAt, 36000);
    EXPECT_EQ(BufferCount(), 0);
  }
}

TEST_F(BillPrinterTest, DialogFollowsWhileThePrinterStaysOff) {
  Fill({" 16 0abc", " -1-1"});
  ASSERT_TRUE(SetPtyModemLines(link, modemDsr));
  answer = [&](int n) {
    if (n == 3) ClearPtyModemLines(link);
    return 1;
  };
  StartReader(0, nullptr);
  proc.PrintBillBuffer();
  EXPECT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(Received(), "\x1d\x21\x10" "abc\r\n" + std::string("\x1b\x33\x10\x1b\x64\x00\r\n\x1b\x69", 10));
}

TEST_F(BillPrinterTest, LocalCopiesAndAMissingPort) {
  Fill({" 51 1LL", " -1-115"});
  feature.copy_count = 3;
  StartReader(0, nullptr);
  proc.PrintBillBufferCopies();
  const std::string one = "\x1d\x21\x33LL\r\n" + std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10);
  EXPECT_EQ(Received(), one + one + one);

  port_handles[kBillPortSlot].Close();
  billport = "COM7";  // no device configured
  Fill({" 51 1LL", " -1-115"});
  proc.PrintBillBuffer();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "结帐印机不能初始化!\n\n请先关闭打印机，\n重启主机后再开打印机!");
  EXPECT_EQ(BufferCount(), 2);
  EXPECT_EQ(proc.CheckBillPrinter(), 1);
}

}  // namespace
