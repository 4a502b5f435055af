// Print-job files: names from the counter of each print folder, and the one saver every
// job goes through (kitchen tickets and the "PT" receipts alike).
#include <cstdio>
#include <random>
#include <string>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "common/printing/PrintClock.h"
#include "frontend/printing/PrintHooks.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace {

constexpr int kCounterOpens = 5;
constexpr int kCounterWaitMs = 50;
constexpr int kCounterWrap = 90000;
constexpr int kSaveAttempts = 5;
constexpr int kSaveWaitMs = 100;

std::string RandomName(const std::string& folder) {
  thread_local std::mt19937 engine{std::random_device{}()};
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(engine() % 10000));
  return folder + "\\" + digits + fieldtext::Trim(station_no.Get()) + ".KUV";
}

bool IsFolder(const std::string& path) { return GetFileAttributes(path) == attrDirectory; }

// The next counter number, or "" when the counter could not be taken.
std::string TakeCounterNumber(const std::string& counter, printing::PrintClock& clock) {
  for (int attempt = 0; attempt < kCounterOpens; ++attempt) {
    CFile file;
    if (!file.Open(counter, CFile::modeReadWrite | CFile::shareExclusive)) {
      clock.Sleep(kCounterWaitMs);
      continue;
    }
    char digits[5] = {'0', '0', '0', '0', '0'};
    int osError = 0;
    file.ReadSome(digits, sizeof digits, &osError);
    int n = 0;
    for (char d : digits) n = n * 10 + ((d >= '0' && d <= '9') ? d - '0' : 0);
    n = n > kCounterWrap ? 1 : n + 1;
    char text[12];  // room for any int, though the counter stays within five digits
    std::snprintf(text, sizeof text, "%05d", n);
    try {
      file.SeekToBegin();
    } catch (const CFileException&) {
    }
    file.WriteSome(text, 5, &osError);
    file.Close();
    return text;
  }
  return "";
}

}  // namespace

std::string CProc::MakePrintJobName(const std::string& printerNo) {
  printing::PrintClock& clock = printing::Clock();
  const std::string root = prn_path.Get();
  const std::string folder = root + "\\" + printerNo;
  const std::string counter = folder + "\\count.no";
  bool random = false;
  long attributes = GetFileAttributes(counter);
  if (attributes == kNoFile) {
    if (!IsFolder(root)) CreateDirectory(root);
    if (!IsFolder(folder)) CreateDirectory(folder);
    // Never truncate: a station that created the counter a moment earlier may already
    // have handed out its first number, which would then be handed out twice.
    CFile file;
    if (file.Open(counter, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareExclusive)) {
      int osError = 0;
      if (file.GetLength() == 0) file.WriteSome("00000\0", 6, &osError);
      file.Close();
    }
    attributes = GetFileAttributes(counter);
  }
  if (attributes == kNoFile || (attributes & attrReadOnly) != 0) random = true;
  std::string name;
  if (!random) {
    const std::string number = TakeCounterNumber(counter, clock);
    if (!number.empty()) name = folder + "\\" + number + "000.KUV";
  }
  if (name.empty()) name = RandomName(folder);
  while (GetFileAttributes(name) != kNoFile) {
    clock.Sleep(5);
    name = RandomName(folder);
  }
  return name;
}

int CProc::SavePrintJob(CFile* image, const std::string& printerNo, const std::string& header2, std::string* savedAs) {
  printing::PrintClock& clock = printing::Clock();
  const std::string bytes = ImageBytes(image);
  // No print-line table to save (its template was never loaded): no job a spooler
  // could open.
  if (bytes.empty()) return causeInvalidFile;
  int cause = causeGeneric;
  for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
    if (attempt > 0) clock.Sleep(kSaveWaitMs);
    const std::string name = MakePrintJobName(printerNo);
    // Hidden while written, linked in whole: a spooler never meets half a job, and a
    // job that took the name meanwhile is never replaced.
    printing::WritePoint();
    if (WriteNewFile(name, bytes)) {
      if (savedAs != nullptr) *savedAs = name;
      return 0;
    }
    cause = CauseFromSysError(LastErrorCode());
    if (cause == causeNone) cause = causeGeneric;
  }
  printing::Prompts().message(*this, "打印任务不能保存!\n" + fieldtext::Trim(printerNo) + "\n" +
                                         fieldtext::Trim(header2) + "\n" + GetFileErrorText(cause));
  return cause;
}
