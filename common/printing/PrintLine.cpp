/*
 * Reads and builds print-line records. The fixed layout is a flag byte, two size bytes and two
 * colour bytes, followed by the text. Document appends each line as one raw record through its
 * cursor.
 */
#include "common/printing/PrintLine.h"

#include <cstdio>

#include "storage/FieldText.h"

namespace printline {

namespace {
// The reading both printers use: blanks, an optional sign, digits up to the first other
// byte. Unlike the field parse it stops at the width, so " -1-1" reads -1 and -1.
int ReadCode(std::string_view two) { return fieldtext::ParseInt(two); }
}  // namespace

// Example: " 16 0abc" reads size 16, colour 0 and text "abc". A record too short for a field
// leaves that field at its default.
Codes Read(std::string_view record) {
  Codes c;
  if (record.size() >= 3) c.size = ReadCode(record.substr(1, 2));
  if (record.size() >= 5) c.color = ReadCode(record.substr(3, 2));
  if (record.size() > 5) c.text = std::string(record.substr(5));
  return c;
}

Codes Read(CMemDbf& cursor) {
  Codes c;
  c.size = ReadCode(cursor.GetString("size", false));
  c.color = ReadCode(cursor.GetString("color", false));
  c.text = cursor.GetString("hzstr", false);
  return c;
}

int TextNumber(std::string_view text) { return fieldtext::ParseInt(text); }

// Example: Prefix(-1, -1) gives " -1-1" and Prefix(0, 5) gives "  0 5".
std::string Prefix(int size, int color) {
  char b[16];
  std::snprintf(b, sizeof b, " %2d%2d", size, color);
  return b;
}

std::string Cut(std::string_view text, size_t width) {
  return std::string(text.substr(0, fieldtext::GbkPrefix(text, width)));
}

// Cut never returns more than width bytes, so the padding count cannot underflow.
std::string Fit(std::string_view text, size_t width) {
  std::string s = Cut(text, width);
  s.append(width - s.size(), ' ');
  return s;
}

std::string Right(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s;
}

Document::Document(CFile& buffer) { cursor_.Attach(&buffer); }

void Document::Start() { cursor_.Zap(); }

// Prefix and text go in as one record with a single append, so a line is never left half-written.
void Document::Add(std::string_view prefix, std::string_view text) {
  std::string raw(prefix);
  raw.append(text);
  cursor_.AppendRecords(raw, 1);
}

}  // namespace printline
