// The bill view's commands: each soft key's operation under the operator's rights and
// the bill's state, and what the screen does afterwards.
#include <string>

#include "frontend/billing/Payments.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Login.h"
#include "storage/FieldText.h"

namespace {

// Soft keys of this level are handled before the menu-level checks in RunBillCommand, whatever
// level the menu is at.
constexpr int kAccountFunc = 5;
// The log-in dialog is opened in this prompt mode to ask for a kitchen remark, and ApplyRemark
// reads its result_code.
constexpr int kRemarkMode = 26;

// A right is held as an atomic level or flag, and any nonzero value grants the command.
bool Has(const std::atomic<int>& right) { return right.load() != 0; }

// The function-local static exists from first use and stays empty until SetOperationWatch installs
// a watch.
CRvw::OperationWatch& Watch() {
  static CRvw::OperationWatch watch;
  return watch;
}

// Reads a field of the bill image's first record through its own CMemDbf, so the view's cursors
// stay where they are. An empty bill gives "".
std::string BillField(const std::string& field, bool trim) {
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return "";
  bill.GoTop();
  return bill.GetString(field, trim);
}

// A file of the room's working set, named by the bill's room.
std::string RoomFile(const std::string& kind) {
  // For example, tmp_path "T", kind "pay" and room "08 " give "T\pay\pay08.KUV". The room number
  // is trimmed so its padding stays out of the name.
  return tmp_path.Get() + "\\" + kind + "\\" + kind + fieldtext::Trim(BillField("room_no", false)) + ".KUV";
}

}  // namespace

void CRvw::SetOperationWatch(OperationWatch watch) { Watch() = std::move(watch); }

// An installed watch sees the operation's name first and can refuse it by returning false. With no
// watch the operation always runs.
void CRvw::Run(const std::string& name, const std::function<void()>& operation) {
  if (!Watch() || Watch()(name)) operation();
}

// The new level and step are stored before the screen closes.
void CRvw::LeaveFor(int level, int step) {
  menu_level = level;
  menu_step = step;
  CloseScreen();
}

// ---- conditions ----

bool CRvw::SelectedLineIsPlain() {
  // A line is plain when its food_mode is below 2 and its food_grp is blank. food_ is attached
  // again so it reads the current food image.
  food_.Attach(&images.cur_food);
  if (food_.GetCount() == 0) return false;
  food_.GoTop();
  food_.Go(selected_);
  // If selected_ is past the last record the cursor is at Eof, and the line counts as not plain.
  if (food_.IsEof()) return false;
  return food_.GetInt("food_mode") < 2 && fieldtext::Trim(food_.GetString("food_grp", false)).empty();
}

bool CRvw::OtherStation() {
  // True only when the bill carries a non-blank work_no that differs from this station's number. A
  // blank work_no never counts as another station.
  const std::string handedAt = BillField("work_no", false);
  return !fieldtext::Trim(handedAt).empty() && handedAt != station_no.Get();
}

bool CRvw::HasOrderLines() {
  // Leaves food_ attached to the food image, and case 14 relies on this before it moves the
  // cursor.
  food_.Attach(&images.cur_food);
  return food_.GetCount() > 0;
}

// ---- the bill pages ----

void CRvw::SettleIfAllSent() {
  if (!NoUnsentLines()) {
    message_ = "存在未送单食品,不能结帐!";
    return;
  }
  // The level is taken before settling. If the settle moved the menu level, the screen closes to
  // follow it; otherwise the view stays.
  const int level = menu_level.load();
  Run("settle", [this] { proc.SettleAndPrintBill(); });
  if (menu_level.load() != level) CloseScreen();
}

