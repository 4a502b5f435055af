// The day close on a generated day (bills of 10 order lines, 2 tastes and 1.2 payments
// each: 50,000 and then 500,000 order lines) with the question answered and the bill
// printer's pseudo-terminal drained at full speed, beside copying the five day files with
// the file layer's copy. Prints both times, their ratio with its spread, and the close's
// CPU time a line at both sizes, split into user and system time for the close and the
// copy alike. Usage: close_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/RatioReporter.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Ports.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Measuring.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "storage/Dbf.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tools/demo/DemoInstallation.h"

namespace {

int kBills = 5000;  // set for each size measured
constexpr int kLinesPerBill = 10;
const char* const kLogs[] = {"bill_log.KUV", "food_log.KUV", "feel_log.KUV", "work_log.KUV", "pay_log.KUV"};
const char* const kDishes[] = {"0101", "0102", "0207", "0303", "0403", "0501", "0702", "0801"};

std::string Day(const char* file) { return "Y:\\zovur\\day\\" + std::string(file); }

// Appends n records made by fill(record, i) to a log, in runs as large as one append
// takes; a log that does not end up holding them all stops the benchmark out loud.
template <typename Fill>
void Generate(const char* log, int n, Fill fill) {
  CDbf t;
  if (t.Open(Day(log)) != 0) {
    std::fprintf(stderr, "%s not opened\n", log);
    std::exit(1);
  }
  const long before = static_cast<long>(t.ReadCount());
  for (int from = 0; from < n; from += CDbf::kMaxAppend) {
    const int run = std::min(n - from, CDbf::kMaxAppend);
    std::string all;
    for (int i = from; i < from + run; ++i) {
      std::string rec = t.BlankRecord();
      fill(t, &rec, i);
      all += rec;
    }
    t.AppendRecords(all, run);
  }
  if (static_cast<long>(t.ReadCount()) != before + n) {
    std::fprintf(stderr, "%s holds %ld records, not the %ld generated\n", log, static_cast<long>(t.ReadCount()),
                 before + n);
    std::exit(1);
  }
}

std::string No(int bill) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", bill + 1);
  return text;
}

void GenerateDay() {
  // The demo's own day gives way to the generated one.
  for (const char* log : {"bill", "food", "feel", "work", "pay"}) {
    std::string empty;
    ReadWholeFile(Day((std::string(log) + "_tmp.KUV").c_str()), &empty);
    WriteWholeFile(Day((std::string(log) + "_log.KUV").c_str()), empty);
  }
  Generate("bill_log.KUV", kBills, [](CDbf& t, std::string* r, int i) {
    t.FillString(r, "bill_no", No(i));
    t.FillString(r, "room_no", "A01");
    t.FillString(r, "bill_date", "2026.12.11");
    t.FillString(r, "bill_time", "12:00:00");
    t.FillString(r, "work_no", "0001");
    t.FillInt(r, "bill_mode", i % 100 == 7 ? 1 : i % 100 == 8 ? 2 : 0);
    t.FillInt(r, "bill_sum", 12000);
    t.FillInt(r, "pay_sum", 12000);
    t.FillInt(r, "book_amt", 12000);
    t.FillInt(r, "poll", 4);
  });
  Generate("food_log.KUV", kBills * kLinesPerBill, [](CDbf& t, std::string* r, int i) {
    const int bill = i / kLinesPerBill;
    const char* dish = kDishes[i % 8];
    t.FillString(r, "bill_no", No(bill));
    t.FillString(r, "food_no", dish);
    t.FillString(r, "kind_no", std::string(dish).substr(0, 2));
    t.FillString(r, "food_namc", "菜品");
    t.FillInt(r, "amount", 1 + i % 3);
    t.FillInt(r, "money", 1200);
    t.FillInt(r, "bill_mode", bill % 100 == 7 ? 1 : bill % 100 == 8 ? 2 : 0);
  });
  Generate("feel_log.KUV", kBills * 2, [](CDbf& t, std::string* r, int i) {
    t.FillString(r, "bill_no", No(i / 2));
    t.FillString(r, "feel_namc", "微辣");
  });
  Generate("pay_log.KUV", kBills + kBills / 5, [](CDbf& t, std::string* r, int i) {
    t.FillString(r, "bill_no", No(i % kBills));
    t.FillString(r, "pay_no", i < kBills ? "1001" : "4001");
    t.FillInt(r, "pay_sum", i < kBills ? 12000 : 0);
    t.FillInt(r, "pay_money", i < kBills ? 12000 : 0);
  });
}

