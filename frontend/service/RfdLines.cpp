// Order lines: a dish by its number, a plain dish merged into its unsent line, set
// meals and banquets with their member lines, the market-price question and the quick
// discount recalculation.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/service/LineFit.h"
#include "frontend/service/Rfd.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "storage/FieldText.h"

namespace {

// ShowInfo mode for the paused-dish notice.
constexpr int kInfoMode = 8;

// Digits (and sign) the value needs in a text of its field.
int Width(int64_t v) {
  // Counts the characters of v, one more for a minus sign: 0 gives 1, 123 gives 3 and -123 gives
  // 4. Dividing by 10 before negating keeps even the smallest int64_t in range.
  int w = v < 0 ? 2 : 1;
  for (int64_t a = v < 0 ? -(v / 10) : v / 10; a > 0; a /= 10) ++w;
  return w;
}

}  // namespace

namespace linefit {

// Shown whenever a quantity or amount would not fit its field; the order is then refused.
const char* const kTooWide = "数量或金额超出范围,\n不能点单!";

// Fields the table lacks are skipped. FieldLength is read right after FindField, against the field
// just found. For example, with an amount field of length 4, a value of 12345 (width 5) returns
// false.
bool FitsFields(CMemDbf& table, const std::vector<std::pair<const char*, int64_t>>& values) {
  for (const auto& [field, value] : values) {
    if (table.FindField(field) != 0) continue;
    if (Width(value) > table.FieldLength()) return false;
  }
  return true;
}

}  // namespace linefit

using linefit::FitsFields;
using linefit::kTooWide;

// ---- finding a dish ----

bool CRfd::FindDish(const std::string& foodNo) {
  // The current record is checked first so that a dish already under the cursor needs no search.
  // LocateFirst returns 0 when it finds the dish.
  const std::string want = fieldtext::Trim(foodNo);
  if (rooms::OnRecord(food_) && food_.GetString("food_no") == want) return true;
  return food_.GetCount() > 0 && food_.LocateFirst("food_no", '=', want) == 0;
}

std::string CRfd::DishName() {
  // With oldsys set, names come from foodname_; otherwise, or when the dish is missing there, from
  // food_.
  if (feature.oldsys.load() != 0) {
    const std::string number = food_.GetString("food_no");
    if (foodname_.GetCount() > 0 && foodname_.LocateFirst("food_no", '=', number) == 0)
      return foodname_.GetString(food_field_);
  }
  return food_.GetString(food_field_);
}

bool CRfd::PausedPrompt(const std::string& foodNo) {
  // Always returns false, so callers can return the prompt's result as FALSE.
  proc.ShowInfo(kInfoMode, "|FDNO|:" + foodNo + "|FDNM|:" + DishName() + "|FDST|:食品已暂停!|", "");
  return false;
}

std::string CRfd::NewLineKey(const std::string& prefix) {
  // The prefix is padded or cut to four characters, and the random part is space-padded to four.
  // Prefix "12" with 57 gives "12    57". The loop scans every line until a key no line uses comes
  // up, and it leaves the lines_ cursor moved.
  std::string head = (prefix + "    ").substr(0, 4);
  for (;;) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", std::rand() % 10000);
    const std::string key = head + number;
    bool used = false;
    for (lines_.GoTop(); rooms::OnRecord(lines_) && !used; lines_.Skip(1))
      used = lines_.GetString("no", false) == key;
    if (!used) return key;
  }
}

