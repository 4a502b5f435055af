#include "frontend/billing/HandOverJournal.h"

#include <cstdlib>

#include "frontend/billing/DayLogs.h"
#include "common/core/Globals.h"
#include "common/core/Journal.h"
#include "frontend/printing/PrintHooks.h"
#include "common/core/RoomFiles.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace handover {

namespace {

constexpr const char* kFieldPrefix = "f.";

std::string Trim(const std::string& s) { return fieldtext::Trim(s); }

void Tell(CProc& proc, const std::string& text) { printing::Prompts().message(proc, text); }

int WriteCause() { return LastErrorCode() != 0 ? LastErrorCode() : causeGeneric; }

// A money field of a record being built, right-aligned, never cut.
bool FillMoney(CDbf& t, std::string* record, const std::string& field, int64_t value) {
  if (t.FindField(field) != 0) return false;
  std::string bytes;
  if (!fieldtext::FormatInt64(value, static_cast<size_t>(t.CurrentFieldLength()), &bytes)) return false;
  return t.FillString(record, field, bytes);
}

// The records among bytes that carry the bill's number and a pay_sum other than 0: the
// bill's live rows there.
int LiveRows(CDbf& payLog, const std::string& records, const std::string& bill) {
  const size_t length = static_cast<size_t>(payLog.RecordLength());
  if (length == 0 || payLog.FindField("bill_no") != 0) return 0;
  const size_t billAt = payLog.CurrentFieldOffset(), billLen = static_cast<size_t>(payLog.CurrentFieldLength());
  if (payLog.FindField("pay_sum") != 0) return 0;
  const size_t sumAt = payLog.CurrentFieldOffset(), sumLen = static_cast<size_t>(payLog.CurrentFieldLength());
  int live = 0;
  for (size_t at = 0; at + length <= records.size(); at += length)
    if (Trim(records.substr(at + billAt, billLen)) == bill && std::atoll(records.substr(at + sumAt, sumLen).c_str()) != 0)
      ++live;
  return live;
}

// The journal's lines lie in pay_log.KUV already, as the bill's only live rows: they
// went in as one run after its earlier rows were zeroed, so those steps are not made
// again.
bool LinesIn(CDbf& payLog, const Journal& j) {
  if (j.count == 0) return false;
  payLog.ReadCount();
  const int n = static_cast<int>(payLog.RecordCount());
  const size_t length = static_cast<size_t>(payLog.RecordLength());
  if (n == 0 || length == 0) return false;
  payLog.Go(1);
  const std::string all = payLog.GetRecords(n);
  for (size_t at = all.find(j.lines); at != std::string::npos; at = all.find(j.lines, at + 1))
    if (at % length == 0) return LiveRows(payLog, all, j.bill) == LiveRows(payLog, j.lines, j.bill);
  return false;
}

// A table read whole into memory, for a look without holding it.
bool ReadTable(const std::string& path, CMemFile* file) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  file->SetBytes(std::move(bytes));
  return true;
}

// An ordinary bill whose cash point took it in full.
template <class Log>
bool PaidInFull(Log& bill) {
  return bill.GetInt("bill_mode") == 0 && Trim(bill.GetString("void_bill", false)).empty() &&
         !Trim(bill.GetString("work_no", false)).empty() && bill.GetMoney("pay_sum") >= bill.GetMoney("bill_sum");
}

// The room settled with a bill paid in full becomes free (status 1, bill_amt blank) in
// one write; a room in use or waiting for payment keeps its row.
void FreeIfPaid(const std::string& room) {
  CDbf table;
  if (daylogs::OpenShared(table, run_path.Get() + "\\readroom.KUV") != 0) return;
  if (!rooms::FindRoom(table, room) || table.GetInt("status") < 5) return;
  const std::string no = Trim(table.GetString("bill_no", false));
  if (no.empty()) return;
  std::string row = table.GetRecords(1);
  {
    // Tried once: a log the day close holds leaves the room for the next one who meets it.
    CDbf bills;
    if (bills.Open(daylogs::Path("bill_log.KUV")) != 0) return;
    const int record = daylogs::FindBill(bills, no);
    if (record == 0) return;
    bills.Go(record);
    if (!PaidInFull(bills)) return;
  }
  if (table.FillInt(&row, "status", 1) && table.FillString(&row, "bill_amt", " ")) table.PutRecord(row);
}

}  // namespace

