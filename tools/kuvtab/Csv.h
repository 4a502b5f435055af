#pragma once
// CSV text as the data folder writes it: UTF-8, comma separated, fields in double
// quotes when they hold commas, quotes or line breaks ("" inside quotes is one quote).
#include <string>
#include <string_view>
#include <vector>

namespace kuvtab {

struct CsvRow {
  int line = 0;  // line of the file where the row starts (1-based)
  std::vector<std::string> cells;
};

// Splits CSV text into rows. A leading UTF-8 byte-order mark is skipped; lines end in
// LF, CRLF or CR; a completely empty line is no row. An unclosed quote, a quote inside
// an unquoted field or text after a closing quote is an error naming the line.
bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, std::string* error);

// One row as CSV text with its line end; cells are quoted only when they must be.
std::string FormatCsvRow(const std::vector<std::string>& cells);

}  // namespace kuvtab
