// The cashier screen's one dispatcher: the keyboard's keypad keys translated, then the
// key acts by the page: the item view, the bill list or the payment page.
#include "frontend/cashier/Cash.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/core/StationIdentity.h"

namespace {

enum Key : UINT {
  kEnter = 13, kEsc = 27, kF1 = 28, kComma = 44, kDot = 46, kSlash = 47, kDigit0 = 48, kDigit9 = 57,
  kF2 = 113, kF4 = 115, kF5 = 116, kF6 = 117,
};

UINT TranslateKeyboard(UINT key) {
  if (key >= 96 && key <= 105) return key - 96 + kDigit0;
  switch (key) {
    case 191:
    case 111:
      return kSlash;
    case 106:
      return 42;
    case 109:
    case 114:
      return kDot;
    case 107:
      return kComma;
    default:
      return key;
  }
}

}  // namespace

bool CCash::OnSelectedBill() {
  bills_.Attach(&images.bill_log);
  bills_.GoTop();
  bills_.Go(selected_);
  return selected_ >= 1 && selected_ <= bills_.GetCount();
}

void CCash::RunCommand(UINT key, BOOL fromKeyboard) {
  if (fromKeyboard) key = TranslateKeyboard(key);
  if (page_ == kPayPage) {
    RunPaymentKey(key);
    return;
  }
  RunListCommand(key);
}

void CCash::BackToList() {
  page_ = kListPage;
  DrawPage();
  DrawBillRows();
}

void CCash::RunPaymentKey(UINT key) {
  if (key == kEsc) {
    proc.UnlockRoom();
    BackToList();
    return;
  }
  if (oper.cash.load() == 0) return;
  if (key == kDot) {
    if (HoldRaised() && SettleAtCashPoint()) {
      proc.UnlockRoom();
      page_ = kListPage;
      idle_ = kReloadAfter + 1;
      LoadBillList();
      DrawPage();
      DrawBillRows();
    }
    return;
  }
  for (int n = 0; n < kButtons; ++n) {
    if (pay_areas_[n].page != kPayPage || pay_areas_[n].key != static_cast<int>(key)) continue;
    if (HoldRaised()) RunPaymentButton(pay_areas_[n]);
    return;
  }
}

// After the selected row moved: the page that holds it, reloaded and drawn.
void CCash::MoveSelection(int row) {
  selected_ = row;
  list_page_ = rows_per_page_ > 0 ? (selected_ - 1) / rows_per_page_ : 0;
  LoadBillList();
  DrawBillRows();
}

void CCash::RunListCommand(UINT key) {
  switch (key) {
    case kEnter:
      room_search_.clear();
      list_view_ = kBillView;
      idle_ = 6;
      LoadBillList();
      DrawBillRows();
      break;
    case kEsc:
      menu_level = 1;
      menu_step = 1;
      CloseScreen();
      break;
    case kDigit0 + 1:
      room_search_.clear();
      PayBill();
      break;
    case kDigit0 + 4:
      room_search_.clear();
      ClearSettledTable();
      proc.CloseRoomTables();
      proc.UnlockRoom();
      break;
    default:
      break;
  }
}
