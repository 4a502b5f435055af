#pragma once
// The kitchen printers' glyph tables, drawn from the screens' CJK font: hzk16, hzk24,
// hzk32, gbk16, gbk24 and asc as table files, one record per character, each stripe of
// 8 dots one byte per column with the top dot in the high bit. The same bytes every run.
#include <string>

namespace glyphs {

// Writes the six tables (hzk16.KUV ... asc.KUV) into folder; false with a reason.
bool GenerateGlyphTables(const std::string& folder, std::string* error);

// The stripes of one character as the tables hold them (tests compare these with the
// font's own drawing): size 16, 24 or 32; code one byte or two GBK bytes.
std::string RenderStripes(const std::string& code, int size);

}  // namespace glyphs
