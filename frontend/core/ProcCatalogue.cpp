// The table catalogue: the 65 image loads with the fallback to the backup copies.

#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "frontend/core/MessageHook.h"
#include "frontend/core/Proc.h"
#include "platform/file/File.h"

// The catalogue's own running total on this thread: only the catalogue loads add to it,
// so neither another thread's failure nor a fallback's failed first open can stop it.
int& CProc::CatalogueError() {
  thread_local int total = 0;
  return total;
}

std::string& CProc::CatalogueFailure() {
  thread_local std::string path;
  return path;
}

void CProc::LoadAllTables() {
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

int CProc::LoadTableImage(TableImage* image, const std::string& folder, const std::string& file,
                          const std::string& description, int report) {
  if (CatalogueError() != 0) return 0;

  CFile source;
  try {
    CFileException first;
    if (!source.Open(folder + "\\" + file, CFile::modeRead | CFile::shareDenyNone, &first)) {
      CFileException second;
      if (!source.Open(folder + ".bak\\" + file, CFile::modeRead | CFile::shareDenyNone, &second)) {
        std::string message = description;
        CatalogueFailure() = folder + "\\" + file;
        if (feature.debug.load()) message += "\n" + folder + "\\" + file;
        message += "\n" + GetFileErrorText(first.m_cause);
        message += "\n" + GetFileErrorText(second.m_cause);
        ShowMessageBox(message, kProgramTitle);
        throw err();
      }
    }
  } catch (const err&) {
    return 1;
  }

  std::string block;
  int result = 0;
  if (!ReadOpenedFile(source, report, &block, &result)) {
    if (result != 0) CatalogueFailure() = folder + "\\" + file;
    return result;
  }
  image->Replace(std::move(block));
  return 0;
}
