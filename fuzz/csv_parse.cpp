// CSV text of any shape: the parser, the table builder and the reader of what it built
// must answer with a result or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/kuvtab/Csv.h"
#include "tools/kuvtab/KuvTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<kuvtab::CsvRow> rows;
  std::string error;
  if (kuvtab::ParseCsv(text, &rows, &error)) {
    // What the writer makes of the rows parses back to the same rows.
    std::string again;
    for (const kuvtab::CsvRow& r : rows) again += kuvtab::FormatCsvRow(r.cells);
    std::vector<kuvtab::CsvRow> back;
    if (!kuvtab::ParseCsv(again, &back, &error) || back.size() != rows.size()) __builtin_trap();
    for (size_t i = 0; i < rows.size(); ++i)
      if (back[i].cells != rows[i].cells) __builtin_trap();
  }
  kuvtab::Table table;
  if (!kuvtab::TableFromCsv(text, &table, &error)) return 0;
  std::string bytes;
  if (!kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error)) return 0;
  kuvtab::Table back;
  if (!kuvtab::DecodeKuv(bytes, &back, &error)) __builtin_trap();  // what we write we can read
  if (back.records.size() != table.records.size() || back.fields.size() != table.fields.size()) __builtin_trap();
  // The file bytes themselves, cut short, are a reader input too.
  kuvtab::DecodeKuv(std::string_view(bytes).substr(0, bytes.size() / 2), &back, &error);
  return 0;
}
