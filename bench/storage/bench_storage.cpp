// Equality search through the block index against the linear Locate, field reads of the
// image cursor, and disk appends with one and with four writer processes.
// Prints the index-to-linear ratio of every search case at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// Zero-padded to eight digits to fill the 8-character FOOD_NO field exactly, so text order equals
// numeric order. For example, 42 gives "00000042".
std::string Code(int i) {
  char s[16];
  std::snprintf(s, sizeof s, "%08d", i);
  return s;
}

// The one layout shared by the search, field-read and append cases: an 8-character code, a
// 20-character name, an 8-wide number and a one-character logical.
DbfImage FoodTable() {
  return DbfImage({{"FOOD_NO", 'C', 8}, {"NAME", 'C', 20}, {"PRICE", 'N', 8}, {"ONSALE", 'L', 1}});
}

// n foods; codes in table order (1..n) or shuffled.
std::string Foods(int n, bool randomOrder) {
  std::vector<int> codes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) codes[static_cast<size_t>(i)] = i + 1;
  // A fixed seed gives the same shuffled layout on every run and to both the index and linear
  // cases, so their times can be compared.
  if (randomOrder) std::shuffle(codes.begin(), codes.end(), std::mt19937(42));
  DbfImage t = FoodTable();
  // Each row's price is c % 500, and ONSALE is "F" when c is a multiple of 3. For example, code 6
  // gives price "6" and "F", while code 7 gives "T".
  for (int c : codes) t.Add({Code(c), "dish " + std::to_string(c), std::to_string(c % 500), c % 3 ? "T" : "F"});
  return t.Bytes();
}

// Each iteration times one lookup of a random existing code. Both the index and linear variants
// draw from the same seeded sequence, so they search for the same codes in the same order.
void Search(benchmark::State& state, int n, bool randomOrder, bool byIndex) {
  CMemFile image(Foods(n, randomOrder));
  CMemDbf dbf;
  dbf.Attach(&image, 0);
  if (byIndex) dbf.LocateByIndex("FOOD_NO", '=', Code(1));  // build outside the timing
  std::mt19937 rng(7);
  int found = 0;
  for (auto _ : state) {
    // rng() % n gives 0..n-1, and the +1 maps it onto 1..n, which is exactly the range Foods
    // wrote, so every code searched for exists.
    std::string code = Code(static_cast<int>(rng() % static_cast<unsigned>(n)) + 1);
    // Every search starts from record 1, so each iteration begins at the same place no matter
    // where the previous match landed.
    dbf.Go(1);
    int r = byIndex ? dbf.LocateByIndex("FOOD_NO", '=', code) : dbf.Locate("FOOD_NO", '=', code);
    found += r == 0;
    benchmark::DoNotOptimize(r);
  }
  // A single miss marks the whole case as an error, so no time is reported for searches that did
  // not find their code.
  if (found != static_cast<int>(state.iterations())) state.SkipWithError("a code was not found");
  state.SetItemsProcessed(state.iterations());
}

// Walks the 10000 records in order and wraps back to the top at end of table, so the loop can run
// any number of iterations.
void FieldReads(benchmark::State& state) {
  CMemFile image(Foods(10000, false));
  CMemDbf dbf;
  dbf.Attach(&image, 0);
  int64_t reads = 0;
  dbf.GoTop();
  for (auto _ : state) {
    if (dbf.IsEof()) dbf.GoTop();
    benchmark::DoNotOptimize(dbf.GetString("FOOD_NO"));
    benchmark::DoNotOptimize(dbf.GetString("NAME"));
    benchmark::DoNotOptimize(dbf.GetInt("PRICE"));
    benchmark::DoNotOptimize(dbf.GetBool("ONSALE"));
    // Four reads per iteration, so the items-per-second figure counts field reads, not records.
    reads += 4;
    dbf.Skip(1);
  }
  state.SetItemsProcessed(reads);
}

// Each writer opens the shared table and appends records under the header lock, each
// followed by a field write under the write lock; 0, or the number of field writes that
// did not happen (at most 100).
constexpr int kAppendsPerWriter = 2000;

