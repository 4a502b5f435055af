/*
 * Starts the front end and takes it through to shutdown. InitInstance refuses a second instance,
 * then loads the settings tables into images, reads this station's param and shop records into
 * globals and loads the language strings. It then opens the bill port and the printer ports,
 * handing each printer port to its own spooler thread, and starts the background threads. Last it
 * queues any headless input script, runs the main window modally and may shut the machine down.
 * Threads start through the start_thread and spool_thread members, so whoever replaces them before
 * InitInstance decides how threads run.
 */
#include "frontend/shell/App.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/MessageHook.h"
#include "frontend/core/Session.h"
#include "frontend/core/StationIdentity.h"
#include "frontend/printing/PrintSpool.h"
#include "frontend/shell/KUVDlg.h"
#include "frontend/shell/Ports.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/system/Machine.h"
#include "platform/system/Program.h"
#include "platform/system/Sleep.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Wnd.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kPrinterSlots = 8;

// Loads one settings table from a folder; its result becomes the last-error code.
bool LoadSettingsTable(TableImage* image, const std::string& folder, const char* file) {
  // Assigns rather than adds, so a table that loads clears the code and a failing one leaves only
  // its own cause.
  LastErrorCode() = CProc::LoadFileImage(image, folder + "\\" + file, 1);
  return LastErrorCode() == 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
  // std::thread throws std::system_error when no thread can be made; that becomes false. The
  // thread is detached, so it must own everything it uses.
  try {
    std::thread(std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

CKUVApp::CKUVApp() {
  // These defaults give each printer port a PrintSpoolThread and start every thread detached.
  spool_thread = [] { PrintSpoolThread(nullptr); };
  start_thread = StartDetachedThread;
}

CKUVApp::~CKUVApp() = default;

BOOL CKUVApp::InitInstance() {
  if (instance_.Acquire() == SingleInstance::alreadyRunning) {
    outcome_ = alreadyRunning;
    return FALSE;
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));

  // A catalogue table that fails both its copies is reported in the kit's box, which
  // works before any window exists.
  SetMessageBoxHook([](const std::string& text, const std::string& caption) {
    MessageBox(nullptr, text, caption, MB_OK);
  });

  // Failure shows only in the last-error code; a nonzero code stops start-up before any port is
  // opened.
  LoadStartupTables();
  if (LastErrorCode() != 0) {
    outcome_ = tablesFailed;
    return FALSE;
  }
  OpenBillPort();
  OpenPrinterPorts();
  StartBackgroundThreads();
  port_slot = 0;
  port_printer_no = "";

  if (!QueueInputScript()) {
    outcome_ = scriptFailed;
    return FALSE;
  }
  // InitInstance returns FALSE on every path, so outcome_ is the only record of how start-up
  // ended.
  RunMainWindow();
  EndProgram();
  outcome_ = finished;
  return FALSE;
}

void CKUVApp::LoadStartupTables() {
  SetStartupDefaults(false);
  feature.copy_count = 2;
  // A configured program_folder wins over the running program's own folder.
  program_dir = program_folder.empty() ? ProgramFolder() : program_folder;

  const std::string sys = system_dir.Get();
  // Each table comes from system_dir in this order, and start-up stops at the first one that fails
  // with that file's cause.
  if (!LoadSettingsTable(&images.station, sys, "station.KUV")) return;
  if (!LoadSettingsTable(&images.param, sys, "param.KUV")) return;
  if (!LoadSettingsTable(&images.shop, sys, "shop.KUV")) return;
  if (!LoadSettingsTable(&images.source, sys, "source.KUV")) return;
  if (!LoadSettingsTable(&images.system, sys, "system.KUV")) return;

  ReadStationConfig();
  LoadLocalStrings();

  // Adds to the code, so a nonzero code already set by the two steps above still stops start-up
  // here.
  LastErrorCode() += CProc::LoadFileImage(&images.workshop, work_path + "\\workshop.KUV", 1);
  if (LastErrorCode() != 0) return;

  book_dir = "Y:\\zovur\\book";
  // Reached only when every table above loaded.
  proc.SetPaths();
  proc.LoadFeatureFlags();
  proc.LoadAllTables();
  proc.GetTimeString();
  proc.GetDateString();
  proc.GetWeekdayString();
}

void CKUVApp::ReadStationConfig() {
  station_no = StationNumber(&images.station, program_dir.Get());

  CMemDbf param;
  param.Attach(&images.param);
  // LocateFirst returns 0 when it finds the record.
  if (param.LocateFirst("work_no", '=', station_no.Get()) != 0) {
    // A station without its own record runs on a default one, made again at every
    // start: the image gets it, the file never does.
    param.GoBottom();
    menu_level = 0;
    menu_step = 0;
    int second = 0;
    // Returns the first language flag and writes the second one through the pointer.
    const int language = ApplyLanguageRule(param.GetInt("lang_no"), &second);
    lang_flag2 = second;
    std::string group = param.GetString("shop_grp", false);
    if (group.empty()) group = "00001";
    param.AppendBlank();
    param.SetString("work_no", station_no.Get());
    param.SetString("shop_grp", group);
    param.SetString("shop_no", shop_no.Get());
    param.SetInt("sys_func", 0);
    param.SetInt("sys_proc", 0);
    param.SetInt("lang_no", language);
    param.SetString("billport", "COM3");
    param.SetString("baudrate", "19200");
  }
  // The cursor now stands on either the station's own record or the appended default, so these
  // reads serve both cases.
  menu_level = param.GetInt("sys_func");
  menu_step = param.GetInt("sys_proc");
  int second = 0;
  lang_flag = ApplyLanguageRule(param.GetInt("lang_no"), &second);
  lang_flag2 = second;
  std::string group = param.GetString("shop_grp", false);
  shop_grp = group.empty() ? "00001" : group;
  std::string number = param.GetString("shop_no", false);
  shop_no = number.empty() ? "00001" : number;
  billport = param.GetString("billport", true);
  baudrate = param.GetInt("baudrate");
  area_list = param.GetString("disp_floor", false);
  param.Detach();

  // Only the first record of the shop number counts, and only when it matches exactly.
  CMemDbf shop;
  shop.Attach(&images.shop);
  if (shop.LocateFirst("shop_no", '=', shop_no.Get()) == 0 &&
      shop.GetString("shop_no", false) == shop_no.Get() && shop.GetString("shop_grp", false) == shop_grp.Get()) {
    shop_jc = shop.GetString("shop_jc", false);
    work_path = shop.GetString("work_path", true);
    sys_path = shop.GetString("sys_path", true);
    round_amt = shop.GetInt("round_amt");
    round_add = shop.GetInt("round_add");
  }
  shop.Detach();
  // These fallbacks apply when no shop record matched or the record left the paths blank.
  if (work_path.IsEmpty()) work_path = "y:\\zovur\\work";
  if (sys_path.IsEmpty()) sys_path = "y:\\zovur\\shop";
}

void CKUVApp::LoadLocalStrings() {
  // These English texts are only starting values; a source.KUV row for the same key replaces them
  // below.
  if (lang_flag == 1) {
    ltdstr = "";
    clostr = "Bye Bye.";
  }
  // Column choice: lang_flag 1 reads info_1; otherwise lang_flag2 1 reads info_2; any other case
  // reads info_0.
  const char* column = lang_flag == 1 ? "info_1" : lang_flag2 == 1 ? "info_2" : "info_0";
  static const char* const kKeys[] = {
      "grpstr",  "ltdstr",     "clostr",    "viewtitle",   "cashtitle",      "pagedown",           "pageup",
      "foodnumstr", "foodnostr", "foodnamestr", "openfileerrstr", "fileisunlockerrstr", "invoice",
  };
  CMemDbf source;
  source.Attach(&images.source);
  for (const char* key : kKeys) {
    // A key missing from source.KUV keeps whatever text it already had.
    if (source.LocateFirst("info_name", '=', key) != 0) continue;
    if (SharedText* text = LanguageText(key)) text->Set(source.GetString(column, true));
  }
  source.Detach();
}

void CKUVApp::OpenBillPort() {
  if (billport.IsEmpty()) return;
  // No configured bill port means no port is opened.
  OpenPortSlot(kBillPortSlot, billport.Get(), BillPortBaud(baudrate));
}

void CKUVApp::OpenPrinterPorts() {
  CMemDbf printsvr;
  printsvr.Attach(&images.printsvr);
  const std::string station = station_no.Get();
  // Walks this station's printsvr records in table order. Record n gets slot n, up to
  // kPrinterSlots (8), so a ninth record is never read. A port that fails to open still uses up
  // its slot.
  bool found = printsvr.LocateFirst("ps_no", '=', station) == 0;
  for (int slot = 1; slot <= kPrinterSlots && found; ++slot) {
    const int baud = PrinterPortBaud(printsvr.GetInt("baudrate"));
    if (OpenPortSlot(slot, printsvr.GetString("ps_port", true), baud)) {
      OfferPort(slot, printsvr.GetString("no", false));
      bool taken = false;
      if (start_thread(spool_thread)) {
        // Each spooler takes its port before the next one is opened; one that never
        // comes leaves its port unused rather than holding start-up for ever.
        for (int waited = 0; waited < handover_wait_ms && PortOffered(); ++waited) SleepMilliseconds(1);
        // Withdrawing succeeds only while the offer is still pending, meaning no spooler took the
        // port.
        taken = !WithdrawPortOffer();
      } else {
        // No thread will ever take the offer, so it is withdrawn before the port is closed.
        WithdrawPortOffer();
        std::fprintf(stderr, "kuv: no spooler thread for printer port %d\n", slot);
      }
      if (!taken) port_handles[static_cast<std::size_t>(slot)].Close();
    }
    found = printsvr.LocateNext("ps_no", '=', station) == 0;
  }
  printsvr.Detach();
}

void CKUVApp::StartBackgroundThreads() {
  static const struct {
    const char* name;
    unsigned (*entry)(void*);
  } kThreads[] = {
      {"watcher", WatchThread},
      {"table-lock", TableLockThread},
      {"caller-ID", CallerIdThread},
  };
  for (const auto& t : kThreads) {
    // The entry is copied into the lambda, so the thread does not depend on the loop variable. A
    // thread that fails to start is only logged and start-up goes on.
    auto entry = t.entry;
    if (!start_thread([entry] { entry(nullptr); })) std::fprintf(stderr, "kuv: the %s thread could not be started\n", t.name);
  }
}

bool CKUVApp::QueueInputScript() {
  const std::string script = StationConfig::Get().Value("script");
  // A script applies only to the headless backend; with no script, or with a windowed backend,
  // start-up continues without one.
  if (script.empty() || !ui::Kit::Get().backend().IsHeadless()) return true;
  std::string error;
  if (ui::headless::QueueScriptFile(script, &error, StationConfig::Get().BoolValue("script.progress"))) return true;
  std::fprintf(stderr, "kuv: %s\n", error.c_str());
  return false;
}

void CKUVApp::RunMainWindow() {
  if (run_main_window) {
    // A replacement main window takes over entirely; the dialog is never built.
    run_main_window();
    return;
  }
  CKUVDlg window;
  m_pMainWnd = &window;
  const std::string screenshot = StationConfig::Get().Value("screenshot");
  if (!screenshot.empty()) {
    // Headless only: the picture after the first clock tick (so the clock line shows)
    // is saved, then the empty input script ends the window.
    ui::headless::Advance(1000);
    ui::headless::Call([screenshot] {
      if (!ui::headless::SaveScreen(screenshot))
        std::fprintf(stderr, "kuv: cannot save the screenshot to %s\n", screenshot.c_str());
    });
  }
  window.DoModal();
  // m_pMainWnd points at a stack object, so it must be cleared before the window goes out of
  // scope.
  m_pMainWnd = nullptr;
}

void CKUVApp::EndProgram() {
  // Without a configured shutdown command a missing exit.bat only ends the program.
  if (CProc::FileExists(program_dir + "exit.bat") == 0) ShutdownMachine();
}
