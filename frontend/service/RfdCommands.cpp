// What the ordering screen does when a key or an order-panel entry is released and when
// a key arrives: the dispatch by sys_func and sys_proc, the sends, the kitchen memo, the
// chosen waiter, ordering by typed number and the quantity keys.
#include <algorithm>
#include <cstdlib>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/service/Rfd.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "storage/FieldText.h"

namespace {

// The ShowInfo mode that asks for a kitchen memo; KitchenMemo maps answers 1 to 10 to a memo and
// ignores any other answer.
constexpr int kMemoMode = 26;

// The quantity changes LineKey can make to the current line: add one portion, take one off, set
// the typed quantity, or remove the line.
enum LineKeyKind { kOneMore, kOneLess, kSetQuantity, kRemove };

// An operator right counts as granted when its value is nonzero.
bool Holds(const std::atomic<int>& right) { return right.load() != 0; }

}  // namespace

// ---- release ----

void CRfd::OnLButtonUp(UINT, CPoint point) {
  // pressed_ records what the press landed on: a negative value is a panel entry stored as its
  // bitwise complement, a positive value is a key index plus one, and zero means nothing is
  // pressed. It is cleared before the release handler runs, so the handler sees no press pending.
  idle_ = 0;
  const int pressed = pressed_;
  if (pressed < 0) {
    pressed_ = 0;
    // ~pressed gives back the panel index: -1 becomes entry 0 and -5 becomes entry 4.
    ReleasePanel(~pressed, point);
  } else if (pressed > 0) {
    pressed_ = 0;
    ReleaseKey(pressed - 1, point);
  }
}

void CRfd::ReleasePanel(int i, CPoint point) {
  // The entry is copied, because the handlers below may rebuild panel_ (for example through
  // LoadOrderPanel) while e is still being read.
  const RfdKey e = panel_[i];
  {
    CClientDC dc(this);
    DrawPanelEntry(&dc, i, false);
  }
  // The entry is redrawn unpressed first. A release outside the entry cancels the press.
  if (!e.Contains(point)) return;
  // An entry that belongs to another menu level leaves this screen for that level, with the
  // entry's action as the step.
  if (e.level != menu_level.load()) {
    LeaveFor(e.level, e.action);
    return;
  }
  switch (e.action) {
    case 1:
      // A BOOK entry stands for an order line, and its key is the line's record number. The line
      // becomes current, the taste list restarts at its first page for that line's dish, and the
      // panel page moves to the line.
      if (e.code == "BOOK") {
        current_line_ = e.key;
        RestartTasteList();
        lines_.Go(current_line_);
        if (rooms::OnRecord(lines_)) ShowTasteList(lines_.GetString("food_no", false));
        RecomputeOrderPage();
        BuildOrderList();
        DrawOrderPanel(FALSE);
        DrawTasteKeys();
      } else {
        // Other action-1 entries act as if their key code had been typed.
        OnKey(static_cast<UINT>(e.key), FALSE);
      }
      break;
    case 2:
      // Toggles the panel layout between 98 and 99. RowsPerPage gives 8 rows for 99 and 12
      // otherwise, so the page of the current line is recomputed after the layout reloads.
      panel_page = panel_page == 99 ? 98 : 99;
      LoadOrderPanel();
      RecomputeOrderPage();
      BuildOrderList();
      DrawOrderPanel(FALSE);
      break;
    case 3:
      if (current_line_ > 0) {
        // Next page of order lines, offered only while a line is current.
        ++order_page_;
        BuildOrderList();
        DrawOrderPanel(FALSE);
      }
      break;
    default:
      break;
  }
}

void CRfd::ReleaseKey(int i, CPoint point) {
  const RfdKey k = keys_[i];
  {
    CClientDC dc(this);
    DrawKey(&dc, i, false);
  }
  if (!k.Contains(point)) return;
  if (k.level != menu_level.load()) {
    LeaveFor(k.level, k.action);
    return;
  }
  RunKey(k);
}

void CRfd::RecomputeOrderPage() { order_page_ = current_line_ > 0 ? (current_line_ - 1) / RowsPerPage() : 0; }

void CRfd::RestartTasteList() {
  taste_page_ = 0;
  foodfeel_.GoTop();
}

