/*
 * Converts tables between CSV text and dBASE III bytes with GBK text. ParseCsv gives rows; the
 * first row becomes Fields through ParseFieldDef, and the rest become Records of UTF-8 strings
 * that are not checked yet. EncodeKuv checks and converts every value through EncodeValue. It lays
 * out a 32-byte header, a 32-byte descriptor per field, the 0x0D terminator, fixed-width records
 * each led by a delete-flag byte, and 0x1A. DecodeKuv checks the header lengths against the
 * descriptors before reading records back, and BuildKuvFile and DumpKuvFile chain these steps with
 * file reads and a write through a temporary file.
 */
#include "tools/kuvtab/KuvTable.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file/FileSystem.h"
#include "tools/kuvtab/Csv.h"

namespace kuvtab {

namespace {

constexpr unsigned char kVersion = 0x03;
constexpr unsigned char kLanguageDriverGbk = 0x7A;  // code page 936
// The descriptor count is limited because each field adds 32 header bytes and the header length is
// stored in 16 bits.
constexpr size_t kMaxFields = 255;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string LowerAscii(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}
std::string UpperAscii(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// At most five digits and no sign, so the value stays within 0..99999 and cannot overflow an int.
bool ParseSmallInt(std::string_view s, int* out) {
  if (s.empty() || s.size() > 5) return false;
  int v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// Empty parts are kept: "a::b" gives "a", "" and "b", and an empty string gives one empty part, so
// ParseFieldDef sees an empty width instead of a missing one.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return parts;
}

// The Gregorian leap rule: 2000 allows day 29 in month 2, while 1900 does not (divisible by 100
// but not by 400).
bool DaysInMonthOk(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1) return false;
  int max = days[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
  return d <= max;
}

// Header integers are little-endian: PutU16 of 0x0181 stores 0x81, then 0x01.
void PutU16(std::string& b, size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& b, size_t at, unsigned long v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
unsigned GetU16(std::string_view b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
unsigned long GetU32(std::string_view b, size_t at) {
  unsigned long v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
  return v;
}

// Right-aligns the normalised number in the field width. For N:6:2, " -1.5" trims to "-1.5",
// giving whole "1" and frac "5". The frac is padded to "50", the result is "-1.50" (5 characters),
// and the bytes are " -1.50". Leading zeros are dropped, ".5" becomes "0.50", and a value that is
// zero loses its minus, so "-0" gives "0.00".
bool EncodeNumber(const Field& f, const std::string& text, std::string* bytes, std::string* why) {
  std::string s = TrimBlanks(text);
  if (s.empty()) {
    bytes->assign(f.length, ' ');
    return true;
  }
  size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') negative = s[i++] == '-';
  std::string whole, frac;
  while (i < s.size() && IsDigit(s[i])) whole += s[i++];
  bool point = i < s.size() && s[i] == '.';
  if (point) {
    ++i;
    while (i < s.size() && IsDigit(s[i])) frac += s[i++];
  }
  // Refuses trailing text and a sign or point with no digits, such as "+", "." or "1e3".
  if (i != s.size() || (whole.empty() && frac.empty())) {
    *why = "\"" + text + "\" is not a number";
    return false;
  }
  if (static_cast<int>(frac.size()) > f.decimals) {
    *why = "\"" + text + "\" has more than " + std::to_string(f.decimals) + " decimals";
    return false;
  }
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  frac.resize(f.decimals, '0');
  bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero ? "-" : "") + whole + (f.decimals > 0 ? "." + frac : "");
  if (static_cast<int>(out.size()) > f.length) {
    *why = "\"" + text + "\" does not fit in " + std::to_string(f.length) + " characters";
    return false;
  }
  *bytes = std::string(f.length - out.size(), ' ') + out;
  return true;
}

// Turns one field's raw bytes back into CSV text. C is cut at the first NUL, right-trimmed and
// converted from GBK. L maps to "T", "F" or "" for anything else, including blank and '?'. N and D
// are trimmed and cut at a NUL but otherwise kept as stored.
std::string DecodeValue(const Field& f, std::string_view raw) {
  switch (f.type) {
    case 'C': {
      // A NUL ends the text, as the table cursors read it.
      size_t e = std::min(raw.find('\0'), raw.size());
      while (e > 0 && raw[e - 1] == ' ') --e;
      return GbkToUtf8(std::string(raw.substr(0, e)));
    }
    case 'L': {
      char c = raw.empty() ? ' ' : Upper(raw[0]);
      if (c == 'T' || c == 'Y') return "T";
      if (c == 'F' || c == 'N') return "F";
      return "";
    }
    default: {
      std::string s = TrimBlanks(raw);
      size_t n = s.find('\0');
      return n == std::string::npos ? s : s.substr(0, n);
    }
  }
}

}  // namespace

// If localtime cannot convert the time, the header gets Date's default instead of failing the
// build.
Date Today() {
  // <chrono> does not compile with a GBK execution character set; <ctime> does.
  std::time_t now = std::time(nullptr);
  const std::tm* tm = std::localtime(&now);
  if (!tm) return Date{};
  return Date{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday};
}

// Splits on ':' into 2 to 4 parts and checks name, type, width and decimals in that order. Only L
// and D may omit the width, taking 1 and 8. The field is written only when every check passes.
bool ParseFieldDef(std::string_view def, Field* field, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = "field definition \"" + std::string(def) + "\": " + what;
    return false;
  };
  std::vector<std::string_view> parts = Split(def, ':');
  if (parts.size() < 2 || parts.size() > 4) return fail("expected name:type:width[:decimals]");
  Field f;
  f.name = TrimBlanks(parts[0]);
  if (f.name.empty() || f.name.size() > 10) return fail("a name has 1 to 10 characters");
  if (!((f.name[0] >= 'a' && f.name[0] <= 'z') || (f.name[0] >= 'A' && f.name[0] <= 'Z')))
    return fail("a name starts with a letter");
  for (char c : f.name)
    if (!(IsDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return fail("a name holds only letters, digits and '_'");
  std::string type = UpperAscii(TrimBlanks(parts[1]));
  if (type.size() != 1 || std::string_view("CNLD").find(type[0]) == std::string_view::npos)
    return fail("the type is C, N, L or D");
  f.type = type[0];
  if (parts.size() >= 3 && !ParseSmallInt(TrimBlanks(parts[2]), &f.length)) return fail("bad width");
  if (parts.size() == 4 && !ParseSmallInt(TrimBlanks(parts[3]), &f.decimals)) return fail("bad decimals");
  if (parts.size() == 2) {
    if (f.type == 'L') f.length = 1;
    else if (f.type == 'D') f.length = 8;
    else return fail("C and N fields need a width");
  }
  if (parts.size() == 4 && f.type != 'N') return fail("only N fields have decimals");
  switch (f.type) {
    case 'C':
      if (f.length < 1 || f.length > 254) return fail("a C field is 1 to 254 wide");
      break;
    case 'N':
      if (f.length < 1 || f.length > 20) return fail("an N field is 1 to 20 wide");
      // The width must hold at least one digit and the point besides the decimals: N:4:2 passes
      // ("9.99"), N:3:2 fails.
      if (f.decimals > 0 && f.decimals > f.length - 2)
        return fail("an N field needs room for a digit and the point besides its decimals");
      break;
    case 'L':
      if (f.length != 1) return fail("an L field is 1 wide");
      break;
    case 'D':
      if (f.length != 8) return fail("a D field is 8 wide");
      break;
  }
  *field = f;
  return true;
}

// Decimals of 0 are left out, so "amount:N:10:0" is written back as "amount:N:10" and parses to
// the same Field.
std::string FieldDef(const Field& f) {
  std::string s = LowerAscii(f.name) + ":" + f.type + ":" + std::to_string(f.length);
  if (f.type == 'N' && f.decimals > 0) s += ":" + std::to_string(f.decimals);
  return s;
}

// A linear scan comparing upper-cased names, so "Name" and "NAME" find the same field.
int FindField(const Table& table, std::string_view name) {
  std::string want = UpperAscii(std::string(name));
  for (size_t k = 0; k < table.fields.size(); ++k)
    if (UpperAscii(table.fields[k].name) == want) return static_cast<int>(k);
  return -1;
}

// Only the field definitions are checked here. Record values stay raw text until EncodeKuv, and a
// CSV with a header and no further rows gives a table with no records.
bool TableFromCsv(std::string_view csv, Table* table, std::string* error) {
  std::vector<CsvRow> rows;
  if (!ParseCsv(csv, &rows, error)) return false;
  if (rows.empty()) {
    if (error) *error = "no header row with the field definitions";
    return false;
  }
  Table t;
  for (const std::string& cell : rows[0].cells) {
    Field f;
    std::string why;
    if (!ParseFieldDef(cell, &f, &why)) {
      if (error) *error = "line " + std::to_string(rows[0].line) + ": " + why;
      return false;
    }
    // Because FindField ignores case, "code" and "CODE" count as the same field, matching the
    // upper-case names the file stores.
    if (FindField(t, f.name) >= 0) {
      if (error) *error = "line " + std::to_string(rows[0].line) + ": field " + f.name + " is defined twice";
      return false;
    }
    t.fields.push_back(f);
  }
  // Checked after all definitions parse, so a bad definition is reported before an over-long
  // header.
  if (t.fields.size() > kMaxFields) {
    if (error) *error = "more than " + std::to_string(kMaxFields) + " fields";
    return false;
  }
  const size_t n = t.fields.size();
  for (size_t r = 1; r < rows.size(); ++r) {
    Record rec;
    rec.line = rows[r].line;
    std::vector<std::string>& cells = rows[r].cells;
    // A row one cell longer than the header whose first cell is "*" is a deleted record. Any other
    // count mismatch, including n+1 cells without the "*", is an error.
    if (cells.size() == n + 1 && cells[0] == "*") {
      rec.deleted = true;
      cells.erase(cells.begin());
    } else if (cells.size() != n) {
      if (error)
        *error = "line " + std::to_string(rec.line) + ": " + std::to_string(cells.size()) +
                 " values, the header defines " + std::to_string(n) + " fields";
      return false;
    }
    rec.values = std::move(cells);
    t.records.push_back(std::move(rec));
  }
  *table = std::move(t);
  return true;
}

// The inverse of TableFromCsv: definitions through FieldDef, then one row per record with "*" in
// front of deleted ones.
std::string TableToCsv(const Table& table) {
  std::vector<std::string> head;
  for (const Field& f : table.fields) head.push_back(FieldDef(f));
  std::string out = FormatCsvRow(head);
  for (const Record& r : table.records) {
    std::vector<std::string> cells;
    if (r.deleted) cells.push_back("*");
    cells.insert(cells.end(), r.values.begin(), r.values.end());
    out += FormatCsvRow(cells);
  }
  return out;
}

// Checks one UTF-8 value against its field and gives exactly f.length bytes on success; on failure
// bytes is left untouched and why is set.
bool EncodeValue(const Field& f, const std::string& utf8, std::string* bytes, std::string* why) {
  switch (f.type) {
    case 'C': {
      std::string gbk;
      if (!Utf8ToGbk(utf8, &gbk)) {
        *why = "\"" + utf8 + "\" holds a character GBK cannot hold (or is not UTF-8)";
        return false;
      }
      // A NUL is refused because DecodeValue stops text at the first NUL, so the value would not
      // read back whole.
      if (gbk.find('\0') != std::string::npos) {
        *why = "text holds a NUL byte";
        return false;
      }
      // Never cut: a cut could leave half a double-byte character in the file.
      if (gbk.size() > static_cast<size_t>(f.length)) {
        *why = "\"" + utf8 + "\" is " + std::to_string(gbk.size()) + " bytes in GBK, the field holds " +
               std::to_string(f.length);
        return false;
      }
      // C text is left-aligned and padded with blanks; DecodeValue strips these again.
      gbk.resize(f.length, ' ');
      *bytes = std::move(gbk);
      return true;
    }
    case 'N':
      return EncodeNumber(f, utf8, bytes, why);
    case 'L': {
      std::string s = UpperAscii(TrimBlanks(utf8));
      // "?" is taken as blank, the unknown state of a logical field.
      if (s.empty() || s == "?") *bytes = " ";
      else if (s == "T" || s == "Y") *bytes = "T";
      else if (s == "F" || s == "N") *bytes = "F";
      else {
        *why = "\"" + utf8 + "\" is not T, F or blank";
        return false;
      }
      return true;
    }
    case 'D': {
      std::string s = TrimBlanks(utf8);
      if (s.empty()) {
        bytes->assign(8, ' ');
        return true;
      }
      bool digits = s.size() == 8;
      for (char c : s) digits = digits && IsDigit(c);
      // The digit check comes first and && short-circuits, so stoi only ever sees digits.
      // DaysInMonthOk then refuses month 13 or day 30 of month 02.
      if (!digits || !DaysInMonthOk(std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)))) {
        *why = "\"" + utf8 + "\" is not a date YYYYMMDD";
        return false;
      }
      *bytes = s;
      return true;
    }
  }
  *why = "unknown field type";
  return false;
}

// Builds the whole file in memory and assigns bytes only at the end, so any error leaves bytes as
// it was.
bool EncodeKuv(const Table& table, const Date& date, std::string* bytes, std::string* error) {
  const size_t n = table.fields.size();
  if (n == 0 || n > kMaxFields) {
    if (error) *error = "a table has 1 to " + std::to_string(kMaxFields) + " fields";
    return false;
  }
  // Starts at 1 for the delete-flag byte: fields of widths 20, 10 and 1 give records of 32 bytes.
  size_t recordLength = 1;
  for (const Field& f : table.fields) recordLength += f.length;
  if (recordLength > 65535) {
    if (error) *error = "records longer than 65535 bytes";
    return false;
  }
  // For three fields, 32 + 96 + 1 = 129 bytes; the final byte is the 0x0D terminator.
  const size_t headerLength = 32 + 32 * n + 1;
  std::string out(headerLength, '\0');
  out[0] = static_cast<char>(kVersion);
  // The year is stored as an offset from 1900 in one byte, masked to 0..255.
  out[1] = static_cast<char>((date.year - 1900) & 0xFF);
  out[2] = static_cast<char>(date.month);
  out[3] = static_cast<char>(date.day);
  PutU32(out, 4, table.records.size());
  PutU16(out, 8, static_cast<unsigned>(headerLength));
  PutU16(out, 10, static_cast<unsigned>(recordLength));
  out[29] = static_cast<char>(kLanguageDriverGbk);
  size_t displacement = 1;
  for (size_t k = 0; k < n; ++k) {
    const Field& f = table.fields[k];
    size_t at = 32 + 32 * k;
    std::string name = UpperAscii(f.name);
    // At most 10 name characters are copied. Byte 10 of the descriptor stays zero, which DecodeKuv
    // uses to find the name's end.
    for (size_t c = 0; c < name.size() && c < 10; ++c) out[at + c] = name[c];
    out[at + 11] = f.type;
    // Each field's offset inside the record; the first starts at 1, right after the flag byte.
    PutU32(out, at + 12, displacement);
    out[at + 16] = static_cast<char>(f.length);
    out[at + 17] = static_cast<char>(f.decimals);
    displacement += f.length;
  }
  out[headerLength - 1] = 0x0D;
  out.reserve(headerLength + recordLength * table.records.size() + 1);
  for (size_t r = 0; r < table.records.size(); ++r) {
    const Record& rec = table.records[r];
    // Messages name the CSV line when the record came from a CSV, otherwise the 1-based record
    // number.
    std::string where = rec.line ? "line " + std::to_string(rec.line) : "record " + std::to_string(r + 1);
    if (rec.values.size() != n) {
      if (error) *error = where + ": " + std::to_string(rec.values.size()) + " values for " + std::to_string(n) + " fields";
      return false;
    }
    out += rec.deleted ? '*' : ' ';
    for (size_t k = 0; k < n; ++k) {
      std::string value, why;
      if (!EncodeValue(table.fields[k], rec.values[k], &value, &why)) {
        if (error) *error = where + ", field " + UpperAscii(table.fields[k].name) + ": " + why;
        return false;
      }
      out += value;
    }
  }
  out += static_cast<char>(0x1A);
  *bytes = std::move(out);
  return true;
}

// Checks are ordered so that each read stays inside b: header size first, then the descriptors,
// then the lengths against the data.
bool DecodeKuv(std::string_view b, Table* table, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  // 33 bytes is the smallest header: the 32-byte prefix plus the 0x0D terminator with no fields.
  if (b.size() < 33) return fail("too short for a table header");
  const unsigned long count = GetU32(b, 4);
  const size_t headerLength = GetU16(b, 8);
  const size_t recordLength = GetU16(b, 10);
  if (headerLength < 33 || headerLength > b.size()) return fail("bad header length " + std::to_string(headerLength));
  Table t;
  size_t sum = 1;
  size_t at = 32;
  // Reads 32-byte descriptors until one starts with 0x0D or the declared header length runs out.
  for (; at + 32 <= headerLength && b[at] != 0x0D; at += 32) {
    Field f;
    std::string_view name = b.substr(at, 11);
    // The 11-byte name area ends at its first NUL; a name filling all 11 bytes is taken whole.
    f.name = std::string(name.substr(0, name.find('\0')));
    f.type = Upper(b[at + 11]);
    f.length = static_cast<unsigned char>(b[at + 16]);
    f.decimals = static_cast<unsigned char>(b[at + 17]);
    if (f.name.empty()) return fail("a field without a name");
    if (std::string_view("CNLD").find(f.type) == std::string_view::npos)
      return fail("field " + f.name + " has type '" + std::string(1, f.type) + "', which kuvtab does not read");
    if (f.length == 0) return fail("field " + f.name + " has width 0");
    // Decimals are cleared on non-N fields so FieldDef never writes them.
    if (f.type != 'N') f.decimals = 0;
    sum += f.length;
    t.fields.push_back(f);
  }
  if (t.fields.empty()) return fail("no fields");
  if (at >= headerLength || b[at] != 0x0D) return fail("field list does not end with 0x0D inside the header");
  // 32 + 32 per field + the 0x0D; Visual FoxPro tables add 263 bytes after it.
  if (headerLength != at + 1 && headerLength != at + 1 + 263)
    return fail("header length " + std::to_string(headerLength) + " does not match the " +
                std::to_string(t.fields.size()) + " fields (" + std::to_string(at + 1) + ")");
  if (sum != recordLength)
    return fail("record length " + std::to_string(recordLength) + " does not match the fields (" + std::to_string(sum) + ")");
  // Division is safe here: every field is at least 1 wide, so sum is at least 2 and recordLength
  // equals sum.
  const size_t room = (b.size() - headerLength) / recordLength;
  if (count > room)
    return fail("header says " + std::to_string(count) + " records, the file holds " + std::to_string(room));
  // Records after the count are live to other readers unless an end marker closes them.
  if (room > count && b[headerLength + count * recordLength] != 0x1A)
    return fail("header says " + std::to_string(count) + " records, the file holds " + std::to_string(room) +
                " with no end mark after the count");
  for (unsigned long r = 0; r < count; ++r) {
    std::string_view raw = b.substr(headerLength + r * recordLength, recordLength);
    // The count was checked against room above, so raw always holds a full record.
    if (raw[0] == 0x1A) break;  // the records end at an end mark where a record begins
    Record rec;
    rec.deleted = raw[0] == '*';
    size_t pos = 1;
    for (const Field& f : t.fields) {
      rec.values.push_back(DecodeValue(f, raw.substr(pos, f.length)));
      pos += f.length;
    }
    t.records.push_back(std::move(rec));
  }
  *table = std::move(t);
  return true;
}

// Reads the whole file as raw bytes; no line-end translation happens because of the binary mode.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ": cannot open";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    if (error) *error = path + ": read failed";
    return false;
  }
  *bytes = ss.str();
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes, std::string* error) {
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = path + ": cannot create";
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::error_code ec;
      // The temporary file is removed on failure, so only the target name can be left behind,
      // holding its old contents.
      std::filesystem::remove(tmp, ec);
      if (error) *error = path + ": write failed";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    if (error) *error = path + ": cannot rename into place";
    return false;
  }
  return true;
}

// Read and write errors already name their own path; parse and encode errors get the CSV path put
// in front. The header date is always the current local day.
bool BuildKuvFile(const std::string& csvPath, const std::string& kuvPath, std::string* error) {
  std::string csv, bytes, why;
  Table t;
  if (!ReadFileBytes(csvPath, &csv, error)) return false;
  if (!TableFromCsv(csv, &t, &why) || !EncodeKuv(t, Today(), &bytes, &why)) {
    if (error) *error = csvPath + ": " + why;
    return false;
  }
  return WriteFileBytes(kuvPath, bytes, error);
}

// Only reads the file and builds CSV text; writing it out is left to the caller.
bool DumpKuvFile(const std::string& kuvPath, std::string* csv, std::string* error) {
  std::string bytes, why;
  Table t;
  if (!ReadFileBytes(kuvPath, &bytes, error)) return false;
  if (!DecodeKuv(bytes, &t, &why)) {
    if (error) *error = kuvPath + ": " + why;
    return false;
  }
  *csv = TableToCsv(t);
  return true;
}

}  // namespace kuvtab
