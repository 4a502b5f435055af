#include "platform/system/StationConfig.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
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

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  return true;
}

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
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = NormKey(t.substr(0, eq));
    if (key.empty()) continue;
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
  if (!c.loaded_) {
    std::string path = DefaultPath();
    std::string text;
    if (ReadFile(path, &text)) {
      c.values_ = Parse(text);
      c.source_ = path;
    } else {
      c.values_.clear();
      c.source_.clear();
    }
    c.loaded_ = true;
  }
  return c;
}

void StationConfig::Replace(Map values, std::string source) {
  std::lock_guard<std::mutex> lock(mutex_);
  values_ = std::move(values);
  source_ = std::move(source);
  loaded_ = true;
}

bool StationConfig::Load(const std::string& path) {
  std::string text;
  bool ok = ReadFile(path, &text);
  Get().Replace(ok ? Parse(text) : Map(), ok ? path : std::string());
  return ok;
}

void StationConfig::LoadText(const std::string& text) { Get().Replace(Parse(text), std::string()); }

void StationConfig::Reset() {
  StationConfig& c = Get();
  std::lock_guard<std::mutex> lock(c.mutex_);
  c.values_.clear();
  c.source_.clear();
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
  std::string v = LowerAscii(Value(key));
  if (v == "1" || v == "yes" || v == "true" || v == "on") return true;
  if (v == "0" || v == "no" || v == "false" || v == "off") return false;
  return def;
}

void StationConfig::Set(const std::string& key, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  loaded_ = true;
  values_[NormKey(key)] = TrimAscii(value);
}

std::string StationConfig::SourcePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return source_;
}
