// The bill view's lists: order rows with their tastes, cancellations and gifts, the
// payment lines written into the same rows from the bottom, paging and the selected
// line, and the per-dish account view.
#include <cstdio>

#include "frontend/billing/Payments.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "frontend/printing/TicketText.h"
#include "frontend/service/Quota.h"
#include "storage/FieldText.h"

namespace {

// True only when the table holds records and the cursor is not past the end, so every loop built
// on it ends at once on an empty table.
bool OnRecord(const CMemDbf& t) { return t.GetCount() > 0 && !t.IsEof(); }

// The account view's column header: 60 bytes.
const char* const kAccountHeader = "食品名称            点菜数量   取消   赠送   实际数量   金额";

}  // namespace

// The width is the field's text length plus one, so the fixed-point text fills the field's own
// column; for example, a field read as 10 characters gives an 11-wide amount with the given
// decimals.
std::string CRvw::StoredAmount(CMemDbf& table, const std::string& field, int decimals) {
  const int width = static_cast<int>(table.GetString(field, false).size()) + 1;
  return money::Fixed(table.GetMoney(field), decimals, width);
}

// Only areas coded "FOOD" take list rows, and every fill and paint loop here skips the other
// areas.
bool CRvw::IsOrderRow(int slot) const { return areas_[slot].code == "FOOD"; }

void CRvw::ClearRowTexts(int slot) {
  areas_[slot].caption.clear();
  areas_[slot].memo.clear();
  third_[slot].clear();
  fourth_[slot].clear();
}

// Each call walks every taste record and joins those whose "no" equals the line's key, each with a
// leading "/", so the result is either empty or starts with "/".
std::string CRvw::TasteRemark(const std::string& lineNo) {
  std::string remark;
  for (feel_.GoTop(); OnRecord(feel_); feel_.Skip(1)) {
    if (feel_.GetString("no", false) == lineNo) remark += "/" + tickettext::TasteText(proc, feel_, "");
  }
  return remark;
}

void CRvw::FillOrderRow(int slot, bool discountPrefix) {
  SoftKey& row = areas_[slot];
  std::string caption = food_.GetString("food_no", false) + " " + food_.GetString(food_field_, true);
  std::string remark;
  const std::string kitchenRemark = food_.GetString("memo_nm", true);
  if (!kitchenRemark.empty()) remark = "/" + kitchenRemark;
  remark += TasteRemark(food_.GetString("no", false));
  // Dropping the first "/" gives, for a kitchen remark "A" and one taste "B", a caption ending in
  // "(A/B)".
  if (!remark.empty()) caption += "(" + remark.substr(1) + ")";

  const std::string unit = proc.GetUnitName(food_.GetString("units", false));
  std::string memo;
  // The prefix needs the caller's request, the feature flag and a nonzero amount and rate; the
  // division by 100 is integer, so 1250 shows as 12.
  if (discountPrefix && feature.single.load() != 0 && food_.GetMoney("agio_sfood") != 0 &&
      food_.GetInt("agio_rate") != 0)
    memo = "折扣:" + std::to_string(food_.GetMoney("agio_sfood") / 100);
  memo += food_.GetString("amount", false);
  memo += fieldtext::FitText(unit + "      ", 4);
  memo += StoredAmount(food_, "money", 2);
  memo += " " + food_.GetString("book_name", true);
  memo += "/" + food_.GetString("user_name", false);
  memo += " " + food_.GetString("enter_time", false);
  memo += " " + proc.GetOrderStateText(food_.GetInt("sent"));

  const int annul = food_.GetInt("annul");
  const int tend = food_.GetInt("tend");
  std::string third, fourth;
  // A negative cancel or gift count only shows the count and unit; a positive one shows the reason
  // instead and changes the row's skin.
  if (annul < 0) third = "取消" + food_.GetString("annul", true) + unit;
  if (tend < 0) fourth = "赠送" + food_.GetString("tend", true) + unit;
  const std::string reason = food_.GetString("reason_nm", true);
  if (annul > 0) {
    third = "取消原因:" + reason;
    row.show = kCancelRowSkin;
  }
  // Checked after the cancel case, so a line that has both gets the gift reason and the gift skin.
  if (tend > 0) {
    third = "赠送原因:" + reason;
    row.show = kGiftRowSkin;
  }
  row.caption = caption;
  row.memo = memo;
  third_[slot] = third;
  fourth_[slot] = fourth;
  // The record number lets a row be matched back to its line.
  row.hide = food_.GetRecNo();
  // The cursor moves on so the next slot's call fills the following line; ShowFoodPage relies on
  // this.
  food_.Skip(1);
}

