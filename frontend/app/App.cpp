#include "frontend/app/App.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/MessageHook.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "common/printing/BillPrinter.h"
#include "frontend/printing/PrintSpool.h"
#include "frontend/app/KUVDlg.h"
#include "frontend/shell/Ports.h"
#include "frontend/shell/Threads.h"
#include "platform/device/Adapters.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Machine.h"
#include "platform/system/Program.h"
#include "platform/system/Sleep.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StartReport.h"
#include "platform/ui/Wnd.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kPrinterSlots = 8;
constexpr UINT kProgramIcon = 128;

// A local path, as program text.
std::string LocalText(const std::string& local) {
  std::string gbk;
  return Utf8ToGbk(local, &gbk) ? gbk : local;
}

// The local name of a Windows path, as program text.
std::string LocalName(const std::string& windowsPath) { return LocalText(MapPath(windowsPath)); }

// The station configuration file, for the reports of its values.
std::string ConfigName() {
  const std::string path = StationConfig::Get().SourcePath();
  return LocalName(path.empty() ? StationConfig::DefaultPath() : path);
}

std::string ErrnoText(int err) { return CProc::GetFileErrorText(CauseFromSysError(SysErrorFromErrno(err))); }

// Loads one settings table from a folder; its result becomes the last-error code. A
// table emptied or cut short is refused as an invalid file: the station would start on
// nothing.
bool LoadSettingsTable(TableImage* image, const std::string& folder, const char* file) {
  const std::string path = folder + "\\" + file;
  int cause = CProc::LoadFileImage(image, path, 1);
  if (cause == 0) cause = image->Damage();
  LastErrorCode() = cause;
  if (cause != 0) ui::ReportStartFailure(LocalName(path), CProc::GetFileErrorText(cause));
  return cause == 0;
}

void ShowKitMessageBox(const std::string& text, const std::string& caption) {
  MessageBox(nullptr, text, caption, MB_OK);
}

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
  std::thread thread = NewThread(std::move(body));
  if (!thread.joinable()) return false;
  thread.detach();
  return true;
}

CKUVApp::CKUVApp() {
  spool_thread = [] { PrintSpoolThread(nullptr); };
  start_thread = StartDetachedThread;
}

CKUVApp::~CKUVApp() = default;

BOOL CKUVApp::InitInstance() {
  if (!CheckStationSetup()) {
    outcome_ = setupFailed;
    return FALSE;
  }
  // A guard that cannot be taken could not tell whether another copy runs: no start.
  const SingleInstance::Result guard = instance_.Acquire();
  if (guard == SingleInstance::alreadyRunning) {
    outcome_ = alreadyRunning;
    return FALSE;
  }
  if (guard == SingleInstance::failed) {
    ui::ReportStartFailure(LocalText(LockFolder()), ErrnoText(instance_.error()));
    outcome_ = setupFailed;
    return FALSE;
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));

  // The core's messages (a catalogue table that fails both its copies) go to the kit's
  // box, which works before any window exists.
  SetMessageBoxHook(ShowKitMessageBox);

  LoadStartupTables();
  if (LastErrorCode() != 0) {
    outcome_ = tablesFailed;
    return FALSE;
  }
  if (!OpenBillPort() || !OpenPrinterPorts()) {
    outcome_ = setupFailed;
    return FALSE;
  }
  StartBackgroundThreads();
  port_slot = 0;
  port_printer_no = "";

  if (!QueueInputScript()) {
    outcome_ = scriptFailed;
    return FALSE;
  }
  RunMainWindow();
  EndProgram();
  outcome_ = finished;
  return FALSE;
}

