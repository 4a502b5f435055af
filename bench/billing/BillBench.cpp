// The bill computation on bills of 1,000 and 10,000 order lines (a per-category discount
// type, single-item discounts on) beside one plain pass that reads the money of every
// line: computed again, and fresh as a station computes a bill it has just loaded.
// Prints the times and their ratios. Usage: bill_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "storage/MemDbf.h"
#include "tools/kuvtab/KuvTable.h"

namespace {

const int kSizes[] = {1000, 10000};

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

// A bill's two files as stored before its first computation.
struct StoredBill {
  std::string bill, food;
};
StoredBill stored[2];  // by kSizes

// The demo's tables and a bill of the given lines of every kind: plain dishes of each
// category and discount level, charged or not, single-item discounts, set meals with
// their members.
StoredBill BuildBill(int lines) {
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
  for (int i = 0; i < lines; ++i) {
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
  return {images.cur_bill.Bytes(), images.cur_food.Bytes()};
}

// Loads the stored bill as a station loads a room's files: each read lands in the storage
// the image's last reload left.
void LoadBill(const StoredBill& bill) {
  for (auto [image, bytes] : {std::pair{&images.cur_bill, &bill.bill}, std::pair{&images.cur_food, &bill.food}}) {
    std::string block = image->TakeSpare();
    block.assign(*bytes);
    image->Replace(std::move(block));
  }
}

// A bill computed again, as each change of its lines computes it.
void ComputeBill(benchmark::State& state, int size) {
  LoadBill(stored[size]);
  CProc proc;
  proc.ComputeBill(false);
  for (auto _ : state) benchmark::DoNotOptimize(proc.ComputeBill(false));
  state.SetItemsProcessed(state.iterations() * kSizes[size]);
}

// The first computation of a bill just loaded: every discountable line's discount and
// the bill's totals are written.
void ComputeFreshBill(benchmark::State& state, int size) {
  CProc proc;
  for (auto _ : state) {
    state.PauseTiming();
    LoadBill(stored[size]);
    state.ResumeTiming();
    benchmark::DoNotOptimize(proc.ComputeBill(false));
  }
  state.SetItemsProcessed(state.iterations() * kSizes[size]);
}

void PlainPass(benchmark::State& state, int size) {
  LoadBill(stored[size]);
  CMemDbf food;
  food.Attach(&images.cur_food);
  for (auto _ : state) {
    int64_t sum = 0;
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) sum += food.GetMoney("money");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSizes[size]);
}

}  // namespace

int main(int argc, char** argv) {
  SteadyAllocatorForBench();
  feature.single = 1;
  user_no = "0000100001";
  images.agiotype.Replace(DataTable("work/agiotype.csv"));
  images.foodagio.Replace(DataTable("food/foodagio.csv"));
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int size = 0; size < 2; ++size) {
    stored[size] = BuildBill(kSizes[size]);
    const std::string lines = std::to_string(kSizes[size]) + "_lines";
    const std::string again = "ComputeBill/" + lines, fresh = again + "_first_time", plain = "PlainPass/" + lines;
    benchmark::RegisterBenchmark(again.c_str(), ComputeBill, size)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(fresh.c_str(), ComputeFreshBill, size)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(plain.c_str(), PlainPass, size)->Unit(benchmark::kMicrosecond);
    pairs.emplace_back(again, plain);
    pairs.emplace_back(fresh, plain);
  }
  RatioReporter reporter;
  steady::RunUntilSteady(argc, argv, &reporter, pairs);
  for (const auto& [num, den] : pairs) steady::PrintRatio(reporter, num, den, (num + " / plain pass").c_str(), 3);
  benchmark::Shutdown();
  return 0;
}
