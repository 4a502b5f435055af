#include "common/core/Journal.h"

#include "platform/device/DeviceName.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace journal {

void Entries::Set(const std::string& name, const std::string& value) {
  for (auto& item : items_)
    if (item.first == name) {
      item.second = value;
      return;
    }
  items_.emplace_back(name, value);
}

std::string Entries::Get(const std::string& name) const {
  for (const auto& item : items_)
    if (item.first == name) return item.second;
  return "";
}

bool Write(const std::string& path, const Entries& entries) {
  std::string text;
  for (const auto& [name, value] : entries.Items()) text += name + "=" + value + "\n";
  return WriteWholeFile(path, text);
}

bool Read(const std::string& path, Entries* entries) {
  std::string text;
  const int before = LastErrorCode();
  if (!ReadWholeFile(path, &text)) {
    // No journal is nothing under way: that is no file error for whoever looked.
    if (GetFileAttributes(path) == kNoFile) LastErrorCode() = before;
    return false;
  }
  *entries = Entries();
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) entries->Set(line.substr(0, eq), line.substr(eq + 1));
    at = end + 1;
  }
  return true;
}

bool Remove(const std::string& path) { return DeleteFile(path); }

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

bool FromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  *bytes = std::move(out);
  return true;
}

}  // namespace journal
