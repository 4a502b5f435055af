/*
 * ASCII helpers for port names and hex digits, plus the lookup of a port's device under the key
 * "port." followed by the trimmed name.
 */
#include "platform/device/DeviceName.h"

#include "platform/system/StationConfig.h"

namespace {
// Only these four count as blank here, so TrimAscii keeps a vertical tab or form feed.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string TrimAscii(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool EqualNoCaseAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string ConfiguredDevice(const std::string& name) {
  std::string n = TrimAscii(name);
  // A blank name returns "" without looking up the bare key "port.".
  if (n.empty()) return "";
  return StationConfig::Get().Value("port." + n);
}
