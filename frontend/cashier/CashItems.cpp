// The item view: the order lines of the selected bill with their tastes, cancellations
// and gifts, one page of list rows at a time.
#include "frontend/cashier/Cash.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "frontend/printing/TicketText.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace {

// Names are fitted to 40 bytes and units to 4, so the columns after them line up on every row.
constexpr size_t kNameColumn = 40;
constexpr size_t kUnitColumn = 4;

bool OnRecord(const CMemDbf& t) { return t.GetCount() > 0 && !t.IsEof(); }

// The lines of the day log image whose bill_no is billNo, raw and in order, into the
// current-room image.
void CopyBillLines(TableImage& log, TableImage& room, const std::string& billNo) {
  CMemDbf from, to;
  from.Attach(&log);
  to.Attach(&room);
  to.Zap();
  for (from.GoTop(); OnRecord(from); from.Skip(1))
    if (from.GetString("bill_no", false) == billNo) to.AppendRecords(from.ReadRecords(1), 1);
}

}  // namespace

// Returns 1 when no bill is selected, and otherwise the sum of the two load results, so any
// non-zero value means that at least one load failed.
int CCash::LoadBillItems() {
  if (!OnSelectedBill()) return 1;
  const bool second = lang_flag.load() != 0;
  // The guest count is followed by the unit name in the language that lang_flag picks.
  const std::string guests = bills_.GetString("poll", true) + (second ? poll_unit_name : poll_unit_namc);
  LastErrorCode() = 0;
  const int error = CProc::LoadFileImage(&images.food_log, day_path + "\\food_log.KUV", 1) +
                    CProc::LoadFileImage(&images.feel_log, day_path + "\\feel_log.KUV", 1);
  if (error != 0) return error;
  const std::string billNo = bills_.GetString("bill_no", false);
  CopyBillLines(images.food_log, images.cur_food, billNo);
  CopyBillLines(images.feel_log, images.cur_feel, billNo);

  SoftKey& head = list_[kCaption];
  head.show = kRowSkin;
  head.caption = "单号:" + billNo + "房号:" + bills_.GetString("room_no", false) + " " + guests + "金额:" +
                 money::Text(bills_.GetMoney("bill_sum"), 8) + "结帐:" + bills_.GetString("check_name", true) +
                 " 时间:" + bills_.GetString("bill_time", false).substr(0, 5);
  // Every bill opens on its first line, on page 0.
  item_pos_ = 1;
  item_page_ = 0;
  return 0;
}

void CCash::ShowBillItems() {
  const bool second = lang_flag.load() != 0;
  const std::string foodName = second ? "food_name" : "food_namc";
  food_.Attach(&images.cur_food);
  feel_.Attach(&images.cur_feel);
  const int lines = food_.GetCount();
  if (item_pos_ <= 0) item_pos_ = lines;
  if (item_pos_ > lines) item_pos_ = 1;
  if (rows_per_page_ == 0) return;
  item_page_ = item_pos_ > 0 ? (item_pos_ - 1) / rows_per_page_ : 0;
  food_.Go(item_page_ * rows_per_page_ + 1);
  // Only the areas coded BILL after the caption are filled; rows past the last line get their
  // caption cleared.
  for (int n = kCaption + 1; n < kAreas; ++n) {
    SoftKey& row = list_[n];
    if (row.code != "BILL") continue;
    if (lines == 0 || !OnRecord(food_)) {
      row.caption.clear();
      continue;
    }
    row.show = kRowSkin;
    std::string text = food_.GetString("food_no", false) + " " + food_.GetString(foodName, true);
    const std::string lineNo = food_.GetString("no", false);
    std::string tastes;
    // For each row, the whole taste image is scanned, and tastes are matched by the line number
    // field "no".
    for (feel_.GoTop(); OnRecord(feel_); feel_.Skip(1)) {
      if (feel_.GetString("no", false) == lineNo) tastes += tickettext::TasteText(proc, feel_, "") + "/";
    }
    if (!tastes.empty()) text += "(" + tastes + ")";
    const std::string unit = proc.GetUnitName(food_.GetString("units", false));
    const int annul = food_.GetInt("annul");
    const int tend = food_.GetInt("tend");
    // A negative cancel or gift count adds the quantity and unit; a positive one adds the reason,
    // and both take it from reason_nm.
    if (annul < 0) text += "取消" + food_.GetString("annul", true) + unit;
    if (tend < 0) text += "赠送" + food_.GetString("tend", true) + unit;
    if (annul > 0) text += "取消原因:" + food_.GetString("reason_nm", true);
    if (tend > 0) text += "赠送原因:" + food_.GetString("reason_nm", true);
    // A double-byte character cut by the column becomes a blank: the quantity column
    // always starts at byte 41.
    text = fieldtext::FitText(text, kNameColumn);
    const std::string amount = food_.GetString("amount", false);
    // Only the last four characters of the quantity are kept.
    text += amount.size() > 4 ? amount.substr(amount.size() - 4) : amount;
    text += fieldtext::FitText(unit, kUnitColumn);
    // The money column is one byte wider than the field's raw text.
    const int moneyWidth = static_cast<int>(food_.GetString("money", false).size()) + 1;
    text += money::Text(food_.GetMoney("money"), moneyWidth);
    text += " " + food_.GetString("user_name", false) + " " + food_.GetString("enter_time", false);
    row.caption = text;
    // hide keeps the record number of the line shown in this row.
    row.hide = food_.GetRecNo();
    food_.Skip(1);
  }
}