void CRvw::RunBillCommand(const SoftKey& a) {
  const int level = menu_level.load();
  // These keys are matched before the level test. Action 4 reloads, 3 settles and 2 repaints; any
  // other action goes on to the normal checks.
  if (a.level == kAccountFunc) {
    switch (a.action) {
      case 4:
        Run("reload", [this] {
          LoadBill();
          RepaintAll();
        });
        // Cleared after Run whether or not the watch allowed the reload.
        account_shown_ = 0;
        return;
      case 3:
        SettleIfAllSent();
        return;
      case 2:
        Run("account page", [this] {
          PaintBill();
          RepaintList();
        });
        return;
      default:
        break;
    }
  }
  // Of keys from deeper levels, only action 1 exactly one level down is followed. For example, at
  // level 2 a key at level 3 with action 1 gives LeaveFor(3, 1), and every other deeper key is
  // ignored.
  if (a.level > level) {
    if (a.level == level + 1 && a.action == 1) LeaveFor(a.level, a.action);
    return;
  }
  // Keys of shallower levels are not handled here, because OnLButtonUp leaves for them before this
  // is called.
  if (a.level != level) return;
  // Worked out once for the whole switch. Most line commands require every line to be sent.
  const bool sent = NoUnsentLines();
  switch (a.action) {
    case 2:
      if (Has(oper.repoll)) Run("guests", [this] { ChangeGuests(); });
      break;
    case 91:
      if (!Has(oper.check_bill)) break;
      // Without the account feature, or with unsent lines, the key settles instead, and
      // SettleIfAllSent reports any unsent lines.
      if (feature.account.load() == 0 || !sent) {
        SettleIfAllSent();
        return;
      }
      Run("account view", [this] {
        set_account_flags(1, 1);
        PaintBill();
        RepaintAll();
      });
      return;
    case 3:
      if (Has(oper.undo_level) && sent) Run("cancel", [this] { CancelItem(); });
      break;
    case 4:
      if (Has(oper.gift_level) && sent && SelectedLineIsPlain()) Run("gift", [this] { GiftItem(); });
      break;
    case 5:
      if (Has(oper.rehow) && sent && SelectedLineIsPlain()) Run("quantity", [this] { ChangeQuantity(); });
      break;
    case 6:
      // The price change asks for its own right.
      if (sent && SelectedLineIsPlain()) Run("price", [this] { ChangePrice(); });
      break;
    case 7:
      if (Has(oper.agio_level) && sent && SelectedLineIsPlain()) Run("discount", [this] { Discount(); });
      break;
    case 8:
      if (Has(oper.no_charge)) Run("service charge", [this] { ToggleServiceCharge(); });
      break;
    case 9:
      Run("member discount", [this] { MemberDiscount(); });
      break;
    case 10:
      if (Has(oper.temp_bill) && sent) Run("temporary bill", [this] { PrintTempBill(); });
      break;
    case 12:
      if (!Has(oper.split_bill) || !sent) return;
      // The screen closes after a split even when the watch refused it.
      Run("split", [this] { SplitBill(); });
      CloseScreen();
      return;
    case 13:
      if (!Has(oper.split_bill) || !sent || !HasOrderLines()) return;
      Run("transfer", [this] {
        // Only a transfer that returns 0 closes the view.
        if (proc.TransferTable() == 0) CloseScreen();
      });
      return;
    case 14: {
      if (!Has(oper.room_serv) || !sent || !HasOrderLines()) return;
      food_.GoTop();
      food_.Go(selected_);
      if (food_.IsEof()) return;
      const std::string key = food_.GetString("no", false);
      // key is captured by reference, which holds because Run calls the operation before
      // returning.
      Run("kitchen call", [this, &key] { proc.KitchenCallDialog(key); });
      // The calls changed the room's files; the image follows them.
      CProc::LoadFileImage(&images.cur_food, RoomFile("food"), 0);
      areas_[kNextPageSlot].key = 1;
      ShowFoodPage();
      RepaintList();
      return;
    }
    case 17:
      if (Has(oper.agio_bamt)) Run("discount amount", [this] { DiscountAmount(); });
      break;
    case 21:
      Run("previous line", [this] { PreviousLine(); });
      break;
    case 22:
      Run("next line", [this] { NextLine(); });
      break;
    case 23:
      Run("send", [this] { SendOrder(); });
      break;
    case 24:
      if (HasOrderLines()) Run("remark", [this] { KitchenRemark(); });
      return;
    case 25:
      // A void also unlocks the room and closes the taste log, and a reprint does neither.
      if (Has(oper.removebill)) LeaveSettledBill("void", &CProc::VoidBill, true);
      return;
    case 26:
      if (Has(oper.prn_bill)) LeaveSettledBill("reprint", &CProc::ReprintBill, false);
      return;
    default:
      break;
  }
}

void CRvw::LeaveSettledBill(const std::string& name, void (CProc::*operation)(const std::string&), bool voiding) {
  // The bill number is read before the operation runs. The tables are closed and the view returns
  // to level 1 step 1 whether or not the watch let the operation run.
  const std::string billNo = BillField("bill_no", false);
  Run(name, [this, operation, &billNo] { (proc.*operation)(billNo); });
  proc.CloseRoomTables();
  if (voiding) proc.UnlockRoom();
  // For a reprint only kBillLog and kFoodLog are closed.
  for (int slot : {CProc::kBillLog, CProc::kFoodLog, CProc::kFeelLog}) {
    // A reprint leaves the taste log as it found it.
    if (slot == CProc::kFeelLog && !voiding) continue;
    if (proc.dbf[slot].IsOpen()) proc.dbf[slot].Close();
  }
  LeaveFor(1, 1);
}

void CRvw::SendOrder() {
  std::string info;
  const int result = proc.SendToKitchen(CProc::SendKind::kBillView, &info);
  if (result != 0) {
    // 0 leaves for level 1. A result of 1 or 2 shows the returned text, and any other result stays
    // without a message.
    if (result == 1 || result == 2) message_ = info;
    return;
  }
  LeaveFor(1, 1);
}