BOOL CRfd::OrderByNumber(const std::string& foodNo) {
  // The menu images are reloaded before each lookup, so a damaged or changed menu is noticed here.
  ReloadMenuTables();
  const std::string number = fieldtext::Trim(foodNo);
  std::string name;
  if (feature.oldsys.load() != 0) {
    // With oldsys set, foodname_ is searched and its "no" field gives food_'s record. When that
    // record holds another dish, food_ is searched and both cross-references are rewritten.
    if (foodname_.GetCount() == 0 || foodname_.LocateFirst("food_no", '=', number) != 0) return DishNotOnMenu();
    food_.Go(foodname_.GetInt("no"));
    if (!rooms::OnRecord(food_) || food_.GetString("food_no") != number) {
      if (food_.GetCount() == 0 || food_.LocateFirst("food_no", '=', number) != 0) return DishNotOnMenu();
      // The two tables keep each other's record number; both are put right.
      foodname_.SetInt("no", food_.GetRecNo());
      food_.SetInt("no", foodname_.GetRecNo());
    }
    name = foodname_.GetString(food_field_);
  } else {
    if (food_.GetCount() == 0 || food_.LocateFirst("food_no", '=', number) != 0) return DishNotOnMenu();
    name = food_.GetString(food_field_);
  }
  // The number and name are left in proc.messages for the prompts that follow, such as the price
  // question.
  proc.messages = foodnostr.Get() + number + "\n" + foodnamestr.Get() + name + "\n";
  const std::string dish = food_.GetString("food_no", false);
  // Mode 1 opens its group page instead of ordering, modes 2 and 3 order a set or banquet, and
  // modes 4–6 order nothing but report success. Every other mode orders a plain dish.
  switch (food_.GetInt("food_mode")) {
    case 1: {
      group_page_ = 0;
      // fooddisp_ gives the group list's starting record, at least 1; without an entry, foodgrp_
      // stays where it is.
      if (fooddisp_.GetCount() > 0 && fooddisp_.LocateFirst("food_no", '=', number) == 0)
        foodgrp_.Go(std::max(1, fooddisp_.GetInt("no")));
      ShowGroupPage(dish);
      current_group_ = dish;
      DrawDishKeys();
      return TRUE;
    }
    case 2:
    case 3:
      return OrderGroupFood(dish, 1);
    case 4:
    case 5:
    case 6:
      return TRUE;
    default:
      return OrderFood(dish, 1);
  }
}

// ---- a plain dish ----

void CRfd::FillLineCommon(const std::string& time) {
  lines_.SetString("room_no", cur_room_no.Get());
  lines_.SetString("floor_no", cur_floor_no.Get());
  lines_.SetString("style_no", cur_style_no.Get());
  lines_.SetString("enter_date", proc.GetDateString());
  lines_.SetString("enter_time", time);
  lines_.SetString("user_no", user_no.Get());
  lines_.SetString("user_name", disp_name.Get());
  lines_.SetString("book_no", waiter_name_.empty() ? user_no.Get() : waiter_no_);
  lines_.SetString("book_name", waiter_name_.empty() ? disp_name.Get() : waiter_name_);
  lines_.SetInt("sent", 0);
}

