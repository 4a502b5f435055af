#pragma once
// Field-value rules shared by the disk cursor and the image cursor.
#include <atomic>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace fieldtext {

inline bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Trims blanks, tabs and line breaks on both sides; bytes of 0x80 and above are text.
inline std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsWhite(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && IsWhite(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}
inline std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Upper-cases ASCII letters; the two bytes of a double-byte character stay as they are
// (a GBK trail byte may lie in 'a'..'z').
inline std::string Upper(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsGbkLead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    out[i] = UpperAscii(out[i]);
  }
  return out;
}

// Equality with the case of ASCII letters ignored (GBK bytes, trail bytes included,
// compare as they are).
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsGbkLead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// Text up to the first NUL byte.
inline std::string UpToNul(std::string_view s) {
  size_t n = s.find('\0');
  return std::string(n == std::string_view::npos ? s : s.substr(0, n));
}

// Decimal integer parse of field bytes: leading blanks skipped, optional sign, digits up
// to the first other byte. Values beyond int are clamped instead of overflowing.
inline int ParseInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsWhite(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

// The longest prefix of at most max bytes that does not end inside a double-byte character.
inline size_t GbkPrefix(std::string_view s, size_t max) {
  if (s.size() <= max) return s.size();
  size_t i = 0;
  while (i < max) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t w = (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) ? 2 : 1;
    if (i + w > max) break;
    i += w;
  }
  return i;
}

// A text value in a field: left-aligned, blank-padded, cut after width bytes at a
// character boundary (a cut half character becomes a blank).
inline std::string FitText(std::string_view value, size_t width) {
  std::string out(value.substr(0, GbkPrefix(value, width)));
  out.resize(width, ' ');
  return out;
}

// A name cut to a column of width bytes: a longer name is cut at a character boundary
// and a cut half character becomes a blank; a shorter name stays whole.
inline std::string CutName(std::string_view name, size_t width) {
  return name.size() <= width ? std::string(name) : FitText(name, width);
}

// A key read from a field (untrimmed, the field's width) equals a key searched as Locate
// compares with '=': both trimmed, without regard to the case of ASCII letters, the key
// searched cut where a write to the field would cut it.
// One key compared with many stored keys by that rule, the key trimmed and cut once for
// each width met. It refers to the key's bytes, which must outlive it.
class KeyMatch {
 public:
  explicit KeyMatch(std::string_view key) : key_(TrimView(key)) {}
  bool operator()(std::string_view stored) {
    if (stored.size() != width_) {
      width_ = stored.size();
      cut_ = TrimView(key_.substr(0, GbkPrefix(key_, width_)));
    }
    return EqualsNoCase(TrimView(stored), cut_);
  }

 private:
  std::string_view key_, cut_;
  size_t width_ = SIZE_MAX;
};

inline bool KeyEquals(std::string_view stored, std::string_view key) { return KeyMatch(key)(stored); }

// A 64-bit integer parse of field bytes (money in hundredths): leading blanks skipped,
// optional sign, digits up to the first other byte; clamped instead of overflowing.
inline int64_t ParseInt64(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsWhite(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  uint64_t v = 0;
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    if (v > limit) v = limit;
  }
  return neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

// "%<width>lld": right-aligned; false when the number does not fit its field (a number
// is refused, never cut to another one).
inline bool FormatInt64(int64_t value, size_t width, std::string* out) {
  char digits[20];  // INT64_MIN takes 20
  const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (n > width) return false;
  out->assign(width - n, ' ');
  out->append(digits, n);
  return true;
}

inline uint32_t GetU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t GetU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The end marker after the last record.
constexpr char kEndMarker = 0x1A;

// A header length that agrees with the field count: 32 bytes, 32 per field and the 0x0D;
// Visual FoxPro tables add 263 bytes after it.
inline bool HeaderLengthFits(uint64_t headerLength, size_t fields) {
  const uint64_t base = 32 + 32 * static_cast<uint64_t>(fields) + 1;
  return headerLength == base || headerLength == base + 263;
}

}  // namespace fieldtext

// The debug switch: with it on, an unknown field name is reported through the
// message hook (the front end shows a message box "字段名称不对!" captioned with the name).
namespace storage {
inline std::atomic<bool>& DebugSwitch() {
  static std::atomic<bool> on{false};
  return on;
}
using FieldMessageHook = std::function<void(const std::string& upperName)>;
inline FieldMessageHook& FieldNameMessageHook() {
  static FieldMessageHook hook;
  return hook;
}
// Every unknown field name also goes to this observer, switch or no switch; the programs
// leave it empty. Threads look fields up, so it is a plain function swapped atomically.
using FieldObserver = void (*)(const std::string& upperName);
inline std::atomic<FieldObserver>& UnknownFieldObserver() {
  static std::atomic<FieldObserver> observer{nullptr};
  return observer;
}
inline void ReportUnknownField(const std::string& upperName) {
  if (const FieldObserver observer = UnknownFieldObserver().load()) observer(upperName);
  if (DebugSwitch().load() && FieldNameMessageHook()) FieldNameMessageHook()(upperName);
}
}  // namespace storage
