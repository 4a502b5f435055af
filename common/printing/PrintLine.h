#pragma once
// Print lines: every printed document is a small table of records with the layout of
// printinf.KUV (deletion flag, size 2, color 2, hzstr). A record is always written as one
// raw string: the 5-byte prefix (" 16 0", "  0 5", " -1-1", ...) followed by the text.
//
// Each program keeps its documents being built in its own images of printinf.KUV; only
// the user-interface thread touches them.
#include <string>
#include <string_view>

#include "storage/MemDbf.h"

namespace printline {

// The size and colour codes of a record as the printers read them: leading blanks
// skipped, the number ending at the first non-digit (" 8 1 " reads 8, 1; " -1-1" reads
// -1, -1), and the text after the 5-byte prefix.
struct Codes {
  int size = 0;
  int color = 0;
  std::string text;  // hzstr as stored (blank padded)
};
Codes Read(std::string_view record);
// The same read from the current record of a cursor over a print-line table.
Codes Read(CMemDbf& cursor);
// hzstr read as a number (feed counts); an empty text reads 0.
int TextNumber(std::string_view text);

// The prefix " %2d%2d" of a size and a colour.
std::string Prefix(int size, int color);

// text cut to at most width bytes without splitting a double-byte character.
std::string Cut(std::string_view text, size_t width);
// text cut as Cut, then blank padded to exactly width bytes.
std::string Fit(std::string_view text, size_t width);
// text right-aligned in width bytes ("%<width>s"; a longer text stays whole).
std::string Right(std::string_view text, size_t width);

// A document being built in one buffer image: Start empties it, Add appends one record
// in one raw append.
class Document {
 public:
  explicit Document(CFile& buffer);
  void Start();
  void Add(std::string_view prefix, std::string_view text = {});
  CMemDbf& cursor() { return cursor_; }
  int count() { return cursor_.Refresh(); }

 private:
  CMemDbf cursor_;
};

}  // namespace printline