BOOL CRfd::OrderFood(const std::string& foodNo, int count) {
  if (!FindDish(foodNo)) return FALSE;
  const std::string number = food_.GetString("food_no", false);
  // A paused dish can still be reduced, but not added.
  if (food_.GetInt("pause") != 0 && count > 0) return PausedPrompt(number);
  int dealMenu = food_.GetInt("deal");
  if (dealMenu == 0) dealMenu = 1;
  const int quota = food_.GetInt("food_max");
  const std::string unitsName = proc.GetUnitName(food_.GetString("units", false));
  const int unitsMode = units_mode.load();

  // Only an unsent line of the same dish is merged into; a sent line is never changed here.
  int found = 0;
  for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1))
    if (lines_.GetString("food_no") == fieldtext::Trim(number) && lines_.GetInt("sent") == 0) {
      found = lines_.GetRecNo();
      break;
    }
  const int amountBefore = found > 0 ? lines_.GetInt("amount") : 0;
  int amountAfter = amountBefore;

  if (found == 0) {
    // A new line is made only for a positive count; reducing a dish that has no unsent line
    // returns FALSE.
    if (count <= 0) return FALSE;
    const int64_t price = AskMarketPrice(number);
    if (price < 0) return FALSE;
    // The quota is taken only once the price is known: a cancelled question keeps it.
    if (quota > 0 && proc.DeductFoodStock(number, count, quota) != 0) return FALSE;
    // The dish record is found again before its fields are copied into the new line.
    food_.GoTop();
    FindDish(number);
    // group_mult_ is 0 outside a set and becomes 1 here. Inside a set of 3, count 1 gives n = 3,
    // money = price * 3 and amount = 3 * deal.
    int multiplier = group_mult_;
    if (multiplier == 0) multiplier = group_mult_ = 1;
    const int64_t n = static_cast<int64_t>(count) * multiplier;
    const int64_t money = price * n;
    // The widths are checked before anything is appended, so a refused order leaves no partial
    // line. The quota already taken is given back by a negative deduction.
    if (!FitsFields(lines_, {{"amount", n * dealMenu}, {"price", price}, {"money", money}, {"grp_num", multiplier}})) {
      if (quota > 0) proc.DeductFoodStock(number, -count, quota);
      proc.ShowMessage(kTooWide);
      return FALSE;
    }
    // New plain lines are keyed by this station's number.
    const std::string key = NewLineKey(station_no.Get());
    const std::string time = proc.GetTimeString();
    lines_.AppendBlank();
    lines_.GoBottom();
    const int record = lines_.GetRecNo();
    lines_.SetString("no", key);
    lines_.SetString("food_no", number);
    for (const char* f : {"food_namc", "food_name", "kind_no", "print_no", "units", "seat"})
      lines_.SetString(f, food_.GetString(f, false));
    lines_.SetInt("food_mode", food_.GetInt("food_mode"));
    lines_.SetInt("amount", static_cast<int>(n * dealMenu));
    lines_.SetInt("deal", dealMenu);
    lines_.SetMoney("price", price);
    lines_.SetInt("rate", 100);
    lines_.SetMoney("feel_money", 0);
    lines_.SetInt("feel_rate", 100);
    lines_.SetMoney("money", money);
    lines_.SetString("units_name", unitsName);
    lines_.SetInt("method", unitsMode);
    lines_.SetInt("charge", food_.GetInt("charge"));
    lines_.SetInt("can_tend", food_.GetInt("can_tend"));
    lines_.SetInt("agio_no", food_.GetInt("discount"));
    lines_.SetInt("agio_rate", 0);
    lines_.SetInt("rich", food_.GetInt("rich"));
    FillLineCommon(time);
    status_.clear();
    // A dish ordered while a group is open joins it, carrying the group number and multiplier.
    if (!group_food_.empty()) {
      lines_.SetString("food_grp", group_food_);
      lines_.SetInt("grp_num", multiplier);
      // The banquet's price covers the dish that joined it.
      for (int r = 1; r < record; ++r) {
        lines_.Go(r);
        if (lines_.GetInt("sent") <= 0 && lines_.GetInt("food_mode") == 3)
          lines_.SetMoney("money", lines_.GetMoney("money") - (money < 0 ? -money : money));
      }
    }
    current_line_ = record;
    amountAfter = static_cast<int>(n * dealMenu);
  } else {
    lines_.Go(found);
    int deal = lines_.GetInt("deal");
    if (deal == 0) deal = 1;
    int g = lines_.GetInt("grp_num");
    if (g == 0) g = 1;
    group_food_ = fieldtext::Trim(lines_.GetString("food_grp", false));
    current_line_ = found;
    // Only plain lines (food_mode 0) are merged. For any other mode the amount stays the same and
    // the grid count does not change.
    if (lines_.GetInt("food_mode") == 0) {
      // For example amount 6, deal 1 and g 2 give 3 portions; count +1 then gives n = 4 * 2 = 8,
      // stored as amount 8.
      const int portions = amountBefore / deal / g;
      const int64_t n = static_cast<int64_t>(portions + count) * g;
      const int64_t price = lines_.GetMoney("price");
      const int64_t money = LineMoney(price, n, lines_.GetInt("rate"), lines_.GetMoney("feel_money"),
                                      lines_.GetInt("feel_rate"), unitsMode);
      if (!FitsFields(lines_, {{"amount", n * deal}, {"money", money}})) {
        proc.ShowMessage(kTooWide);
        return FALSE;
      }
      // The quota is taken only after the widths fit and before anything is written, so a failure
      // leaves the line unchanged.
      if (quota > 0 && proc.DeductFoodStock(number, count, quota) != 0) return FALSE;
      if (!group_food_.empty())
        for (int r = 1; r < found; ++r) {
          lines_.Go(r);
          if (lines_.GetInt("sent") == 0 && lines_.GetInt("food_mode") == 3)
            lines_.SetMoney("money", lines_.GetMoney("money") - static_cast<int64_t>(count) * g * price);
        }
      lines_.Go(found);
      lines_.SetInt("amount", static_cast<int>(n * deal));
      lines_.SetMoney("money", money);
      lines_.SetInt("method", unitsMode);
      amountAfter = static_cast<int>(n * deal);
      // A line with no portions left is deleted together with its taste lines, and the file is
      // packed.
      if (n <= 0) {
        RemoveTasteLines(lines_.GetString("no", false));
        lines_.Go(found);
        lines_.Delete();
        PackLines();
      }
    }
  }
  // The grid key of the dish shows the net change in amount.
  ShowDishCount(number, amountAfter - amountBefore);
  AfterOrder();
  return TRUE;
}

