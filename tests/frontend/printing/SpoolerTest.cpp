// A spooler on a pseudo-terminal and a virtual clock: claiming, printing and deleting a
// job, handing it back with the reprint marks, and jobs left by a spooler that died.
#include <gtest/gtest.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/core/Clock.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/Spooler.h"
#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "storage/Dbf.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"

namespace fs = std::filesystem;

namespace {

// Spooler no's row in the status table.
std::string StatusField(const std::string& no, const char* field, bool trim = true) {
  CDbf t;
  if (t.Open(run_path + "\\Pstatus.KUV") != 0) return "<not opened>";
  for (t.GoTop(); !t.IsEof(); t.Skip(1))
    if (t.GetString("no") == no) return t.GetString(field, trim);
  return "<none>";
}

void SetStatus(const std::string& no, const char* field, const std::string& value) {
  CDbf t;
  ASSERT_EQ(t.Open(run_path + "\\Pstatus.KUV"), 0);
  for (t.GoTop(); !t.IsEof(); t.Skip(1))
    if (t.GetString("no") == no) t.SetString(field, value);
}

class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.slave().empty());
    link = shop.root() + "/COM2";
    ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
    StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM2 = " + link + "\n");
    prn_path = "Y:\\zovur\\print";
    hzk_path = "Y:\\zovur\\hzk";
    for (auto [image, file] : {std::pair{&images.printsvr, "printsvr.KUV"}, std::pair{&images.printer, "printer.KUV"},
                               std::pair{&images.printgrp, "printgrp.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, work_path + "\\" + file, 1), 0);
    images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    ASSERT_TRUE(port.Open("COM2", 19200));
    reading = true;
    reader = std::thread([this] {
      while (reading) {
        struct pollfd p = {pty.master(), POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(pty.master(), buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex);
        received.append(buf, static_cast<size_t>(n));
      }
    });
  }
  void TearDown() override {
    reading = false;
    if (reader.joinable()) reader.join();
  }
  std::string Save(const std::string& number, const std::string& dish) {
    printline::Document doc(images.ticket_buffer);
    doc.Start();
    doc.Add("  0 5", "A01   张三");
    doc.Add("  0 4", "A01   " + dish);
    doc.Add(" 16 0", "一楼大厅          热菜档");
    doc.Add("  8 1", dish);
    doc.Add(" -1-1");
    std::string path;
    EXPECT_EQ(proc.SavePrintJob(&images.ticket_buffer, number, "", &path), 0);
    return path;
  }
  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
  }
  // Passes until pred holds (at most limit passes).
  template <class Pred>
  bool RunUntil(spool::Spooler& s, Pred pred, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      s.Pass();
    }
    return pred();
  }
  std::string JobText(const std::string& path, int record) {
    CDbf t;
    if (t.Open(path) != 0) return "<not opened>";
    t.Go(record);
    return t.GetString("size", false) + t.GetString("color", false) + t.GetString("hzstr");
  }

  ShopInstallation shop;
  Pty pty;
  std::string link;
  SerialPort port;
  VirtualClock clock;
  CProc proc;
  std::thread reader;
  std::atomic<bool> reading{false};
  std::mutex mutex;
  std::string received;
};

TEST_F(SpoolerTest, ClaimsPrintsAndDeletesAJob) {
  const std::string job = Save("01", "宫保鸡丁一份");
  spool::Spooler s(port, "01");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(RunUntil(s, [&] { return !fs::exists(shop.Local(job)); }));
  ASSERT_TRUE(RunUntil(s, [&] { return Received().find("宫保鸡丁一份") != std::string::npos; }));
  const std::string got = Received();
  EXPECT_EQ(got.substr(0, 200), std::string(200, '\0'));  // after the header pair
  EXPECT_NE(got.find(std::string("\x1b\x33\x10\x1b\x72\x01", 6) + "宫保鸡丁一份\r\n"), std::string::npos);
  EXPECT_EQ(StatusField("01", "out_str1"), "A01   张三");
  EXPECT_EQ(StatusField("01", "out_str2").substr(0, 14), "A01   宫保鸡丁");
  EXPECT_EQ(StatusField("01", "work_file"), "");
  EXPECT_NE(StatusField("01", "on_line"), "0");  // the heartbeat
  EXPECT_TRUE(fs::exists(shop.Local("Y:\\zovur\\print\\txt")));
}

