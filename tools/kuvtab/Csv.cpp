/*
 * Turns CSV text into rows of cells, each tagged with the line it starts on, and turns rows back
 * into CSV text. ParseCsv walks the text once with a single index. It reads each field either as
 * quoted, where "" is one quote and line breaks are kept, or as bare text up to the next comma or
 * line end. FormatCsvRow quotes only the cells that would otherwise read back differently, so a
 * formatted row parses back to the same cells.
 */
#include "tools/kuvtab/Csv.h"

namespace kuvtab {

namespace {
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
}  // namespace

bool ParseCsv(std::string_view text, std::vector<CsvRow>* rows, std::string* error) {
  rows->clear();
  size_t i = 0;
  const size_t n = text.size();
  // The mark is skipped only at the very start of the text; anywhere else its bytes stay part of a
  // cell.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  int line = 1;
  // On any error the rows collected so far are cleared, so a caller never sees a partial result
  // next to false.
  auto fail = [&](int at, const std::string& what) {
    if (error) *error = "line " + std::to_string(at) + ": " + what;
    rows->clear();
    return false;
  };
  while (i < n) {
    CsvRow row;
    row.line = line;
    bool quotedAny = false;
    for (;;) {
      std::string cell;
      if (i < n && text[i] == '"') {
        quotedAny = true;
        const int opened = line;
        ++i;
        for (;;) {
          if (i >= n) return fail(opened, "quoted field is not closed");
          char c = text[i++];
          if (c == '"') {
            if (i < n && text[i] == '"') {
              cell += '"';
              ++i;
            } else {
              break;
            }
          } else {
            // A break inside quotes still advances the line count. A CR directly followed by LF is
            // not counted, and the LF is counted, so CRLF adds one line, not two.
            if (c == '\n' || (c == '\r' && !(i < n && text[i] == '\n'))) ++line;
            cell += c;
          }
        }
        // After the closing quote only a comma, a line end or the end of text may follow, so "ab"c
        // is refused rather than read as abc.
        if (i < n && text[i] != ',' && !IsLineEnd(text[i]))
          return fail(line, "text after the closing quote of a field");
      } else {
        while (i < n && text[i] != ',' && !IsLineEnd(text[i])) {
          if (text[i] == '"') return fail(line, "quote inside a field that does not start with a quote");
          cell += text[i++];
        }
      }
      row.cells.push_back(std::move(cell));
      if (i < n && text[i] == ',') {
        ++i;
        continue;
      }
      // CR, CRLF and LF each end the row and count one line. At the end of text with no line end
      // the row simply ends.
      if (i < n && text[i] == '\r') {
        ++i;
        if (i < n && text[i] == '\n') ++i;
        ++line;
      } else if (i < n && text[i] == '\n') {
        ++i;
        ++line;
      }
      break;
    }
    // A line with nothing on it gives one empty unquoted cell and is dropped. A line holding only
    // "" keeps a row with one empty cell, which is what FormatCsvRow writes for it.
    if (row.cells.size() == 1 && row.cells[0].empty() && !quotedAny) continue;
    rows->push_back(std::move(row));
  }
  return true;
}

std::string FormatCsvRow(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k) out += ',';
    const std::string& c = cells[k];
    // A lone empty cell must be quoted, or the row would read back as an empty line;
    // a leading byte-order mark likewise, or a reader at the start of a file drops it.
    bool quote = c.find_first_of(",\"\r\n") != std::string::npos || (cells.size() == 1 && c.empty()) ||
                 c.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!quote) {
      out += c;
      continue;
    }
    out += '"';
    for (char ch : c) {
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  out += '\n';
  return out;
}

}  // namespace kuvtab