// ---- sets and banquets ----

BOOL CRfd::OrderGroupFood(const std::string& foodNo, int count) {
  if (!FindDish(foodNo)) return FALSE;
  const std::string number = food_.GetString("food_no", false);
  const std::string set = fieldtext::Trim(number);
  if (food_.GetInt("pause") != 0 && count > 0) return PausedPrompt(number);
  const int quota = food_.GetInt("food_max");
  int deal = food_.GetInt("deal");
  if (deal == 0) deal = 1;
  const std::string unitsName = proc.GetUnitName(food_.GetString("units", false));
  const int unitsMode = units_mode.load();

  // The set's header is the first unsent line whose food_no is the set number; sent sets are not
  // changed.
  int header = 0;
  for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1))
    if (lines_.GetString("food_no") == set && lines_.GetInt("sent") == 0) {
      header = lines_.GetRecNo();
      break;
    }

  if (header == 0) {
    if (count <= 0) return FALSE;
    const std::string time = proc.GetTimeString();
    const int64_t price = AskMarketPrice(number);
    if (price < 0) return FALSE;
    if (quota > 0 && proc.DeductFoodStock(number, count, quota) != 0) return FALSE;
    FindDish(number);
    if (!FitsFields(lines_, {{"amount", static_cast<int64_t>(count) * deal}, {"price", price},
                             {"money", price * count}, {"bill_money", price * count}})) {
      if (quota > 0) proc.DeductFoodStock(number, -count, quota);
      proc.ShowMessage(kTooWide);
      return FALSE;
    }
    // The header and member keys all begin with the set number, which is how LineKey finds the set
    // from any of its lines.
    const std::string key = NewLineKey(set);
    lines_.AppendBlank();
    lines_.GoBottom();
    header = lines_.GetRecNo();
    for (const char* f : {"food_namc", "food_name", "print_no", "kind_no", "units", "seat"})
      lines_.SetString(f, food_.GetString(f, false));
    lines_.SetInt("charge", food_.GetInt("charge"));
    lines_.SetInt("deal", deal);
    lines_.SetInt("amount", count * deal);
    lines_.SetMoney("price", price);
    lines_.SetInt("rate", 100);
    lines_.SetMoney("feel_money", 0);
    lines_.SetInt("feel_rate", 100);
    lines_.SetString("units_name", unitsName);
    lines_.SetMoney("bill_money", price * count);
    lines_.SetMoney("money", price * count);
    lines_.SetInt("can_tend", food_.GetInt("can_tend"));
    lines_.SetInt("food_mode", food_.GetInt("food_mode"));
    lines_.SetInt("method", unitsMode);
    lines_.SetInt("agio_no", food_.GetInt("discount"));
    lines_.SetInt("agio_rate", 0);
    lines_.SetString("food_no", number);
    lines_.SetString("no", key);
    FillLineCommon(time);
    group_food_ = set;
    // Dishes ordered while this set is open use group_mult_ as their multiplier in OrderFood.
    group_mult_ = count * deal;

    // Members come from images.foodgrp rows whose grp_no is the set, skipping "****" rows. Each
    // row's "no" field points at the member's food_ record, and food_ is searched when the pointer
    // is wrong. A member not on the menu is left out.
    CMemDbf members;
    members.Attach(&images.foodgrp);
    for (members.GoTop(); rooms::OnRecord(members); members.Skip(1)) {
      if (members.GetString("grp_no") != set || members.GetString("food_no") == "****") continue;
      const std::string member = members.GetString("food_no");
      food_.Go(members.GetInt("no"));
      if (!rooms::OnRecord(food_) || food_.GetString("food_no") != member) {
        if (food_.GetCount() == 0 || food_.LocateFirst("food_no", '=', member) != 0) continue;
      }
      const std::string memberKey = NewLineKey(set);
      const std::string memberUnits = proc.GetUnitName(food_.GetString("units", false));
      lines_.AppendBlank();
      lines_.GoBottom();
      for (const char* f : {"food_namc", "food_name", "print_no", "kind_no", "units"})
        lines_.SetString(f, food_.GetString(f, false));
      lines_.SetString("units_name", memberUnits);
      lines_.SetInt("food_mode", food_.GetInt("food_mode"));
      // Members carry no charge, rate or money, because the header's price covers them. Each
      // member starts at one deal of its own.
      lines_.SetInt("charge", 0);
      lines_.SetInt("deal", food_.GetInt("deal"));
      lines_.SetInt("amount", food_.GetInt("deal"));
      lines_.SetMoney("price", food_.GetMoney("price"));
      lines_.SetInt("rate", 0);
      lines_.SetMoney("feel_money", 0);
      lines_.SetInt("feel_rate", 100);
      lines_.SetMoney("money", 0);
      lines_.SetInt("can_tend", 9);
      lines_.SetString("food_no", food_.GetString("food_no", false));
      lines_.SetString("no", memberKey);
      lines_.SetString("food_grp", set);
      FillLineCommon(time);
    }
    // units_mode is written back with the value read at the start.
    units_mode = unitsMode;
    status_.clear();
  } else {
    lines_.Go(header);
    int hdeal = lines_.GetInt("deal");
    if (hdeal == 0) hdeal = 1;
    // Money and bill are scaled per set. For example money 300 with 2 sets and count +1 gives
    // 300/2 * 3 = 450; oldSets is at least 1, so a zero amount cannot divide by zero.
    int oldSets = lines_.GetInt("amount") / hdeal;
    if (oldSets == 0) oldSets = 1;
    const int sets = oldSets + count;
    const int64_t setBill = lines_.GetMoney("bill_money") / oldSets;
    const int64_t money = lines_.GetMoney("money") / oldSets * sets;
    if (!FitsFields(lines_, {{"amount", static_cast<int64_t>(sets) * hdeal}, {"money", money},
                             {"bill_money", setBill * sets}})) {
      proc.ShowMessage(kTooWide);
      return FALSE;
    }
    if (quota > 0 && proc.DeductFoodStock(number, count, quota) != 0) return FALSE;
    lines_.SetMoney("money", money);
    lines_.SetInt("amount", sets * hdeal);
    lines_.SetMoney("bill_money", setBill * sets);
    group_food_ = set;
    group_mult_ = sets;
    // Every later line of the set changes by count in its own grp_num. For example a member with
    // amount 2, deal 1 and grp_num 2 has 1 per set, so +1 gives g 3 and amount 3.
    for (int r = header + 1; r <= lines_.GetCount(); ++r) {
      lines_.Go(r);
      if (fieldtext::Trim(lines_.GetString("food_grp", false)) != set) continue;
      int d = lines_.GetInt("deal");
      if (d == 0) d = 1;
      int g = lines_.GetInt("grp_num");
      if (g == 0) g = 1;
      const int perSet = lines_.GetInt("amount") / d / g;
      g += count;
      const int64_t n = static_cast<int64_t>(perSet) * g;
      lines_.SetMoney("money", LineMoney(lines_.GetMoney("price"), n, lines_.GetInt("rate"),
                                         lines_.GetMoney("feel_money"), lines_.GetInt("feel_rate"), unitsMode));
      lines_.SetInt("amount", static_cast<int>(n * d));
      lines_.SetInt("method", unitsMode);
      lines_.SetInt("grp_num", g);
    }
  }
  current_line_ = header;
  ShowDishCount(number, count);

  // After a reduction, each line of the set whose amount has dropped to 0 or below is deleted with
  // its tastes. Deleting the header also clears the group memory, and the lines are packed once
  // after the loop.
  if (count < 0) {
    bool removed = false;
    for (int r = header; r <= lines_.GetCount(); ++r) {
      lines_.Go(r);
      const bool ofSet = r == header || fieldtext::Trim(lines_.GetString("food_grp", false)) == set;
      if (!ofSet || lines_.GetInt("amount") > 0) continue;
      if (r == header) {
        group_food_.clear();
        group_mult_ = 0;
      }
      RemoveTasteLines(lines_.GetString("no", false));
      lines_.Go(r);
      lines_.Delete();
      removed = true;
    }
    if (removed) PackLines();
  }
  AfterOrder();
  return TRUE;
}

