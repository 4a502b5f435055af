/*
 * Reads and holds the process-wide key/value configuration. Get creates the single instance once
 * and, under its mutex, reads the default file on the first call or after Reset. Load and LoadText
 * parse their input outside the lock and swap the result in through Replace. Keys pass through
 * NormKey (trimmed, ASCII-lowercased) both when stored and when looked up, so lookups ignore
 * letter case and surrounding blanks. Every accessor takes the same mutex, and the typed getters
 * IntValue and BoolValue build on Value.
 */
#include "platform/system/StationConfig.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <sstream>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string TrimAscii(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// 0, or the errno of the failed read.
int ReadFile(const std::string& path, std::string* text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  *text = std::move(out);
  return 0;
}

// Set once by Get under g_once, so concurrent first calls still construct a single instance.
std::once_flag g_once;
StationConfig* g_config = nullptr;

}  // namespace

std::string StationConfig::NormKey(const std::string& key) { return LowerAscii(TrimAscii(key)); }

StationConfig::Map StationConfig::Parse(const std::string& text) {
  Map out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = TrimAscii(line);
    // Trimming comes first, so an indented "# ..." line is still a comment.
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    // Lines without '=' are skipped without any error.
    if (eq == std::string::npos) continue;
    std::string key = NormKey(t.substr(0, eq));
    if (key.empty()) continue;
    // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c"; a key seen again
    // overwrites the earlier value.
    out[key] = TrimAscii(t.substr(eq + 1));
  }
  return out;
}

std::string StationConfig::DefaultPath() {
  const char* env = std::getenv("KUV_CONF");
  if (env && *env) return env;
  return "/etc/kuv/station.conf";
}

StationConfig& StationConfig::Get() {
  std::call_once(g_once, [] { g_config = new StationConfig(); });
  StationConfig& c = *g_config;
  std::lock_guard<std::mutex> lock(c.mutex_);
  // loaded_ is tested under the mutex, so threads racing here read the file only once, and a Reset
  // makes the next Get read it again.
  if (!c.loaded_) {
    std::string path = DefaultPath();
    std::string text;
    c.readError_ = ReadFile(path, &text);
    // On a failed read the values are emptied and source_ cleared, while tried_ and readError_
    // keep the path and errno for reporting.
    c.values_ = c.readError_ == 0 ? Parse(text) : Map();
    c.source_ = c.readError_ == 0 ? path : std::string();
    c.tried_ = path;
    c.loaded_ = true;
  }
  return c;
}

void StationConfig::Replace(Map values, std::string source, std::string tried, int error) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = std::move(values);
  source_ = std::move(source);
  tried_ = std::move(tried);
  readError_ = error;
  loaded_ = true;
}

bool StationConfig::Load(const std::string& path) {
  std::string text;
  const int error = ReadFile(path, &text);
  const bool ok = error == 0;
  // Get() runs first, so any pending default load happens before Replace overwrites it with this
  // file's result.
  Get().Replace(ok ? Parse(text) : Map(), ok ? path : std::string(), path, error);
  return ok;
}

void StationConfig::LoadText(const std::string& text) {
  // Text loads record no source, no tried path and no error.
  Get().Replace(Parse(text), std::string(), std::string(), 0);
}

void StationConfig::Reset() {
  StationConfig& c = Get();
  std::lock_guard<std::mutex> lock(c.mutex_);
  c.values_.clear();
  c.source_.clear();
  c.tried_.clear();
  c.readError_ = 0;
  // With loaded_ false the next Get reads DefaultPath again.
  c.loaded_ = false;
}

std::string StationConfig::Value(const std::string& key, const std::string& def) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(NormKey(key));
  return it == values_.end() ? def : it->second;
}

bool StationConfig::Has(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return values_.count(NormKey(key)) != 0;
}

int StationConfig::IntValue(const std::string& key, int def) const {
  // Value is already trimmed. Example: "12abc" gives def because non-blank text follows the
  // digits, and "99999999999" gives def through ERANGE or the INT32 range check.
  std::string v = Value(key);
  if (v.empty()) return def;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(v.c_str(), &end, 10);
  if (end == v.c_str() || errno == ERANGE || n > INT32_MAX || n < INT32_MIN) return def;
  while (*end && IsBlank(*end)) ++end;
  if (*end) return def;
  return static_cast<int>(n);
}

bool StationConfig::BoolValue(const std::string& key, bool def) const {
  // Matching is on the lowercased value, so "Yes" and "ON" count; a missing key yields "" and thus
  // def.
  std::string v = LowerAscii(Value(key));
  if (v == "1" || v == "yes" || v == "true" || v == "on") return true;
  if (v == "0" || v == "no" || v == "false" || v == "off") return false;
  return def;
}

void StationConfig::Set(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Marking the configuration loaded stops a Get that has not yet loaded from replacing this value
  // with the file's content.
  loaded_ = true;
  values_[NormKey(key)] = TrimAscii(value);
}

std::string StationConfig::SourcePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return source_;
}

std::string StationConfig::TriedPath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tried_;
}

int StationConfig::ReadError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return readError_;
}