struct Bench {
  TempDir dir;
  Pty printer;
  std::string logs[5];
  std::string accounts;
  std::atomic<bool> stop{false};
  std::thread drain;

  explicit Bench(int bills) {
    kBills = bills;
    std::string error;
    if (!demo::BuildDemoInstallation(KUV_DATA_DIR, dir.path(), &error)) {
      std::fprintf(stderr, "demo installation: %s\n", error.c_str());
      std::exit(1);
    }
    const std::string link = dir / "COM1";
    if (printer.slave().empty() || ::symlink(printer.slave().c_str(), link.c_str()) != 0) std::exit(1);
    StationConfig::LoadText("drive.Y = " + dir.path() + "\nport.COM1 = " + link + "\n");
    billport = "COM1";
    run_path = "Y:\\zovur\\run";
    food_path = "Y:\\zovur\\food";
    day_path = "Y:\\zovur\\day";
    work_path = "Y:\\zovur\\work";
    tmp_path = "Y:\\zovur\\tmp";
    his_path = "Y:\\zovur\\history";
    station_no = "0001";
    shop_jc = "快味小馆";
    ui::SetResourceFolder(dir.path() + "/res");
    ui::SetResourceSpace("kuv");
    ui::headless::Use();
    for (auto [image, file] : {std::pair{&images.food, "Y:\\zovur\\food\\food.KUV"},
                               {&images.foodgrp, "Y:\\zovur\\food\\foodgrp.KUV"},
                               {&images.foodkind, "Y:\\zovur\\food\\foodkind.KUV"},
                               {&images.payment, "Y:\\zovur\\work\\payment.KUV"},
                               {&images.showmsg, "Y:\\zovur\\work\\showmsg.KUV"},
                               {&images.bill_buffer, "Y:\\zovur\\work\\printinf.KUV"}})
      CProc::LoadFileImage(image, file, 1);
    GenerateDay();
    for (int i = 0; i < 5; ++i) ReadWholeFile(Day(kLogs[i]), &logs[i]);
    ReadWholeFile(run_path + "\\accounts.KUV", &accounts);
    // The drain waits for bytes a short while at a time, so it sees the stop flag
    // whether or not the close ever printed.
    drain = std::thread([this] {
      while (!stop.load()) printer.Drain(50);
    });
  }
  ~Bench() {
    stop = true;
    port_handles[kBillPortSlot].Close();
    printer.CloseMaster();
    drain.join();
  }
  // The generated day back in place, with no history. The backup copies of the tables a
  // business day changes (its counters and the tables the close resets) differ from
  // today's, as a day-old backup does, so the close replaces them as on a real day and
  // not only after the closes run here.
  void Restore() {
    for (int i = 0; i < 5; ++i) WriteWholeFile(Day(kLogs[i]), logs[i]);
    WriteWholeFile(run_path + "\\accounts.KUV", accounts);
    std::filesystem::remove_all(dir / "zovur/history");
    std::filesystem::create_directory(dir / "zovur/history");
    for (const std::string& table : {run_path + "\\accounts.KUV", run_path + "\\readroom.KUV",
                                     run_path + "\\workroom.KUV", food_path + "\\foodnum.KUV"}) {
      const std::string backup = table.substr(0, table.rfind('\\')) + ".bak" + table.substr(table.rfind('\\'));
      std::string bytes;
      if (!ReadWholeFile(table, &bytes) || bytes.size() < 4) std::exit(1);
      bytes[3] = static_cast<char>(bytes[3] == 1 ? 2 : 1);  // the header's day of the last update
      if (GetFileAttributes(backup) != kNoFile && !WriteWholeFile(backup, bytes)) std::exit(1);
    }
  }
};

Bench* bench = nullptr;

// The process's user and system CPU time spent in the timed parts, a line, as counters.
struct CpuSplit {
  CpuTimes spent;
  CpuTimes from;
  void Start() { from = ProcessCpuTimes(); }
  void Stop() {
    const CpuTimes now = ProcessCpuTimes();
    spent.user += now.user - from.user;
    spent.system += now.system - from.system;
  }
  void Report(benchmark::State& state) const {
    const double lines = static_cast<double>(state.iterations()) * kBills * kLinesPerBill;
    state.counters["user_us_a_line"] = spent.user * 1e6 / lines;
    state.counters["sys_us_a_line"] = spent.system * 1e6 / lines;
  }
};

