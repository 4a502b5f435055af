#include "backoffice/app/App.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "backoffice/app/BexDlg.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "platform/device/Adapters.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Program.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StartReport.h"
#include "platform/ui/Wnd.h"
#include "storage/MemDbf.h"

namespace bex {

namespace {

constexpr const char* kCaption = "bex";

// Loads one table whole into its image; the result becomes the last-error code, and a
// failure is told with the path and its cause.
bool LoadSettingsTable(TableImage* image, const std::string& path) {
  LastErrorCode() = ::CProc::LoadFileImage(image, path, 1);
  if (LastErrorCode() == 0) return true;
  ShowMessageBox(path + "\n" + ::CProc::GetFileErrorText(LastErrorCode()), kCaption);
  return false;
}

}  // namespace

int CBexApp::ExitStatus() const {
  switch (outcome_) {
    case startFailed: return 1;
    case scriptFailed: return 2;
    default: return 0;
  }
}

BOOL CBexApp::InitInstance() {
  // A configuration named but unreadable is a start-up failure, not an empty station.
  const char* named = std::getenv("KUV_CONF");
  if (named != nullptr && *named != '\0' && StationConfig::Get().SourcePath().empty()) {
    ui::ReportStartFailure(named, ::CProc::GetFileErrorText(causeFileNotFound));
    outcome_ = startFailed;
    return FALSE;
  }
  if (instance_.Acquire("bex") == SingleInstance::alreadyRunning) {
    outcome_ = alreadyRunning;
    return FALSE;
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  ui::SetResourceSpace("bex");
  SetRunSwitches();
  // Every box before the main window is a start-up failure, said as the front end says
  // its own: on standard error too, under the program's name.
  SetMessageBoxHook([](const std::string& text, const std::string&) { ui::ReportStartFailure(text); });

  LoadStartupTables();
  if (LastErrorCode() != 0) {
    outcome_ = startFailed;
    return FALSE;
  }
  if (!QueueInputScript()) {
    outcome_ = scriptFailed;
    return FALSE;
  }
  RunMainWindow();
  outcome_ = finished;
  return FALSE;
}

void CBexApp::LoadStartupTables() {
  // The catalogue names its files in lower case: each folder is listed once.
  FolderListingCache listings;
  State& s = state();
  s.title = kBuiltInTitle;
  s.folders.program = program_folder.empty() ? ProgramFolder() : program_folder;

  Images& im = s.images;
  const std::string& sys = s.folders.system_dir;
  for (auto [image, name] : {std::pair{&im.station, "\\station.kuv"}, std::pair{&im.param, "\\param.kuv"},
                             std::pair{&im.shop, "\\shop.kuv"}, std::pair{&im.source, "\\source.kuv"},
                             std::pair{&im.system, "\\system.kuv"}})
    if (!LoadSettingsTable(image, sys + name)) return;

  ReadStationConfig();
  LoadLocalStrings();

  if (!LoadSettingsTable(&im.workshop, s.folders.work + "\\workshop.kuv")) return;
  proc.SetPaths();
  proc.LoadAllTables();
}

std::string CBexApp::GetMacList() { return AdapterAddressList(AdapterAddresses(sysfs_root), state().folders.program); }

void CBexApp::ReadStationConfig() {
  State& s = state();
  StationValues& st = s.station;
  // One rule for both programs: the configured station first, else the adapters.
  st.station_no = StationNumber(&s.images.station, s.folders.program, &st.mac_list, sysfs_root);

  CMemDbf param;
  param.Attach(&s.images.param);
  if (param.LocateFirst("work_no", '=', st.station_no) != 0) {
    // A station without its own record gets one in the image only; an empty table
    // gives the first language.
    param.GoBottom();
    int second = 0;
    const int language = param.GetCount() > 0 ? ApplyLanguageRule(param.GetInt("lang_no"), &second) : 0;
    std::string group = param.GetCount() > 0 ? param.GetString("shop_grp", false) : std::string();
    // User numbers are the group and five digits: the group is five characters.
    if (group.empty()) group = "00001";
    param.AppendBlank();
    param.SetString("work_no", st.station_no);
    param.SetString("shop_grp", group);
    param.SetString("shop_no", st.shop_no);
    param.SetInt("lang_no", language);
    param.SetString("billport", "COM3");
    param.SetString("baudrate", "19200");
  }
  s.lang_no = ApplyLanguageRule(param.GetInt("lang_no"), &s.lang_flag2);
  const std::string group = param.GetString("shop_grp", false);
  st.shop_grp = group.empty() ? "00001" : group;
  const std::string number = param.GetString("shop_no", false);
  st.shop_no = number.empty() ? "00001" : number;
  st.billport = param.GetString("billport", true);
  st.baudrate = param.GetInt("baudrate");
  param.Detach();

  // Only the first record of the shop number counts, and only when it matches exactly.
  CMemDbf shop;
  shop.Attach(&s.images.shop);
  shop.GoTop();
  if (shop.LocateFirst("shop_no", '=', st.shop_no) == 0 && shop.GetString("shop_no", false) == st.shop_no &&
      shop.GetString("shop_grp", false) == st.shop_grp)
    s.folders.work = shop.GetString("work_path", true);
  shop.Detach();
  if (s.folders.work.empty()) s.folders.work = kDefaultWorkFolder;
}

void CBexApp::LoadLocalStrings() {
  State& s = state();
  const char* column = s.lang_no == 1 ? "info_1" : s.lang_flag2 ? "info_2" : "info_0";
  CMemDbf source;
  source.Attach(&s.images.source);
  if (source.LocateFirst("info_name", '=', "grpstr") == 0) s.title = source.GetString(column, true);
  source.Detach();
}

bool CBexApp::QueueInputScript() {
  const std::string script = StationConfig::Get().Value("bex.script");
  if (script.empty() || !ui::Kit::Get().backend().IsHeadless()) return true;
  std::string error;
  if (ui::headless::QueueScriptFile(script, &error)) return true;
  std::fprintf(stderr, "bex: %s\n", error.c_str());
  return false;
}

void CBexApp::RunMainWindow() {
  if (run_main_window) {
    run_main_window();
    return;
  }
  CBexDlg window;
  const std::string screenshot = StationConfig::Get().Value("bex.screenshot");
  if (!screenshot.empty() && ui::Kit::Get().backend().IsHeadless()) {
    // The picture after the first clock tick (the login asked over the main window);
    // Esc at the login then ends the program.
    ui::headless::Advance(1100);
    ui::headless::Call([screenshot] {
      if (!ui::headless::SaveScreen(screenshot))
        std::fprintf(stderr, "bex: cannot save the screenshot to %s\n", screenshot.c_str());
    });
    ui::headless::Key(27);
  }
  window.DoModal();
}

}  // namespace bex