void CKUVApp::LoadStartupTables() {
  SetStartupDefaults(false);
  feature.copy_count = 2;
  program_dir = program_folder.empty() ? ProgramFolder() : program_folder;

  const std::string sys = system_dir.Get();
  if (!LoadSettingsTable(&images.station, sys, "station.KUV")) return;
  if (!LoadSettingsTable(&images.param, sys, "param.KUV")) return;
  if (!LoadSettingsTable(&images.shop, sys, "shop.KUV")) return;
  if (!LoadSettingsTable(&images.source, sys, "source.KUV")) return;
  if (!LoadSettingsTable(&images.system, sys, "system.KUV")) return;
  if (!CheckForcedStation()) return;

  ReadStationConfig();
  LoadLocalStrings();

  if (!LoadSettingsTable(&images.workshop, work_path.Get(), "workshop.KUV")) return;

  book_dir = "Y:\\zovur\\book";
  proc.SetPaths();
  proc.LoadFeatureFlags();
  // The catalogue's box of a table that fails both copies becomes the start-up report,
  // which names the file too.
  std::string catalogueMessage;
  SetMessageBoxHook([&catalogueMessage](const std::string& text, const std::string&) { catalogueMessage = text; });
  proc.LoadAllTables();
  SetMessageBoxHook(ShowKitMessageBox);
  if (LastErrorCode() != 0) {
    ui::ReportStartFailure(LocalName(CProc::CatalogueFailure()),
                           catalogueMessage.empty() ? CProc::GetFileErrorText(LastErrorCode()) : catalogueMessage);
    return;
  }
  proc.GetTimeString();
  proc.GetDateString();
  proc.GetWeekdayString();
}

