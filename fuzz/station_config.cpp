// A station configuration of any bytes: the reader keeps a value per key or nothing,
// never crashes, and what it keeps reads back the same when written out again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/CardReader.h"
#include "platform/system/StationConfig.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  StationConfig::LoadText(text);
  StationConfig& conf = StationConfig::Get();
  // The keys the text may name: what stands before an '=' on each line.
  std::vector<std::string> keys = {"station", "headless", "drive.Y", "cardreader.key", "lockdir"};
  for (size_t from = 0; from <= text.size();) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
    from = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> kept;
  for (const std::string& key : keys) {
    const std::string value = conf.Value(key, "\x01");
    if (conf.Has(key) != (value != "\x01" || conf.Value(key, "\x02") != "\x02")) __builtin_trap();
    if (!conf.Has(key)) continue;
    // Values are kept trimmed and on one line.
    if (!value.empty() && (Blank(value.front()) || Blank(value.back()))) __builtin_trap();
    if (value.find('\n') != std::string::npos) __builtin_trap();
    conf.IntValue(key, 7);
    conf.BoolValue(key, true);
    kept.emplace_back(key, value);
  }
  CardKey card;
  ParseCardKey(conf.Value("cardreader.key"), &card);
  // Written out as "key = value" lines, what was kept reads back the same.
  std::string again;
  for (const auto& [key, value] : kept) again += key + " = " + value + "\n";
  StationConfig::LoadText(again);
  for (const auto& [key, value] : kept)
    if (StationConfig::Get().Value(key, "\x01") != value) __builtin_trap();
  return 0;
}
