#pragma once
// Start-up runs on copies of the demo installation, each in a fresh child process (the
// configuration it sets is program-wide and lives for the process). The child writes
// what it saw as "key=value" lines; the test reads them back.
#include <functional>
#include <map>
#include <string>

#include "frontend/app/App.h"
#include "tests/support/TempDir.h"

using StartupReport = std::map<std::string, std::string>;

class DemoCopy {
 public:
  // A fresh copy of the demo installation (built once per test binary by kuvdemo).
  DemoCopy();
  const std::string& root() const { return root_; }
  // The station configuration: the demo's drive and resources, headless, a private lock
  // folder, and extra lines.
  void Configure(const std::string& extraLines = "");
  std::string conf() const { return dir_ / "station.conf"; }
  std::string lockdir() const { return dir_ / "lock"; }
  std::string Local(const std::string& relative) const { return root_ + "/" + relative; }
  // Replaces a table with one built from CSV text (UTF-8, kuvtab's form).
  void WriteTable(const std::string& relative, const std::string& csvUtf8) const;
  std::string scratch(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
  std::string root_;
};

struct StartupRun {
  // Changes the application before InitInstance (hooks, wait time).
  std::function<void(CKUVApp&)> prepare;
  // Runs as the main window (empty: the real one, headless).
  std::function<void(StartupReport&)> main_window;
};

// Runs InitInstance in a child on the installation; the child's report.
StartupReport RunStartup(const DemoCopy& demo, const StartupRun& run = {}, const std::string& reportName = "report.txt");
// The child's part: start-up in this process, the report written to reportPath; the
// exit code for the parent (0 when the report was written).
int StartupInThisProcess(const DemoCopy& demo, const StartupRun& run, const std::string& reportPath);
StartupReport ReadReport(const std::string& reportPath);

// UTF-8 text from a u8 literal (plain literals of the tests are GBK).
std::string U8(const char8_t* text);