// The lines after the last row still count as unsent where they are, so the warning
// covers the whole bill.
void CRvw::CountRemainingLines() {
  SoftKey& next = areas_[kNextPageSlot];
  if (!OnRecord(food_)) {
    next.page = 0;
    return;
  }
  // The first line not shown is kept as the start of the next page; the walk below then leaves the
  // cursor at the end.
  next.key = food_.GetRecNo();
  for (; OnRecord(food_); food_.Skip(1)) proc.GetOrderStateText(food_.GetInt("sent"));
}

void CRvw::ShowFoodPage() {
  food_.Attach(&images.cur_food);
  feel_.Attach(&images.cur_feel);
  SoftKey& next = areas_[kNextPageSlot];
  // A start below 1 means the top of the bill.
  food_.Go(next.key < 1 ? 1 : next.key);
  for (int slot = kFirstDisplaySlot; slot < kAreas; ++slot) {
    if (!IsOrderRow(slot)) continue;
    if (OnRecord(food_)) {
      areas_[slot].show = kRowSkin;
      FillOrderRow(slot, false);
    } else {
      ClearRowTexts(slot);
    }
  }
  // The next-page area belongs to this page only when the bill has more lines than one page holds.
  next.page = food_.GetCount() > kRowsPerPage ? page_ : 0;
  // After the last line the start goes back to 1, so the page after the last one is the first.
  next.key = OnRecord(food_) ? food_.GetRecNo() : 1;
}

void CRvw::FillPaymentRows() {
  pay_.Attach(&images.cur_pay);
  pay_.GoTop();
  const std::string nameField = lang_flag.load() != 0 ? "pay_name" : "pay_namc";
  // Payments fill the rows from the bottom up, over any order text there; payments with a zero sum
  // are skipped, and when they run out the rows above keep their order lines.
  for (int slot = kAreas - 1; slot >= kFirstDisplaySlot; --slot) {
    if (!IsOrderRow(slot)) continue;
    while (OnRecord(pay_) && pay_.GetMoney("pay_sum") == 0) pay_.Skip(1);
    if (!OnRecord(pay_)) break;
    SoftKey& row = areas_[slot];
    row.show = kRowSkin;
    row.caption = pay_.GetString("pay_no", false) + " " + pay_.GetString(nameField, true);
    if (pay_.GetInt("have_card") != 0) row.caption += "(" + pay_.GetString("pay_id", true) + ")";
    // Shows sum times rate equals money, with the rate to four decimals.
    row.memo = StoredAmount(pay_, "pay_sum", 2) + " * " + StoredAmount(pay_, "pay_rate", 4) + " = " +
               StoredAmount(pay_, "pay_money", 2) + "    ";
    third_[slot].clear();
    fourth_[slot] = payments::ChangeText(pay_);
    pay_.Skip(1);
  }
}

void CRvw::RepaintList() {
  CClientDC dc(this);
  // Only areas on the current page are painted.
  if (areas_[kNextPageSlot].page == page_) PaintPageArea(&dc, kNextPageSlot, false);
  for (int slot = kFirstDisplaySlot; slot < kAreas; ++slot)
    if (IsOrderRow(slot) && areas_[slot].page == page_) PaintDisplayArea(&dc, slot);
  // Remembers which selection is on screen.
  selected_drawn_ = selected_;
}

void CRvw::NextPage() {
  ShowFoodPage();
  RepaintList();
}