void CRfd::RunKey(const RfdKey& k) {
  // Number of dish-grid keys in the current mode: 8 rows times mode_, which is 40 with the default
  // mode 5.
  const int cells = kGridRows * mode_;
  // A back key of a list that starts at record 1 starts there, never before it.
  auto back = [](CMemDbf& list, int record) { list.Go(std::max(1, record)); };
  // Used after the page count is decremented. Back to page 1 starts at key - cells + 1, a later
  // page at key - cells + 2, and page 0 or below at record 1. With 40 cells and key 81, page 1
  // gives record 42 and page 2 gives 43.
  auto pagedBack = [&](CMemDbf& list, int page) {
    back(list, page == 1 ? k.key - cells + 1 : page > 1 ? k.key - cells + 2 : 1);
  };
  // Actions 3–5, 22 and 34–37 page the dish grid through the shared group_page_ counter (groups,
  // waiters, mnemonic matches). Actions 7/8 page tastes, 14–16 requirements and 17/18 requirement
  // tastes. Actions 11, 12, 13 and 23 send.
  switch (k.action) {
    case 1:
      // Line keys read lines_, so the cursor is put on the current line before the key is run as a
      // typed one.
      lines_.Go(current_line_);
      OnKey(static_cast<UINT>(k.key), FALSE);
      break;
    case 2:
      ShowNextCategories(TRUE);
      break;
    case 3:
      group_page_ = 0;
      back(foodgrp_, k.key);
      ShowGroupPage(k.text3);
      // A category tab's group is remembered so that choosing a waiter can bring the grid back to
      // it.
      current_group_ = k.text3;
      DrawDishKeys();
      break;
    case 4:
      --group_page_;
      back(foodgrp_, k.key - cells);
      ShowGroupPage(k.text3);
      DrawDishKeys();
      break;
    case 5:
      ++group_page_;
      back(foodgrp_, k.key);
      ShowGroupPage(k.text3);
      DrawDishKeys();
      break;
    case 6:
      RunCodeKey(k);
      break;
    case 7:
      --taste_page_;
      // One taste page back: 18 records before the record the key carries, clamped at record 1.
      back(foodfeel_, k.key - 18);
      ShowTasteList(k.text3);
      DrawTasteKeys();
      break;
    case 8:
      ++taste_page_;
      back(foodfeel_, k.key);
      ShowTasteList(k.text3);
      DrawTasteKeys();
      break;
    case 11:
    case 12:
    case 23:
      Send(k.action);
      break;
    case 13:
      // Settling is sent only when the operator holds the check_bill right. Otherwise the key does
      // nothing, as do 19 and 20 without their rights.
      if (Holds(oper.check_bill)) Send(13);
      break;
    case 14:
      need_.GoTop();
      need_page_ = 0;
      ShowNeedList();
      DrawTasteKeys();
      break;
    case 15:
      --need_page_;
      back(need_, k.key - 17);
      ShowNeedList();
      DrawTasteKeys();
      break;
    case 16:
      ++need_page_;
      back(need_, k.key);
      ShowNeedList();
      DrawTasteKeys();
      break;
    case 17:
      --need_taste_page_;
      pagedBack(needfeel_, need_taste_page_);
      ShowNeedTasteList(k.memo);
      DrawNeedKeys();
      break;
    case 18:
      ++need_taste_page_;
      // A forward key with no record (key below 1) wraps to the first page and the first record.
      if (k.key < 1) {
        need_taste_page_ = 0;
        needfeel_.GoTop();
      } else {
        back(needfeel_, k.key);
      }
      ShowNeedTasteList(k.memo);
      DrawNeedKeys();
      break;
    case 19:
      if (Holds(oper.agio_level)) RecalcWithDiscount();
      break;
    case 20:
      if (Holds(oper.pause_food)) proc.PauseFood();
      break;
    case 21:
      KitchenMemo();
      break;
    case 22:
      group_page_ = 0;
      ShowWaiterList();
      DrawDishKeys();
      break;
    case 34:
      --group_page_;
      pagedBack(waiters_, group_page_);
      ShowWaiterList();
      DrawDishKeys();
      break;
    case 35:
      ++group_page_;
      back(waiters_, k.key);
      ShowWaiterList();
      DrawDishKeys();
      break;
    case 36:
      --group_page_;
      back(food_, k.key - cells);
      ShowMnemonicMatches(k.text3);
      DrawDishKeys();
      break;
    case 37:
      ++group_page_;
      back(food_, k.key);
      ShowMnemonicMatches(k.text3);
      DrawDishKeys();
      break;
    default:
      break;
  }
}