void EndOfDay(benchmark::State& state) {
  CProc proc;
  CpuSplit split;
  for (auto _ : state) {
    state.PauseTiming();
    bench->Restore();
    ui::headless::Key(VK_RETURN);
    state.ResumeTiming();
    split.Start();
    proc.EndOfDay();
    split.Stop();
  }
  split.Report(state);
  CDbf bills;
  if (bills.Open(Day("bill_log.KUV")) != 0 || bills.ReadCount() != 0 ||
      GetFileAttributes("Y:\\zovur\\history\\2024\\06\\01\\bill_log.KUV") == kNoFile)
    state.SkipWithError("the close did not run to its end");
  state.SetItemsProcessed(state.iterations() * kBills * kLinesPerBill);
}

void CopyDayFiles(benchmark::State& state) {
  std::filesystem::create_directories(bench->dir / "copy");
  bench->Restore();
  CpuSplit split;
  split.Start();
  for (auto _ : state)
    for (const char* log : kLogs) CopyFile(Day(log), "Y:\\copy\\" + std::string(log), false);
  split.Stop();
  split.Report(state);
  state.SetItemsProcessed(state.iterations() * kBills * kLinesPerBill);
}

// The median of a counter over a case's repetitions (0 when it has none).
double MedianCounter(const RatioReporter& r, const std::string& name, const char* counter) {
  const auto found = r.counters.find(name);
  if (found == r.counters.end()) return 0;
  const auto values = found->second.find(counter);
  return values == found->second.end() ? 0 : steady::Median(values->second);
}

}  // namespace

int main(int argc, char** argv) {
  SteadyAllocatorForBench();
  double cpuPerLine[2] = {0, 0};
  // user and system microseconds a line, of the close [0] and the copy [1], at each size
  double user[2][2] = {{0, 0}, {0, 0}}, system[2][2] = {{0, 0}, {0, 0}};
  const int sizes[] = {5000, 50000};
  for (int k = 0; k < 2; ++k) {
    Bench b(sizes[k]);
    bench = &b;
    const std::string lines = std::to_string(sizes[k] * kLinesPerBill) + "_lines";
    const std::string close = "EndOfDay/" + lines, copy = "CopyDayFiles/" + lines;
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark(close.c_str(), EndOfDay)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(copy.c_str(), CopyDayFiles)->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    steady::RunUntilSteady(argc, argv, &reporter, {{close, copy}});
    steady::PrintRatio(reporter, close, copy, ("EndOfDay / copying the day files, " + lines).c_str(), 3);
    const auto cpu = reporter.cpu.find(close);
    if (cpu != reporter.cpu.end()) cpuPerLine[k] = steady::Median(cpu->second) / (sizes[k] * kLinesPerBill);
    for (int c = 0; c < 2; ++c) {
      user[c][k] = MedianCounter(reporter, c == 0 ? close : copy, "user_us_a_line");
      system[c][k] = MedianCounter(reporter, c == 0 ? close : copy, "sys_us_a_line");
    }
    bench = nullptr;
  }
  if (cpuPerLine[0] > 0 && cpuPerLine[1] > 0)
    std::printf("EndOfDay CPU time a line: %.3f us at 50,000 lines, %.3f us at 500,000 (%.2fx; in proportion to "
                "the lines at 1x)\n",
                cpuPerLine[0] * 1000, cpuPerLine[1] * 1000, cpuPerLine[1] / cpuPerLine[0]);
  for (int c = 0; c < 2; ++c) {
    if (user[c][0] <= 0 || user[c][1] <= 0 || system[c][0] <= 0 || system[c][1] <= 0) continue;
    std::printf("%s CPU a line, user + system: %.3f + %.3f us at 50,000 lines, %.3f + %.3f us at 500,000 (user "
                "%.2fx, system %.2fx)\n",
                c == 0 ? "EndOfDay" : "CopyDayFiles", user[c][0], system[c][0], user[c][1], system[c][1],
                user[c][1] / user[c][0], system[c][1] / system[c][0]);
  }
  benchmark::Shutdown();
  return 0;
}