std::string JournalPath(const std::string& room) { return tmp_path.Get() + "\\pay\\pay" + Trim(room) + ".jnl"; }

bool WriteJournal(const Journal& j) {
  if (!rooms::EnsureFolder(tmp_path.Get() + "\\pay")) return false;
  journal::Entries e;
  e.Set("bill", j.bill);
  e.Set("room", j.room);
  e.Set("count", std::to_string(j.count));
  e.Set("lines", journal::ToHex(j.lines));
  for (const auto& [field, value] : j.fields) e.Set(kFieldPrefix + field, journal::ToHex(value));
  return journal::Write(JournalPath(j.room), e);
}

bool ReadJournal(const std::string& room, Journal* j) {
  if (!rooms::PlainRoomName(room)) return false;
  journal::Entries e;
  if (!journal::Read(JournalPath(room), &e)) return false;
  Journal read;
  read.bill = e.Get("bill");
  read.room = e.Get("room");
  read.count = std::atoi(e.Get("count").c_str());
  if (read.bill.empty() || read.count < 0 || !journal::FromHex(e.Get("lines"), &read.lines)) return false;
  const std::string prefix = kFieldPrefix;
  for (const auto& [name, hex] : e.Items()) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value;
    if (!journal::FromHex(hex, &value)) return false;
    read.fields.emplace_back(name.substr(prefix.size()), value);
  }
  *j = std::move(read);
  return true;
}

bool RemoveJournal(const std::string& room) { return journal::Remove(JournalPath(room)); }

bool RetireRow(CDbf& payLog, const std::string& oldTime, const std::string& mark) {
  const int64_t sum = payLog.GetMoney("pay_sum");
  std::string row = payLog.GetRecords(1);
  bool filled = FillMoney(payLog, &row, "pay_old", sum) && FillMoney(payLog, &row, "pay_sum", 0) &&
                FillMoney(payLog, &row, "pay_money", 0);
  if (filled && !oldTime.empty()) filled = payLog.FillString(&row, "old_time", oldTime);
  if (filled && !mark.empty()) filled = payLog.FillString(&row, "pay_id", mark);
  return filled && payLog.PutRecord(row);
}

int Apply(const Journal& j, CDbf& billLog, CDbf& payLog, int billRecord, std::string* failed) {
  *failed = "pay_log.KUV";
  if (j.count > 0 && j.lines.size() != static_cast<size_t>(j.count) * static_cast<size_t>(payLog.RecordLength()))
    return causeInvalidFile;
  if (!LinesIn(payLog, j)) {
    // Earlier rows of the bill: each one zeroed whole, its amount kept in pay_old.
    for (payLog.GoTop(); payLog.RecordCount() > 0 && !payLog.IsEof(); payLog.Skip(1)) {
      if (Trim(payLog.GetString("bill_no", false)) != j.bill || payLog.GetMoney("pay_sum") == 0) continue;
      if (!RetireRow(payLog)) return WriteCause();
    }
    if (j.count > 0)
      if (int cause = daylogs::AppendTogether(payLog, j.lines, j.count); cause != 0) return cause;
  }
  // The bill last, and only the fields paying changed.
  *failed = "bill_log.KUV";
  billLog.Go(billRecord);
  std::string record = billLog.GetRecords(1);
  for (const auto& [field, value] : j.fields)
    if (!billLog.FillString(&record, field, value)) return causeGeneric;
  if (!billLog.PutRecord(record)) return WriteCause();
  return 0;
}