TEST_F(SpoolerTest, PrinterStoppingInALineHandsTheJobBackWithMarks) {
  // More lines than the line can buffer: once the printer stops taking bytes in the
  // middle of a line, it also drops CTS, as a printer with a full buffer does.
  printline::Document doc(images.ticket_buffer);
  doc.Start();
  doc.Add("  0 5", "A01   张三");
  doc.Add("  0 4", "A01   宫保鸡丁一份");
  doc.Add(" 16 0", "一楼大厅          热菜档");
  for (int i = 0; i < 3000; ++i) doc.Add("  8 1", "宫保鸡丁一份宫保鸡丁一份宫保鸡丁一份");
  doc.Add(" -1-1");
  std::string job;
  ASSERT_EQ(proc.SavePrintJob(&images.ticket_buffer, "01", "", &job), 0);
  spool::Spooler s(port, "01");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(RunUntil(s, [&] { return s.holding(); }));
  reading = false;  // the printer stops reading
  reader.join();
  bool dropped = false;
  clock.on_sleep = [&](int ms) {
    if (ms == 2 && !dropped) dropped = SetPtyModemLines(link, modemDsr);  // a byte is waiting
  };
  ASSERT_TRUE(RunUntil(s, [&] { return !s.holding(); }, 5000));
  EXPECT_TRUE(dropped);
  ASSERT_TRUE(fs::exists(shop.Local(job)));
  EXPECT_EQ(JobText(job, 2), " 0 4A01   宫保鸡丁一份 重印");
  EXPECT_EQ(JobText(job, 3), "16 1一楼大厅          热菜档    印机故障自动重印");
  EXPECT_EQ(StatusField("01", "work_file"), "");
  clock.on_sleep = nullptr;
  reading = true;
  reader = std::thread([this] {
    while (reading) {
      char buf[4096];
      struct pollfd p = {pty.master(), POLLIN, 0};
      if (poll(&p, 1, 10) > 0 && read(pty.master(), buf, sizeof buf) <= 0) continue;
    }
  });
  ClearPtyModemLines(link);
  ASSERT_TRUE(RunUntil(s, [&] { return !fs::exists(shop.Local(job)); }, 20000));
}

TEST_F(SpoolerTest, PrinterOffBetweenLinesReleasesTheJobUnmarked) {
  const std::string job = Save("01", "宫保鸡丁一份");
  spool::Spooler s(port, "01");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(RunUntil(s, [&] { return s.holding(); }));
  s.Pass();  // the header pair
  ASSERT_TRUE(SetPtyModemLines(link, modemDsr, true));  // the adapter pulled: no status at all
  const int64_t off = clock.Elapsed();
  ASSERT_TRUE(RunUntil(s, [&] { return !s.holding(); }));
  EXPECT_GT(clock.Elapsed() - off, 10000);
  EXPECT_LT(clock.Elapsed() - off, 12000);
  ASSERT_TRUE(fs::exists(shop.Local(job)));
  EXPECT_EQ(JobText(job, 2), " 0 4A01   宫保鸡丁一份");  // no marks
  EXPECT_EQ(StatusField("01", "work_file"), "");
  ClearPtyModemLines(link);
  ASSERT_TRUE(RunUntil(s, [&] { return !fs::exists(shop.Local(job)); }));
}

TEST_F(SpoolerTest, JobsLeftByADeadSpoolerPrintAgainMarked) {
  // Its own row still names the job it held when it was killed.
  const std::string mine = Save("01", "宫保鸡丁一份");
  SetStatus("01", "work_file", mine);
  spool::Spooler s(port, "01");
  ASSERT_TRUE(s.Start());
  EXPECT_EQ(JobText(mine, 2), " 0 4A01   宫保鸡丁一份 重印");
  ASSERT_TRUE(RunUntil(s, [&] { return !fs::exists(shop.Local(mine)); }));

  // Another station's spooler died holding a job: once its heartbeat is 120 s old the
  // row no longer blocks, and the job is printed marked as a reprint.
  const std::string theirs = Save("01", "鱼香肉丝一份");
  SetStatus("02", "work_file", theirs);
  SetStatus("02", "on_line", "30000");  // 10 hours away from the virtual 10:00
  ASSERT_TRUE(RunUntil(s, [&] { return !fs::exists(shop.Local(theirs)); }));
  EXPECT_NE(StatusField("01", "out_str2").find("鱼香肉丝一份 重印"), std::string::npos);
}