int AppendRecords(const std::string& path, int count, int writer) {
  CDbf dbf;
  // An open failure returns 100, the same as the cap, so the parent's nonzero check treats it like
  // a run of lost writes.
  if (dbf.Open(path, false) != 0) return 100;
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    dbf.AppendBlank();
    // Writer w numbers its codes from w * 1000000. For example, writer 2's fifth record gets
    // "02000004", so codes from different writers stay distinct while i stays below 1000000.
    if (!dbf.SetString("FOOD_NO", Code(writer * 1000000 + i))) ++lost;
  }
  return std::min(lost, 100);
}

void DiskAppends(benchmark::State& state, int writers) {
  TempDir dir;
  const std::string path = dir / "food.KUV";
  int64_t appended = 0;
  for (auto _ : state) {
    // Rewriting the empty table at the start of each iteration resets it to zero records. The
    // record count checked after the loop relies on this.
    FoodTable().WriteTo(path);
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int w = 0; w < writers; ++w)
      children.push_back(std::make_unique<ChildProcess>([&path, w] { return AppendRecords(path, kAppendsPerWriter, w); }));
    for (auto& c : children)
      if (c->Wait() != 0) state.SkipWithError("a writer failed or lost a field write");
    appended += static_cast<int64_t>(writers) * kAppendsPerWriter;
  }
  // Only the last iteration's table is checked. It must hold exactly writers × 2000 records, for
  // example 8000 with four writers; any other count fails the case.
  CDbf check;
  if (check.Open(path, false) != 0 || check.RecordCount() != static_cast<uint32_t>(writers * kAppendsPerWriter))
    state.SkipWithError("appends were lost");
  state.SetItemsProcessed(appended);
}

}  // namespace

// Registers twelve search cases, covering three sizes, two orders, and linear versus index. Their
// names follow "Locate/<kind>/<order>/<n>", which the summary below rebuilds to look up the times.
int main(int argc, char** argv) {
  const char* orders[] = {"table_order", "random_order"};
  for (int n : {1000, 10000, 100000})
    for (int o = 0; o < 2; ++o)
      for (int byIndex = 0; byIndex < 2; ++byIndex) {
        std::string name = std::string("Locate/") + (byIndex ? "index/" : "linear/") + orders[o] + "/" + std::to_string(n);
        benchmark::RegisterBenchmark(name.c_str(), [n, o, byIndex](benchmark::State& s) { Search(s, n, o == 1, byIndex == 1); });
      }
  benchmark::RegisterBenchmark("FieldReads/10000", FieldReads);
  // Real time is used because the work runs in child processes, and Google Benchmark's default CPU
  // timer measures only the calling process. Three fixed iterations keep the disk runs short.
  benchmark::RegisterBenchmark("DiskAppends/1_writer", [](benchmark::State& s) { DiskAppends(s, 1); })
      ->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DiskAppends/4_writers", [](benchmark::State& s) { DiskAppends(s, 4); })
      ->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nindex speed-up over linear search (linear time / index time):\n");
  for (int n : {1000, 10000, 100000})
    for (const char* order : orders) {
      std::string suffix = std::string(order) + "/" + std::to_string(n);
      auto lin = reporter.times.find("Locate/linear/" + suffix);
      auto idx = reporter.times.find("Locate/index/" + suffix);
      // A case missing from the reporter, for example one left out by a command-line filter, is
      // skipped, and so is one with a zero index time, to avoid dividing by zero.
      if (lin == reporter.times.end() || idx == reporter.times.end() || idx->second <= 0) continue;
      std::printf("  %-14s %7d records: %8.1fx\n", order, n, lin->second / idx->second);
    }
  // These names include the suffixes Google Benchmark appends for Iterations(3) and UseRealTime.
  // The printed share is four over one: for example, 3000/s against 2000/s prints 150%.
  auto one = reporter.rates.find("DiskAppends/1_writer/iterations:3/real_time");
  auto four = reporter.rates.find("DiskAppends/4_writers/iterations:3/real_time");
  if (one != reporter.rates.end() && four != reporter.rates.end() && one->second > 0)
    std::printf("\nappends with a field write, %d per writer: one writer %.0f/s, four writers %.0f/s together: %.0f%% of one\n",
                kAppendsPerWriter, one->second, four->second, 100.0 * four->second / one->second);
  benchmark::Shutdown();
  return 0;
}
