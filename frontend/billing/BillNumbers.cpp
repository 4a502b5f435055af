// Bill numbers: one counter for the whole shop in accounts.KUV, advanced under an
// exclusive open, which is the only lock between stations.
#include "frontend/billing/BillNumbers.h"

#include <cstdio>
#include <string>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "frontend/billing/DayLogs.h"
#include "platform/file/File.h"
#include "platform/system/Sleep.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace {

constexpr int kAttempts = 12;
constexpr unsigned kWaitMs = 100;
constexpr int kDigits = 5;

std::string AccountsPath() { return run_path.Get() + "\\accounts.KUV"; }

// The number after counter: "%6d" of counter + 100001 without its first character, so
// 99999 is followed by 00000.
std::string NumberAfter(int64_t counter) {
  char text[32];
  std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(counter + 100001));
  return std::string(text).substr(1, kDigits);
}

// The counter as a number: digits only, blank for 0; false for anything else.
bool CounterValue(const std::string& trimmed, int64_t* value) {
  *value = 0;
  if (trimmed.size() > static_cast<size_t>(kDigits)) return false;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return false;
    *value = *value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

namespace billno {

Drawn Draw(const std::function<bool(const std::string&)>& used) {
  Drawn d;
  CDbf table;
  bool open = false;
  for (int attempt = 1; attempt <= kAttempts && !open; ++attempt) {
    open = table.Open(AccountsPath(), true) == 0;
    if (!open && attempt < kAttempts) SleepMilliseconds(kWaitMs);
  }
  if (!open) {
    LastErrorCode() = 1;
    return d;
  }
  try {
    // An empty table (or one whose records are all deleted) starts with a blank record.
    table.GoTop();
    if (table.RecordCount() == 0 || table.IsEof()) table.AppendBlank();
    d.counter = fieldtext::Trim(table.GetString("bill_no", false));
    d.day = table.GetString("today");
    int64_t counter = 0;
    if (!CounterValue(d.counter, &counter)) {
      d.result = Drawn::kNotANumber;
    } else {
      const std::string number = NumberAfter(counter);
      if (used && used(number)) {
        d.number = number;
        d.result = Drawn::kUsed;
      } else if (table.SetString("bill_no", number) && table.GetString("bill_no") == number) {
        // Given out only once the file holds it.
        d.number = number;
        d.result = Drawn::kDrawn;
      } else {
        d.result = Drawn::kNotWritten;
      }
    }
  } catch (const CFileException&) {
    d.result = Drawn::kNotWritten;
  }
  table.Close();
  if (d.result != Drawn::kDrawn) {
    if (d.result != Drawn::kUsed) d.number.clear();
    LastErrorCode() = 1;
  }
  return d;
}

std::string RefusalText(const Drawn& d) {
  switch (d.result) {
    case Drawn::kDrawn:
      return {};
    case Drawn::kHeld:
      return "取不到帐单号: accounts.KUV 正被占用,请稍后再试。";
    case Drawn::kNotANumber:
      return "accounts.KUV 的帐单号 \"" + d.counter + "\" 不是数字,不能给出帐单号!\n请在后台改正帐单号。";
    case Drawn::kUsed:
      return "accounts.KUV 的帐单号 \"" + d.counter + "\" 之后的 " + d.number +
             " 今天已经用过,不能再给出!\n请在后台改正帐单号。";
    case Drawn::kNotWritten:
      break;
  }
  return "帐单号不能写入 accounts.KUV,不能给出帐单号!";
}

int Today(std::string* day) {
  CDbf table;
  if (int cause = daylogs::OpenShared(table, AccountsPath()); cause != 0) return cause;
  table.GoTop();
  *day = table.RecordCount() > 0 && !table.IsEof() ? table.GetString("today") : std::string();
  return 0;
}

}  // namespace billno

void CProc::NextBillNo(std::string& out) {
  const billno::Drawn d = billno::Draw();
  out = d.result == billno::Drawn::kDrawn ? d.number : std::string();
}
