// Bill numbers: one counter for the whole shop in accounts.KUV, advanced under an
// exclusive open, which is the only lock between stations.
#include <cstdio>
#include <string>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/system/Sleep.h"
#include "storage/Dbf.h"

namespace {

constexpr int kAttempts = 12;
constexpr unsigned kWaitMs = 100;
constexpr int kDigits = 5;

// The number after counter: "%6d" of counter + 100001 without its first character, so
// 99999 is followed by 00000.
std::string NumberAfter(int64_t counter) {
  char text[32];
  std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(counter + 100001));
  return std::string(text).substr(1, kDigits);
}

}  // namespace

void CProc::NextBillNo(std::string& out) {
  out.clear();
  CDbf table;
  const std::string path = run_path.Get() + "\\accounts.KUV";
  bool open = false;
  for (int attempt = 1; attempt <= kAttempts && !open; ++attempt) {
    open = table.Open(path, true) == 0;
    if (!open && attempt < kAttempts) SleepMilliseconds(kWaitMs);
  }
  if (!open) {
    LastErrorCode() = 1;
    return;
  }
  std::string number;
  try {
    // An empty table (or one whose records are all deleted) starts with a blank record.
    table.GoTop();
    if (table.RecordCount() == 0 || table.IsEof()) table.AppendBlank();
    const int64_t counter = table.GetMoney("bill_no");
    number = NumberAfter(counter);
    table.SetString("bill_no", number);
    // Given out only once the file holds it.
    if (table.GetString("bill_no") != number) number.clear();
  } catch (const CFileException&) {
    number.clear();
  }
  table.Close();
  if (number.empty()) {
    LastErrorCode() = 1;
    return;
  }
  out = number;
}