void CRvw::KitchenRemark() {
  CLogin dlg(this);
  dlg.prompt_mode = kRemarkMode;
  dlg.message_text.clear();
  dlg.DoModal();
  ApplyRemark(dlg.result_code);
  areas_[kNextPageSlot].key = 1;
  ShowFoodPage();
  RepaintList();
}

void CRvw::ApplyRemark(int choice) {
  // Choices 1 to 10 come in pairs, and each pair names one remark. Other values change nothing.
  if (choice < 1 || choice > 10) return;
  static const struct {
    const char* no;
    const char* name;
  } kRemarks[] = {{"1", "叫起"}, {" ", " "}, {"4", "分两席"}, {"3", "免做"}, {"5", "多席"}};
  // For example, choice 6 gives (6-1)/2 = 2, the third remark.
  const auto& remark = kRemarks[(choice - 1) / 2];
  // An odd choice marks only the selected line, and an even choice marks every unsent line.
  const bool selectedOnly = choice % 2 == 1;
  CMemDbf food;
  food.Attach(&images.cur_food);
  if (food.GetCount() == 0) return;
  const auto mark = [&] {
    food.SetString("memo_no", remark.no);
    std::string name = remark.name;
    if (choice == 5 || choice == 6) {
      // Added to what the line says already, cut to the field without half a character.
      name = fieldtext::Trim(food.GetString("memo_nm", false)) + name;
      food.FindField("memo_nm");
      name.resize(fieldtext::GbkPrefix(name, static_cast<size_t>(food.FieldLength())));
    }
    food.SetString("memo_nm", name);
  };
  if (selectedOnly) {
    food.GoTop();
    food.Go(selected_);
    if (!food.IsEof()) mark();
    return;
  }
  for (food.GoTop(); !food.IsEof(); food.Skip(1))
    if (food.GetInt("sent") == 0) mark();
}

// ---- the payment page ----

bool CRvw::SavePaymentLines() {
  CMemDbf pay;
  pay.Attach(&images.cur_pay);
  // An empty payment image counts as saved, and nothing is written.
  if (pay.GetCount() == 0) return true;
  // Written whole beside the file and moved into place: a stop half-way leaves the old
  // lines or the new ones, never none.
  const int cause = CProc::SaveFileImage(&images.cur_pay, RoomFile("pay"));
  if (cause == 0) return true;
  // The error text is shown and the caller stays on the page.
  message_ = CProc::GetFileErrorText(cause);
  return false;
}

// Outside cash mode there are no payment lines to keep, so the result is true and nothing is
// written.
bool CRvw::KeepPaymentLines() { return !Has(oper.cash_mode) || SavePaymentLines(); }

void CRvw::RunPaymentCommand(const SoftKey& a, bool fromKey) {
  const int level = menu_level.load();
  // For a key, any other level leaves. For a press, only action 1 one level down leaves. In both
  // cases leaving waits on the payment lines being saved, and a failed save keeps the page open.
  if (fromKey ? a.level != level : a.level > level) {
    if (fromKey || (a.level == level + 1 && a.action == 1)) {
      if (KeepPaymentLines()) LeaveFor(a.level, a.action);
    }
    return;
  }
  if (a.action == 8 && Has(oper.cash) && feature.invoice.load() != 0) {
    Run("invoice", [this] { EnterInvoiceAmount(); });
    // From a press the invoice continues into the checks below, and the action 8 then reaches only
    // the balance step.
    if (fromKey) return;
  }
  // No payment changes are made to a bill that another station holds.
  if (OtherStation()) return;
  if (a.action == 2 && !fromKey) {
    if (Has(oper.cashed)) Run("handover", [this] { SettleAtCashPoint(); });
    return;
  }
  if (!Has(oper.cash)) return;
  const std::string payNo = fieldtext::Trim(a.code);
  payment_.Attach(&images.payment);
  payment_.GoTop();
  // The key's code must name a known payment method, or nothing happens.
  if (payment_.GetCount() == 0 || payment_.Locate("pay_no", '=', payNo) != 0) return;
  pay_.Attach(&images.cur_pay);
  // System lines are dropped before any payment is added, and BalancePayments works out the result
  // again.
  payments::DropSystemLines(pay_);
  switch (a.action) {
    case 7:
      Run("choose method", [this] {
        const std::string chosen = proc.SelectPayment();
        // The method number is the text before the first '|'. If there is no bar, the whole answer
        // is used.
        AddPaymentByChoice(chosen.substr(0, chosen.find('|')));
      });
      break;
    case 3:
      Run("method", [this, &payNo] { AddPaymentByChoice(payNo); });
      break;
    case 4:
    case 5:
    case 6:
      Run("card", [this, &payNo] { AddPayment(payNo); });
      break;
    default:
      break;
  }
  // Runs after every known method, even when the chosen action was refused or matched no case.
  Run("balance", [this] {
    BalancePayments();
    areas_[kNextPageSlot].key = 1;
    ShowFoodPage();
    FillPaymentRows();
    RepaintList();
  });
}
