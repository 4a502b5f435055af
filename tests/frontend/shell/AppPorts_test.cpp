// Start-up's ports on pseudo-terminals: the bill port, the printer ports of the station
// and the hand-over of each port to its spooler.
#include <gtest/gtest.h>
#include <termios.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frontend/app/App.h"
#include "frontend/shell/Ports.h"
#include "tests/frontend/shell/AppStartup.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"

namespace {

// Starts the application in a child process on pseudo-terminals that stand in for serial devices,
// and checks which of the station's ports it opens, with what settings, and which slot and printer
// number each spooler is offered. kPrintsvrHeader and PrinterRecord build the printer table.
// RecordingSpooler replaces the spooler thread and logs each hand-over into a string, which the
// child's main window copies into its report. HandOverSignal wraps the spooler and the thread
// starter so that start-up's short hand-over wait does not depend on timing. Tests that inspect
// terminal settings hold the child in its main window with a pair of process signals.
const char* const kPrintsvrHeader =
    "ps_no:C:4,ps_port:C:5,baudrate:N:6,no:C:2,ps_prt_no:C:20,ps_prt_bk:C:20,pr_no:C:2,retrytime:N:6,color:N:1,"
    "finishcut:N:1,pr_namc:C:20,on_line:N:5,old_line:N:5,run_time:N:6,work_file:C:120,old_time:N:6,out_str1:C:60,"
    "out_str2:C:180\n";

// Fills all 18 header columns: station, port, rate and number, then 01, an empty backup, 01, retry
// 5, colour 0, finish cut 1, the name "P" plus the number, and seven empty fields. For example
// ("0001", "COM11", 4800, "01") gives "0001,COM11,4800,01,01,,01,5,0,1,P01,,,,,,,".
std::string PrinterRecord(const std::string& station, const std::string& port, int baud, const std::string& no) {
  return station + "," + port + "," + std::to_string(baud) + "," + no + ",01,,01,5,0,1,P" + no + ",,,,,,,\n";
}

// What the spoolers of a start took, in order ("slot:no;"), kept in the child.
std::mutex taken_mutex;
// Global because the spooler takes no arguments; each start runs in its own child, so every child
// begins with it empty.
std::string taken;
void RecordingSpooler() {
  int slot = 0;
  std::string no;
  // A spooler that finds no port offered records nothing, so only real hand-overs appear in the
  // string.
  if (!TakeOfferedPort(&slot, &no)) return;
  std::lock_guard<std::mutex> lock(taken_mutex);
  taken += std::to_string(slot) + ":" + no + ";";
}
// Locked because spooler threads may still be appending while the main window reads.
std::string Taken() {
  std::lock_guard<std::mutex> lock(taken_mutex);
  return taken;
}

TEST(AppPorts, BillAndPrinterPortsOpenAtTheirRates) {
  Pty bill, fast, slow, otherStation;
  ASSERT_FALSE(bill.slave().empty());
  DemoCopy demo;
  // COM1 is the bill port named in param.KUV; COM14 gets a device only so the test can see that it
  // stays unopened.
  demo.Configure("port.COM1 = " + bill.slave() + "\nport.COM11 = " + slow.slave() + "\nport.COM13 = " + fast.slave() +
                 "\nport.COM14 = " + otherStation.slave() + "\n");
  demo.WriteTable("zovur/shop/param.KUV",
                  "work_no:C:4,shop_grp:C:5,shop_no:C:5,sys_func:N:2,sys_proc:N:2,lang_no:N:1,billport:C:4,"
                  "baudrate:N:6,disp_floor:C:40\n0001,00001,00001,0,0,0,COM1,4800,\n");
  // COM12 has no device: its record still uses up slot 2.
  demo.WriteTable("zovur/work/printsvr.KUV", std::string(kPrintsvrHeader) + PrinterRecord("0001", "COM11", 4800, "01") +
                                                 PrinterRecord("0002", "COM14", 19200, "09") +
                                                 PrinterRecord("0001", "COM12", 19200, "02") +
                                                 PrinterRecord("0001", "COM13", 19200, "03"));
  // up tells the parent that the child has reached its main window with its ports open; go lets
  // the child finish once the parent has read the terminal settings.
  ProcessSignal up, go;
  StartupRun run;
  run.prepare = [](CKUVApp& app) { app.spool_thread = RecordingSpooler; };
  run.main_window = [&](StartupReport& r) {
    // Written while the port is still open, so the parent reads it from the terminal; the report
    // keeps the byte count, 9 for "BILL-OK\r\n".
    r["bill_written"] = std::to_string(port_handles[kBillPortSlot].Write("BILL-OK\r\n", 5000));
    r["taken"] = Taken();
    up.Send();
    go.Wait();
  };
  const std::string report = demo.scratch("ports.txt");
  ChildProcess child([&] { return StartupInThisProcess(demo, run, report); });
  ASSERT_TRUE(up.Wait());

  struct Expect {
    Pty* pty;
    speed_t speed;
  } ports[] = {{&bill, B19200}, {&slow, B9600}, {&fast, B19200}};
  for (const Expect& e : ports) {
    SCOPED_TRACE(e.pty->slave());
    struct termios t = e.pty->Settings();
    EXPECT_EQ(cfgetospeed(&t), e.speed);
    // Each opened port is expected to have eight data bits, no parity, one stop bit and RTS/CTS
    // flow control.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
  }
  EXPECT_EQ(bill.Receive(9), "BILL-OK\r\n");
  struct termios other = otherStation.Settings();
  // COM14 belongs to station 0002; its flow-control flag stays clear because start-up never set
  // it.
  EXPECT_EQ(other.c_cflag & CRTSCTS, 0u) << "another station's printer port was opened";

  go.Send();
  ASSERT_EQ(child.Wait(), 0);
  StartupReport r = ReadReport(report);
  EXPECT_EQ(r["outcome"], std::to_string(CKUVApp::finished));
  EXPECT_EQ(r["bill_written"], "9");
  // One character per slot: bill port, COM11 in slot 1, the empty slot 2 of COM12, COM13 in slot
  // 3; station 0002's record takes no slot.
  EXPECT_EQ(r["ports"], "110100000");
  EXPECT_EQ(r["taken"], "1:01;3:03;");
  // "0," means nothing is left offered after start-up: slot 0 and an empty printer number.
  EXPECT_EQ(r["handover"], "0,");
}

// Printer ports COM11.. on fresh pseudo-terminals, all for station 0001.
struct PrinterSet {
  explicit PrinterSet(int n) {
    for (int i = 0; i < n; ++i) ptys.push_back(std::make_unique<Pty>());
  }
  std::string Config() const {
    std::string text;
    for (std::size_t i = 0; i < ptys.size(); ++i) text += "port.COM" + std::to_string(11 + i) + " = " + ptys[i]->slave() + "\n";
    return text;
  }
  std::string Table() const {
    std::string csv = kPrintsvrHeader;
    for (std::size_t i = 0; i < ptys.size(); ++i)
      csv += PrinterRecord("0001", "COM" + std::to_string(11 + i), 19200, "0" + std::to_string(1 + i));
    return csv;
  }
  std::vector<std::unique_ptr<Pty>> ptys;
};

TEST(AppPorts, NinePrinterRecordsOpenEightPorts) {
  PrinterSet printers(9);
  DemoCopy demo;
  demo.Configure(printers.Config());
  demo.WriteTable("zovur/work/printsvr.KUV", printers.Table());
  StartupRun run;
  run.prepare = [](CKUVApp& app) { app.spool_thread = RecordingSpooler; };
  run.main_window = [](StartupReport& r) { r["taken"] = Taken(); };
  StartupReport r = RunStartup(demo, run);
  EXPECT_EQ(r["outcome"], std::to_string(CKUVApp::finished));
  EXPECT_EQ(r["ports"], "011111111");  // the demo's bill port COM1 has no device here
  // Only eight printer slots exist: the ninth record is handed to no spooler.
  EXPECT_EQ(r["taken"], "1:01;2:02;3:03;4:04;5:05;6:06;7:07;8:08;");
  struct termios ninth = printers.ptys[8]->Settings();
  EXPECT_EQ(ninth.c_cflag & CRTSCTS, 0u) << "the ninth port was opened";
}

// Each started spooler says when it has taken its offered port or decided to leave it;
// starting one returns only then, so start-up's short wait for the hand-over is never a
// race against a slow machine.
class HandOverSignal {
 public:
  // Called once per spooler run, whether or not it took the port, and wakes every waiter.
  void Decided() {
    std::lock_guard<std::mutex> lock(m_);
    ++decided_;
    cv_.notify_all();
  }
  // The spooler reports only after its body has returned, whatever it did with the port.
  std::function<void()> Signalling(std::function<void()> spooler) {
    return [this, spooler] {
      spooler();
      Decided();
    };
  }
  std::function<bool(std::function<void()>)> Waiting(std::function<bool(std::function<void()>)> start) {
    return [this, start](std::function<void()> body) {
      // Checked before the start, because the new spooler may take the port at once; a start with
      // nothing offered is not waited for.
      const bool spooler = PortOffered();
      std::unique_lock<std::mutex> lock(m_);
      const int before = decided_;
      // Released so the new spooler's Decided can lock the mutex while the thread starts.
      lock.unlock();
      // A failed start returns at once without waiting, so start-up sees the failure.
      if (!start(std::move(body))) return false;
      lock.lock();
      // The predicate guards against spurious wake-ups; after 20 seconds the wait gives up and
      // start-up carries on.
      if (spooler) cv_.wait_for(lock, std::chrono::seconds(20), [&] { return decided_ > before; });
      return true;
    };
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int decided_ = 0;
};

// A spooler that never takes its port, or one that cannot be started, costs only that
// port: start-up waits a bounded time, closes it and goes on with the next.
TEST(AppPorts, AFailedHandOverLeavesOnlyThatSlotInvalid) {
  enum Failure { neverTakes, notStarted };
  for (Failure failure : {neverTakes, notStarted}) {
    SCOPED_TRACE(failure);
    PrinterSet printers(3);
    DemoCopy demo;
    demo.Configure(printers.Config());
    demo.WriteTable("zovur/work/printsvr.KUV", printers.Table());
    StartupRun run;
    auto handover = std::make_shared<HandOverSignal>();
    run.prepare = [failure, handover](CKUVApp& app) {
      // A 20 ms hand-over wait keeps the untaken slot from slowing the test.
      app.handover_wait_ms = 20;
      if (failure == neverTakes) {
        // Whichever spooler finds slot 1 offered leaves it there.
        app.spool_thread = handover->Signalling([] {
          if (port_slot != 1) RecordingSpooler();
        });
        // Wraps start-up's own starter, which is captured before it is replaced.
        app.start_thread = handover->Waiting(app.start_thread);
      } else {
        app.spool_thread = handover->Signalling(RecordingSpooler);
        auto calls = std::make_shared<int>(0);
        auto start = handover->Waiting(app.start_thread);
        app.start_thread = [calls, start](std::function<void()> body) {
          // The first call returns false without starting the slot-1 spooler; every later call is
          // passed on.
          return (*calls)++ > 0 && start(std::move(body));
        };
      }
    };
    run.main_window = [](StartupReport& r) { r["taken"] = Taken(); };
    StartupReport r = RunStartup(demo, run);
    EXPECT_EQ(r["outcome"], std::to_string(CKUVApp::finished));
    // Slot 0 stays closed because COM1 has no device, slot 1 is closed after the failed hand-over,
    // and slots 2 and 3 open.
    EXPECT_EQ(r["ports"], "001100000");
    EXPECT_EQ(r["taken"], "2:02;3:03;");
    EXPECT_EQ(r["handover"], "0,");
  }
}

}  // namespace
