// The cashier screen's one dispatcher: the keyboard's keypad keys translated, then the
// key acts by the page: the item view, the bill list or the payment page.
#include "frontend/cashier/Cash.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "storage/FieldText.h"

namespace {

// These are the key codes after translation; the digit keys 48 to 57 choose the numbered commands.
enum Key : UINT {
  kEnter = 13, kEsc = 27, kF1 = 28, kComma = 44, kDot = 46, kSlash = 47, kDigit0 = 48, kDigit9 = 57,
  kF2 = 113, kF4 = 115, kF5 = 116, kF6 = 117,
};

// Called only for keyboard input. Codes 96 to 105 become the digits by offset, so 99 gives 51,
// which is command 3. The few other listed codes map to slash, dot, comma or 42, and every other
// code passes through unchanged.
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

// bills_ is reattached and moved to selected_ whatever the result; the result only says whether
// selected_ lies within 1 to the record count.
bool CCash::OnSelectedBill() {
  bills_.Attach(&images.bill_log);
  bills_.GoTop();
  bills_.Go(selected_);
  return selected_ >= 1 && selected_ <= bills_.GetCount();
}

// The item view is checked first, and only on the list page; the payment page comes next, and
// every other state goes to the list commands.
void CCash::RunCommand(UINT key, BOOL fromKeyboard) {
  if (fromKeyboard) key = TranslateKeyboard(key);
  if (page_ == kListPage && list_view_ == kItemView) {
    RunItemKey(key);
    return;
  }
  if (page_ == kPayPage) {
    RunPaymentKey(key);
    return;
  }
  RunListCommand(key);
}

// Redraws without reloading the bill list.
void CCash::BackToList() {
  page_ = kListPage;
  DrawPage();
  DrawBillRows();
}

// Esc always works: it releases the room and returns to the list. While oper.cash is 0, every
// other key is ignored.
void CCash::RunPaymentKey(UINT key) {
  if (key == kEsc) {
    proc.UnlockRoom();
    BackToList();
    return;
  }
  if (oper.cash.load() == 0) return;
  if (key == kDot) {
    // Settling needs the room hold first. After it succeeds, idle_ is put past kReloadAfter so
    // LoadBillList rereads the day logs and shows the settled bill. If settling fails, the payment
    // page stays.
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
  // Only the first payment-page button bound to this key is taken; the search stops there even
  // when the room hold is missing.
  for (int n = 0; n < kButtons; ++n) {
    if (pay_areas_[n].page != kPayPage || pay_areas_[n].key != static_cast<int>(key)) continue;
    if (HoldRaised()) RunPaymentButton(pay_areas_[n]);
    return;
  }
}

// After the selected row moved: the page that holds it, reloaded and drawn.
void CCash::MoveSelection(int row) {
  selected_ = row;
  list_view_ = kBillView;
  // With 10 rows per page, row 23 gives (23 - 1) / 10 = 2, the third page. A layout without rows
  // gives page 0.
  list_page_ = rows_per_page_ > 0 ? (selected_ - 1) / rows_per_page_ : 0;
  LoadBillList();
  DrawBillRows();
}

// F1 and F2 move a page of lines, F5 and F6 move one line; ShowBillItems wraps item_pos_ when it
// runs out of range.
void CCash::RunItemKey(UINT key) {
  switch (key) {
    case kEsc:
    case kDigit0:
      list_[kCaption].caption = cashtitle.Get();
      BackToBills();
      break;
    case kDigit0 + 3:
      ReprintSelected();
      BackToBills();
      break;
    case kF1:
      item_pos_ -= rows_per_page_;
      ShowItemPage();
      break;
    case kF2:
      item_pos_ += rows_per_page_;
      ShowItemPage();
      break;
    case kF5:
      --item_pos_;
      ShowItemPage();
      break;
    case kF6:
      ++item_pos_;
      ShowItemPage();
      break;
    default:
      break;
  }
}

void CCash::ShowItemPage() {
  ShowBillItems();
  DrawBillRows();
}

void CCash::BackToBills() {
  list_view_ = kBillView;
  // Pushing idle_ past kReloadAfter makes LoadBillList reread the day logs before filling the
  // rows.
  idle_ = kReloadAfter + 1;
  LoadBillList();
  DrawPage();
  DrawBillRows();
}

// After the reprint, the room tables and the bill and food log files are closed and the room is
// released, whatever state the reprint left them in.
void CCash::ReprintSelected() {
  OnSelectedBill();
  proc.ReprintBill(bills_.GetString("bill_no", false));
  proc.CloseRoomTables();
  proc.UnlockRoom();
  proc.dbf[CProc::kBillLog].Close();
  proc.dbf[CProc::kFoodLog].Close();
}

// Also leaves bills_ attached to the bill log image, which the F-key moves rely on.
int CCash::LastRecord() {
  bills_.Attach(&images.bill_log);
  return bills_.GetCount();
}

// The first bill after the selected row for which match holds, wrapping round to the
// first record; 0 when none.
int CCash::FindAfterSelection(const std::function<bool()>& match) {
  bills_.Attach(&images.bill_log);
  const int count = bills_.GetCount();
  for (int step = 1; step <= count; ++step) {
    const int record = (selected_ + step - 1) % count + 1;
    bills_.Go(record);
    if (match()) return record;
  }
  return 0;
}

void CCash::NextUnpaidBill() {
  list_view_ = kBillView;
  const int found = FindAfterSelection([&] {
    // Unpaid here means no payment sum, bill_mode 0 and a positive bill sum.
    return bills_.GetMoney("pay_sum") == 0 && bills_.GetInt("bill_mode") == 0 && bills_.GetMoney("bill_sum") > 0;
  });
  if (found == 0) {
    proc.ShowMessage("没有未付款的帐单!");
    return;
  }
  MoveSelection(found);
}

void CCash::FindByRoom() {
  // The room is asked for only when no search is kept, so pressing 7 again moves on to the next
  // bill of the same room. An empty room matches no bill.
  if (room_search_.empty()) room_search_ = proc.InputRoomNo();
  list_view_ = kBillView;
  const std::string room = fieldtext::Trim(room_search_);
  const int found = FindAfterSelection(
      [&] { return !room.empty() && fieldtext::Trim(bills_.GetString("room_no", false)) == room; });
  if (found == 0) {
    proc.ShowMessage(room_search_ + "没有对应的帐单!");
    return;
  }
  MoveSelection(found);
}

void CCash::FindByBillNo() {
  proc.InputBillNo(search_);
  if (search_.empty()) return;
  // The logs are reread here and idle_ cleared, so the LoadBillList inside MoveSelection does not
  // read them again.
  ReloadDayLogs();
  idle_ = 0;
  list_view_ = kBillView;
  // Numbers are padded or cut to their last five digits: "42" gives "00042", and "123456" gives
  // "23456".
  std::string number = std::string(5, '0') + fieldtext::Trim(search_);
  number = number.substr(number.size() - 5);
  bills_.Attach(&images.bill_log);
  bills_.GoTop();
  // A number no bill has leaves the selection where it was.
  if (bills_.GetCount() == 0 || bills_.LocateFirst("bill_no", '=', number) != 0) {
    proc.ShowMessage(number + "没有对应的帐单!");
    return;
  }
  MoveSelection(bills_.GetRecNo());
}

void CCash::RunListCommand(UINT key) {
  // Paging and moving keep the room being searched for; every other command forgets it.
  if (key != kF1 && key != kF2 && key != kF4 && key != kF5 && key != kF6 && key != kDigit0 + 7) room_search_.clear();
  switch (key) {
    case kEnter:
      list_view_ = kBillView;
      // Enter forces the day logs to be reread, while key 0 (below) only refills the rows.
      idle_ = kReloadAfter + 1;
      LoadBillList();
      DrawBillRows();
      break;
    case kEsc:
      menu_level = 1;
      menu_step = 1;
      CloseScreen();
      break;
    case kF1: {
      const int row = selected_ - rows_per_page_;
      // With 10 rows per page and row 3 selected, 3 - 10 = -7, which wraps to the last bill.
      MoveSelection(row <= 0 ? LastRecord() : row);
      break;
    }
    case kF2:
      // The list is not wrapped here; the row passed on may lie past the last bill.
      MoveSelection(selected_ + rows_per_page_);
      break;
    case kF4:
      // F4 switches between the first and the last bill.
      MoveSelection(selected_ == 1 ? LastRecord() : 1);
      break;
    case kF5:
      MoveSelection(selected_ - 1 <= 0 ? LastRecord() : selected_ - 1);
      break;
    case kF6:
      MoveSelection(selected_ + 1 > LastRecord() ? 1 : selected_ + 1);
      break;
    case kDigit0:
      list_view_ = kBillView;
      LoadBillList();
      DrawBillRows();
      break;
    case kDigit0 + 1:
      PayBill();
      break;
    case kDigit0 + 2:
      // The view changes only when the lines loaded; on an error the bill list stays.
      if (LoadBillItems() == 0) {
        list_view_ = kItemView;
        DrawPage();
        ShowBillItems();
        DrawBillRows();
      }
      break;
    case kDigit0 + 3:
      ReprintSelected();
      break;
    case kDigit0 + 4:
      ClearSettledTable();
      proc.CloseRoomTables();
      proc.UnlockRoom();
      break;
    case kDigit0 + 5:
      if (feature.press5.load() != 0) proc.PrintShiftReport();
      break;
    case kDigit0 + 6:
      NextUnpaidBill();
      break;
    case kDigit0 + 7:
      FindByRoom();
      break;
    case kDigit0 + 8:
      FindByBillNo();
      break;
    case kDigit0 + 9:
      // Key 9 prints the checkout statement when lptbill is on; otherwise it reprints the shift
      // report when press9 is on.
      if (feature.lptbill.load() != 0) {
        OnSelectedBill();
        PrintCheckoutSlip(bills_.GetString("bill_no", false));
      } else if (feature.press9.load() != 0) {
        proc.ReprintShiftReport();
      }
      break;
    default:
      break;
  }
}
