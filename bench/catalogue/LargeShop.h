#pragma once
// The large shop of the benchmarks: the front end's catalogue tables at the size of a
// big restaurant, generated into a drive root (root/zovur/<folder>/<file>).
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
// A shop with 2,000 dishes, 500 rooms, 20,000 members and day logs of 50,000 order lines.
void BuildLargeShop(const std::string& root);
