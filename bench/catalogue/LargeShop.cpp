/*
 * Builds a synthetic shop's catalogue tables on disk and supplies the timing and ratio helpers the
 * benchmarks share. BuildLargeShop walks TableCatalogue and picks a field layout and row count for
 * each known file. BuildTable encodes those rows as a dBASE table in memory, and WriteLocal stores
 * it under root/zovur/<folder>. PairedRatios reduces paired timing samples to a RatioStats, which
 * PrintRatio prints against a goal. The remaining functions give the benchmarks a clock, a folder
 * of their own and a plain-read baseline to compare against.
 */
#include "bench/catalogue/LargeShop.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "platform/system/Measuring.h"

// Milliseconds of wall time (<chrono> cannot be compiled with the GBK execution charset).
double NowMs() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  // Seconds and nanoseconds from the UTC wall clock are joined into milliseconds; e.g. 12 s and
  // 500,000 ns give 12000.5. The wall clock can be set while running, so a difference of two calls
  // is only as steady as the system time.
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Takes the samples by value, so sorting leaves the caller's vector alone. For an even count it
// returns the upper of the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives 3. It
// expects at least one sample.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string UniqueBenchFolder(const std::string& name) {
  namespace fs = std::filesystem;
  // A name followed by six X's under the system temporary folder; MakeUniqueFolder receives this
  // pattern by pointer, and the string it leaves there is what gets returned.
  std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!MakeUniqueFolder(&pattern)) {
    std::fprintf(stderr, "%s: no temporary folder\n", name.c_str());
    // Without a folder of its own the benchmark cannot run, so the process stops with status 2.
    std::exit(2);
  }
  return pattern;
}

std::string RootAtDepth(const std::string& base, int depth) {
  std::string root = base;
  // Depth counts the '/' characters of the whole path, the base's included. For base
  // "/tmp/b-1a2b3c" (two slashes) and depth 4, the loop adds "/d2/d3". A base already as deep or
  // deeper is used as it is.
  int have = static_cast<int>(std::count(base.begin(), base.end(), '/'));
  for (int i = have; i < depth; ++i) root += "/d" + std::to_string(i);
  // Creates every missing level; an existing root is left in place.
  std::filesystem::create_directories(root);
  return root;
}

RatioStats PairedRatios(const std::vector<double>& num, const std::vector<double>& den) {
  std::vector<double> r;
  // Pairs only up to the shorter vector and drops pairs whose denominator is zero or negative, so
  // n may be smaller than either input.
  for (size_t i = 0; i < num.size() && i < den.size(); ++i)
    if (den[i] > 0) r.push_back(num[i] / den[i]);
  RatioStats s;
  s.n = r.size();
  // With no usable pair, all fields stay zero.
  if (r.empty()) return s;
  std::sort(r.begin(), r.end());
  // Odd counts take the middle ratio; even counts take the mean of the two middles.
  s.median = r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
  s.low = r.front();
  s.high = r.back();
  // Half the span between the ratios at a quarter and at three quarters of the sorted list,
  // relative to the median. Ratios {1, 2, 3, 4} give median 2.5 and (r[3] - r[1]) / 2 / 2.5 = (4 -
  // 2) / 2 / 2.5 = 0.4, printed as +-40.0%. A zero median leaves the spread at 0 rather than
  // dividing by it.
  s.spread = s.median > 0 ? (r[(r.size() * 3) / 4] - r[r.size() / 4]) / 2 / s.median : 0;
  return s;
}

void PrintRatio(const char* label, const RatioStats& r, double goal) {
  // The goal counts as met when the median ratio is at or below it; the spread is shown as a
  // percentage.
  std::printf("%s: %.2fx median of %zu, spread +-%.1f%%, range %.2f-%.2f (goal %gx or less) %s\n", label, r.median,
              r.n, r.spread * 100, r.low, r.high, goal, r.median <= goal ? "met" : "NOT met");
}

void SteadyAllocator() { FixAllocatorForMeasuring(); }