std::string Finish(const Journal& j, bool* done) {
  *done = false;
  CDbf billLog, payLog;
  std::string failed = "bill_log.KUV";
  int cause = daylogs::Open(billLog, failed);
  if (cause == 0) {
    failed = "pay_log.KUV";
    cause = daylogs::Open(payLog, failed);
  }
  if (cause == 0) {
    const int record = daylogs::FindBill(billLog, j.bill);
    if (record == 0) {
      // The day it belonged to was closed: nothing is left to write it into.
      *done = RemoveJournal(j.room);
      return "帐单 " + j.bill + " 已不在帐单日志中,上次埋脚不能补完!";
    }
    cause = Apply(j, billLog, payLog, record, &failed);
  }
  if (cause != 0)
    return "帐单 " + j.bill + " 上次埋脚未完成,请稍后再试!\n" + daylogs::FailureText(failed, cause);
  RemoveJournal(j.room);
  *done = true;
  return "上次埋脚未完成,已补埋脚帐单 " + j.bill + "!";
}

int FinishRoom(CProc& proc, const std::string& roomIn) {
  const std::string room = Trim(roomIn);
  if (!rooms::PlainRoomName(room)) return 0;
  Journal j;
  if (ReadJournal(room, &j)) {
    bool done = false;
    Tell(proc, Finish(j, &done));
    if (!done) return 1;
  }
  FreeIfPaid(room);
  return 0;
}

int FinishRooms(CProc& proc, bool allRooms, std::string* left) {
  CMemFile roomFile, billFile;
  if (!ReadTable(run_path.Get() + "\\readroom.KUV", &roomFile)) return 0;
  CMemDbf rows, bills;
  rows.Attach(&roomFile);
  auto roomOf = [&] { return Trim(rows.GetString("room_no", false)); };
  auto settledRow = [&] { return rows.GetInt("status") >= 5; };
  // The bill log is read (before any room is finished) only when a settled room may
  // need its bill looked up.
  bool settledRoom = false;
  for (rows.GoTop(); !settledRoom && rows.GetCount() > 0 && !rows.IsEof(); rows.Skip(1))
    settledRoom = settledRow() && rooms::PlainRoomName(roomOf());
  const bool haveBills = settledRoom && ReadTable(day_path.Get() + "\\bill_log.KUV", &billFile);
  bills.Attach(&billFile);
  int finished = 0;
  for (rows.GoTop(); rows.GetCount() > 0 && !rows.IsEof(); rows.Skip(1)) {
    const std::string room = roomOf();
    const bool settled = settledRow();
    if (!rooms::PlainRoomName(room) || (!allRooms && !settled)) continue;
    Journal j;
    const bool pending = ReadJournal(room, &j);
    bool paid = false;
    if (!pending && settled && haveBills) {
      bills.GoTop();
      const std::string no = Trim(rows.GetString("bill_no", false));
      paid = !no.empty() && bills.GetCount() > 0 && bills.Locate("bill_no", '=', no) == 0 && PaidInFull(bills);
    }
    if (!pending && !paid) continue;
    rooms::RoomClaim claim;
    const bool claimed = rooms::ClaimRoom(room, &claim) == 0;
    if (claimed && FinishRoom(proc, room) == 0) {
      ++finished;
      continue;
    }
    if (!pending || left == nullptr || !left->empty()) continue;
    *left = "帐单 " + j.bill + " 上次埋脚未完成," +
            (claimed ? std::string("请稍后再试!") : "房台 " + room + " 正在使用,\n请先在收银点打开此帐单!");
  }
  return finished;
}

}  // namespace handover

int CProc::FinishHandOver(const std::string& room) { return handover::FinishRoom(*this, room); }

int CProc::FinishHandOvers(bool allRooms, std::string* left) { return handover::FinishRooms(*this, allRooms, left); }