// The day log of the spooler: prn_path\txt\DD<no>.txt, DD the local day of the month.
std::string DayLog(const ShopInstallation& shop, const std::string& name) {
  return shop.Local("Y:\\zovur\\print\\txt\\" + name);
}

std::string FileText(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "<none>";
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// A day log left with the given text, last written at noon of the given local date.
void LeaveDayLog(const std::string& path, const std::string& text, int year, int month, int day) {
  fs::create_directories(fs::path(path).parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  struct utimbuf times = {std::mktime(&t), std::mktime(&t)};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

// The virtual clock starts at 10:00 on 2024-03-04. A log of that name written earlier
// this month is kept; one of another month (or this month a year ago) is deleted.
TEST_F(SpoolerTest, DayLogOfAnotherMonthIsDeletedAtStart) {
  const struct {
    int year, month, day;
    bool kept;
  } cases[] = {{2024, 3, 4, true}, {2024, 2, 4, false}, {2023, 3, 4, false}};
  const std::string log = DayLog(shop, "0401.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    LeaveDayLog(log, "EARLIER\r\n", c.year, c.month, c.day);
    spool::Spooler s(port, "01");
    ASSERT_TRUE(s.Start());
    EXPECT_EQ(fs::exists(log), c.kept);
  }
}

// Across midnight the spooler moves to the new day's file; last month's file of that day
// is deleted first, and the day before keeps its own lines.
TEST_F(SpoolerTest, DayLogFollowsTheDayAcrossMidnight) {
  clock.Advance((13 * 3600 + 59 * 60 + 40) * 1000LL);  // 23:59:40 on the 4th
  const std::string today = DayLog(shop, "0401.txt"), tomorrow = DayLog(shop, "0501.txt");
  LeaveDayLog(today, "EARLIER TODAY\r\n", 2024, 3, 4);
  LeaveDayLog(tomorrow, "LAST MONTH\r\n", 2024, 2, 5);
  Save("01", "宫保鸡丁一份");
  spool::Spooler s(port, "01");
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(RunUntil(s, [&] { return FileText(today).find("宫保鸡丁一份") != std::string::npos; }));
  ASSERT_EQ(LocalTimeOf(clock.Now()).tm_mday, 4);
  EXPECT_EQ(FileText(tomorrow), "LAST MONTH\r\n") << "not touched before its day";
  ASSERT_TRUE(RunUntil(s, [&] {
    const std::tm t = LocalTimeOf(clock.Now());
    return t.tm_mday == 5 && t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec >= 5;
  }));
  Save("01", "鱼香肉丝一份");
  ASSERT_TRUE(RunUntil(s, [&] { return FileText(tomorrow).find("鱼香肉丝一份") != std::string::npos; }));
  const std::string first = FileText(today), second = FileText(tomorrow);
  EXPECT_EQ(first.find("EARLIER TODAY"), 0u) << first;
  EXPECT_NE(first.find("宫保鸡丁一份"), std::string::npos) << first;
  EXPECT_EQ(first.find("鱼香肉丝一份"), std::string::npos) << first;
  EXPECT_EQ(second.find("LAST MONTH"), std::string::npos) << second;
  EXPECT_EQ(second.find("宫保鸡丁一份"), std::string::npos) << second;
  EXPECT_EQ(second.find("00:00:"), 0u) << "one line, of the new day: " << second;
}

// A missing status row is logged with the station, the port's slot and the spooler.
TEST_F(SpoolerTest, MissingStatusRowIsLoggedWithItsSlot) {
  spool::Spooler s(port, "09", 3);
  EXPECT_FALSE(s.Start());
  EXPECT_EQ(FileText(DayLog(shop, "0409.txt")), station_no.Get() + "003 09查找不到\r\n");
}

// A status table that cannot be opened is tried again every second until it opens.
TEST_F(SpoolerTest, UnopenableStatusTableIsRetriedEverySecond) {
  const std::string status = shop.Local("Y:\\zovur\\run\\Pstatus.KUV");
  fs::rename(status, status + ".away");
  std::vector<int> waits;
  clock.on_sleep = [&](int ms) {
    waits.push_back(ms);
    if (waits.size() == 3) fs::rename(status + ".away", status);
  };
  spool::Spooler s(port, "01");
  EXPECT_TRUE(s.Start());
  clock.on_sleep = nullptr;
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 1000}));
}

