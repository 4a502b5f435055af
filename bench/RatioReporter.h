#pragma once
// A console reporter of Google Benchmark that keeps every run's time, so a program can
// print ratios of its cases after the table, and a runner that repeats the cases until
// the ratio it is judged by holds still.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/system/Measuring.h"

// The allocator fixed for a benchmark program, before anything is allocated.
inline void SteadyAllocatorForBench() { FixAllocatorForMeasuring(); }

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
        samples[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        cpu[r.benchmark_name()].push_back(r.GetAdjustedCPUTime());
        auto items = r.counters.find("items_per_second");
        if (items != r.counters.end()) rates[r.benchmark_name()] = items->second;
        for (const auto& [name, counter] : r.counters) counters[r.benchmark_name()][name].push_back(counter.value);
      }
    // With repetitions the table shows their mean, median and spread, not each one.
    std::vector<Run> shown;
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate || r.repetitions <= 1) shown.push_back(r);
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }
  std::map<std::string, double> times;  // adjusted real time by benchmark name (the last run)
  std::map<std::string, double> rates;  // items per second, where a case counts items
  std::map<std::string, std::vector<double>> samples;  // every repetition's time, in run order
  std::map<std::string, std::vector<double>> cpu;      // every repetition's CPU time, in run order
  // every repetition's value of each counter the case sets, by case and counter name
  std::map<std::string, std::map<std::string, std::vector<double>>> counters;
};

namespace steady {

// The median of values (0 for none).
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The ratios of the i-th repetition of num to the i-th of den. Repetitions are
// interleaved, so each pair ran under the same load.
inline std::vector<double> PairRatios(const RatioReporter& r, const std::string& num, const std::string& den) {
  std::vector<double> ratios;
  const auto a = r.samples.find(num), b = r.samples.find(den);
  if (a == r.samples.end() || b == r.samples.end()) return ratios;
  for (size_t i = 0; i < a->second.size() && i < b->second.size(); ++i)
    if (b->second[i] > 0) ratios.push_back(a->second[i] / b->second[i]);
  return ratios;
}

// Half the distance between the quartiles, as a share of the median.
inline double Spread(std::vector<double> values) {
  if (values.size() < 4) return 1;
  std::sort(values.begin(), values.end());
  const double q1 = values[values.size() / 4], q3 = values[(values.size() * 3) / 4];
  const double m = Median(values);
  return m > 0 ? (q3 - q1) / 2 / m : 1;
}

// Runs every registered case in rounds of interleaved repetitions until the ratio of
// each pair (num over den) has a spread of at most 5 % of its median, or rounds end.
// Options given on the command line win over these defaults.
inline void RunUntilSteady(int argc, char** argv, RatioReporter* reporter,
                           const std::vector<std::pair<std::string, std::string>>& pairs, int rounds = 6) {
  std::vector<std::string> given(argv, argv + argc);
  auto has = [&](const std::string& flag) {
    return std::any_of(given.begin(), given.end(), [&](const std::string& a) { return a.rfind(flag, 0) == 0; });
  };
  std::vector<std::string> args = given;
  if (!has("--benchmark_repetitions")) args.push_back("--benchmark_repetitions=3");
  if (!has("--benchmark_enable_random_interleaving")) args.push_back("--benchmark_enable_random_interleaving=true");
  std::vector<char*> ptrs;
  for (std::string& a : args) ptrs.push_back(a.data());
  int n = static_cast<int>(ptrs.size());
  benchmark::Initialize(&n, ptrs.data());
  for (int round = 1; round <= rounds; ++round) {
    benchmark::RunSpecifiedBenchmarks(reporter);
    bool steady = round >= 2;
    for (const auto& [num, den] : pairs) steady = steady && Spread(PairRatios(*reporter, num, den)) <= 0.05;
    if (steady) break;
  }
}

// Prints the median ratio of num over den, its quartile spread and range, and the goal.
inline void PrintRatio(const RatioReporter& r, const std::string& num, const std::string& den, const char* label,
                       double goal) {
  const std::vector<double> ratios = PairRatios(r, num, den);
  if (ratios.empty()) return;
  const double median = Median(ratios);
  std::printf("%s: %.2fx median of %zu repetitions, spread +-%.1f%%, range %.2f-%.2f (goal: %gx or less) %s\n", label,
              median, ratios.size(), Spread(ratios) * 100, *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()), goal, median <= goal ? "met" : "NOT met");
}

}  // namespace steady
