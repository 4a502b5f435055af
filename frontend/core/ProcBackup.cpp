// Backup copies of the catalogue's tables in folder + ".bak".
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace {

// Through a temporary file renamed over the old copy (RefreshCopy): a copy that fails
// half way (the shared drive dropping out) or a station killed meanwhile leaves the
// previous backup whole, and a copy already up to date is left as it is. Copies are not
// forced onto the disk: a backup is a second copy (the day close forces its archive of
// the logs before emptying them).
bool CopyToBackup(const std::string& from, const std::string& to) { return RefreshCopy(from, to); }

}  // namespace

int CProc::BackupTables(const std::string& folderKeywords) {
  const std::string keywords =
      folderKeywords.empty() ? " runpath workpath foodpath daypath " : folderKeywords;
  // Only the count reports failures; the thread's last-error code stays as it was.
  const int lastError = LastErrorCode();

  for (SharedText* folder : {&food_path, &run_path, &day_path, &work_path}) {
    const std::string name = folder->Get();
    if (name.empty()) continue;  // unset: never a ".bak" in the working folder
    const std::string backup = name + ".bak";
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
      if (folder.empty() || !CopyToBackup(folder + "\\" + file, folder + ".bak\\" + file)) ++failed;
    }
  }
  LastErrorCode() = lastError;
  return failed;
}
