#pragma once
// CBexApp: the back office's application object. Its start-up takes the program from
// its launch to the main window: one copy per machine, the shop settings tables, this
// station (by the machine's adapter addresses, as the front end finds it), its
// language, shop group and work folder, the screen title, the folders and the table
// catalogue; then the main window, modally.
//
// Station configuration keys read here (besides those of the layers below):
//   bex.screenshot  with "headless = 1": save the main window's picture after its first
//                   clock tick as this PNG file and end.
//   bex.script      with "headless = 1": an input script played into the back office; a
//                   line it cannot read ends start-up with the file, line and reason on
//                   stderr. The front end's "script" and "screenshot" are not read, so a
//                   scripted front end can start the back office without it replaying them.
#include <functional>
#include <string>

#include "backoffice/shell/Proc.h"
#include "platform/system/Instance.h"
#include "platform/ui/WinTypes.h"

namespace bex {

class CBexApp {
 public:
  enum Outcome {
    notRun,
    alreadyRunning,  // another copy holds the machine: ended at once, without a window
    startFailed,     // the configuration or a table did not load; no window
    finished,        // the main window ran and closed
    scriptFailed,    // the input script could not be read
  };

  CBexApp() = default;
  virtual ~CBexApp() = default;
  CBexApp(const CBexApp&) = delete;
  CBexApp& operator=(const CBexApp&) = delete;

  // The whole run; always FALSE (the program then ends).
  virtual BOOL InitInstance();
  // The settings tables, the station, the title, the workshop table, the folders and
  // the catalogue; success is the last-error code 0.
  void LoadStartupTables();
  // The station, its parameter record and its shop.
  void ReadStationConfig();
  // The screen title from source.kuv.
  void LoadLocalStrings();
  // The adapter-address list of this machine.
  std::string GetMacList();

  // Runs the main window modally (empty: the main window itself); tests replace it.
  std::function<void()> run_main_window;
  // The folder of netcard.kuv (empty: the program file's folder).
  std::string program_folder;
  // The folder of the machine's network adapters.
  std::string sysfs_root = "/sys/class/net";

  Outcome outcome() const { return outcome_; }
  // The exit status of the run: 0 after the main window (or for a second copy), 1 when
  // start-up ended early, 2 when the input script could not be read.
  int ExitStatus() const;

  CProc proc;

 private:
  bool QueueInputScript();
  void RunMainWindow();

  SingleInstance instance_;
  Outcome outcome_ = notRun;
};

}  // namespace bex
