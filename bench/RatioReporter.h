#pragma once
// A console reporter of Google Benchmark that keeps every run's time, so a program can
// print ratios of its cases after the table.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
        auto items = r.counters.find("items_per_second");
        if (items != r.counters.end()) rates[r.benchmark_name()] = items->second;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;  // adjusted real time by benchmark name
  std::map<std::string, double> rates;  // items per second, where a case counts items
};