bool CRfd::CurrentLineOpen() {
  // Returns true only for a current, unsent line. It leaves lines_ on that line, which
  // KitchenMemo, LineKey and ClearTastes rely on.
  if (current_line_ < 1 || lines_.GetCount() == 0) return false;
  lines_.Go(current_line_);
  return rooms::OnRecord(lines_) && lines_.GetInt("sent") == 0;
}

void CRfd::RunCodeKey(const RfdKey& k) {
  if (k.code == "FEEL") {
    if (!CurrentLineOpen()) return;
    // The key carries the catalogue record, and foodfeel_ is put there before AddTaste reads it.
    foodfeel_.Go(k.key);
    AddTaste(k.memo);
  } else if (k.code == "FOOD") {
    if (OrderByNumber(k.memo)) {
      RecomputeOrderPage();
      BuildOrderList();
      DrawOrderPanel(FALSE);
    }
  } else if (k.code == "NDFL") {
    if (!CurrentLineOpen()) return;
    needfeel_.Go(k.key);
    AddNeedTaste(k.memo);
    if (feature.oldneed.load() == 0) DrawNeedKeys();
  } else if (k.code == "NEED") {
    need_taste_page_ = 0;
    needfeel_.GoTop();
    ShowNeedTasteList(k.memo);
    if (feature.oldneed.load() != 0) DrawTasteKeys();
    else DrawNeedKeys();
  } else if (k.code == "jcy") {
    // The chosen waiter goes into FillLineCommon for later lines and is written onto every unsent
    // line. Sent lines keep the waiter they had.
    waiter_name_ = k.caption;
    waiter_no_ = k.memo;
    for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1)) {
      if (lines_.GetInt("sent") != 0) continue;
      lines_.SetString("book_name", waiter_name_);
      lines_.SetString("book_no", waiter_no_);
    }
    BuildOrderList();
    DrawOrderPanel(FALSE);
    // After a waiter is chosen, the grid goes back to the group that was shown before the waiter
    // list.
    ShowGroupPage(current_group_);
    DrawDishKeys();
  }
}

// ---- sends ----

void CRfd::Send(int command) {
  CProc::SendKind kind;
  // Only commands 11, 12, 13 and 23 send; any other command returns without doing anything.
  switch (command) {
    case 11: kind = CProc::SendKind::kOrder; break;
    case 12: kind = CProc::SendKind::kWithSummary; break;
    case 23: kind = CProc::SendKind::kWithoutSummary; break;
    case 13: kind = CProc::SendKind::kSettle; break;
    default: return;
  }
  // The cursor record is kept so it can be restored after SendToKitchen.
  const int remembered = lines_.GetRecNo();
  std::string info;
  // A nonzero result is a failure: its text goes into the MESS area and the screen stays as it
  // was.
  if (proc.SendToKitchen(kind, &info) != 0) {
    status_ = info;
    DrawMess();
    return;
  }
  switch (command) {
    case 11:
      // After a plain send, the group memory is cleared, so the next dish ordered is not attached
      // to a set or banquet.
      group_food_.clear();
      group_mult_ = 0;
      lines_.Go(remembered);
      BuildOrderList();
      DrawOrderPanel(FALSE);
      break;
    case 12:
    case 23:
      LeaveFor(2, 1);
      break;
    case 13:
      lines_.Go(remembered);
      // A settle can change the menu level. When the level is no longer 3, the screen closes and
      // nothing is drawn.
      if (menu_level.load() != 3) {
        CloseScreen();
        return;
      }
      BuildOrderList();
      DrawOrderPanel(FALSE);
      break;
  }
}

// ---- the kitchen memo ----

int CRfd::AskMemo() { return proc.ShowInfo(kMemoMode, "", ""); }

