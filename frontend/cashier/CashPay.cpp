// The payment page: a settled bill taken up for payment, its lines entered by the
// method keys and balanced against the bill, and the panel that shows them.
#include "frontend/billing/Payments.h"
#include "frontend/cashier/Cash.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
// Indices into fonts_: kPanelFont for the row captions and kCardFont for the right-hand card and
// change text.
constexpr int kPanelFont = 3;
constexpr int kCardFont = 2;
// Areas 50 to 52 hold the bill header rows, so payment lines are placed from area 53 on.
constexpr int kFirstLineArea = 53;

// An empty table gives false without consulting IsEof, so loops over a table with no records never
// start.
bool OnRecord(const CMemDbf& t) { return t.GetCount() > 0 && !t.IsEof(); }

// A stored amount with its point, the stored leading blanks kept.
std::string StoredAmount(CMemDbf& t, const std::string& field) {
  // The width is one more than the stored text's length. For example, a stored text of 9
  // characters is formatted to width 10, so the stored leading blanks stay in place.
  const int width = static_cast<int>(t.GetString(field, false).size()) + 1;
  return money::Text(t.GetMoney(field), width);
}

}  // namespace

// Short-circuits: WaitForRoomHold is called only when the room lock handle is positive, and a
// handle of zero or less gives false.
bool CCash::HoldRaised() const { return room_lock_handle.load() > 0 && WaitForRoomHold(); }

void CCash::PayBill() {
  // The view reads as preparing while the day logs reload, then goes back to the bill view; idle_
  // is zeroed each time.
  list_view_ = kPreparing;
  idle_ = 0;
  ReloadDayLogs();
  list_view_ = kBillView;
  idle_ = 0;

  // Refused when no bill is selected, when bill_mode is not zero, or when void_bill holds any
  // text.
  if (!OnSelectedBill() || bills_.GetInt("bill_mode") != 0 || !bills_.GetString("void_bill", true).empty()) {
    proc.ShowMessage("消单或补单不能付款!");
    return;
  }
  // A bill with a positive no can be paid only when the operator's systemer flag is set.
  if (bills_.GetInt("no") > 0 && oper.systemer.load() == 0) {
    proc.ShowMessage("已转更不能付款!");
    return;
  }
  const std::string room = bills_.GetString("room_no", false);
  // cur_room_no is set before the lock attempt, so it names this room even when the lock is
  // refused.
  cur_room_no = room;
  const std::string billNo = bills_.GetString("bill_no", false);
  // A non-zero answer means the room could not be claimed: its holder is shown and nothing is
  // locked or loaded.
  if (proc.LockRoom(room) != 0) {
    proc.ShowRoomHolder(room);
    return;
  }
  // The logs as they are now that the room is ours: its claim may have finished a
  // hand-over of this very bill.
  ReloadDayLogs();
  // If the selection now shows another bill number, or no bill, the room is released and the page
  // is not opened.
  if (!OnSelectedBill() || bills_.GetString("bill_no", false) != billNo) {
    proc.UnlockRoom();
    return;
  }
  bill_.Attach(&images.cur_bill);
  // cur_bill is emptied and then holds exactly the one selected record.
  bill_.Zap();
  bill_.AppendRecords(bills_.ReadRecords(1), 1);
  // Taken before any line is entered; SettleAtCashPoint hands it to HandOver::Prepare, which can
  // answer kPaidMeanwhile.
  paid_mark_ = payments::PaidMark(bill_);

  pay_.Attach(&images.cur_pay);
  pay_.Zap();
  // Only pay-log lines of this bill number with a non-zero pay_sum are copied, in log order.
  for (paylog_.Attach(&images.pay_log), paylog_.GoTop(); OnRecord(paylog_); paylog_.Skip(1))
    if (paylog_.GetString("bill_no", false) == billNo && paylog_.GetMoney("pay_sum") != 0)
      pay_.AppendRecords(paylog_.ReadRecords(1), 1);
  ShowPaymentPanel();
}

// ---- the payment keys ----

void CCash::RunPaymentButton(const SoftKey& button) {
  // With the invoice feature off, action 8 falls through to the method lookup and the default
  // case, which still drops and rebalances the system lines.
  if (button.action == 8 && feature.invoice.load() != 0) {
    InputInvoiceAmount();
    ShowPaymentPanel();
    return;
  }
  const std::string payNo = fieldtext::Trim(button.code);
  // A published rate is the one a payment taken now converts by; lines taken keep theirs.
  ReloadOnChange(watchPayment, &images.payment);
  methods_.Attach(&images.payment);
  // A code that names no payment method returns here, before any line is touched.
  if (methods_.LocateFirst("pay_no", '=', payNo) != 0) return;

  // The system's lines (rest, change, the default cash line) are rebuilt by balancing.
  pay_.Attach(&images.cur_pay);
  payments::DropSystemLines(pay_);
  switch (button.action) {
    case 7: {
      const std::string chosen = proc.SelectPayment();
      // The pick's text up to its first '|' is the pay code; with no '|' the whole text is used,
      // and an empty pick adds nothing because EnterLine ignores it.
      AddPayment(chosen.substr(0, chosen.find('|')));
      break;
    }
    case 3:
      AddPayment(payNo);
      break;
    case 4:
    case 6:
      AddCardPayment(payNo);
      break;
    case 5:
      AddCardPaymentWithTail(payNo);
      break;
    default:
      break;
  }
  // Balancing runs after every action, including unknown ones, because the system lines were
  // already dropped above.
  BalancePayments();
  ShowPaymentPanel();
}

