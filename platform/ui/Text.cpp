/*
 * Converts text between GBK, GB2312, UTF-8 and UTF-32LE through iconv, opening a fresh Iconv
 * converter in each call. GbkCharAt splits GBK bytes into one- or two-byte characters by byte
 * ranges alone. GbkToUtf8Text walks the text with GbkCharAt and converts one character at a time,
 * so a bad character costs a single '?' rather than failing the whole string.
 */
#include "platform/ui/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace ui {

namespace {
// Lead bytes run from 0x81 to 0xFE and trail bytes from 0x40 to 0xFE without 0x7F. These are
// ranges only, so a pair can pass here and still have no character assigned.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Owns one iconv descriptor, and copying is deleted so that only one destructor closes it. A
// failed iconv_open leaves cd_ at (iconv_t)-1, which is what ok() tests.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() { if (ok()) iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in; false on the first byte sequence that has no form in the target.
  bool Convert(const std::string& in, std::string* out) {
    out->clear();
    if (!ok()) return false;
    // Resets the conversion state so that a sequence left incomplete by an earlier failed call
    // cannot carry over into this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const input pointer, so the input is copied into a vector first.
    std::vector<char> src(in.begin(), in.end());
    char* inPtr = src.data();
    size_t inLeft = src.size();
    std::vector<char> buf(in.size() * 4 + 16);
    while (inLeft > 0) {
      char* outPtr = buf.data();
      size_t outLeft = buf.size();
      size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out->append(buf.data(), buf.size() - outLeft);
      // On E2BIG the converted part is kept and the loop runs again with an empty buffer. Any
      // other error, such as an invalid or incomplete sequence, fails the call, and out holds only
      // the part converted so far.
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};
}  // namespace

GbkChar GbkCharAt(const std::string& text, size_t pos) {
  GbkChar c;
  unsigned char b = static_cast<unsigned char>(text[pos]);
  c.code = b;
  if (b < 0x80) return c;
  // Bytes B0 A1 give code 0xB0A1 over two bytes. A lone B0 at the end of the text, or a byte of
  // 0x80 or 0xFF, stays one byte with half set.
  if (IsLead(b) && pos + 1 < text.size() && IsTrail(static_cast<unsigned char>(text[pos + 1]))) {
    c.code = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[pos + 1]));
    c.bytes = 2;
    return c;
  }
  c.half = true;
  return c;
}

char32_t GbkToCodePoint(std::uint16_t code) {
  if (code < 0x80) return code;
  std::string in;
  in.push_back(static_cast<char>(code >> 8));
  in.push_back(static_cast<char>(code & 0xFF));
  Iconv cv("UTF-32LE", "GBK");
  std::string out;
  // A two-byte character converts to exactly one 4-byte UTF-32LE unit; any other result maps to 0.
  if (!cv.Convert(in, &out) || out.size() != 4) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(out.data());
  return static_cast<char32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

bool TypedTextToGbk(const std::string& utf8, std::string* gbk) {
  Iconv cv("GBK", "UTF-8");
  std::string out;
  if (!cv.Convert(utf8, &out)) return false;
  *gbk = out;
  return true;
}

std::string FirstCharWithoutGbk(const std::string& utf8) {
  Iconv cv("GBK", "UTF-8");
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The sequence length comes from the lead byte alone. A stray continuation byte (0x80 to 0xBF)
    // counts as 1 and is reported as "0xXX" just below.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string out;
    char name[16];
    if (i + n > utf8.size() || (n == 1 && lead >= 0x80)) {
      std::snprintf(name, sizeof name, "0x%02X", lead);
      return name;
    }
    if (!cv.Convert(utf8.substr(i, n), &out)) {
      // The lead byte keeps its low 7 - n bits and each following byte adds 6 bits. For C3 A9 that
      // is 0x03, then 0x03 << 6 | 0x29 = 0xE9, named "U+00E9".
      char32_t cp = n == 1 ? lead : lead & (0xFF >> (n + 1));
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      return name;
    }
    i += n;
  }
  return "";
}

std::string GbkOfQuwei(const std::string& digits) {
  if (digits.size() != 4) return "";
  for (char c : digits)
    if (c < '0' || c > '9') return "";
  const int row = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int cell = (digits[2] - '0') * 10 + (digits[3] - '0');
  // Each part is offset by 0xA0, so "1601" gives row 16 and cell 1, which become the bytes B0 A1.
  if (row < 1 || row > 94 || cell < 1 || cell > 94) return "";
  const std::string gbk = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
  Iconv cv("UTF-8", "GB2312");
  std::string utf8;
  // The GB2312 conversion only checks that the place holds a character; the UTF-8 result is
  // discarded and the GBK bytes are returned.
  return cv.Convert(gbk, &utf8) ? gbk : "";
}

std::string GbkToUtf8Text(const std::string& gbk) {
  std::string out;
  Iconv cv("UTF-8", "GBK");
  for (size_t i = 0; i < gbk.size();) {
    GbkChar c = GbkCharAt(gbk, i);
    std::string piece = gbk.substr(i, c.bytes), conv;
    if (!c.half && cv.Convert(piece, &conv))
      out += conv;
    else
      out += '?';
    i += c.bytes;
  }
  return out;
}

}  // namespace ui
