/*
 * Builds a throwaway installation for the core tests. The constructor maps drives Y: and C: into a
 * temporary folder through the station config, clears the program-wide state and points the data,
 * batch and program folders into Y:. Local turns a Windows path into a path in that folder, and
 * every file helper goes through it. WriteCatalogueTables fills each catalogue folder with
 * TableBytes content that differs by file name, and the destructor clears the shared state and the
 * station config again.
 */
#include "tests/frontend/core/CoreFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "storage/FieldText.h"
#include "tests/support/DbfImage.h"

namespace fs = std::filesystem;

// Empties every shared folder and text value, sets the flags to fixed defaults and clears every
// image; the catalogue error is cleared too, since a failed catalogue blocks later loads.
void ResetCoreState() {
  for (SharedText* t : {&run_path, &food_path, &day_path, &tmp_path, &prn_path, &his_path,
                        &hzk_path, &bat_path, &help_path, &work_path, &shop_no, &program_dir,
                        &date_text, &time_text, &week_text})
    t->Set("");
  feature.oldsys = 0;
  feature.debug = 0;
  feature.mode_no = 5;
  feature.copy_count = 2;
  feature.printone = 1;
  feature.printsum = 1;
  storage::DebugSwitch() = false;
  for (TableImage* image : AllTableImages()) image->Clear();
  CProc::CatalogueError() = 0;
  LastErrorCode() = 0;
  SetMessageBoxHook(nullptr);
}

// The drive mapping is loaded before the folder values are set, so later Local calls resolve into
// this instance's folder; data folders are made only as WriteFile needs them.
CoreInstallation::CoreInstallation() {
  StationConfig::LoadText("drive.Y = " + dir_.path() + "/y\ndrive.C = " + dir_.path() + "/c\n");
  fs::create_directories(dir_.path() + "/y");
  fs::create_directories(dir_.path() + "/c");
  ResetCoreState();
  run_path = "Y:\\zovur\\run";
  food_path = "Y:\\zovur\\food";
  day_path = "Y:\\zovur\\day";
  work_path = "Y:\\zovur\\work";
  bat_path = "Y:\\zovur\\bat";
  program_dir = "Y:\\zovur\\prog\\";
  fs::create_directories(Local(bat_path.Get()));
  fs::create_directories(Local("Y:\\zovur\\prog"));
}

CoreInstallation::~CoreInstallation() {
  ResetCoreState();
  StationConfig::Reset();
}

std::string CoreInstallation::Local(const std::string& windowsPath) const {
  std::string p = windowsPath;
  for (char& c : p)
    if (c == '\\') c = '/';
  // A drive letter is lowercased by setting bit 0x20, so "Y:\zovur\run" becomes root +
  // "/y/zovur/run", matching the "y" folder made by the constructor.
  std::string drive = (p.size() >= 2 && p[1] == ':') ? std::string(1, static_cast<char>(p[0] | 0x20)) : "";
  return dir_.path() + "/" + drive + p.substr(2);
}

// A two-row dBASE table whose rows hold the file name and the name with "-2", so each file gets
// its own bytes.
std::string CoreInstallation::TableBytes(const std::string& file) {
  DbfImage table({{"NAME", 'C', 20, 0}, {"NO", 'N', 4, 0}});
  table.Add({file, "1"}).Add({file + "-2", "2"});
  return table.Bytes();
}

void CoreInstallation::WriteFile(const std::string& windowsPath, const std::string& bytes) const {
  const std::string local = Local(windowsPath);
  // Missing parent folders are created, and an existing file is truncated before writing.
  fs::create_directories(fs::path(local).parent_path());
  std::ofstream out(local, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CoreInstallation::Remove(const std::string& windowsPath) const { fs::remove(Local(windowsPath)); }

bool CoreInstallation::Exists(const std::string& windowsPath) const { return fs::exists(Local(windowsPath)); }

std::string CoreInstallation::Read(const std::string& windowsPath) const {
  // A file that cannot be opened yields no bytes, so the result is an empty string.
  std::ifstream in(Local(windowsPath), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each entry's folder value is read at call time, so this must run after the constructor has set
// the folders; a file listed in several entries is written again with the same bytes.
void CoreInstallation::WriteCatalogueTables() {
  for (const CatalogueEntry& e : TableCatalogue())
    WriteFile(e.folder->Get() + "\\" + e.file, TableBytes(e.file));
}
