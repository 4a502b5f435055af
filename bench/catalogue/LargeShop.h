#pragma once
// The benchmarks' measuring helpers and their large shop: the front end's catalogue tables at the size of a
// big restaurant, generated into a drive root (root/zovur/<folder>/<file>).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Field {
  const char* name;
  char type;
  int length;
};

// A dBASE table of n records built from a row function.
std::string BuildTable(const std::vector<Field>& fields, int n,
                       const std::function<std::string(int row, int field)>& value);
void WriteLocal(const std::string& path, const std::string& bytes);
// Milliseconds of wall time (<chrono> cannot be compiled with the GBK execution charset).
double NowMs();
double Median(std::vector<double> v);
// Reads each local file whole with the standard library; the bytes read.
uint64_t PlainRead(const std::vector<std::string>& files);
// A fresh folder for one run of a benchmark (two runs at once never share one), and in it
// a drive root whose path has depth folders from '/'.
std::string UniqueBenchFolder(const std::string& name);
std::string RootAtDepth(const std::string& base, int depth);

// The ratio of paired samples (num[i] / den[i], each pair taken under the same load):
// median, half the distance between the quartiles as a share of the median, and range.
struct RatioStats {
  double median = 0, spread = 0, low = 0, high = 0;
  size_t n = 0;
};
RatioStats PairedRatios(const std::vector<double>& num, const std::vector<double>& den);
// One line: "<label>: 1.23x median of 15, spread +-2.0%, range 1.20-1.30 (goal 1.5x or less) met".
void PrintRatio(const char* label, const RatioStats& r, double goal);
// The allocator keeps freed memory and never hands out fresh mapped pages for the
// tables, so every run measures the same thing whatever ran before it.
void SteadyAllocator();

// A shop with 2,000 dishes, 500 rooms, 20,000 members and day logs of 50,000 order lines.
void BuildLargeShop(const std::string& root);
