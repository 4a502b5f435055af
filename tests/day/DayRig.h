#pragma once
// A shop of two stations on one folder, each run as real KUV processes playing input
// scripts, their printers standing in on pseudo-terminals, and what the kitchen's job
// files held as each came and went.
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/frontend/service/ShopFixture.h"
#include "tools/printer/StandIn.h"

namespace day {

// One table's order as the screens take it: a station opens it, the dishes are keyed
// by number (a taste clicked after a dish where given) and 送单结帐 sends and settles it.
struct Table {
  std::string station;  // "0001" or "0002"
  std::string room;
  int x = 0, y = 0;     // the table on that station's map
  std::string floorClick;  // a floor key clicked first, "X Y", or empty
  std::string login;    // staff number and password keys
  std::vector<std::string> dishes;  // dish numbers; "0201+" clicks the first taste after it
};

// The monotonic clock, in seconds (for the benchmarks).
double Seconds();

// Script lines: the map opened from the station's main screen.
extern const char* const kOpenMap;

// Script lines: the table clicked on its station's map (after the floor key); dishes
// keyed on the ordering screen; the free table opened, logged in and keyed.
std::string MapScript(const Table& t);
std::string KeyScript(const std::vector<std::string>& dishes);
std::string OpenAndKeyScript(const Table& t);

// The script that opens, orders, sends and settles the table, then lets the station's
// bill printer finish (real time).
std::string OrderAndSettleScript(const Table& t);

class DayRig {
 public:
  DayRig();
  ~DayRig();

  const std::string& root() const { return shop_.root(); }
  std::string Local(const std::string& windowsPath) const { return shop_.Local(windowsPath); }

  // The shop's files replaced by a kept shop's (kept: a folder holding zovur/).
  void StartFrom(const std::string& kept);
  // A copy of the shop's files in kept/zovur (a file gone while copied is looked for again).
  void Keep(const std::string& kept) const;

  // Starts KUV on a station playing script; the process id (-1 on failure). env adds
  // NAME=value entries to its environment (e.g. the write hook's KUV_WRITE_KILL_AT).
  pid_t StartStation(const std::string& station, const std::string& script, const std::string& tag,
                     const std::vector<std::string>& env = {});
  // The back office (bex) headless on a station configuration of its own, playing script
  // (its bex.script); the process id (-1 on failure). env as for StartStation.
  pid_t StartBackOffice(const std::string& script, const std::string& tag, const std::vector<std::string>& env = {});
  // A station that only serves its kitchen printers (its spoolers) until stopped.
  pid_t StartSpoolers(const std::string& station);
  // Waits for a process; its exit code, 128 + signal, or -2 after timeoutMs (then killed).
  static int Wait(pid_t pid, int timeoutMs);
  // Runs script on station to its end.
  int RunStation(const std::string& station, const std::string& script, const std::string& tag, int timeoutMs = 120000);

  // Waits until no job file waits in the print folders (false after limitMs).
  bool PrintFoldersEmpty(int limitMs);
  printer::StandIn* Printer(const std::string& station, const std::string& port);

  // Job files seen in the print folders: "<printer>\<name>" -> their bytes when first whole.
  std::map<std::string, std::string> Jobs();
  // The same jobs as last seen before they went (a job handed back carries its marks).
  std::map<std::string, std::string> LastJobs();

 private:
  std::string WriteConf(const std::string& station, const std::string& tag, const std::vector<std::string>& ports,
                        const std::string& script, const std::string& scriptKey = "script");
  pid_t Start(const std::string& program, const std::string& conf, const std::string& tag,
              const std::vector<std::string>& env);
  // The file of a run's standard error.
  std::string LogOf(const std::string& tag) const { return root() + "/out-" + tag + ".txt"; }
  void CaptureJobs();

  ShopInstallation shop_;
  std::string kuv_;
  std::string bex_;
  std::vector<std::string> officeLogs_;  // bex's standard error of each run, read at the end
  std::map<std::string, std::unique_ptr<printer::StandIn>> printers_;  // "0001/COM2"
  std::mutex jobsMutex_;
  std::map<std::string, std::string> jobs_;
  std::map<std::string, uintmax_t> sizes_;
  std::map<std::string, std::string> last_;
  std::map<std::string, std::filesystem::file_time_type> times_;
  std::atomic<bool> capturing_{true};
  std::thread capture_;
};

}  // namespace day