// ---- shared steps ----

void CRfd::ShowDishCount(const std::string& foodNo, int delta) {
  // The last grid key of the mode: 21 + 8 * mode_ - 1, which is 60 with mode 5.
  const int last = kFirstGrid - 1 + kGridRows * mode_;
  for (int i = kFirstGrid; i <= last; ++i) {
    RfdKey& k = keys_[i];
    // Only the first FOOD key of this dish in the grid is updated and redrawn.
    if (k.memo != foodNo || k.code != "FOOD" || k.action != 6) continue;
    const int shown = std::atoi(k.text4.c_str()) + delta;
    // A nonzero count shows picture grid_base_ + 3 with the number. At zero, the plain picture
    // grid_base_ + 1 is shown without a number.
    if (shown != 0) {
      k.text4 = std::to_string(shown);
      k.show = grid_base_ + 3;
    } else {
      k.text4.clear();
      k.show = grid_base_ + 1;
    }
    DrawKeyRange(i, i, false);
    break;
  }
}

void CRfd::RemoveTasteLines(const std::string& lineKey) {
  // Each taste line of the order line has its keys overwritten with fill text before it is
  // deleted.
  feels_.Refresh();
  for (feels_.GoTop(); rooms::OnRecord(feels_); feels_.Skip(1)) {
    if (feels_.GetString("no", false) != lineKey) continue;
    feels_.SetString("no", "********");
    feels_.SetString("food_no", "****");
    feels_.SetString("feel_no", "****");
    feels_.Delete();
  }
  // Tastes taken off earlier go with this pack too.
  feels_.Pack();
  feels_.ReadHeader();
}