void CRvw::PreviousLine() {
  if (selected_ > 1) {
    --selected_;
    // Moving up onto a multiple of the page size crosses a page edge: with 10 rows per page, going
    // from 11 to 10 makes the page start 10 - 9 = 1.
    if (selected_ % kRowsPerPage == 0) {
      // The start is clamped at the first line.
      areas_[kNextPageSlot].key = selected_ - (kRowsPerPage - 1) < 1 ? 1 : selected_ - (kRowsPerPage - 1);
      ShowFoodPage();
    }
  }
  RepaintList();
}

void CRvw::NextLine() {
  food_.Attach(&images.cur_food);
  // The selection stops at the last line.
  if (selected_ < food_.GetCount()) {
    ++selected_;
    // Reaching the line saved as the next page's start turns the page.
    if (selected_ == areas_[kNextPageSlot].key) ShowFoodPage();
  }
  RepaintList();
}

void CRvw::PaintBill() {
  bill_.Attach(&images.cur_bill);
  food_.Attach(&images.cur_food);
  feel_.Attach(&images.cur_feel);
  pay_.Attach(&images.cur_pay);
  work_.Attach(&images.cur_work);
  CMemDbf menu;
  menu.Attach(&images.food);
  // Entry 1 starts the account view at the first dish of the menu; otherwise account_start_ keeps
  // the place reached by the last paint, which pages through the menu.
  if (account_entry_ == 1) {
    page_ = kAccountPage;
    account_start_ = 1;
    TakeLanguage();
  }
  LoadGroups(kAccountPage, kBillGroup);
  // Reset here and rebuilt by the walk at the end over every line.
  proc.unsent_count = 0;
  areas_[kTitleSlot].caption = kAccountHeader;

  bill_.GoTop();
  food_.GoTop();
  pay_.GoTop();
  menu.Go(account_start_);
  for (int slot = kFirstDisplaySlot; slot < kAreas; ++slot) {
    if (!IsOrderRow(slot)) {
      // Areas other than order rows are filled as usual.
      FillDisplayArea(slot, false);
      continue;
    }
    // The next dish of the menu that was ordered, cancelled or given on this bill.
    while (OnRecord(menu)) {
      const std::string dish = menu.GetString("food_no", true);
      int ordered = 0, cancelled = 0, given = 0, actual = 0;
      std::string caption;
      // Every bill line is scanned for each menu dish, and the caption is rebuilt at each match,
      // so it ends up with the dish's full totals.
      for (food_.GoTop(); OnRecord(food_); food_.Skip(1)) {
        if (food_.GetString("food_no", true) != dish) continue;
        const int amount = food_.GetInt("amount");
        if (amount > 0) ordered += amount;
        // Actual sums every amount, negative ones included, while ordered counts only positive
        // amounts.
        actual += amount;
        if (food_.GetInt("annul") > 0) cancelled += food_.GetInt("annul");
        if (food_.GetInt("tend") > 0) given += food_.GetInt("tend");
        const std::string unit = proc.GetUnitName(food_.GetString("units", false));
        char counts[64];
        std::snprintf(counts, sizeof counts, "%2d%s%7d%7d%8d%s", ordered, unit.c_str(), cancelled, given, actual,
                      unit.c_str());
        // The amount is price times actual, at a width of 11.
        caption = food_.GetString("food_no", false) + " " + food_.GetString(food_field_, false) + counts +
                  money::Text(food_.GetMoney("price") * actual, 11);
      }
      menu.Skip(1);
      // After the last dish the start wraps back to 1.
      account_start_ = OnRecord(menu) ? menu.GetRecNo() : 1;
      // Dishes the bill never touched are passed over, and the loop goes on to the next dish.
      if (ordered > 0 || cancelled > 0 || given > 0) {
        ClearRowTexts(slot);
        areas_[slot].caption = caption;
        break;
      }
    }
  }
  // The account rows are dishes, not lines: its next page is a command of its own, and
  // every line still counts toward the unsent warning.
  areas_[kNextPageSlot].page = 0;
  for (food_.GoTop(); OnRecord(food_); food_.Skip(1)) proc.GetOrderStateText(food_.GetInt("sent"));
}

void CRvw::ReturnUnsentQuota() {
  CMemDbf lines;
  lines.Attach(&images.cur_food);
  // The whole current line image goes to the quota service.
  quota::ReturnUnsent(proc, lines);
}
