// The spooler's throughput to the printer stand-in at 19200 baud, as a ratio of the
// line rate (1920 bytes a second): while one large job is held, three rounds quiet and
// three with two busy loops beside it (pin the program to two cores to share them:
// taskset -c 2,3), and over a queue of tickets with the search spacing between jobs.
// Usage: spooler_bench [DATADIR]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/Spooler.h"
#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "tools/demo/DemoInstallation.h"
#include "tools/printer/StandIn.h"

namespace fs = std::filesystem;

namespace {

double NowMs() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void SaveJob(CProc& proc, int lines) {
  printline::Document doc(images.ticket_buffer);
  doc.Start();
  doc.Add("  0 5", "A01   bench");
  doc.Add("  0 4", "A01   bench");
  for (int i = 0; i < lines; ++i) doc.Add("  8 1", "0123456789012345678901234567890123456789");
  doc.Add(" -1-1");
  proc.SavePrintJob(&images.ticket_buffer, "01", "bench");
}

// Passes the spooler on its own thread until the stand-in has read want bytes; the bytes
// per second. The time is taken as the printer gets the bytes, not when a pass returns
// (an idle pass sleeps up to a second). heldOnly: from the first byte read, else from now.
double Run(spool::Spooler& spooler, printer::StandIn& stand, size_t want, bool heldOnly, double* seconds) {
  std::atomic<bool> stop{false};
  std::thread passes([&] {
    while (!stop) spooler.Pass();
  });
  double from = NowMs();
  size_t base = 0, got = 0;
  bool started = !heldOnly;
  while ((got = stand.Count()) < want && NowMs() - from < 600000) {
    if (!started && got > 0) {
      from = NowMs();
      base = got;
      started = true;
    }
    ::usleep(1000);
  }
  const double end = NowMs();
  stop = true;
  passes.join();
  *seconds = (end - from) / 1000.0;
  return static_cast<double>(got - base) / *seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = argc > 1 ? argv[1] : KUV_DATA_DIR;
  const std::string root = fs::temp_directory_path() / ("spooler_bench." + std::to_string(getpid()));
  std::string error;
  if (!demo::BuildDemoInstallation(data, root, &error)) {
    std::fprintf(stderr, "spooler_bench: %s\n", error.c_str());
    return 1;
  }
  StationConfig::LoadText("drive.Y = " + root + "\nport.COM2 = " + root + "/COM2\n");
  work_path = "Y:\\zovur\\work";
  run_path = "Y:\\zovur\\run";
  prn_path = "Y:\\zovur\\print";
  hzk_path = "Y:\\zovur\\hzk";
  station_no = "0001";
  CProc::LoadFileImage(&images.printsvr, "Y:\\zovur\\work\\printsvr.KUV", 1);
  CProc::LoadFileImage(&images.printer, "Y:\\zovur\\work\\printer.KUV", 1);
  CProc::LoadFileImage(&images.ticket_buffer, "Y:\\zovur\\work\\printinf.KUV", 1);
  CProc proc;
  constexpr double kLineRate = 19200 / 10.0;
  for (int busy : {0, 2}) {
    // Loops that keep the cores busy, as other programs on a loaded station do.
    std::atomic<bool> stopBusy{false};
    std::vector<std::thread> loops;
    for (int b = 0; b < busy; ++b)
      loops.emplace_back([&] {
        volatile unsigned long spin = 0;
        while (!stopBusy.load(std::memory_order_relaxed)) spin = spin + 1;
      });
    std::vector<double> shares;
    for (int round = 0; round < 3; ++round) {
      printer::StandIn stand(root + "/COM2", 19200);
      SerialPort port;
      port.Open("COM2", 19200);
      SaveJob(proc, 400);  // one job of about 19 KB
      spool::Spooler spooler(port, "01");
      spooler.Start();
      while (!spooler.holding()) spooler.Pass();
      double seconds = 0;
      const double rate = Run(spooler, stand, 18000, true, &seconds);
      shares.push_back(100.0 * rate / kLineRate);
    }
    stopBusy = true;
    for (std::thread& t : loops) t.join();
    std::sort(shares.begin(), shares.end());
    std::printf("held job, %d busy loops: %.1f%% of the line rate median of 3, range %.1f-%.1f%% (goal 95%% or more) "
                "%s\n",
                busy, shares[1], shares.front(), shares.back(), shares[1] >= 95 ? "met" : "NOT met");
  }
  {
    printer::StandIn stand(root + "/COM2", 19200);
    SerialPort port;
    port.Open("COM2", 19200);
    for (int i = 0; i < 12; ++i) SaveJob(proc, 10);  // a queue of small tickets
    spool::Spooler spooler(port, "01");
    spooler.Start();
    double seconds = 0;
    const double rate = Run(spooler, stand, 12 * 700, false, &seconds);
    std::printf("ticket queue: %.0f bytes/s in %.1f s, %.1f%% of the line rate (searches 4 s apart)\n", rate,
                seconds, 100.0 * rate / kLineRate);
  }
  fs::remove_all(root);
  return 0;
}