void CRfd::PackLines() {
  lines_.Pack();
  lines_.ReadHeader();
  // Keeps the current line within the packed file; an empty file gives 0.
  if (current_line_ > lines_.GetCount()) current_line_ = lines_.GetCount();
}

void CRfd::EmptyBottomKeys() {
  // Keys 81 to 98 are reset to empty FEEL keys; key 99 is left as it is.
  for (int i = kFirstBottom; i < kKeys - 1; ++i) {
    RfdKey& k = keys_[i];
    k.code = "FEEL";
    k.caption.clear();
    k.memo.clear();
    k.text3.clear();
    k.text4.clear();
  }
}

void CRfd::AfterOrder() {
  // The totals are always recounted from the lines rather than adjusted.
  CountTotals(&money_total_, &quantity_total_, &line_count_);
  if (line_count_ != 0) {
    RestartTasteList();
    lines_.Go(current_line_);
    if (rooms::OnRecord(lines_)) ShowTasteList(lines_.GetString("food_no", false));
  } else {
    EmptyBottomKeys();
  }
  DrawTasteKeys();
  lines_.Go(current_line_);
}

// Sets and banquets (modes 2 and 3) count their bill_money, plain lines outside a group count
// their money, and lines inside a group count only toward quantity and line count. The cursor is
// restored afterwards.
void CRfd::CountTotals(int64_t* money, int* quantity, int* lines) {
  *money = 0;
  *quantity = 0;
  *lines = 0;
  lines_.Refresh();
  const int at = lines_.GetRecNo();
  for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1)) {
    const int mode = lines_.GetInt("food_mode");
    if (mode == 2 || mode == 3) *money += lines_.GetMoney("bill_money");
    else if (fieldtext::Trim(lines_.GetString("food_grp", false)).empty()) *money += lines_.GetMoney("money");
    *quantity += lines_.GetInt("amount");
    ++*lines;
  }
  lines_.Go(at);
}

// ---- market prices and the quick discount ----

int CRfd::AskMarketPrice(const std::string& prompt) {
  int64_t price = 0;
  // current 0 takes the menu price and current 1 asks for one. Any other value, or a zero answer,
  // falls back to the menu price. Callers treat a negative result as a cancelled question.
  const int current = food_.GetInt("current");
  if (current == 0) price = food_.GetMoney("price");
  else if (current == 1) price = proc.InputAmount(prompt);
  if (price == 0) price = food_.GetMoney("price");
  return static_cast<int>(price);
}

std::string CRfd::AskDiscountType() { return proc.SelectDiscountType(oper.agio_level.load()); }

