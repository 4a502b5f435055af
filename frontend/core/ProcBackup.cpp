// Backup copies of the catalogue's tables in folder + ".bak".
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Proc.h"
#include "platform/file/FileSystem.h"

int CProc::BackupTables(const std::string& folderKeywords) {
  const std::string keywords =
      folderKeywords.empty() ? " runpath workpath foodpath daypath " : folderKeywords;

  for (SharedText* folder : {&food_path, &run_path, &day_path, &work_path}) {
    const std::string backup = folder->Get() + ".bak";
    if (GetFileAttributes(backup) != static_cast<long>(attrDirectory)) CreateDirectory(backup);
  }

  const bool oldsys = feature.oldsys.load() != 0;
  int failed = 0;
  for (const BackupArea& area : BackupAreas()) {
    const size_t at = keywords.find(area.keyword);
    if (at == std::string::npos || at == 0) continue;
    const std::string folder = area.folder->Get();
    for (const char* file : area.files) {
      if (!oldsys && std::string(file) == kOldsysOnlyFile) continue;
      if (!CopyFile(folder + "\\" + file, folder + ".bak\\" + file, false)) ++failed;
    }
  }
  return failed;
}