// A printer failing while a job's end sequence (feed and cut) goes out: the job counts as
// printed either way; only a printer that took nothing for longer than retrytime (5 s)
// takes the job off the monitor, its entry among the recent jobs blanked. A short stall
// of many polls is not a failure.
TEST_F(SpoolerTest, EndSequenceFailureIsCountedInSeconds) {
  // A long feed before the cut, more than the line holds, so the printer must take part.
  CMemDbf printer;
  printer.Attach(&images.printer);
  for (printer.GoTop(); !printer.IsEof(); printer.Skip(1))
    if (printer.GetString("pr_no") == "01") printer.SetInt("blank_line", 300);
  reading = false;  // the test reads the printer itself, in the clock's sleeps
  reader.join();
  const std::string feed("\x1b\x2a\x01\xea\x01", 5);
  const struct {
    const char* what;
    bool linesOff;    // the printer drops its ready lines, or shows ready and takes nothing
    int64_t stallMs;  // how long it stalls once the end sequence goes out; -1: for good
    bool failed;
  } cases[] = {{"off for 100 ms", true, 100, false},
               {"showing ready, taking nothing for 7 s", false, 7000, true},
               {"off for good", true, -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPtyModemLines(link);
    SetStatus("01", "out_str2", "OLDER JOB");
    const std::string job = Save("01", "宫保鸡丁一份");
    std::string got;
    const auto drain = [&] {
      char buf[4096];
      for (struct pollfd p = {pty.master(), POLLIN, 0}; poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
        const ssize_t n = read(pty.master(), buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
    };
    drain();  // what the case before left in the line
    got.clear();
    int phase = 0;  // 0 reading, 1 stalled, 2 reading again
    int64_t stalledAt = 0;
    clock.on_sleep = [&](int) {
      if (phase == 1) {
        if (c.stallMs < 0 || clock.Elapsed() - stalledAt < c.stallMs) return;
        ClearPtyModemLines(link);
        phase = 2;
      }
      drain();
      if (phase == 0 && got.find(feed) != std::string::npos) {
        phase = 1;  // the end sequence is going out: the printer stops
        stalledAt = clock.Elapsed();
        if (c.linesOff) SetPtyModemLines(link, modemDsr);
      }
    };
    spool::Spooler s(port, "01");
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(RunUntil(s, [&] { return !fs::exists(shop.Local(job)); }, 20000));
    clock.on_sleep = nullptr;
    ASSERT_GE(phase, 1) << "the printer never stalled in the end sequence";
    if (c.failed) {
      EXPECT_GE(clock.Elapsed() - stalledAt, 5000) << "given up only after retrytime";
      EXPECT_EQ(StatusField("01", "out_str1"), "");
      EXPECT_EQ(StatusField("01", "out_str2", false).substr(0, 45), std::string(36, ' ') + "OLDER JOB");
    } else {
      EXPECT_EQ(StatusField("01", "out_str1"), "A01   张三");
      EXPECT_EQ(StatusField("01", "out_str2").substr(0, 14), "A01   宫保鸡丁");
    }
    EXPECT_EQ(StatusField("01", "work_file"), "");
  }
}

}  // namespace

namespace {

// One virtual clock shared by forked spoolers: time is the same for all of them, and each
// sleep gives the others a moment of real time.
class SharedClock : public printing::PrintClock {
 public:
  SharedClock() {
    void* m = ::mmap(nullptr, sizeof(std::atomic<int64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ms_ = new (m) std::atomic<int64_t>(0);
  }
  ~SharedClock() override { ::munmap(ms_, sizeof(std::atomic<int64_t>)); }
  std::time_t Now() override { return base_ + static_cast<std::time_t>(ms_->load() / 1000); }
  int64_t Millis() override { return ms_->load(); }
  void Sleep(int milliseconds) override {
    if (milliseconds <= 0) return;
    *ms_ += milliseconds;
    ::usleep(static_cast<useconds_t>(milliseconds >= 50 ? 1000 : 100));
  }

 private:
  std::time_t base_ = 1709546400 + 3600;  // a morning
  std::atomic<int64_t>* ms_;
};

// Two stations' spoolers both serving printer 01, each on its own pseudo-terminal, in
// forked processes on one shared virtual clock.
class SpoolerRace : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      ASSERT_FALSE(ptys[i].slave().empty());
      links[i] = shop.root() + "/COM" + std::to_string(i + 2);
      ASSERT_EQ(::symlink(ptys[i].slave().c_str(), links[i].c_str()), 0);
    }
    StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM2 = " + links[0] + "\nport.COM3 = " + links[1] + "\n");
    prn_path = "Y:\\zovur\\print";
    hzk_path = "Y:\\zovur\\hzk";
    for (auto [image, file] : {std::pair{&images.printsvr, "printsvr.KUV"}, std::pair{&images.printer, "printer.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, work_path + "\\" + file, 1), 0);
    CMemDbf svr;  // spooler 02 serves printer 01 too
    svr.Attach(&images.printsvr);
    for (svr.GoTop(); !svr.IsEof(); svr.Skip(1))
      if (svr.GetString("no") == "02") svr.SetString("ps_prt_no", "01");
    images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    folder = shop.Local("Y:\\zovur\\print\\01");
    printing::SetClock(&clock);
  }
  void TearDown() override { printing::SetClock(nullptr); }

  // Saves a job of the given printer-font lines.
  void SaveJob(const std::vector<std::string>& lines, const std::string& printer = "01") {
    printline::Document doc(images.ticket_buffer);
    doc.Start();
    doc.Add("  0 5", "A01");
    doc.Add("  0 4", "A01");
    doc.Add(" 16 0", "");
    for (const std::string& line : lines) doc.Add("  8 1", line);
    doc.Add(" -1-1");
    ASSERT_EQ(proc.SavePrintJob(&images.ticket_buffer, printer, ""), 0);
  }
  // Jobs waiting in printer 01's folder, or in the given folder.
  int Waiting(const std::string& in = "") {
    int n = 0;
    for (const auto& e : fs::directory_iterator(in.empty() ? folder : in)) n += e.path().extension() == ".KUV";
    return n;
  }
  // Forks both spoolers; each runs until done() holds and no job waits. Fork first: no
  // thread runs yet.
  void StartSpoolers(std::function<bool()> done) {
    for (int i = 0; i < 2; ++i) {
      spoolers.push_back(std::make_unique<ChildProcess>([this, i, done] {
        SerialPort port;
        if (!port.Open("COM" + std::to_string(i + 2), 19200)) return 2;
        spool::Spooler s(port, i == 0 ? "01" : "02");
        if (!s.Start()) return 3;
        for (int pass = 0; pass < 400000 && (!done() || Waiting() > 0 || s.holding()); ++pass) s.Pass();
        return Waiting() == 0 ? 0 : 4;
      }));
    }
  }
  // The printers' ends, read until both spoolers are done: what each printed.
  void ReadUntilSpoolersEnd() {
    std::atomic<bool> reading{true};
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
      readers.emplace_back([&, i] {
        char buf[4096];
        for (;;) {
          struct pollfd p = {ptys[i].master(), POLLIN, 0};
          const int r = poll(&p, 1, 20);
          const ssize_t n = r > 0 ? read(ptys[i].master(), buf, sizeof buf) : 0;
          if (n > 0) {
            got[i].append(buf, static_cast<size_t>(n));
          } else if (!reading) {
            break;  // done, and nothing more in the line (a closed other end polls ready)
          } else if (r > 0) {
            ::usleep(1000);
          }
        }
      });
    }
    for (auto& s : spoolers) EXPECT_EQ(s->Wait(), 0);
    reading = false;
    for (auto& t : readers) t.join();
  }
  // What printer 01's end holds now, without waiting.
  void Drain(std::string* into) {
    char buf[4096];
    for (;;) {
      struct pollfd p = {ptys[0].master(), POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
      const ssize_t n = read(ptys[0].master(), buf, sizeof buf);
      if (n <= 0) return;
      into->append(buf, static_cast<size_t>(n));
    }
  }
  // Spooler 01 in this process, until the folder is empty; what it printed into printed.
  int Serve(std::string* printed) {
    SerialPort port;
    if (!port.Open("COM2", 19200)) return 2;
    spool::Spooler s(port, "01");
    if (!s.Start()) return 3;
    for (int pass = 0; pass < 100000 && (Waiting() > 0 || s.holding()); ++pass) {
      s.Pass();
      if (printed != nullptr) Drain(printed);
    }
    if (printed != nullptr) Drain(printed);
    return Waiting() == 0 ? 0 : 4;
  }
  static size_t Occurrences(const std::string& all, const std::string& mark) {
    size_t count = 0;
    for (size_t at = all.find(mark); at != std::string::npos; at = all.find(mark, at + 1)) ++count;
    return count;
  }

  ShopInstallation shop;
  Pty ptys[2];
  std::string links[2];
  std::string folder;
  SharedClock clock;
  CProc proc;
  std::vector<std::unique_ptr<ChildProcess>> spoolers;
  std::string got[2];
};

TEST_F(SpoolerRace, TwoSpoolersServingOneNumberPrintEachJobOnce) {
  constexpr int kJobs = 200;
  for (int n = 0; n < kJobs; ++n) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "<JOB%04d>", n);
    SaveJob({mark});
  }
  StartSpoolers([] { return true; });
  ReadUntilSpoolersEnd();
  const std::string all = got[0] + got[1];
  for (int n = 0; n < kJobs; ++n) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "<JOB%04d>", n);
    EXPECT_EQ(Occurrences(all, mark), 1u) << mark;
  }
  int printedByBoth = 0;
  for (int i = 0; i < 2; ++i) printedByBoth += got[i].find("<JOB") != std::string::npos;
  EXPECT_EQ(printedByBoth, 2) << "both spoolers took part";
}

// A station saving large jobs while both spoolers poll the folder: no spooler ever meets
// a job in part, so every job comes out whole, its lines in order, once.
TEST_F(SpoolerRace, LargeJobsSavedWhilePollingPrintWhole) {
  constexpr int kJobs = 30, kLines = 120;
  const std::string doneFlag = shop.root() + "/writer.done";
  StartSpoolers([doneFlag] { return fs::exists(doneFlag); });
  ChildProcess writer([&] {
    for (int n = 0; n < kJobs; ++n) {
      std::vector<std::string> lines;
      for (int l = 0; l < kLines; ++l) {
        char mark[48];
        std::snprintf(mark, sizeof mark, "<J%02dL%03d>%030d", n, l, n * 1000 + l);
        lines.push_back(mark);
      }
      SaveJob(lines);
      clock.Sleep(300);
    }
    return ::close(::open(doneFlag.c_str(), O_CREAT | O_WRONLY, 0644)) == 0 ? 0 : 5;
  });
  ReadUntilSpoolersEnd();
  EXPECT_EQ(writer.Wait(), 0);
  const std::string all = got[0] + got[1];
  for (int n = 0; n < kJobs; ++n) {
    char first[16];
    std::snprintf(first, sizeof first, "<J%02dL", n);
    const size_t in = got[0].find(first) != std::string::npos ? 0 : 1;
    size_t at = 0;
    for (int l = 0; l < kLines; ++l) {
      char mark[16];
      std::snprintf(mark, sizeof mark, "<J%02dL%03d>", n, l);
      ASSERT_EQ(Occurrences(all, mark), 1u) << mark;
      const size_t next = got[in].find(mark, at);
      ASSERT_NE(next, std::string::npos) << mark << " on the printer that took the job, in order";
      at = next;
    }
  }
}

}  // namespace

