// The bill view's payment lines and its hand-over at the cash point, on the current-room
// bill and payment images; the rules themselves live in Payments.
#include <string>

#include "frontend/billing/Payments.h"
#include "frontend/billing/Rvw.h"
#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/printing/PrintBuffers.h"
#include "storage/FieldText.h"

namespace {

// Each use gets fresh cursors on the current bill and payment images, with the bill at its first
// record, so callers can read the bill header without positioning it.
struct Cursors {
  CMemDbf bill, pay;
  Cursors() {
    bill.Attach(&images.cur_bill);
    pay.Attach(&images.cur_pay);
    bill.GoTop();
  }
};

// Shared by both add entries: it passes the payment method table and a stamp taken at the time of
// the call.
void AddLine(CProc& proc, const std::string& payNo, payments::EntryKind kind) {
  Cursors c;
  CMemDbf methods;
  methods.Attach(&images.payment);
  payments::AddLine(proc, methods, c.bill, c.pay, payNo, kind, payments::CurrentStamp(proc));
}

}  // namespace

void CRvw::BalancePayments() {
  Cursors c;
  payments::Balance(c.bill, c.pay, payments::CurrentStamp(proc));
}

// The two add entries differ only in the EntryKind flags they pass.
void CRvw::AddPaymentByChoice(const std::string& payNo) { AddLine(proc, payNo, {false, true}); }

void CRvw::AddPayment(const std::string& payNo) { AddLine(proc, payNo, {true, false}); }

void CRvw::EnterInvoiceAmount() {
  const int64_t amount = payments::AskInvoiceAmount();
  // A negative answer from the prompt leaves the bill as it was.
  if (amount < 0) return;
  Cursors c;
  if (c.bill.GetCount() == 0) return;
  c.bill.SetMoney("invoice", amount);
  CloseScreen();
}

void CRvw::SettleAtCashPoint() {
  Cursors c;
  if (c.bill.GetCount() == 0) return;
  const std::string station = fieldtext::Trim(station_no.Get());
  const std::string handedAt = fieldtext::Trim(c.bill.GetString("work_no", false));
  // A bill already handed over at another station is left alone without a message.
  if (!handedAt.empty() && handedAt != station) return;
  const std::string areas = fieldtext::Trim(area_list.Get());
  // An empty area list allows every floor.
  if (!areas.empty() && !codelist::Has(areas, c.bill.GetString("floor_no", false))) {
    proc.ShowMessage("非指定区域内的帐单,不能埋脚!");
    return;
  }
  payments::Stamp stamp = payments::CurrentStamp(proc);
  stamp.room_no = c.bill.GetString("room_no", false);
  // Any rest still unpaid is covered before the hand-over is prepared.
  payments::CoverUnpaidRest(c.bill, c.pay, stamp);

  payments::HandOver handOver;
  // Only kReady goes on; kNotFound returns without a message.
  switch (handOver.Prepare(c.bill, payments::ReopenedMark())) {
    case payments::HandOver::kReady: break;
    case payments::HandOver::kFileError: proc.ShowMessage(handOver.FailureText()); return;
    case payments::HandOver::kNotFound: return;
    case payments::HandOver::kVoided: proc.ShowMessage("消单或补单不能埋脚!"); return;
    case payments::HandOver::kPaidMeanwhile: proc.ShowMessage(handOver.paid_by() + "收银点已收款!"); return;
  }
  c.bill.GoTop();
  // The cashier fields are written only after Prepare succeeds.
  c.bill.SetInt("period", period_no.load());
  c.bill.SetString("casher", user_no.Get());
  c.bill.SetString("work_no", station_no.Get());
  c.bill.SetString("cash_name", disp_name.Get());

  auto print = [&] {
    payments::BuildReceipt(proc, c.bill, c.pay, printline::BillPrintBuffer());
    if (feature.print.load() != 0) {
      c.bill.GoTop();
      proc.SavePrintJob(&printline::BillPrintBuffer(), "PT", c.bill.GetString("bill_no", false));
    } else {
      proc.PrintBillBuffer();
    }
  };
  // With the faster flag the receipt prints before the write, so it prints even when the write
  // fails; without it, it prints only after a successful write.
  if (feature.faster.load() != 0) print();
  if (!handOver.Write(c.bill, c.pay)) {
    proc.ShowMessage(handOver.FailureText());
    return;
  }
  if (feature.faster.load() == 0) print();

  menu_level = 1;
  menu_step = 1;
  // The room is unlocked before its status is set.
  proc.UnlockRoom();
  c.bill.GoTop();
  // A refused write is told there and leaves the room to the next one who meets it.
  proc.SetRoomStatus(c.bill.GetString("room_no", false), 1);
  payments::SetReopenedMark("");
  CloseScreen();
}
