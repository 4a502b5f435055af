// Settled bills paid in cash with change from the room map, and their payment taken back.
#include <cstdint>
#include <string>

#include "frontend/billing/CashChangeBill.h"
#include "frontend/billing/DayLogs.h"
#include "frontend/billing/PaymentClearing.h"
#include "frontend/billing/Payments.h"
#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace {

constexpr int kConfirmMode = 6;

// Whole units typed after the bill number, in hundredths; -1 when not plain digits or
// too large to hold.
int64_t CashTyped(const std::string& digits) {
  if (digits.empty()) return -1;
  constexpr int64_t kMaxUnits = INT64_MAX / 100;
  int64_t units = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    if (units > (kMaxUnits - (c - '0')) / 10) return -1;
    units = units * 10 + (c - '0');
  }
  return units * 100;
}

std::string Rule() { return std::string(41, '-'); }

void BuildChangeReceipt(CProc& proc, CMemDbf& bill, int64_t billSum) {
  printline::Document doc(printline::BillPrintBuffer());
  doc.Start();
  if (feature.nobillno.load() == 0) {
    doc.Add(" 17 1", bill.GetString("bill_no", false));
    doc.Add("  1-110 ");
  }
  const std::string date = bill.GetString("bill_date", false);
  doc.Add(" 17 1", bill.GetString("room_no") + "埋脚单" + std::string(5, ' ') +
                       (date.size() > 5 ? date.substr(5, 5) : std::string()));
  doc.Add("  0 1", Rule());
  doc.Add(" 17 1", proc.GetTimeString().substr(0, 5) + std::string(7, ' ') + bill.GetString("cash_name"));
  doc.Add("  0 1", Rule());
  doc.Add(" 17 1", "总价:" + money::Text(billSum, 16));
  doc.Add(" 17 1", "现金:" + money::Text(billSum, 16));
  doc.Add("  0 1", Rule());
  doc.Add(" -1-115");
}

}  // namespace

void CProc::ClearBillPayment(const std::string& billNoIn) {
  const std::string billNo = settledbill::AskPaddedBillNo(*this, billNoIn);
  if (billNo.empty()) return;
  int sum = LoadFileImage(&images.cur_bill, day_path + "\\bill_log.KUV", 1);
  sum += LoadFileImage(&images.cur_pay, day_path + "\\pay_log.KUV", 1);
  LastErrorCode() = sum;
  if (sum != 0) return;
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (!settledbill::FindBillNo(bill, billNo) || bill.GetInt("bill_mode") != 0) return;
  const std::string room = bill.GetString("room_no", false);
  if (bill.GetInt("no") > 0 && oper.systemer.load() == 0) {
    settledbill::Tell(*this, "已转更,不能清脚!");
    return;
  }
  {
    // A bill whose room is gone from readroom.KUV is told about before anything is held.
    CDbf table;
    if (std::string refusal = settledbill::FindRoomRow(table, room, "清脚"); !refusal.empty()) {
      settledbill::Tell(*this, refusal);
      return;
    }
  }
  if (LockRoom(room) != 0) return;
  const int status = LoadRoomInfo(room);
  if (status < 0) return;
  if (status == 3 || status == 4) {
    settledbill::Tell(*this, room + "房台号已翻台,\n暂时不能清脚!");
    return;
  }
  const int64_t billSum = bill.GetMoney("bill_sum");
  const int64_t paySum = bill.GetMoney("pay_sum");
  if (billSum == 0 || paySum == 0) return;
  const std::string kv = settledbill::Summary(bill, room, fieldtext::Trim(money::Text(billSum, 10)),
                                              fieldtext::Trim(money::Text(paySum, 10)), "已处理!");
  if (ShowInfo(kConfirmMode, kv, "") == 0) return;
  const payments::Clearing done = payments::ClearPayment(*this, billNo, false);
  if (!done.message.empty()) settledbill::Tell(*this, done.message);
}

void CProc::PrintChangeReceipt(const std::string& typed) {
  LastErrorCode() = LoadFileImage(&images.bill_log, day_path + "\\bill_log.KUV", 1);
  if (LastErrorCode() != 0) return;
  const std::string billNo = typed.substr(0, 5);
  CMemDbf bill;
  bill.Attach(&images.bill_log);
  const bool found = settledbill::FindBillNo(bill, billNo);
  const std::string areas = fieldtext::Trim(area_list.Get());
  if (found && !areas.empty() && !codelist::Has(areas, bill.GetString("floor_no", false))) {
    settledbill::Tell(*this, "非指定区域内的帐单,不能处理!");
    return;
  }
  const int64_t cash = CashTyped(typed.size() > 5 ? typed.substr(5) : std::string());
  if (cash < 0) {
    settledbill::Tell(*this, "收款金额不对!");
    return;
  }
  if (!found) return;
  const std::string room = bill.GetString("room_no", false);
  const int64_t billSum = bill.GetMoney("bill_sum");
  if (bill.GetMoney("pay_sum") != 0 || cash < billSum || billSum < 0 || bill.GetInt("bill_mode") != 0) return;
  const std::string kv = settledbill::Summary(bill, room, money::Text(cash), money::Text(billSum),
                                              money::Text(cash - billSum));
  if (ShowInfo(kConfirmMode, kv, "") == 0) return;

  // The room lock keeps the bill view and other stations off this bill while it is paid.
  if (!settledbill::LockForPayment(*this, room)) return;
  struct Release {
    CProc& proc;
    ~Release() { proc.UnlockRoom(); }
  } release{*this};

  payments::Stamp stamp = payments::CurrentStamp(*this);
  stamp.room_no = room;
  // The bill alone in the current-room bill image, paid, and its one cash line in the
  // pay image (the log's layout): the hand-over at a cash point writes them.
  const std::string mark = payments::PaidMark(bill);
  settledbill::KeepOnly(bill, images.bill_log, images.cur_bill);
  if (int cause = LoadFileImage(&images.cur_pay, day_path + "\\pay_log.KUV", 1); cause != 0) {
    settledbill::Tell(*this, daylogs::FailureText("pay_log.KUV", cause));
    return;
  }
  CMemDbf paid, pay;
  paid.Attach(&images.cur_bill);
  pay.Attach(&images.cur_pay);
  pay.Zap();
  payments::AppendCashLine(pay, bill.GetString("bill_no", false), stamp, billSum, "0");
  payments::HandOver handOver;
  switch (handOver.Prepare(paid, mark)) {
    case payments::HandOver::kReady: break;
    case payments::HandOver::kFileError: settledbill::Tell(*this, handOver.FailureText()); return;
    case payments::HandOver::kNotFound: return;
    // Another station paid or voided it since it was shown.
    case payments::HandOver::kVoided:
    case payments::HandOver::kPaidMeanwhile: settledbill::Tell(*this, "此帐单已收款!"); return;
  }
  for (CMemDbf* b : {&paid, &bill}) {
    b->SetMoney("pay_sum", billSum);
    b->SetString("casher", user_no.Get());
    b->SetString("cash_name", disp_name.Get());
    b->SetString("work_no", station_no.Get());
  }
  if (!handOver.Write(paid, pay)) {
    settledbill::Tell(*this, handOver.FailureText());
    return;
  }

  // A refused write is told there and leaves the room to the next one who meets it.
  SetRoomStatus(room, 1);
  BuildChangeReceipt(*this, bill, billSum);
  PrintBillBuffer();
}