namespace {

// Spooler 01 killed just before each change it makes to disk while it claims, prints and
// deletes a job; back again, it prints the job it had not finished, with the reprint
// marks once any of it had gone out: at least once, never lost.
TEST_F(SpoolerRace, SpoolerKilledAtEachChangeOfAJobPrintsItAgain) {
  constexpr const char* kMark = "<KILLJOB>";
  auto fresh = [&] {
    SetStatus("01", "work_file", " ");
    SetStatus("01", "out_str2", " ");
    SaveJob({kMark});
  };
  fresh();
  const uint64_t total = CountWrites([&] { return Serve(nullptr); });
  ASSERT_GT(total, 3u);
  std::string ignored;
  Drain(&ignored);
  for (uint64_t at : SpreadOver(total, 20)) {
    SCOPED_TRACE(at);
    fresh();
    const StationEnd end = RunKilledAt(at, [&] { return Serve(nullptr); });
    ASSERT_TRUE(end.killed);
    std::string before, after;
    Drain(&before);
    const bool left = Waiting() == 1;
    ASSERT_EQ(Serve(&after), 0);
    const size_t printedBefore = Occurrences(before, kMark), printedAfter = Occurrences(after, kMark);
    EXPECT_LE(printedBefore, 1u);
    EXPECT_EQ(printedAfter, left ? 1u : 0u) << "a job still there prints once, a deleted one never";
    EXPECT_GE(printedBefore + printedAfter, 1u) << "lost";
    // Once its header pair went out, the copy printed again carries the marks.
    if (left && before.find(std::string(200, '\0')) != std::string::npos) {
      EXPECT_NE(StatusField("01", "out_str2").find("重印"), std::string::npos) << StatusField("01", "out_str2");
    }
  }
}


// A station killed just before each change of saving a long job: the folder then holds
// the whole job or none, and a spooler prints what is there whole.
TEST_F(SpoolerRace, SaverKilledAtEachChangeLeavesAWholeJobOrNone) {
  std::vector<std::string> lines;
  for (int l = 0; l < 200; ++l) lines.push_back("<L" + std::to_string(1000 + l) + ">");
  const auto save = [&] {
    SaveJob(lines);
    return ::testing::Test::HasFailure() ? 1 : 0;
  };
  const uint64_t total = CountWrites(save);
  ASSERT_GE(total, 2u);
  for (uint64_t at = 1; at <= total; ++at) {
    SCOPED_TRACE(at);
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    ASSERT_TRUE(RunKilledAt(at, save).killed);
    ASSERT_EQ(Waiting(), 0) << "killed before its last change: no job yet";
  }
  ASSERT_EQ(RunKilledAt(0, save).exitCode, 0);
  ASSERT_EQ(Waiting(), 1);
  std::string printed;
  ASSERT_EQ(Serve(&printed), 0);
  for (const std::string& line : lines) EXPECT_EQ(Occurrences(printed, line), 1u) << line;
}
}  // namespace