void CRfd::KitchenMemo() {
  if (!CurrentLineOpen()) return;
  const int r = AskMemo();
  struct Memo {
    bool all;
    const char* no;
    const char* name;
    bool append;
  };
  // The quick feature changes answer 7 from the no-cook memo on the current line to the hurry memo
  // on every unsent line.
  const bool quick = feature.quick.load() != 0;
  // all marks every unsent line rather than only the current one. no and name are written to
  // memo_no and memo_nm, and append adds name to the existing memo_nm text instead of replacing
  // it.
  Memo m{};
  switch (r) {
    case 1: m = {false, "1", "叫起", false}; break;
    case 2: m = {true, "1", "叫起", false}; break;
    case 3: m = {false, " ", " ", false}; break;
    case 4: m = {true, " ", " ", false}; break;
    case 5: m = {false, "4", "分两席", true}; break;
    case 6: m = {true, "4", "分两席", true}; break;
    case 7: m = quick ? Memo{true, "3", "加快", false} : Memo{false, "3", "免做", false}; break;
    case 8: m = {true, "3", "免做", false}; break;
    case 9: m = {false, "5", "多席", false}; break;
    case 10: m = {true, "5", "多席", false}; break;
    default: return;
  }
  auto mark = [&] {
    lines_.SetString("memo_no", m.no);
    lines_.SetString("memo_nm", m.append ? lines_.GetString("memo_nm") + m.name : std::string(m.name));
  };
  // Sent lines are never marked, even with all set.
  if (m.all) {
    for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1))
      if (lines_.GetInt("sent") == 0) mark();
  } else {
    lines_.Go(current_line_);
    mark();
  }
  BuildOrderList();
  DrawOrderPanel(FALSE);
  lines_.Go(current_line_);
}

// ---- keys ----

void CRfd::OnKey(UINT key, BOOL fromKeyboard) {
  if (ended_) return;
  idle_ = 0;
  status_.clear();
  if (fromKeyboard) {
    // The numeric pad is mapped to characters: 96–105 become '0'–'9', add (107) becomes 59 and
    // subtract (109) becomes 61, which the switch takes as one more and one less. The slash keys
    // become '/' and the pad's decimal (110) becomes 46, which removes the line.
    if (key >= 96 && key <= 109) key -= 48;
    else if (key == 191 || key == 111) key = 47;
    else if (key == 110) key = 46;
  }
  bool mnemonic = false;
  // Digits build up the typed dish number, echoed in the MESS area.
  if (key >= '0' && key <= '9') {
    typed_ += static_cast<char>(key);
    status_ = typed_;
  } else {
    switch (key) {
      case 127:
        typed_.clear();
        status_ = typed_;
        break;
      // Enter sets the current line to the typed quantity.
      case 13:
        LineKey(kSetQuantity);
        break;
      case 43:
      case 59:
        LineKey(kOneMore);
        break;
      case 45:
      case 61:
        LineKey(kOneLess);
        break;
      case 46:
        LineKey(kRemove);
        break;
      case 126:
        ClearTastes();
        break;
      case 27:
      case 28:
        break;
      default:
        // With zjfood set, other printable keys build a mnemonic search. Without it, the key's
        // code is only shown.
        if (feature.zjfood.load() != 0 && key > 32 && key < 256) {
          typed_ += static_cast<char>(key);
          status_ = typed_;
          mnemonic = true;
        } else {
          status_ = std::to_string(key);
        }
        break;
    }
  }
  // A handler above may have closed the screen.
  if (ended_) return;
  // Once the typed digits reach food_width_ (4 by default), the first food_width_ characters order
  // the dish. For example "0123" orders dish 0123, while Enter after "3" sets a quantity first.
  if (!mnemonic && static_cast<int>(typed_.size()) >= food_width_) {
    const std::string number = typed_.substr(0, static_cast<size_t>(food_width_));
    typed_.clear();
    status_.clear();
    if (OrderByNumber(number)) {
      RecomputeOrderPage();
      BuildOrderList();
      DrawOrderPanel(FALSE);
      RestartTasteList();
      lines_.Go(current_line_);
      if (rooms::OnRecord(lines_)) ShowTasteList(lines_.GetString("food_no", false));
      DrawTasteKeys();
    }
    typed_.clear();
    status_.clear();
  } else if (mnemonic && !typed_.empty()) {
    // A mnemonic search always starts from the first dish and the first page.
    food_.GoTop();
    group_page_ = 0;
    ShowMnemonicMatches(typed_);
    DrawDishKeys();
  }
  if (!ended_) DrawMess();
}