void CRfd::RecalcWithDiscount() {
  const std::string answer = AskDiscountType();
  if (answer.empty()) return;
  // The answer holds up to four fields, each ending in '|' (number, name, rate, level), followed
  // by the category list. For example "05|X|10|2|K1" gives rate 10, level 2 and categories "K1".
  // Parsing stops at the first empty field.
  std::string rest = answer;
  std::string fields[4];
  int taken = 0;
  for (; taken < 4; ++taken) {
    const size_t bar = rest.find('|');
    if (bar == std::string::npos || bar == 0) break;
    fields[taken] = rest.substr(0, bar);
    rest.erase(0, bar + 1);
  }
  // No type named (the chooser cancelled): nothing changes.
  if (taken == 0) return;
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\0')) rest.pop_back();
  const std::string categories = rest;

  bill_.GoTop();
  if (bill_.GetCount() == 0) return;
  const int record = bill_.GetRecNo();
  // Every bill field this method writes is saved first, so restore can put all of them back on any
  // failure.
  static const char* const kWritten[] = {"agio_no", "agio_nm",  "agio_rate",  "agio_level", "agio_book", "chargebook",
                                         "agio_ramt", "agio_amt", "agior", "agio_name", "charge_amt", "bill_sum"};
  std::vector<std::string> before;
  for (const char* f : kWritten) before.push_back(bill_.GetString(f, false));
  auto restore = [&] {
    bill_.Go(record);
    for (size_t i = 0; i < before.size(); ++i) bill_.SetString(kWritten[i], before[i]);
  };

  const char* const kSplit[] = {"agio_no", "agio_nm", "agio_rate", "agio_level"};
  for (int i = 0; i < taken; ++i) {
    if (i == 2) bill_.SetInt("agio_rate", std::atoi(fields[i].c_str()));
    else bill_.SetString(kSplit[i], fields[i]);
  }
  const int level = std::atoi(bill_.GetString("agio_level").c_str());

  int64_t serviceBase = 0, discountBase = 0;
  const int at = lines_.GetRecNo();
  // The service base sums the money of lines with charge above 0. The discount base sums lines
  // whose agio_no is at most the level and whose kind is in the categories, where an empty list
  // means every kind. Both bases are floored at 0.
  for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1)) {
    const int64_t money = lines_.GetMoney("money");
    if (lines_.GetInt("charge") > 0) serviceBase += money;
    if (lines_.GetInt("agio_no") <= level &&
        (categories.empty() || codelist::Has(categories, lines_.GetString("kind_no", false))))
      discountBase += money;
  }
  lines_.Go(at);
  serviceBase = std::max<int64_t>(serviceBase, 0);
  discountBase = std::max<int64_t>(discountBase, 0);

  bill_.Go(record);
  // For example a discount base of 20000 at rate 10 gives ramt 2000. amt adds agio_bamt, the
  // charge is chargerate percent of the service base, and sum = book_amt + charge - amt.
  const int64_t ramt = discountBase * bill_.GetInt("agio_rate") / 100;
  const int64_t amt = ramt + bill_.GetMoney("agio_bamt");
  const int64_t charge = bill_.GetInt("charge") > 0 ? bill_.GetInt("chargerate") * serviceBase / 100 : 0;
  const int64_t sum = bill_.GetMoney("book_amt") + charge - amt;
  // The writes stop at the first value that does not fit its field, and restore then undoes the
  // ones already made.
  bool fits = bill_.SetMoney("agio_book", discountBase) && bill_.SetMoney("chargebook", serviceBase) &&
              bill_.SetMoney("agio_ramt", ramt) && bill_.SetMoney("agio_amt", amt) &&
              bill_.SetMoney("charge_amt", charge) && bill_.SetMoney("bill_sum", sum);
  if (!fits) {
    restore();
    proc.ShowMessage(kTooWide);
    return;
  }
  bill_.SetString("agior", user_no.Get());
  bill_.SetString("agio_name", disp_name.Get());

  // The whole bill record is read out as raw bytes to be written to the room's bill file.
  std::string raw(static_cast<size_t>(bill_.GetRecordLength()), ' ');
  bill_.Go(record);
  bill_.ReadRecord(raw.data());

  // The file gets the record first; the image keeps it only once the file has it.
  CDbf file;
  const int opened = file.Open(rooms::RoomFile("bill", cur_room_no.Get()));
  if (opened != 0) {
    restore();
    proc.ShowMessage(openfileerrstr.Get());
    return;
  }
  // The error code is reset so that only PutRecord's failure counts. The record is then read back
  // and compared to confirm the write, with 6 as the error when no cause was reported.
  LastErrorCode() = 0;
  file.Go(record);
  file.PutRecord(raw);
  const int cause = LastErrorCode();
  file.Go(record);
  const bool written = cause == 0 && file.GetRecords(1) == raw;
  file.Close();
  // If the file did not take the record, the image is restored to what it held before.
  if (!written) {
    restore();
    proc.ShowMessage(CProc::GetFileErrorText(cause != 0 ? cause : 6));
  }
}