namespace {

// Real time a hundred times over: the spoolers' threads see one time that runs on while
// any of them works, and a sleep takes a hundredth of its length.
// The print clock 25 times faster than the wall: the 5 s a spooler waits before it backs
// up another pass in 0.2 s, still long beside a thread's start on a machine busy with
// other tests (at 100 times it was 50 ms, which such a machine can miss).
class FastClock : public printing::PrintClock {
 public:
  static constexpr int kMicrosPerMilli = 40;
  std::time_t Now() override { return base_ + static_cast<std::time_t>(Millis() / 1000); }
  int64_t Millis() override { return (Micros() - start_) / kMicrosPerMilli; }
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) ::usleep(static_cast<useconds_t>(milliseconds) * kMicrosPerMilli);
  }

 private:
  static int64_t Micros() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }
  std::time_t base_ = 1709546400 + 3600;  // a morning
  int64_t start_ = Micros();
};

// Spooler 01 serves the hot kitchen (01) and spooler 02 backs it up, as in the demo, each
// on its own printer, both threads of one station on the fast clock.
class BackupRace : public SpoolerRace {
 protected:
  void SetUp() override {
    SpoolerRace::SetUp();
    printing::SetClock(&fast_);
    CMemDbf svr;
    svr.Attach(&images.printsvr);
    for (svr.GoTop(); !svr.IsEof(); svr.Skip(1)) {
      if (svr.GetString("no") == "01") svr.SetString("ps_prt_bk", "02");
      if (svr.GetString("no") == "02") svr.SetString("ps_prt_no", "0203"), svr.SetString("ps_prt_bk", "01");
      svr.SetInt("finishcut", 0);  // short jobs: no feed at each end
    }
    coldFolder_ = shop.Local("Y:\\zovur\\print\\02");
    fs::create_directories(coldFolder_);
    for (int i = 0; i < 2; ++i)
      readers_.emplace_back([this, i] {
        char buf[4096];
        while (reading_) {
          struct pollfd p = {ptys[i].master(), POLLIN, 0};
          if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
          const ssize_t n = read(ptys[i].master(), buf, sizeof buf);
          if (n <= 0) continue;
          std::lock_guard<std::mutex> lock(mutex_);
          got[i].append(buf, static_cast<size_t>(n));
        }
      });
  }
  void TearDown() override {
    reading_ = false;
    for (auto& t : readers_) t.join();
    SpoolerRace::TearDown();
  }
  std::string Printed(int i) {
    std::lock_guard<std::mutex> lock(mutex_);
    return got[i];
  }
  // Spooler no on port COM<2+i> in a thread until stop; took is set once the thread runs,
  // the moment start-up waits for before it starts the next spooler. The thread then
  // needs slowMs to reach its start, as a thread may on a busy station.
  std::thread Run(const std::string& no, int i, const std::atomic<bool>* stop, int slowMs = 0) {
    std::atomic<bool> took{false};
    std::thread t([=, &took] {
      took = true;
      printing::Clock().Sleep(slowMs);
      SerialPort port;
      spool::Spooler s(port, no, i + 1);
      if (!port.Open("COM" + std::to_string(i + 2), 19200) || !s.Start()) return;
      while (!*stop) s.Pass();
    });
    while (!took) std::this_thread::yield();
    return t;
  }
  // Waits (a bounded while) until the folder is empty and every mark came out somewhere.
  void PrintedAll(const std::vector<std::string>& marks) {
    for (int spin = 0; spin < 20000; ++spin) {
      const std::string all = Printed(0) + Printed(1);
      bool out = Waiting() == 0 && Waiting(coldFolder_) == 0;
      for (const std::string& m : marks) out = out && all.find(m) != std::string::npos;
      if (out) return;
      ::usleep(500);
    }
  }