void CRfd::LineKey(int which) {
  int n = 0;
  if (which == kSetQuantity) {
    // "3" gives n = 3. Nothing typed, or a number that is zero or negative, leaves the line as it
    // is.
    n = std::atoi(typed_.c_str());
    typed_.clear();
    status_.clear();
    if (n <= 0) return;
  }
  // A change needs at least one counted line and an open current line, and it leaves lines_ on
  // that line.
  if (line_count_ == 0 || lines_.GetCount() == 0 || !CurrentLineOpen()) return;
  const std::string lineKey = lines_.GetString("no", false);
  const std::string grp = fieldtext::Trim(lines_.GetString("food_grp", false));
  const int mode = lines_.GetInt("food_mode");
  // A set member goes through its set as the set's own lines do.
  const bool member = lines_.GetInt("can_tend") == 9 && !grp.empty() && lineKey.compare(0, grp.size(), grp) == 0;
  // Set lines and their members are changed through OrderGroupFood, using the first four
  // characters of the line key, which NewLineKey fills from the set number.
  const bool throughSet = mode != 0 || member;
  int deal = lines_.GetInt("deal");
  if (deal == 0) deal = 1;
  const int amount = lines_.GetInt("amount");
  int count = 0;
  switch (which) {
    case kOneMore:
      count = 1;
      break;
    case kOneLess:
      count = -1;
      break;
    case kSetQuantity: {
      const int multiplier = group_mult_ == 0 ? 1 : group_mult_;
      // count is the change in portions. For a line in an open group with deal 1, amount 6 and
      // multiplier 2, typing 4 gives 4 - 6/1/2 = 1. For a plain line with deal 2 and amount 6,
      // typing 10 gives 5 - 3 = 2.
      if (!group_food_.empty() && mode != 2 && mode != 3) count = n / deal - amount / deal / multiplier;
      else count = n / deal - amount / deal;
      break;
    }
    case kRemove:
      if (!throughSet) {
        // The line's own multiplier: the sets or tables it stands for.
        int g = lines_.GetInt("grp_num");
        if (g == 0) g = 1;
        // For example amount 6, deal 1 and grp_num 2 give count -3, which removes every portion.
        count = -(amount / deal / g);
      } else if (lines_.GetMoney("money") == lines_.GetMoney("price")) {
        count = -amount;
      } else {
        return;
      }
      break;
    default:
      return;
  }
  if (throughSet) OrderGroupFood(lineKey.substr(0, 4), count);
  else OrderFood(lines_.GetString("food_no", false), count);
  AfterLineChange();
}

void CRfd::AfterLineChange() {
  RecomputeOrderPage();
  BuildOrderList();
  DrawOrderPanel(FALSE);
  lines_.Go(current_line_);
}

void CRfd::ClearTastes() {
  // Lines inside a group are left out of money_total_, as in CountTotals, so only lines outside a
  // group move the total.
  if (line_count_ == 0 || !CurrentLineOpen()) return;
  const std::string lineKey = lines_.GetString("no", false);
  const bool inGroup = !fieldtext::Trim(lines_.GetString("food_grp", false)).empty();
  if (!inGroup) money_total_ -= lines_.GetMoney("money");
  RemoveTasteLines(lineKey);
  lines_.Go(current_line_);
  int deal = lines_.GetInt("deal");
  if (deal == 0) deal = 1;
  const int n = lines_.GetInt("amount") / deal;
  // The line is repriced from price and portions alone: rate 100, no taste money and feel rate
  // 100.
  const int64_t money = LineMoney(lines_.GetMoney("price"), n, 100, 0, 100, lines_.GetInt("method"));
  lines_.SetMoney("feel_money", 0);
  lines_.SetInt("rate", 100);
  lines_.SetInt("feel_rate", 100);
  lines_.SetMoney("money", money);
  if (!inGroup) money_total_ += money;
  RestartTasteList();
  ShowTasteList(lines_.GetString("food_no", false));
  BuildOrderList();
  DrawOrderPanel(FALSE);
  DrawTasteKeys();
}
