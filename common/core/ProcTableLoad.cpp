// The table loader with its fallback to the backup copy, shared by both programs'
// catalogues.

#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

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
        if (storage::DebugSwitch().load()) message += "\n" + folder + "\\" + file;
        message += "\n" + GetFileErrorText(first.m_cause);
        message += "\n" + GetFileErrorText(second.m_cause);
        ShowMessageBox(message, kProgramTitle);
        throw err();
      }
    }
  } catch (const err&) {
    return 1;
  }

  std::string block = image->TakeSpare();
  int result = 0;
  if (!ReadOpenedFile(source, report, &block, &result)) {
    if (result != 0) CatalogueFailure() = folder + "\\" + file;
    return result;
  }
  image->Replace(std::move(block));
  return 0;
}
