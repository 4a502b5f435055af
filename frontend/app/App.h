#pragma once
// CKUVApp: the front end's application object. Its one start-up routine takes a station
// from the program launch to the main window: one copy per machine, the shop settings
// tables and this station's configuration, the program texts, the folders, flags and
// table catalogue, the bill port and the printer ports with one spooler each, the three
// background threads, the main window, and at its close the end (with the machine's
// shutdown unless exit.bat says otherwise).
//
// Station configuration keys read here (besides those of the layers below):
//   screenshot   with "headless = 1": save the main window's picture after its first
//                clock tick as this PNG file and end (the demo's check on a machine
//                without a display).
//   script       with "headless = 1": an input script (ui::headless::QueueScriptFile)
//                played into the whole program; a line it cannot read ends start-up
//                before the main window with the file, line and reason on stderr.
//   script.progress  "1": the script says where it is as it plays (each shot, every
//                tenth line) on standard output.
#include <functional>
#include <string>

#include "common/core/Proc.h"
#include "platform/system/Instance.h"
#include "platform/ui/WinTypes.h"

class CDialog;

class CKUVApp {
 public:
  // How the last InitInstance ended.
  enum Outcome {
    notRun,
    alreadyRunning,  // another copy holds the machine: ended silently
    tablesFailed,    // a settings, workshop or catalogue table did not load, or the
                     // configured station number names no station
    finished,        // the main window ran and closed
    scriptFailed,    // the configured input script could not be read
    setupFailed,     // the station configuration, its drive, font, resources, a port or
                     // the lock folder cannot serve
  };

  CKUVApp();
  virtual ~CKUVApp();
  CKUVApp(const CKUVApp&) = delete;
  CKUVApp& operator=(const CKUVApp&) = delete;

  // The whole start-up and the program's run; always FALSE (the program then ends).
  // Every failure that ends the start names its file and cause (ui::ReportStartFailure).
  virtual BOOL InitInstance();
  // The station configuration file, drive Y:, the resource folder and the font; false
  // once a failure is reported. A font file that is only missing is a warning.
  bool CheckStationSetup();
  // The settings tables, the station's configuration, the texts, folders, flags and the
  // table catalogue; success is this thread's last-error code 0.
  void LoadStartupTables();
  // This station's param.KUV and shop.KUV records into the configuration globals.
  void ReadStationConfig();
  // The program texts of the station's language from source.KUV.
  void LoadLocalStrings();

  // ---- what start-up runs; tests replace them ----
  // The entry of each printer port's spooler thread.
  std::function<void()> spool_thread;
  // Starts a detached thread; false when the system refuses one.
  std::function<bool(std::function<void()>)> start_thread;
  // Runs the main window modally (empty: the main window itself).
  std::function<void()> run_main_window;
  // The folder of exit.bat and netcard.kuv (empty: the program file's folder).
  std::string program_folder;
  // How long start-up waits for a spooler to take its port before going on without it.
  int handover_wait_ms = 5000;

  Outcome outcome() const { return outcome_; }
  // The main window while it runs.
  CDialog* m_pMainWnd = nullptr;

  // The start-up loads run through this business object.
  CProc proc;

 private:
  // false once a port that cannot serve is reported (a missing or busy one is a warning).
  bool OpenBillPort();
  bool OpenPrinterPorts();
  bool CheckForcedStation();
  void StartBackgroundThreads();
  bool QueueInputScript();
  void RunMainWindow();
  void EndProgram();

  SingleInstance instance_;
  Outcome outcome_ = notRun;
};

// Starts body on a detached thread; false when no thread could be made.
bool StartDetachedThread(std::function<void()> body);