uint64_t PlainRead(const std::vector<std::string>& files) {
  uint64_t sum = 0;
  for (const std::string& f : files) {
    std::ifstream in(f, std::ios::binary);
    // Sizes the buffer from the file's size on disk and adds that size to the total;
    // std::filesystem::file_size throws when the file is missing.
    std::string s(std::filesystem::file_size(f), '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    sum += s.size();
  }
  return sum;
}

std::string BuildTable(const std::vector<Field>& fields, int n,
                       const std::function<std::string(int row, int field)>& value) {
  // 32 header bytes, 32 per field descriptor and one closing byte: three fields give 32 + 96 + 1 =
  // 129.
  const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
  // Each record starts with one extra byte ahead of its fields, written below as a space.
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  std::string out(static_cast<size_t>(headerLength), '\0');
  out[0] = 0x03;
  out[1] = 106;
  out[2] = 1;
  out[3] = 1;
  // The record count as four little-endian bytes at offsets 4 to 7: 2000 (0x07D0) becomes D0 07 00
  // 00.
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((static_cast<unsigned>(n) >> (8 * i)) & 0xFF);
  // Header and record lengths are stored as two little-endian bytes each, so both must stay below
  // 65536.
  out[8] = static_cast<char>(headerLength & 0xFF);
  out[9] = static_cast<char>(headerLength >> 8);
  out[10] = static_cast<char>(recordLength & 0xFF);
  out[11] = static_cast<char>(recordLength >> 8);
  // Field offsets within a record start at 1, after the leading byte.
  int offset = 1;
  for (size_t k = 0; k < fields.size(); ++k) {
    char* d = out.data() + 32 + 32 * k;
    std::string name = fields[k].name;
    // Names are upper-cased in ASCII only and cut to 10 bytes; the descriptor's remaining name
    // bytes stay zero from the zero-filled string.
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    name.copy(d, std::min<size_t>(name.size(), 10));
    d[11] = fields[k].type;
    // Each descriptor holds its type at byte 11, its record offset as four little-endian bytes at
    // 12 to 15, and its length as a single byte at 16.
    for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    d[16] = static_cast<char>(fields[k].length);
    offset += fields[k].length;
  }
  out[static_cast<size_t>(headerLength) - 1] = 0x0D;
  // Reserves the whole body, records plus the one trailing byte, so appending rows does not
  // reallocate.
  out.reserve(out.size() + static_cast<size_t>(n) * recordLength + 1);
  for (int r = 0; r < n; ++r) {
    out += ' ';
    for (size_t k = 0; k < fields.size(); ++k) {
      std::string v = value(r, static_cast<int>(k));
      // Character fields are cut or right-padded with spaces to the field length.
      v.resize(static_cast<size_t>(fields[k].length), ' ');
      // Numeric fields are instead right-aligned: the row function is called a second time, and
      // for length 8 and value "14", six spaces precede "14". A longer value keeps only its first
      // length characters.
      if (fields[k].type == 'N') {
        std::string t = value(r, static_cast<int>(k));
        t = t.substr(0, static_cast<size_t>(fields[k].length));
        v = std::string(static_cast<size_t>(fields[k].length) - t.size(), ' ') + t;
      }
      out += v;
    }
  }
  // One byte after the last record ends the table.
  out += '\x1A';
  return out;
}

void WriteLocal(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  // Makes the parent folders first, so a path inside a new folder can be written.
  fs::create_directories(fs::path(path).parent_path());
  // The temporary stream is flushed and closed at the end of this statement, before the function
  // returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BuildLargeShop(const std::string& root) {
  namespace fs = std::filesystem;
  // Every table lands below root/zovur, in the subfolder named from its catalogue entry.
  const std::string y = root + "/zovur";
  const std::vector<Field> generic = {{"code", 'C', 6}, {"name", 'C', 20}, {"value", 'N', 8}};
  // Tables with no layout of their own get three generic columns and n rows of numbered items.
  auto small = [&](int n) {
    return BuildTable(generic, n, [](int r, int f) {
      return f == 0 ? std::to_string(r + 1) : f == 1 ? "item " + std::to_string(r) : std::to_string(r * 7);
    });
  };
  for (const CatalogueEntry& e : TableCatalogue()) {
    // The entry's folder pointer is compared with the addresses of the path globals; any other
    // folder is written to day.
    std::string folder = e.folder == &run_path ? "run" : e.folder == &work_path ? "work"
                         : e.folder == &food_path ? "food" : "day";
    std::string file = e.file;
    std::string bytes;
    if (file == "food.KUV") {
      bytes = BuildTable({{"food_no", 'C', 4}, {"food_namc", 'C', 30}, {"food_name", 'C', 30},
                          {"kind_no", 'C', 2}, {"grp_no", 'C', 4}, {"price", 'N', 10}, {"units", 'C', 2},
                          {"print_no", 'C', 2}, {"pause", 'L', 1}, {"spell", 'C', 10}},
                         2000, [](int r, int f) {
                           switch (f) {
                             case 0: return std::to_string(1000 + r);
                             case 1: return std::string("菜品") + std::to_string(r);
                             case 2: return "Dish " + std::to_string(r);
                             case 3: return std::to_string(r % 20);
                             case 4: return std::to_string(r % 200);
                             case 5: return std::to_string(800 + r);
                             case 8: return std::string("F");
                             default: return std::string("01");
                           }
                         });
    } else if (file == "room.KUV" || file == "readroom.KUV") {
      bytes = BuildTable({{"room_no", 'C', 4}, {"room_namc", 'C', 20}, {"room_name", 'C', 20},
                          {"style_no", 'C', 2}, {"floor_no", 'C', 2}, {"status", 'N', 2},
                          {"bill_amt", 'N', 10}, {"work_no", 'C', 4}},
                         500, [](int r, int f) {
                           // Room numbers run from 1000 and the status cycles through 0 to 5;
                           // every other field gets r % 10.
                           return f == 0 ? std::to_string(1000 + r) : f == 5 ? std::to_string(r % 6)
                                                                            : std::to_string(r % 10);
                         });
    } else if (file == "leaguer.KUV" || file == "leagdat.KUV" || file == "integral.KUV") {
      bytes = BuildTable({{"lea_no", 'C', 10}, {"lea_namc", 'C', 20}, {"lea_name", 'C', 20},
                          {"grp_no", 'C', 2}, {"card_no", 'C', 16}, {"amount", 'N', 12},
                          {"phone", 'C', 16}, {"address", 'C', 60}},
                         20000, [](int r, int f) {
                           return f == 0 ? std::to_string(100000 + r) : f == 5 ? std::to_string(r * 3)
                                                                               : "m" + std::to_string(r);
                         });
    } else if (file == "food_log.KUV" || file == "feel_log.KUV") {
      bytes = BuildTable({{"bill_no", 'C', 10}, {"no", 'C', 8}, {"food_no", 'C', 4}, {"food_namc", 'C', 30},
                          {"food_name", 'C', 30}, {"price", 'N', 10}, {"amount", 'N', 6},
                          {"rate", 'N', 4}, {"money", 'N', 12}, {"sent", 'N', 1}, {"room_no", 'C', 4},
                          {"user_no", 'C', 10}, {"user_name", 'C', 10}, {"open_time", 'C', 8}},
                         50000, [](int r, int f) {
                           // Eight lines share each bill number (r / 8), so 50,000 lines cover
                           // bills 0 to 6249, the same count as the 6,250 rows of the bill and pay
                           // logs.
                           return f == 0 ? std::to_string(r / 8) : f == 1 ? std::to_string(r)
                                                                          : std::to_string(r % 97);
                         });
    } else if (file == "bill_log.KUV" || file == "pay_log.KUV") {
      bytes = BuildTable({{"bill_no", 'C', 10}, {"room_no", 'C', 4}, {"amount", 'N', 12},
                          {"open_date", 'C', 10}, {"open_time", 'C', 8}, {"pay_no", 'C', 4}},
                         6250, [](int r, int f) { return f == 0 ? std::to_string(r) : std::to_string(r % 13); });
    } else {
      // Tables whose names contain _tmp are written empty, with a header and no records; all
      // others get 40 generic rows.
      bytes = small(file.find("_tmp") != std::string::npos ? 0 : 40);
    }
    WriteLocal(y + "/" + folder + "/" + file, bytes);
  }
  // An empty bat folder is created beside the table folders.
  fs::create_directories(y + "/bat");
}

