/*
 * Keeps an operation's journal as name=value lines: Entries holds the pairs in the order first
 * set, Write joins them one per line, and Read splits them back. Take is the checked path for
 * whoever finishes an operation. It clears stale temporaries, tells a missing journal from an
 * unreadable one, and hands the text to Parse. Parse accepts only exactly the asked-for names,
 * once each, with a final line break. A journal Parse rejects goes to SetAside, which renames it
 * to the first free ".bad" name and builds the operator's message.
 */
#include "common/core/Journal.h"

#include <algorithm>
#include <functional>

#include "common/core/Proc.h"
#include "platform/device/DeviceName.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace journal {

namespace {

// Each line of a journal's text (without its line break), numbered from 1; whether the
// text ended with one.
bool ForEachLine(const std::string& text, const std::function<void(int number, const std::string& line)>& take) {
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    take(++number, text.substr(at, end - at));
    at = end + 1;
  }
  return !text.empty() && text.back() == '\n';
}

bool Has(const Entries& entries, const std::string& name) {
  return std::any_of(entries.Items().begin(), entries.Items().end(), [&](const auto& item) { return item.first == name; });
}

// Names kept aside before the next journal finds none free.
constexpr int kKeptAside = 100;

}  // namespace

// A linear scan keeps each name at the position of its first Set, so Write emits names in that
// order.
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
  // Saved before the read so that a missing journal can put the thread's error code back as it
  // was.
  const int before = LastErrorCode();
  if (!ReadWholeFile(path, &text)) {
    // No journal is nothing under way: that is no file error for whoever looked.
    if (GetFileAttributes(path) == kNoFile) LastErrorCode() = before;
    return false;
  }
  *entries = Entries();
  ForEachLine(text, [entries](int, const std::string& line) {
    const size_t eq = line.find('=');
    // Lines without '=' are skipped, and a repeated name keeps its last value through Set.
    if (eq != std::string::npos) entries->Set(line.substr(0, eq), line.substr(eq + 1));
  });
  return true;
}

bool Remove(const std::string& path) { return DeleteFile(path); }

Found Parse(const std::string& text, const std::vector<std::string>& names, Entries* entries, std::string* fault) {
  fault->clear();
  if (text.empty()) {
    *fault = "文件为空";
    return Found::kDamaged;
  }
  Entries found;
  const bool ended = ForEachLine(text, [&](int number, const std::string& line) {
    // Only the first fault is kept; once one is set, the remaining lines are not examined.
    if (!fault->empty()) return;
    const size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? "" : line.substr(0, eq);
    // A value holds no control byte: Write never puts one there.
    const bool plain = std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!plain || std::find(names.begin(), names.end(), name) == names.end())
      *fault = "第" + std::to_string(number) + "行格式错误";
    else if (Has(found, name))
      *fault = "第" + std::to_string(number) + "行重复";
    else
      found.Set(name, line.substr(eq + 1));
  });
  // Faults are reported in this order: a bad or repeated line, then a missing final break, then
  // the first missing name in the order of names.
  if (fault->empty() && !ended) *fault = "最后一行不完整";
  for (const std::string& name : names)
    if (fault->empty() && !Has(found, name)) *fault = "缺少" + name + "行";
  // On any fault *entries is left untouched, so a damaged journal never yields partial entries.
  if (!fault->empty()) return Found::kDamaged;
  *entries = std::move(found);
  return Found::kWhole;
}

Found Take(const std::string& path, const std::vector<std::string>& names, Entries* entries, std::string* fault) {
  fault->clear();
  RemoveStaleTemporaries(path);
  // No journal is nothing under way: that is no file error for whoever looked.
  const int before = LastErrorCode();
  const long attributes = GetFileAttributes(path);
  if (attributes == kNoFile) {
    LastErrorCode() = before;
    return Found::kNone;
  }
  if (attributes & attrDirectory) {
    *fault = "不是文件";
    return Found::kDamaged;
  }
  std::string text;
  if (!ReadWholeFile(path, &text)) {
    // The cause is taken at once, before the second attribute check can change the thread's error
    // state.
    const int cause = FailureCause();
    // Gone since it was seen (another office set it aside or finished it).
    if (GetFileAttributes(path) == kNoFile) {
      LastErrorCode() = before;
      return Found::kNone;
    }
    *fault = ::CProc::GetFileErrorText(cause);
    return Found::kUnreadable;
  }
  return Parse(text, names, entries, fault);
}

std::string SetAside(const std::string& path, const std::string& fault) {
  // Only '\' separates folders here; a path without one is shown whole in the message.
  const size_t slash = path.find_last_of('\\');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string where = "日志无法移开";
  for (int n = 0; n < kKeptAside; ++n) {
    // n = 0 gives path + ".bad", n = 1 gives ".bad1", and so on up to ".bad99".
    const std::string kept = path + ".bad" + (n == 0 ? "" : std::to_string(n));
    if (MoveFile(path, kept)) {
      where = "日志已另存为" + name + kept.substr(path.size());
      break;
    }
    // Only a name an earlier journal holds is passed over.
    if (LastErrorCode() != sysAlreadyExists && LastErrorCode() != sysFileExists) {
      where += ":" + ::CProc::GetFileErrorText(FailureCause());
      break;
    }
  }
  // If all kKeptAside names are taken, where keeps its first text with no cause appended.
  return path + "\n" + fault + "\n" + where + "\n未作修改!";
}

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // High nibble first, lowercase: byte 0xA5 becomes "a5".
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

bool FromHex(const std::string& hex, std::string* bytes) {
  // An odd length cannot be whole pairs; on any failure *bytes keeps its old value.
  if (hex.size() % 2 != 0) return false;
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // "4a" gives 4 * 16 + 10 = 74.
    out += static_cast<char>(hi * 16 + lo);
  }
  *bytes = std::move(out);
  return true;
}

}  // namespace journal
