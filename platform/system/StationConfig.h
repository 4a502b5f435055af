#pragma once
// The station configuration: a small "key = value" file per machine (DESIGN.md,
// "Station configuration"), read from the file named by the environment variable
// KUV_CONF or else /etc/kuv/station.conf. Lines are "key = value"; blank lines and
// lines whose first non-blank character is '#' are ignored. Keys are matched without
// regard to the case of ASCII letters (drive.y and drive.Y are one key); values are
// kept as written, blanks trimmed on both sides. A later line overrides an earlier one.
#include <map>
#include <memory>
#include <mutex>
#include <string>

class StationConfig {
 public:
  // The process-wide configuration, loaded on first use (thread-safe). A missing or
  // unreadable file gives an empty configuration.
  static StationConfig& Get();

  // Replaces the process-wide configuration with the content of a file (tests, demo).
  // false when the file cannot be read; the configuration is then empty.
  static bool Load(const std::string& path);
  // Replaces the process-wide configuration with the given text.
  static void LoadText(const std::string& text);
  // Forgets the loaded configuration; the next Get() reads KUV_CONF or the default again.
  static void Reset();

  // The file the default load reads: $KUV_CONF, else /etc/kuv/station.conf.
  static std::string DefaultPath();

  std::string Value(const std::string& key, const std::string& def = "") const;
  // Decimal integer (leading blanks, optional sign); def when missing or not a number.
  int IntValue(const std::string& key, int def = 0) const;
  // 1/yes/true/on and 0/no/false/off (any case); def when missing or anything else.
  bool BoolValue(const std::string& key, bool def = false) const;
  bool Has(const std::string& key) const;
  // Sets one key in memory (tests).
  void Set(const std::string& key, const std::string& value);
  // The path the configuration was read from ("" when built from text or missing).
  std::string SourcePath() const;
  // The file the last load tried and the errno of its failed read (0 when it was read
  // or the configuration came from text): a station that cannot read its file says so.
  std::string TriedPath() const;
  int ReadError() const;

 private:
  using Map = std::map<std::string, std::string>;
  static std::string NormKey(const std::string& key);
  static Map Parse(const std::string& text);
  void Replace(Map values, std::string source, std::string tried, int error);

  mutable std::mutex mutex_;
  Map values_;
  std::string source_;
  std::string tried_;
  int readError_ = 0;
  bool loaded_ = false;
  friend struct StationConfigAccess;
};
