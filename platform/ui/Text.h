#pragma once
// GBK text at the edges of the window kit: walking GBK bytes as characters, and the
// conversions for glyph rendering and typed text.
#include <cstdint>
#include <string>

namespace ui {

// One character of a GBK string: its bytes (1 or 2) and its code (the byte, or
// lead << 8 | trail). A lead byte without a valid trail byte is a "half" character,
// which draws nothing.
struct GbkChar {
  std::uint16_t code = 0;
  int bytes = 1;
  bool half = false;
};

// The character starting at text[pos] (pos < text.size()).
GbkChar GbkCharAt(const std::string& text, size_t pos);

// The Unicode code point of a GBK character; 0 when it has none.
char32_t GbkToCodePoint(std::uint16_t code);

// Typed text (UTF-8) to GBK; false (and *gbk untouched) when any character has no
// GBK form.
bool TypedTextToGbk(const std::string& utf8, std::string* gbk);

// The first character of typed text (UTF-8) that has no GBK form, named as "U+XXXX" (a
// byte that is no UTF-8 as "0xXX"); "" when every character has one.
std::string FirstCharWithoutGbk(const std::string& utf8);

// The GB2312 character of a four-digit 区位 code ("1601" gives 啊), as GBK; "" for a
// code outside the table (not four digits, a row or cell outside 1-94, an empty place).
std::string GbkOfQuwei(const std::string& digits);

// GBK to UTF-8 for window titles and readable failures; bytes that do not convert
// become '?'.
std::string GbkToUtf8Text(const std::string& gbk);

}  // namespace ui