  FastClock fast_;
  std::string coldFolder_;  // printer 02's
  std::atomic<bool> reading_{true};
  std::vector<std::thread> readers_;
  std::mutex mutex_;
};

// The station starts its spoolers one after the other, as start-up does (rows as shipped:
// no heartbeat yet). Spooler 01 starts first and backs up the cold kitchen's printer 02;
// spooler 02 starts next and backs up the hot kitchen's 01. On even runs a hot dish's
// order ticket and summary wait and the hot kitchen's thread is slow to start (a fifth
// of a second); on odd runs a cold dish's ticket waits. Every time, each ticket comes
// out on its own printer; with the hot kitchen's spooler not running, the backup prints
// its ticket.
TEST_F(BackupRace, TicketsPrintOnTheirOwnPrinterWhileItIsUp) {
  constexpr int kRuns = 200;
  int misplaced = 0;
  for (int run = 0; run < kRuns && misplaced < 3; ++run) {
    for (const char* no : {"01", "02"}) {
      SetStatus(no, "on_line", "0");
      SetStatus(no, "work_file", " ");
    }
    const bool hotRun = run % 2 == 0;
    const std::string n = std::to_string(run);
    const std::vector<std::string> tickets =
        hotRun ? std::vector<std::string>{"<ORDER" + n + ">", "<SUMMARY" + n + ">"} : std::vector<std::string>{"<COLD" + n + ">"};
    for (const std::string& t : tickets) SaveJob({t}, hotRun ? "01" : "02");
    std::atomic<bool> stop{false};
    std::thread hot = Run("01", 0, &stop, hotRun ? 200 : 0);
    std::thread cold = Run("02", 1, &stop);
    PrintedAll(tickets);
    stop = true;
    hot.join();
    cold.join();
    ASSERT_EQ(Waiting() + Waiting(coldFolder_), 0) << "run " << run;
    const std::string own = Printed(hotRun ? 0 : 1);
    bool onOwn = true;
    for (const std::string& t : tickets) onOwn = onOwn && own.find(t) != std::string::npos;
    EXPECT_TRUE(onOwn) << "run " << run << ": a ticket on the backup printer";
    misplaced += !onOwn;
  }
  SetStatus("01", "on_line", "0");
  SaveJob({"<AFTER>"});
  std::atomic<bool> stop{false};
  std::thread backup = Run("02", 1, &stop);
  PrintedAll({"<AFTER>"});
  stop = true;
  backup.join();
  EXPECT_NE(Printed(1).find("<AFTER>"), std::string::npos);
}

}  // namespace
