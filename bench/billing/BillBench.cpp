// The bill computation on a bill of 10,000 order lines (a per-category discount type,
// single-item discounts on) beside one plain pass that reads the money of every line.
// Prints both times and their ratio. Usage: bill_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/RatioReporter.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "storage/MemDbf.h"
#include "tools/kuvtab/KuvTable.h"

namespace {

constexpr int kLines = 10000;

// A table of the installation data (relative to data/), as kuvtab builds it.
std::string DataTable(const std::string& relative) {
  std::ifstream in(std::string(KUV_DATA_DIR) + "/" + relative);
  std::stringstream csv;
  csv << in.rdbuf();
  kuvtab::Table table;
  std::string error, bytes;
  if (!kuvtab::TableFromCsv(csv.str(), &table, &error) ||
      !kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error)) {
    std::fprintf(stderr, "%s: %s\n", relative.c_str(), error.c_str());
    std::exit(1);
  }
  return bytes;
}

// The demo's tables and a bill of kLines lines of every kind: plain dishes of each
// category and discount level, charged or not, single-item discounts, set meals with
// their members.
void BuildBill() {
  images.agiotype.Replace(DataTable("work/agiotype.csv"));
  images.foodagio.Replace(DataTable("food/foodagio.csv"));
  images.cur_bill.Replace(DataTable("day/bill_tmp.csv"));
  images.cur_food.Replace(DataTable("day/food_tmp.csv"));
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  bill.AppendBlank();
  bill.SetString("room_no", "A01");
  bill.SetString("agio_no", "06");  // per category from foodagio.KUV
  bill.SetMoney("agio_level", 3);
  bill.SetMoney("charge", 1);
  bill.SetMoney("chargerate", 10);
  bill.SetMoney("agio_bamt", 500);

  CMemDbf food;
  food.Attach(&images.cur_food);
  for (int i = 0; i < kLines; ++i) {
    food.AppendBlank();
    const std::string kind = "0" + std::to_string(1 + i % 8);
    food.SetString("kind_no", kind);
    food.SetMoney("money", 1000 + (i * 37) % 9000);
    food.SetMoney("agio_no", i % 5);
    food.SetMoney("charge", i % 3 != 0);
    if (i % 50 == 0) {
      food.SetMoney("food_mode", 2);
      food.SetMoney("bill_money", 8800);
    } else if (i % 50 < 4) {
      food.SetString("food_grp", "0801");
    } else if (i % 20 == 7) {
      food.SetMoney("agio_sfood", 150);
      food.SetMoney("agio_rate", 10);
    }
  }
}

void ComputeBill(benchmark::State& state) {
  CProc proc;
  for (auto _ : state) benchmark::DoNotOptimize(proc.ComputeBill(false));
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The first computation of a bill writes every discountable line's discount.
void ComputeFreshBill(benchmark::State& state) {
  CProc proc;
  CMemDbf food;
  food.Attach(&images.cur_food);
  for (auto _ : state) {
    state.PauseTiming();
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) food.SetMoney("agio_ramt", 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(proc.ComputeBill(false));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void PlainPass(benchmark::State& state) {
  CMemDbf food;
  food.Attach(&images.cur_food);
  for (auto _ : state) {
    int64_t sum = 0;
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) sum += food.GetMoney("money");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

int main(int argc, char** argv) {
  feature.single = 1;
  user_no = "0000100001";
  BuildBill();
  benchmark::RegisterBenchmark("ComputeBill/10000_lines", ComputeBill)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("ComputeBill/10000_lines_first_time", ComputeFreshBill)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PlainPass/10000_lines", PlainPass)->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  const std::string plain = "PlainPass/10000_lines";
  steady::RunUntilSteady(argc, argv, &reporter,
                         {{"ComputeBill/10000_lines", plain}, {"ComputeBill/10000_lines_first_time", plain}});
  for (const char* name : {"ComputeBill/10000_lines", "ComputeBill/10000_lines_first_time"})
    steady::PrintRatio(reporter, name, plain, (std::string(name) + " / plain pass").c_str(), 3);
  benchmark::Shutdown();
  return 0;
}
