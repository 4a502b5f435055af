/*
 * Makes a settled bill of the day unpaid again across three files. ClearPayment opens bill_log.KUV
 * and pay_log.KUV, accepts only an ordinary bill with a non-negative amount, and checks that its
 * room is in readroom.KUV before writing anything. The writes then run in order: pay lines, bill
 * fields, room record. Any open or write failure returns at once as kFileError with that file's
 * name, and writes already made stay.
 */
#include "frontend/billing/PaymentClearing.h"

#include "frontend/billing/DayLogs.h"
#include "common/core/Globals.h"
#include "common/core/RoomFiles.h"
#include "frontend/billing/HandOverJournal.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace payments {

namespace {

std::string Trim(const std::string& s) { return fieldtext::Trim(s); }

// A cause of 0 becomes causeGeneric, so the message always reads as a failure.
Clearing Failed(const std::string& file, int cause) {
  Clearing c;
  c.result = ClearResult::kFileError;
  c.message = daylogs::FailureText(file, cause == 0 ? causeGeneric : cause);
  return c;
}

}  // namespace

Clearing ClearPayment(CProc& proc, const std::string& billNo, bool keepInvoice) {
  const std::string number = Trim(billNo);
  CDbf bills, pays, rooms;
  if (int cause = daylogs::Open(bills, "bill_log.KUV"); cause != 0) return Failed("bill_log.KUV", cause);
  if (int cause = daylogs::Open(pays, "pay_log.KUV"); cause != 0) return Failed("pay_log.KUV", cause);
  // Record 0 means no such bill, and the test below checks it first, so the bill's fields are read
  // only once the cursor stands on it.
  const int record = number.empty() ? 0 : daylogs::FindBill(bills, number);
  if (record != 0) bills.Go(record);
  if (record == 0 || bills.GetInt("bill_mode") != 0 ||
      bills.GetMoney("bill_sum") < 0)
    return Clearing{ClearResult::kNotFound, "", 0};
  Clearing done;
  done.bill_sum = bills.GetMoney("bill_sum");
  const std::string room = Trim(bills.GetString("room_no", false));
  if (int cause = daylogs::OpenShared(rooms, run_path + "\\readroom.KUV"); cause != 0) return Failed("readroom.KUV", cause);
  if (!rooms::FindRoom(rooms, room)) {
    done.result = ClearResult::kNoRoom;
    done.message = room + "房台号不存在,不能清脚!";
    return done;
  }

  // The lines first: a station stopped after them leaves a bill that shows paid with
  // nothing live, which clearing again or paying again puts right.
  const std::string now = proc.GetTimeString();
  // The pay_id stamp of each retired row: station, display name and operator number run together
  // with no separator.
  const std::string mark = station_no.Get() + disp_name.Get() + user_no.Get();
  for (pays.GoTop(); pays.RecordCount() > 0 && !pays.IsEof(); pays.Skip(1)) {
    if (Trim(pays.GetString("bill_no", false)) != number) continue;
    if (pays.GetMoney("pay_sum") == 0) continue;
    // Each row in one write: a kill leaves it as it was or zeroed whole.
    if (!handover::RetireRow(pays, now, mark)) return Failed("pay_log.KUV", LastErrorCode());
  }
  bool written = bills.SetMoney("pay_sum", 0) && bills.SetMoney("tips", 0) && bills.SetString("casher", "") &&
                 bills.SetString("cash_name", "") && bills.SetString("work_no", "");
  if (written && !keepInvoice) written = bills.SetString("invoice", "");
  if (!written) return Failed("bill_log.KUV", LastErrorCode());
  if (!rooms.SetInt("status", 5) || !rooms.SetString("bill_no", bills.GetString("bill_no", false)) ||
      !rooms.SetMoney("bill_amt", done.bill_sum))
    return Failed("readroom.KUV", LastErrorCode());
  return done;
}

}  // namespace payments
