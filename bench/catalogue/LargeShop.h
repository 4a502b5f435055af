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
// A shop with 2,000 dishes, 500 rooms, 20,000 members and day logs of 50,000 order lines.
void BuildLargeShop(const std::string& root);
