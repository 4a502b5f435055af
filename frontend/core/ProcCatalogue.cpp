// The table catalogue: the 65 image loads with the fallback to the backup copies.

#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

void CProc::LoadAllTables() {
  FolderListingCache listings;  // a folder listed for a name in another case is listed once
  CatalogueError() = 0;
  CatalogueFailure().clear();
  const bool oldsys = feature.oldsys.load() != 0;
  for (const CatalogueEntry& e : TableCatalogue()) {
    if (e.oldsysOnly && !oldsys) continue;
    const int result = LoadTableImage(&(images.*e.image), e.folder->Get(), e.file, e.description, 0);
    CatalogueError() += result;
  }
  // The outcome, for start-up and the shop change, is this thread's last-error code.
  LastErrorCode() = CatalogueError();
}
