// Settlement at this cashier point (埋脚) and clearing a settled table (清脚), over the
// shared hand-over and clearing writes.
#include "frontend/billing/PaymentClearing.h"
#include "frontend/billing/Payments.h"
#include "frontend/cashier/Cash.h"
#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"

namespace {

// The ShowInfo mode of the clearing confirmation.
constexpr int kConfirmMode = 6;
// Room states from LoadRoomInfo that hold clearing back.
constexpr int kReopened1 = 3;
constexpr int kReopened2 = 4;

// "%10.2f" of hundredths, leading blanks dropped.
std::string Amount(int64_t hundredths) { return money::Text(hundredths); }

}  // namespace

// Returns false only when Prepare or Write meets a file error. Empty bills, refusals and completed
// settlements all return true.
bool CCash::SettleAtCashPoint() {
  bill_.Attach(&images.cur_bill);
  pay_.Attach(&images.cur_pay);
  bill_.GoTop();
  if (bill_.GetCount() == 0) return true;
  const std::string station = fieldtext::Trim(station_no.Get());
  const std::string settledAt = fieldtext::Trim(bill_.GetString("work_no", false));
  // A blank work_no, or this station's own, may settle.
  if (!settledAt.empty() && settledAt != station) {
    proc.ShowMessage(settledAt + "收银点已收款!");
    return true;
  }
  const std::string areas = fieldtext::Trim(area_list.Get());
  const std::string floor = bill_.GetString("floor_no", false);
  // An empty area list admits every floor.
  if (!areas.empty() && !codelist::HasCode(areas, floor)) {
    proc.ShowMessage("非指定区域内的帐单,不能埋脚!");
    return true;
  }
  payments::Stamp stamp = payments::CurrentStamp(proc);
  stamp.room_no = bill_.GetString("room_no", false);
  // The rest is covered with a stamp carrying the bill's room before the hand-over is prepared.
  payments::CoverUnpaidRest(bill_, pay_, stamp);

  payments::HandOver handOver;
  bill_.GoTop();
  const std::string billNo = bill_.GetString("bill_no", false);
  // Prepare checks the bill against paid_mark_, the mark taken when PayBill opened it.
  switch (handOver.Prepare(bill_, paid_mark_)) {
    case payments::HandOver::kReady:
      break;
    case payments::HandOver::kFileError:
      // Nothing was written: the page, its lines and the room stay for another try.
      proc.ShowMessage(handOver.FailureText());
      return false;
    case payments::HandOver::kNotFound:
      proc.ShowMessage(fieldtext::Trim(billNo) + "帐单已不在帐单日志中,不能埋脚!");
      return true;
    case payments::HandOver::kVoided:
      proc.ShowMessage("消单或补单不能埋脚!");
      return true;
    case payments::HandOver::kPaidMeanwhile:
      proc.ShowMessage(handOver.paid_by() + "收银点已收款!");
      return true;
  }
  bill_.GoTop();
  // Stamped before Write, so the stored bill carries this cashier point's work_no, which the check
  // above reads in later settlements.
  bill_.SetInt("period", period_no.load());
  bill_.SetString("casher", user_no.Get());
  bill_.SetString("work_no", station_no.Get());
  bill_.SetString("cash_name", disp_name.Get());
  // The logs always come before the slip, so a slip never shows a payment not stored.
  if (!handOver.Write(bill_, pay_)) {
    proc.ShowMessage(handOver.FailureText());
    return false;
  }
  payments::BuildReceipt(proc, bill_, pay_, printline::BillPrintBuffer(), payments::kCashierReceipt);
  // With the print feature on, the slip is kept as a PT job under the bill number; otherwise it
  // prints now.
  if (feature.print.load() != 0) proc.SavePrintJob(&printline::BillPrintBuffer(), "PT", billNo);
  else proc.PrintBillBuffer();
  bill_.GoTop();
  // A refused write is told there and leaves the room to the next one who meets it.
  proc.SetRoomStatus(bill_.GetString("room_no", false), 1);
  // idle_ is left one past kReloadAfter, as ClearSettledTable also leaves it.
  idle_ = kReloadAfter + 1;
  return true;
}

void CCash::ClearSettledTable() {
  // Only operators with the nocash or systemer flag may clear; others return silently.
  if (oper.nocash.load() == 0 && oper.systemer.load() == 0) return;
  if (!OnSelectedBill() || bills_.GetInt("bill_mode") != 0) return;
  if (bills_.GetInt("no") > 0 && oper.systemer.load() == 0) {
    proc.ShowMessage("已转更,不能清脚!");
    return;
  }
  const std::string room = bills_.GetString("room_no", false);
  if (proc.LockRoom(room) != 0) return;
  const int status = proc.LoadRoomInfo(room);
  if (status == kReopened1 || status == kReopened2) {
    proc.ShowMessage(room + "房台号已翻台,\n暂时不能清脚!");
    return;
  }
  // A bill with nothing paid has nothing to clear.
  if (bills_.GetMoney("pay_sum") == 0) return;
  const std::string billNo = bills_.GetString("bill_no", false);
  // Tagged pairs for the confirmation; the amounts are formatted without leading blanks.
  const std::string kv = "|ROOM|:" + room + "|RMNM|:" + bills_.GetString("room_name", true) + "|BILL|:" + billNo +
                         "|CHER|:" + bills_.GetString("check_name", false) + "|TIME|:" +
                         bills_.GetString("bill_time", false) + "|BAMT|:" + Amount(bills_.GetMoney("bill_sum")) +
                         "|PAMT|:" + Amount(bills_.GetMoney("pay_sum")) + "|ZAMT|:已处理!" + "|";
  // A zero answer declines, and nothing is cleared.
  if (proc.ShowInfo(kConfirmMode, kv, "") == 0) return;
  const payments::Clearing done = payments::ClearPayment(proc, billNo, true);
  // Clearing reports only through its message, and only when that message has text.
  if (!done.message.empty()) proc.ShowMessage(done.message);
  idle_ = kReloadAfter + 1;
}
