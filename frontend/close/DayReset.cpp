// Holding the day logs, emptying them with the day's counters, and the next business day.
#include <string>
#include <unordered_map>
#include <utility>

#include "frontend/billing/DayLogs.h"
#include "frontend/close/DayClose.h"
#include "common/core/CodeList.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "platform/file/File.h"
#include "platform/system/Sleep.h"

namespace {

using dayclose::CodeKey;
using dayclose::Logs;

bool Busy(int cause) { return cause == causeSharingViolation || cause == causeLockViolation; }

// Removes the first `cut` records of a held log (all of them when cut is -1 or reaches
// its end): records appended after the archived ones are kept. Both Zap and Pack leave
// the table whole after a kill.
bool EmptyLog(CDbf& log, int cut) {
  try {
    // Zap counts the records itself: a log emptied whole is not counted first.
    int count = 0;
    if (cut >= 0) {
      log.ReadCount();
      count = static_cast<int>(log.RecordCount());
    }
    if (cut < 0 || cut >= count) {
      log.Zap();
      return true;
    }
    if (cut == 0) return true;
    for (int r = 1; r <= cut; ++r) {
      log.Go(r);
      if (!log.Delete()) return false;
    }
    return log.Pack();
  } catch (const CFileException&) {
    return false;
  }
}

template <typename Walk>
bool ResetTable(const std::string& path, Walk walk) {
  CDbf table;
  if (daylogs::OpenShared(table, path) != 0) return false;
  bool sound = true;
  for (table.GoTop(); table.RecordCount() > 0 && !table.IsEof(); table.Skip(1)) sound = walk(table) && sound;
  return sound;
}

bool ResetQuotas() {
  std::unordered_map<std::string, int> quota;
  CMemDbf food;
  food.Attach(&images.food);
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) quota.emplace(CodeKey(food.GetString("food_no")), food.GetInt("food_max"));
  return ResetTable(food_path.Get() + "\\foodnum.KUV", [&](CDbf& t) {
    const auto found = quota.find(CodeKey(t.GetString("food_no")));
    return found == quota.end() || t.SetInt("food_num", found->second);
  });
}

bool ResetShifts() {
  return ResetTable(run_path.Get() + "\\workroom.KUV", [](CDbf& t) { return t.SetString("no", " "); });
}

// A table in use (3, or 4 opened again) keeps its status: it may have been opened on
// another station while the day closed.
bool ResetRooms() {
  return ResetTable(run_path.Get() + "\\readroom.KUV", [](CDbf& t) {
    bool sound = t.SetInt("bill_sum", 0) && t.SetInt("poll_sum", 0);
    const int status = t.GetInt("status");
    if (status != 3 && status != 4) sound = t.SetInt("status", 1) && sound;
    return sound;
  });
}

}  // namespace

int CProc::OpenDayLogs() {
  int total = 0;
  for (int attempt = 1; attempt <= daylogs::kOpenAttempts; ++attempt) {
    total = 0;
    bool busy = false;
    for (const dayclose::Log& log : Logs()) {
      const int cause = dbf[log.slot].Open(day_path.Get() + "\\" + log.file, true);
      total += cause;
      busy = busy || Busy(cause);
    }
    if (total == 0) break;
    CloseDayLogs();
    // Only a log another holder has open is worth waiting for.
    if (!busy) break;
    if (attempt < daylogs::kOpenAttempts) SleepMilliseconds(daylogs::kOpenWaitMs);
  }
  LastErrorCode() = total;
  return total;
}

void CProc::CloseDayLogs() {
  for (const dayclose::Log& log : Logs())
    if (dbf[log.slot].IsOpen()) dbf[log.slot].Close();
}

int CProc::ResetDay() {
  // Each step is noted in the close's journal once done, so a close run again after a
  // kill resets only what was not reset: a dish sold or a table settled since stays.
  dayclose::Journal journal;
  const bool noted = dayclose::ReadJournal(&journal) && journal.state == dayclose::Journal::kEmptying;
  auto done = [&](const char* step) { return noted && codelist::Has(journal.reset, step); };
  auto note = [&](const char* step) {
    if (!noted) return;
    journal.reset += std::string("|") + step;
    dayclose::WriteJournal(journal);
  };
  std::string failed;
  if (!done("logs")) {
    for (size_t i = 0; i < Logs().size(); ++i) {
      CDbf& log = dbf[Logs()[i].slot];
      if (!log.IsOpen()) continue;
      const int cut = day_log_cut.size() == Logs().size() ? day_log_cut[i] : -1;
      if (!EmptyLog(log, cut)) failed += std::string(" ") + Logs()[i].file;
    }
    if (failed.empty()) note("logs");
  }
  const std::pair<const char*, bool (*)()> steps[] = {
      {"foodnum", ResetQuotas}, {"workroom", ResetShifts}, {"readroom", ResetRooms}};
  for (const auto& [table, reset] : steps) {
    if (done(table)) continue;
    if (reset())
      note(table);
    else
      failed += std::string(" ") + table + ".KUV";
  }
  if (failed.empty()) return 0;
  ShowMessage("以下资料没有复位:" + failed + ",请再清机一次!");
  int count = 0;
  for (char c : failed) count += c == ' ';
  return count;
}

int CProc::AdvanceBusinessDay(const std::string* expected) {
  const std::string path = run_path.Get() + "\\accounts.KUV";
  CDbf accounts;
  const int cause = daylogs::OpenShared(accounts, path);
  accounts.GoTop();
  if (cause != 0 || accounts.RecordCount() == 0 || accounts.IsEof()) {
    ShowMessage(cause != 0 ? "营业日期没有推进:" + daylogs::FailureText("accounts.KUV", cause)
                           : std::string("营业日期没有推进: accounts.KUV 没有记录"));
    return 2;
  }
  std::string today = accounts.GetString("today");
  if (expected != nullptr && today != *expected) return 1;
  // One record write: the date, the bill counter (and a first day's start) move together.
  std::string record = accounts.GetRecords(1);
  if (today.empty()) {
    today = GetDateString();
    accounts.FillString(&record, "start_day", today);
    accounts.FillInt(&record, "wheel_day", 1);
  }
  if (!dayclose::ValidDate(today)) {
    ShowMessage(dayclose::InvalidDateText(today));
    return 3;
  }
  // Numbers restart with the day, unless the held bill_log kept bills settled after the
  // archive (a close run again after a kill): the day's numbers then go on after theirs.
  CDbf& bills = dbf[kBillLog];
  const bool billsKept = bills.IsOpen() && bills.ReadCount() > 0;
  if (!accounts.FillString(&record, "today", dayclose::NextDay(today)) ||
      (!billsKept && !accounts.FillString(&record, "bill_no", "0")) || !accounts.PutRecord(record)) {
    ShowMessage("营业日期没有推进:" + daylogs::FailureText("accounts.KUV", FailureCause()));
    return 4;
  }
  accounts.Close();
  LoadFileImage(&images.accounts, path, 0);
  return 0;
}
