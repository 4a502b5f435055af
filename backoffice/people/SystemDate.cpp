// The company page's editors: the short name, and the working date, which names the
// folder the day is archived into and which the close resumes and advances by, so it
// moves only to a valid date and never under a close.
#include "backoffice/people/System.h"
#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/State.h"
#include "common/core/BusinessDate.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Sleep.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// As the stations draw bill numbers: accounts.KUV held alone, waited for a little.
constexpr int kOpenAttempts = 12;
constexpr unsigned kOpenWaitMs = 100;

// The first record's field of a table, trimmed; false when it cannot be read.
bool FirstField(const std::string& path, const char* field, std::string* value) {
  CDbf t;
  if (t.Open(path, false) != 0) return false;
  t.GoTop();
  const bool has = t.RecordCount() > 0 && !t.IsEof();
  if (has) *value = t.GetString(field, true);
  t.Close();
  return has;
}

bool IsFolder(const std::string& path) {
  const long a = GetFileAttributes(path);
  return a != -1 && (a & attrDirectory) != 0;
}

bool Exists(const std::string& path) { return GetFileAttributes(path) != -1; }

// What stands in the way of moving the date of the day folder: the close's journal, or
// the logs held by a close. *bills: the bills the logs hold.
enum class DayState { kOpen, kClosing, kUnreadable };
DayState ReadDay(const std::string& dayFolder, int* bills) {
  *bills = 0;
  if (Exists(dayFolder + "\\" + dayclose::kJournalFile)) return DayState::kClosing;
  CDbf log;
  const int cause = log.Open(dayFolder + "\\bill_log.KUV", false);
  if (cause == causeSharingViolation) return DayState::kClosing;
  if (cause == causeFileNotFound) return DayState::kOpen;
  if (cause != 0) return DayState::kUnreadable;
  // The live records, by position: a log of deleted records only stands on none.
  for (uint32_t r = 1; r <= log.RecordCount(); ++r) {
    log.Go(static_cast<int>(r));
    const std::string record = log.GetRecords(1);
    if (!record.empty() && record[0] != '*') ++*bills;
  }
  log.Close();
  return DayState::kOpen;
}

const char* const kFinishClose = "日结尚未完成(日结正在进行或曾中断),\n请先在前台完成日结,再修改工作日期!";

}  // namespace

void CSystem::EditCompanyShortName(std::string number, std::string prompt) {
  if (number.empty()) return;
  if (!shop_.IsAttached()) shop_.Attach(&state().images.shop);
  if (shop_.GetCount() == 0) return;
  if (shop_.IsEof() || shop_.GetString("shop_no", false) != number) {
    shop_.GoTop();
    if (shop_.LocateByIndex("shop_no", '=', number) != 0) return;
  }
  EditTable shop{&shop_, &state().images.shop, state().folders.system_dir + "\\shop.kuv", {"shop_no"}};
  std::string text;
  if (!proc.AskText(shop, "shop_jc", prompt.empty() ? "请输入公司简称" : prompt, text)) return;
  proc.WriteField(shop, {number}, "shop_jc", text, FindIn::kAtImageRecord);
}

bool WorkingDay::Find(const std::string& workPath) {
  std::string run, day;
  if (workPath.empty() || !FirstField(workPath + "\\workshop.kuv", "run_path", &run) ||
      !FirstField(workPath + "\\workshop.kuv", "day_path", &day) || run.empty() || day.empty() || !IsFolder(run) ||
      !IsFolder(day))
    return false;
  accounts = run + "\\accounts.KUV";
  day_folder = day;
  return true;
}

int WorkingDay::ReadToday(std::string* today) const {
  CDbf a;
  const int cause = a.Open(accounts, false);
  if (cause != 0) return cause;
  a.GoTop();
  *today = a.RecordCount() > 0 && !a.IsEof() ? a.GetString("today", false) : std::string();
  a.Close();
  return 0;
}

std::string WorkingDay::Refusal(int* bills) const {
  switch (ReadDay(day_folder, bills)) {
    case DayState::kClosing: return kFinishClose;
    case DayState::kUnreadable: return "bill_log.KUV\n" + ::CProc::GetFileErrorText(FailureCause()) + "\n工作日期未作修改!";
    default: return "";
  }
}

std::string WorkingDay::Write(const std::string& date) const {
  if (!dayclose::ValidDate(date))
    return "工作日期\"" + date + "\"不正确,\n应为 年.月.日,如 2024.06.01;\n工作日期未作修改!";
  CDbf a;
  int cause = 1;
  for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    cause = a.Open(accounts, true);
    if (cause == 0 || attempt == kOpenAttempts) break;
    SleepMilliseconds(kOpenWaitMs);
  }
  if (cause != 0) return "accounts.KUV\n" + ::CProc::GetFileErrorText(cause) + "\n工作日期未作修改!";
  // Looked at again while the counter is held: a close that began meanwhile wins.
  int bills = 0;
  std::string refusal = Refusal(&bills);
  if (refusal.empty()) {
    bool written = false;
    try {
      a.GoTop();
      // today alone, one field write: the bill number beside it is the stations'.
      written = a.RecordCount() > 0 && !a.IsEof() && a.SetString("today", date);
    } catch (const CFileException& e) {
      LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    }
    if (!written) refusal = "accounts.KUV\n" + ::CProc::GetFileErrorText(FailureCause()) + "\n工作日期未作修改!";
  }
  a.Close();
  return refusal;
}

void CSystem::EditWorkingDate(std::string number) {
  if (fieldtext::Trim(number).empty()) return;
  if (!shop_.IsAttached()) shop_.Attach(&state().images.shop);
  if (shop_.GetCount() == 0) return;
  if (shop_.IsEof() || shop_.GetString("shop_no", false) != number) {
    shop_.GoTop();
    if (shop_.Locate("shop_no", '=', number) != 0) return;
  }
  WorkingDay wd;
  if (!wd.Find(shop_.GetString("work_path", true))) {
    proc.ShowMessage("找不到公司" + fieldtext::Trim(number) + "的运行目录或营业日目录,\n工作日期未作修改!");
    return;
  }
  std::string old;
  if (const int cause = wd.ReadToday(&old); cause != 0) {
    proc.ShowMessage("accounts.KUV\n" + ::CProc::GetFileErrorText(cause) + "\n工作日期未作修改!");
    return;
  }
  CEnterhz dlg(nullptr);
  dlg.prompt = "请输入工作日期";
  dlg.edit_text = old;
  dlg.DoModal();
  if (dlg.confirmed != 1) return;
  const std::string date = fieldtext::Trim(dlg.edit_text);
  std::string refusal;
  int bills = 0;
  if (!dayclose::ValidDate(date)) refusal = wd.Write(date);
  else refusal = wd.Refusal(&bills);
  if (!refusal.empty()) {
    proc.ShowMessage(refusal);
    return;
  }
  // Moving the date of an open day files its bills under the new date.
  if (bills > 0 && !proc.AskYesNo("信息", "修改工作日期为" + date,
                                  "当日已有" + std::to_string(bills) + "张帐单,将归入新日期。是否现在修改? "))
    return;
  refusal = wd.Write(date);
  if (!refusal.empty()) proc.ShowMessage(refusal);
}

}  // namespace bex