namespace {

// Fresh views on cur_bill, at its first record, and cur_pay are opened, and one line is added with
// the current stamp.
void EnterLine(CProc& proc, CMemDbf& methods, const std::string& payNo, payments::EntryKind kind) {
  if (payNo.empty()) return;
  CMemDbf bill, pay;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  pay.Attach(&images.cur_pay);
  methods.Attach(&images.payment);
  payments::AddLine(proc, methods, bill, pay, payNo, kind, payments::CurrentStamp(proc));
}

}  // namespace

// The three entry keys differ only in the two EntryKind flags: {false,false}, {true,false} and
// {true,true}.
void CCash::AddPayment(const std::string& payNo) { EnterLine(proc, methods_, payNo, {false, false}); }
void CCash::AddCardPayment(const std::string& payNo) { EnterLine(proc, methods_, payNo, {true, false}); }
void CCash::AddCardPaymentWithTail(const std::string& payNo) { EnterLine(proc, methods_, payNo, {true, true}); }

void CCash::BalancePayments() {
  bill_.Attach(&images.cur_bill);
  bill_.GoTop();
  pay_.Attach(&images.cur_pay);
  // Balances the first bill record against every line of cur_pay.
  payments::Balance(bill_, pay_, payments::CurrentStamp(proc));
}

void CCash::InputInvoiceAmount() {
  const int64_t amount = payments::AskInvoiceAmount();
  // A negative answer enters nothing; zero is stored.
  if (amount < 0) return;
  bill_.Attach(&images.cur_bill);
  bill_.GoTop();
  if (!bill_.SetMoney("invoice", amount)) proc.ShowMessage("发票金额太大!");
}

// ---- the panel ----

void CCash::ShowPaymentPanel() {
  page_ = kPayPage;
  // A non-zero lang_flag shows pay_name, otherwise pay_namc.
  const std::string nameField = lang_flag.load() != 0 ? "pay_name" : "pay_namc";
  bill_.Attach(&images.cur_bill);
  bill_.GoTop();
  bill_amount_ = bill_.GetMoney("bill_sum");
  paid_amount_ = bill_.GetMoney("pay_sum");

  pay_areas_[50].caption = " 单号:" + bill_.GetString("bill_no", false) + "     房号:" + bill_.GetString("room_name", false);
  std::string amount = " 帐单金额: " + money::Text(bill_amount_, 10) + " ";
  // With the invoice feature on, the amount row adds the invoice label and the invoice amount at
  // width 9.
  if (feature.invoice.load() != 0)
    amount = " 帐单金额: " + money::Text(bill_amount_, 10) + " " + invoice.Get() + " " +
             money::Text(bill_.GetMoney("invoice"), 9);
  pay_areas_[51].caption = amount;
  pay_areas_[51].show = kRowSkin;
  pay_areas_[52].caption = " 结帐员工:" + bill_.GetString("check_name", false) + "    结帐时间:" +
                     bill_.GetString("bill_time", false);
  pay_areas_[52].show = kRowSkin;

  pay_.Attach(&images.cur_pay);
  pay_.GoTop();
  // Each CASH row from 53 on is cleared first, so rows past the last pay line stay blank. pay_
  // advances only when a row is filled, so lines beyond the last row are not shown.
  for (int n = kFirstLineArea; n < kAreas; ++n) {
    SoftKey& a = pay_areas_[n];
    if (a.code != "CASH") continue;
    a.caption.clear();
    a.memo.clear();
    card_[n].clear();
    if (!OnRecord(pay_)) continue;
    a.show = kRowSkin;
    a.caption = fieldtext::FitText(" " + pay_.GetString(nameField, false), 10) + ":";
    if (pay_.GetInt("have_card") != 0) card_[n] = pay_.GetString("pay_id", true);
    // The change due on a line cut to the bill, at the line's right.
    if (const std::string change = payments::ChangeText(pay_); !change.empty())
      card_[n] = card_[n].empty() ? change : card_[n] + " " + change;
    // A rate of exactly 10000 shows the amount alone, and a negative pay_money swaps the label for
    // the change label. For example, pay_money -500 shows that label and the stored amount.
    if (pay_.GetInt("pay_rate") == 10000) {
      if (pay_.GetMoney("pay_money") < 0) a.caption = " 找赎     :";
      a.caption += StoredAmount(pay_, "pay_money");
    } else {
      // Any other rate shows pay_sum, then *, the rate through Text4, then = and pay_money.
      a.caption += StoredAmount(pay_, "pay_sum") + "*" + money::Text4(pay_.GetMoney("pay_rate")) + "=" +
                   money::Text(pay_.GetMoney("pay_money"));
    }
    pay_.Skip(1);
  }
  DrawPage();
  CClientDC dc(this);
  PaintPanel(&dc);
}

void CCash::PaintPanel(CDC* dc) {
  // Only pay-page CASH areas are drawn. An empty caption paints skin 0 from the area's own
  // position; otherwise the row's skin, its white caption at the top left, and card_[n] at the
  // bottom right.
  for (int n = kCaption; n < kAreas; ++n) {
    const SoftKey& a = pay_areas_[n];
    if (a.page != kPayPage || a.code != "CASH") continue;
    if (a.caption.empty()) {
      skins_.Draw(dc, 0, a.left, a.top, a.Width(), a.Height(), a.left, a.top);
      continue;
    }
    skins_.Draw(dc, a.show, a.left, a.top, a.Width(), a.Height());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kWhite);
    dc->SelectObject(&fonts_[kPanelFont]);
    dc->TextOut(a.left, a.top, a.caption);
    dc->SelectObject(&fonts_[kCardFont]);
    CRect r = a.Rect();
    dc->DrawText(card_[n], &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}