void CKUVApp::ReadStationConfig() {
  station_no = StationNumber(&images.station, program_dir.Get());

  CMemDbf param;
  param.Attach(&images.param);
  if (param.LocateFirst("work_no", '=', station_no.Get()) != 0) {
    // A station without its own record runs on a default one, made again at every
    // start: the image gets it, the file never does.
    param.GoBottom();
    menu_level = 0;
    menu_step = 0;
    int second = 0;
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
  if (work_path.IsEmpty()) work_path = "y:\\zovur\\work";
  if (sys_path.IsEmpty()) sys_path = "y:\\zovur\\shop";
}

void CKUVApp::LoadLocalStrings() {
  if (lang_flag == 1) {
    ltdstr = "";
    clostr = "Bye Bye.";
  }
  const char* column = lang_flag == 1 ? "info_1" : lang_flag2 == 1 ? "info_2" : "info_0";
  static const char* const kKeys[] = {
      "grpstr",  "ltdstr",     "clostr",    "viewtitle",   "cashtitle",      "pagedown",           "pageup",
      "foodnumstr", "foodnostr", "foodnamestr", "openfileerrstr", "fileisunlockerrstr", "invoice",
  };
  CMemDbf source;
  source.Attach(&images.source);
  for (const char* key : kKeys) {
    if (source.LocateFirst("info_name", '=', key) != 0) continue;
    if (SharedText* text = LanguageText(key)) text->Set(source.GetString(column, true));
  }
  source.Detach();
}

namespace {

// A port that did not open: one only missing (no device configured, the device absent
// or held by another program) leaves its slot closed with a warning, as a printer that
// is switched off would; a device that is no serial port ends the start. false then.
bool PortMayStartOn(const SerialPort& port) {
  const std::string key = "port." + port.name();
  if (port.device().empty()) {
    ui::ReportStartWarning(ConfigName(), key + " is not set; " + port.name() + " stays closed");
    return true;
  }
  const int err = port.error();
  const std::string value = key + " = " + port.device() + ": ";
  if (err == ENOENT || err == EBUSY) {
    ui::ReportStartWarning(ConfigName(), value + ErrnoText(err) + "; " + port.name() + " stays closed");
    return true;
  }
  ui::ReportStartFailure(ConfigName(), value + (err == ENOTTY ? std::string("not a serial port") : ErrnoText(err)));
  return false;
}

}  // namespace

bool CKUVApp::CheckStationSetup() {
  const StationConfig& conf = StationConfig::Get();
  if (const int err = conf.ReadError(); err != 0) {
    ui::ReportStartFailure(LocalName(conf.TriedPath()), ErrnoText(err));
    return false;
  }
  // Every table lies on drive Y:.
  const std::string root = conf.Value("drive.Y");
  if (root.empty()) {
    ui::ReportStartFailure(ConfigName(), "drive.Y is not set");
    return false;
  }
  const long drive = GetFileAttributes("Y:\\");
  if (drive == kNoFile || (drive & attrDirectory) == 0) {
    ui::ReportStartFailure(ConfigName(), "drive.Y = " + root + ": " + CProc::GetFileErrorText(causeBadPath));
    return false;
  }
  const std::string resources = ui::ResourceFolder() + "/" + ui::ResourceSpace();
  const long folder = GetFileAttributes(resources);
  if (folder == kNoFile || (folder & attrDirectory) == 0) {
    ui::ReportStartFailure(LocalName(resources), CProc::GetFileErrorText(causeBadPath));
    return false;
  }
  CBitmap icon;
  if (!icon.LoadBitmap(kProgramIcon)) {
    const std::string picture = ui::ResourcePath(kProgramIcon);
    ui::ReportStartFailure(LocalName(picture), CProc::GetFileErrorText(GetFileAttributes(picture) == kNoFile
                                                                            ? causeFileNotFound
                                                                            : causeInvalidFile));
    return false;
  }
  // Without its font the station still works, its texts unseen; a file that is there
  // but no font is a configuration to mend.
  if (!ui::FontAvailable()) {
    const std::string font = ui::FontFile();
    if (GetFileAttributes(font) == kNoFile) {
      ui::ReportStartWarning(LocalName(font), CProc::GetFileErrorText(causeFileNotFound) + "; texts will not show");
    } else {
      ui::ReportStartFailure(LocalName(font), CProc::GetFileErrorText(causeInvalidFile));
      return false;
    }
  }
  return true;
}

bool CKUVApp::CheckForcedStation() {
  const std::string forced = ConfiguredStationNumber();
  if (forced.empty()) return true;
  bool digits = forced.size() <= 4;
  for (char c : forced) digits = digits && c >= '0' && c <= '9';
  if (digits) return true;
  CMemDbf stations;
  stations.Attach(&images.station);
  bool known = false;
  for (stations.GoTop(); !known && stations.GetCount() > 0 && !stations.IsEof(); stations.Skip(1))
    known = stations.GetString("work_no", true) == forced;
  stations.Detach();
  if (known) return true;
  ui::ReportStartFailure(ConfigName(), "station = " + forced + ": no such station (1 to 4 digits, or a work_no of station.KUV)");
  LastErrorCode() = causeInvalidFile;
  return false;
}

bool CKUVApp::OpenBillPort() {
  if (billport.IsEmpty()) return true;
  if (OpenPortSlot(kBillPortSlot, billport.Get(), printing::BillPortBaud(baudrate))) return true;
  return PortMayStartOn(port_handles[kBillPortSlot]);
}

bool CKUVApp::OpenPrinterPorts() {
  CMemDbf printsvr;
  printsvr.Attach(&images.printsvr);
  const std::string station = station_no.Get();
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
        taken = !WithdrawPortOffer();
      } else {
        WithdrawPortOffer();
        std::fprintf(stderr, "kuv: no spooler thread for printer port %d\n", slot);
      }
      if (!taken) port_handles[static_cast<std::size_t>(slot)].Close();
    } else if (!PortMayStartOn(port_handles[static_cast<std::size_t>(slot)])) {
      printsvr.Detach();
      return false;
    }
    found = printsvr.LocateNext("ps_no", '=', station) == 0;
  }
  printsvr.Detach();
  return true;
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
    auto entry = t.entry;
    const bool started = entry == TableLockThread ? StartTableLockThread(start_thread)
                                                  : start_thread([entry] { entry(nullptr); });
    if (!started) std::fprintf(stderr, "kuv: the %s thread could not be started\n", t.name);
  }
}

bool CKUVApp::QueueInputScript() {
  const std::string script = StationConfig::Get().Value("script");
  if (script.empty() || !ui::Kit::Get().backend().IsHeadless()) return true;
  std::string error;
  if (ui::headless::QueueScriptFile(script, &error, StationConfig::Get().BoolValue("script.progress"))) return true;
  std::fprintf(stderr, "kuv: %s\n", error.c_str());
  return false;
}

void CKUVApp::RunMainWindow() {
  if (run_main_window) {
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
  m_pMainWnd = nullptr;
}

void CKUVApp::EndProgram() {
  // Without a configured shutdown command a missing exit.bat only ends the program.
  if (CProc::FileExists(program_dir + "exit.bat") == 0) ShutdownMachine();
}
