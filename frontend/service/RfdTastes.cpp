// Tastes and requirements on order lines: the taste lines of the room's feel image,
// their pricing modes, the taste list of a dish, the requirement types and their
// requirement tastes in the grid or in the list area.
#include <cstdlib>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "frontend/service/LineFit.h"
#include "frontend/service/Rfd.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "storage/FieldText.h"

namespace {

// Index of the last cell in the list area that taste and requirement lists fill from kFirstBottom.
constexpr int kLastList = 98;
// These are written over the line key, dish code and taste code of a taste record just before it
// is deleted.
const char* const kTakenOffKey = "********";
const char* const kTakenOffCode = "****";

// A money text of a stored price: blank stays blank.
std::string PriceText(CMemDbf& source) {
  // A blank stored price gives an empty text; any other stored price is formatted as money.
  const std::string stored = source.GetString("feel_price");
  return stored.empty() ? stored : money::Text(source.GetMoney("feel_price"));
}

// A taste with no style fits every style. Otherwise its style must equal the trimmed current
// style.
bool StyleFits(CMemDbf& source) {
  const std::string style = source.GetString("style_no");
  return style.empty() || style == fieldtext::Trim(cur_style_no.Get());
}

}  // namespace

// ---- taste lines of the current line ----

bool CRfd::FindTasteLine(const std::string& lineKey, const std::string& feelNo, bool trimmedFeelNo) {
  // On true, feels_ is left on the matching taste record so callers can read or change it. With
  // trimmedFeelNo, the wanted code is trimmed and compared with the field as read by default.
  // Otherwise the raw field is compared first, then both sides trimmed.
  feels_.Refresh();
  const std::string want = trimmedFeelNo ? fieldtext::Trim(feelNo) : feelNo;
  for (feels_.GoTop(); rooms::OnRecord(feels_); feels_.Skip(1)) {
    if (feels_.GetString("no", false) != lineKey) continue;
    const std::string have = trimmedFeelNo ? feels_.GetString("feel_no") : feels_.GetString("feel_no", false);
    if (have == want || (!trimmedFeelNo && fieldtext::Trim(have) == fieldtext::Trim(want))) return true;
  }
  return false;
}

// Works on whatever record feels_ is on, so it must follow a successful FindTasteLine.
void CRfd::TakeOffTaste() {
  feels_.SetString("no", kTakenOffKey);
  feels_.SetString("food_no", kTakenOffCode);
  feels_.SetString("feel_no", kTakenOffCode);
  feels_.Delete();
}

// Integer division at each step. For example, mode 3 tastes priced 80 and 50 give 100*80/100 = 80,
// then 80*50/100 = 40. Mode 5 counts for both rates; feelRate picks mode 4, otherwise mode 3.
int CRfd::RebuildRate(const std::string& lineKey, bool feelRate) {
  // From 100 over the line's remaining rate tastes, in the order they were chosen.
  int64_t rate = 100;
  for (feels_.GoTop(); rooms::OnRecord(feels_); feels_.Skip(1)) {
    if (feels_.GetString("no", false) != lineKey) continue;
    const int mode = feels_.GetInt("feel_mode");
    if (mode == 5 || mode == (feelRate ? 4 : 3)) rate = rate * feels_.GetMoney("feel_price") / 100;
  }
  return static_cast<int>(rate);
}

// Mode 3 rebuilds rate, mode 4 feel_rate and mode 5 both, each from a fresh scan. lines_ always
// ends on the given line.
void CRfd::TakeOffWithRates(const std::string& lineKey, int mode, int line) {
  TakeOffTaste();
  if (mode == 3 || mode == 5) {
    const int rate = RebuildRate(lineKey, false);
    lines_.Go(line);
    lines_.SetInt("rate", rate);
  }
  if (mode == 4 || mode == 5) {
    const int rate = RebuildRate(lineKey, true);
    lines_.Go(line);
    lines_.SetInt("feel_rate", rate);
  }
  lines_.Go(line);
}

// The line key and dish code come from the order line that lines_ is on, so lines_ must be
// positioned first. Price, amount and deal are left for the caller to set.
void CRfd::AppendTasteLine(CMemDbf& source, const std::string& code) {
  const std::string lineKey = lines_.GetString("no", false);
  const std::string foodNo = lines_.GetString("food_no", false);
  feels_.AppendBlank();
  feels_.GoBottom();
  for (const char* f : {"print_no", "style_no", "units"}) feels_.SetString(f, source.GetString(f, false));
  feels_.SetInt("feel_mode", source.GetInt("feel_mode"));
  feels_.SetInt("method", source.GetInt("method"));
  feels_.SetInt("print", source.GetInt("print"));
  feels_.SetString("room_no", cur_room_no.Get());
  feels_.SetString("feel_name", source.GetString(feel_field_));
  feels_.SetString("feel_no", code);
  feels_.SetString("no", lineKey);
  feels_.SetString("food_no", foodNo);
  feels_.SetInt("sent", 0);
}

// For example, a header at 100 and a set line going from 20 to 30 makes the header 100+20-30 = 90,
// so the set still totals 120.
void CRfd::SetAdjust(int64_t currentMoney, int64_t newMoney) {
  // Only a line of the open set or banquet moves that group's unsent header, so the
  // group's total stays as it was.
  if (group_food_.empty() || fieldtext::Trim(lines_.GetString("food_grp", false)) != group_food_) return;
  const int line = lines_.GetRecNo();
  for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1)) {
    // Only the first unsent header whose dish code is the open group and whose food_mode is 2 or 3
    // is changed.
    if (lines_.GetString("food_no") != group_food_ || lines_.GetInt("sent") != 0) continue;
    const int mode = lines_.GetInt("food_mode");
    if (mode != 2 && mode != 3) continue;
    lines_.SetMoney("money", lines_.GetMoney("money") + currentMoney - newMoney);
    break;
  }
  lines_.Go(line);
}

namespace {

// Whether the taste, added (or counted once more when found, mode 2), leaves the line's
// rates and the taste's count within their fields: cut, the line would charge another
// amount than the one it shows. lines is on the order line, feels on the found taste.
bool TasteFits(CMemDbf& lines, CMemDbf& feels, bool found, int mode, int64_t fprice, int fdeal) {
  // A found taste of another mode is taken off, which cannot widen anything. A new taste is
  // checked with the rates it would produce; for example, rate 90 and price 80 give 72.
  if (found) return mode != 2 || linefit::FitsFields(feels, {{"amount", feels.GetInt("amount") + int64_t{fdeal}}});
  const int64_t rate = lines.GetInt("rate"), feelRate = lines.GetInt("feel_rate");
  return linefit::FitsFields(lines, {{"rate", mode == 3 || mode == 5 ? rate * fprice / 100 : rate},
                                     {"feel_rate", mode == 4 || mode == 5 ? feelRate * fprice / 100 : feelRate}});
}

}  // namespace

// Toggles a taste on the current line. A missing taste is added; a found mode 2 taste gets one
// more deal; any other found taste is taken off. The line money is then worked out again from
// price, portions, rates and feel money.
bool CRfd::ApplyTaste(CMemDbf& source, const std::string& code, bool requirement) {
  const std::string lineKey = lines_.GetString("no", false);
  const int mode = source.GetInt("feel_mode");
  const int64_t fprice = source.GetMoney("feel_price");
  const int fdeal = source.GetInt("deal");
  const int oldRate = lines_.GetInt("rate");
  const int oldFeelRate = lines_.GetInt("feel_rate");
  const int64_t oldFeelMoney = lines_.GetMoney("feel_money");
  // Kept because FindTasteLine and TasteFits may leave lines_ elsewhere; every path returns to
  // this line before writing.
  const int line = current_line_;

  const bool found = FindTasteLine(lineKey, code, requirement);
  if (!TasteFits(lines_, feels_, found, mode, fprice, fdeal)) {
    lines_.Go(line);
    proc.ShowMessage(linefit::kTooWide);
    return false;
  }
  if (!found) {
    AppendTasteLine(source, code);
    feels_.SetMoney("feel_price", fprice);
    feels_.SetInt("amount", fdeal);
    // Requirement tastes keep no deal of their own.
    if (!requirement) feels_.SetInt("deal", fdeal);
    feels_.SetMoney("price", fprice);
    lines_.Go(line);
    // Rates scale by the taste price as a percentage, for example rate 100 with price 90 gives 90.
    if (mode == 3 || mode == 5) lines_.SetInt("rate", static_cast<int>(oldRate * fprice / 100));
    if (mode == 4 || mode == 5) lines_.SetInt("feel_rate", static_cast<int>(oldFeelRate * fprice / 100));
    // Modes outside 3 to 5 add the price to feel_money rather than changing a rate.
    if (mode < 3 || mode > 5) lines_.SetMoney("feel_money", oldFeelMoney + fprice);
  } else if (mode == 2) {
    feels_.SetInt("amount", feels_.GetInt("amount") + fdeal);
    lines_.Go(line);
    lines_.SetMoney("feel_money", oldFeelMoney + fprice);
  } else {
    TakeOffWithRates(lineKey, mode, line);
    if (mode < 3 || mode > 5) lines_.SetMoney("feel_money", oldFeelMoney - fprice);
  }
  lines_.Go(line);
  // A deal of 0 counts as 1. Portions are whole deals, for example amount 6 with deal 2 gives 3.
  int deal = lines_.GetInt("deal");
  if (deal == 0) deal = 1;
  const int portions = lines_.GetInt("amount") / deal;
  const int64_t money = LineMoney(lines_.GetMoney("price"), portions, lines_.GetInt("rate"),
                                  lines_.GetMoney("feel_money"), lines_.GetInt("feel_rate"), lines_.GetInt("method"));
  // SetAdjust needs the money before it changes, so it runs before money is written.
  SetAdjust(lines_.GetMoney("money"), money);
  lines_.SetMoney("money", money);
  return true;
}

// Rebuilds and redraws the order rows without reloading the panel entries, then returns lines_ to
// the current line.
void CRfd::RefreshPanelRow() {
  BuildOrderList();
  DrawOrderPanel(FALSE);
  lines_.Go(current_line_);
}

// ---- dish tastes ----

BOOL CRfd::AddTaste(const std::string& taste) {
  lines_.Go(current_line_);
  // Lines already sent, or no current line, take no taste.
  if (!rooms::OnRecord(lines_) || lines_.GetInt("sent") != 0) return FALSE;
  const int method = foodfeel_.GetInt("method");
  const int amountBefore = lines_.GetInt("amount");
  // Method 9 switches the line to the taste's unit and price while keeping its portions. For
  // example, amount 6 with deal 2 is 3 portions; a new deal of 3 makes amount 9.
  if (method == 9) {
    int deal = lines_.GetInt("deal");
    if (deal == 0) deal = 1;
    const int portions = amountBefore / deal;
    const std::string unitName = proc.GetUnitName(foodfeel_.GetString("units", false));
    const int unitsMode = units_mode.load();
    const int64_t price = foodfeel_.GetMoney("feel_price");
    const int64_t money = LineMoney(price, portions, lines_.GetInt("rate"), lines_.GetMoney("feel_money"),
                                    lines_.GetInt("feel_rate"), unitsMode);
    int newDeal = foodfeel_.GetInt("deal");
    if (newDeal == 0) newDeal = 1;
    lines_.SetString("units", foodfeel_.GetString("units", false));
    lines_.SetString("units_name", unitName);
    if (newDeal != deal) {
      lines_.SetInt("deal", newDeal);
      lines_.SetInt("amount", portions * newDeal);
    }
    SetAdjust(lines_.GetMoney("money"), money);
    lines_.SetMoney("price", price);
    lines_.SetMoney("money", money);
    lines_.SetInt("method", unitsMode);
  } else if (method == 8) {
    // Method 8 only writes the taste's name into the line's seat text.
    lines_.SetString("seat", foodfeel_.GetString(feel_field_));
  } else {
    ApplyTaste(foodfeel_, taste, false);
    // The taste list is redrawn from the first taste of the dish, so the marks and counts show the
    // change.
    foodfeel_.Go(taste_start_);
    lines_.Go(current_line_);
    ShowTasteList(lines_.GetString("food_no", false));
    DrawTasteKeys();
  }
  CountTotals(&money_total_, &quantity_total_, &line_count_);
  RefreshPanelRow();
  lines_.Go(current_line_);
  // Passes the change in amount, for example 3 when a unit change takes amount from 6 to 9.
  ShowDishCount(lines_.GetString("food_no", false), lines_.GetInt("amount") - amountBefore);
  lines_.Go(current_line_);
  return TRUE;
}

void CRfd::ShowTasteList(const std::string& dishIn) {
  lines_.Go(current_line_);
  // Nothing is listed when there is no current line.
  if (current_line_ < 1 || !rooms::OnRecord(lines_)) return;
  const std::string lineKey = lines_.GetString("no", false);
  const std::string dish = fieldtext::Trim(dishIn);
  if (foodfeel_.GetRecNo() < 1) foodfeel_.GoTop();
  auto next = [&](bool fromHere) {
    int found = fromHere ? foodfeel_.Locate("food_no", '=', dish) : foodfeel_.LocateNext("food_no", '=', dish);
    while (found == 0 && !StyleFits(foodfeel_)) found = foodfeel_.LocateNext("food_no", '=', dish);
    return found == 0;
  };
  bool have = foodfeel_.GetCount() > 0 && next(true);
  // Remembered so that AddTaste can redraw from the dish's first taste.
  taste_start_ = have ? foodfeel_.GetRecNo() : 1;
  int slot = kFirstBottom;
  if (taste_page_ != 0) {
    RfdKey& back = keys_[slot++];
    back.code = "FEEL";
    back.Fill(pageup.Get(), "", dish, 7, 1, foodfeel_.GetRecNo());
  }
  for (; slot <= kLastList; ++slot) {
    RfdKey& k = keys_[slot];
    k.code = "FEEL";
    if (!have) {
      k.caption.clear();
      k.memo.clear();
      k.text3.clear();
      k.text4.clear();
      k.show = 1;
      continue;
    }
    const int here = foodfeel_.GetRecNo();
    if (slot == kLastList) {
      const bool more = next(false);
      foodfeel_.Go(here);
      if (more) {
        k.Fill(pagedown.Get(), "", dish, 8, 1, here);
        break;
      }
    }
    k.caption = foodfeel_.GetString(feel_field_);
    k.memo = foodfeel_.GetString("feel_no", false);
    k.text3 = PriceText(foodfeel_);
    k.action = 6;
    k.key = here;
    // Tastes already on the line get look 3 and show their amount from the taste record
    // FindTasteLine found.
    if (FindTasteLine(lineKey, k.memo, false)) {
      k.show = 3;
      k.text4 = feels_.GetString("amount");
    } else {
      k.show = 1;
      k.text4.clear();
    }
    foodfeel_.Go(here);
    have = next(false);
  }
}

// ---- requirements ----

void CRfd::ShowNeedList() {
  // Requirement types are walked record by record with Skip, not searched.
  if (need_.GetRecNo() < 1) need_.GoTop();
  int slot = kFirstBottom;
  if (need_page_ != 0) {
    RfdKey& back = keys_[slot++];
    back.code = "NEED";
    back.Fill(pageup.Get(), "", "", 15, 3, need_.GetRecNo());
  }
  for (; slot <= kLastList; ++slot) {
    RfdKey& k = keys_[slot];
    k.code = "NEED";
    k.text3.clear();
    k.text4.clear();
    if (!rooms::OnRecord(need_)) {
      k.caption.clear();
      k.memo.clear();
      k.show = 1;
      continue;
    }
    const int here = need_.GetRecNo();
    // At the last cell, page-down (action 16) is offered when records follow this one. For
    // example, record 25 of 30 pages on and record 30 is listed.
    if (slot == kLastList && here < need_.GetCount()) {
      k.caption = pagedown.Get();
      k.memo.clear();
      k.action = 16;
      k.show = 3;
      k.key = here;
      break;
    }
    k.caption = need_.GetString(need_field_);
    k.memo = need_.GetString("need_no", false);
    k.action = 6;
    k.key = here;
    k.show = 3;
    need_.Skip(1);
  }
}

void CRfd::ShowNeedTasteList(const std::string& needIn) {
  // Only the first character of the request is used as the requirement code.
  const std::string need = needIn.empty() ? std::string() : needIn.substr(0, 1);
  // oldneed puts requirement tastes in the list area with looks from 0; otherwise they go in the
  // dish grid, offset by grid_base_.
  const bool listArea = feature.oldneed.load() != 0;
  const int first = listArea ? kFirstBottom : kFirstGrid;
  const int last = listArea ? kLastList : kFirstGrid - 1 + kGridRows * mode_;
  const int base = listArea ? 0 : grid_base_;
  std::string lineKey;
  lines_.Go(current_line_);
  if (rooms::OnRecord(lines_)) lineKey = lines_.GetString("no", false);

  if (needfeel_.GetRecNo() < 1) needfeel_.GoTop();
  // When Locate finds no taste of this requirement, the page is reset to 0 and the search restarts
  // with LocateFirst.
  if (needfeel_.GetCount() == 0 || needfeel_.Locate("need_no", '=', need) != 0) {
    need_taste_page_ = 0;
    if (needfeel_.GetCount() > 0) needfeel_.LocateFirst("need_no", '=', need);
  }
  auto next = [&](bool fromHere) {
    // On the first call the current record is only checked, not searched, so paging resumes where
    // the record cursor stands.
    int found = fromHere ? (rooms::OnRecord(needfeel_) && needfeel_.GetString("need_no") == need ? 0 : 1)
                         : needfeel_.LocateNext("need_no", '=', need);
    while (found == 0 && !StyleFits(needfeel_)) found = needfeel_.LocateNext("need_no", '=', need);
    return found == 0;
  };
  bool have = next(true);
  int slot = first;
  if (need_taste_page_ != 0) {
    RfdKey& back = keys_[slot++];
    back.code = "NDFL";
    back.Fill(pageup.Get(), need, "", 17, listArea ? 3 : base + 3, needfeel_.GetRecNo());
  }
  for (; slot <= last; ++slot) {
    RfdKey& k = keys_[slot];
    k.code = "NDFL";
    k.text4.clear();
    if (!have) {
      k.caption.clear();
      k.memo.clear();
      k.text3.clear();
      k.show = base + 1;
      // In the list area, the last cell of a later page offers page-down with key 0, which starts
      // again from the first page.
      if (listArea && slot == last && need_taste_page_ != 0) {
        // The last page leads back to the first.
        k.caption = pagedown.Get();
        k.memo = need;
        k.action = 18;
        k.show = 3;
        k.key = 0;  // no taste left: the first page again
      }
      continue;
    }
    const int here = needfeel_.GetRecNo();
    if (slot == last) {
      const bool more = next(false);
      needfeel_.Go(here);
      if (more) {
        k.Fill(pagedown.Get(), need, "", 18, listArea ? 3 : base + 3, here);
        break;
      }
    }
    // The code is read untrimmed in the list area and trimmed in the grid. memo joins the
    // requirement and taste codes, for example "A" and "01" give "A01".
    const std::string feelNo = needfeel_.GetString("feel_no", !listArea);
    k.Fill(needfeel_.GetString(feel_field_), need + feelNo, PriceText(needfeel_), 6, base + 1, here);
    // Only the grid marks the tastes already on the line and shows their amount.
    if (!listArea && !lineKey.empty() && FindTasteLine(lineKey, k.memo, true)) {
      k.show = base + 3;
      k.text4 = feels_.GetString("amount");
    }
    needfeel_.Go(here);
    have = next(false);
  }
}

void CRfd::AddNeedTaste(const std::string& code) {
  lines_.Go(current_line_);
  if (!rooms::OnRecord(lines_) || lines_.GetInt("sent") != 0) return;
  // Method 9 changes nothing, 8 sets the seat, and the oldneed list area is priced here. Method 7
  // toggles a marker; every other method goes through ApplyTaste.
  const int method = needfeel_.GetInt("method");
  const std::string lineKey = lines_.GetString("no", false);
  const int amountBefore = lines_.GetInt("amount");
  const bool listArea = feature.oldneed.load() != 0;

  if (method == 9) {
    // Fixes no price for a requirement.
  } else if (method == 8) {
    lines_.SetString("seat", needfeel_.GetString(feel_field_));
  } else if (listArea) {
    const int line = current_line_;
    const int64_t fprice = needfeel_.GetMoney("feel_price");
    const int mode = needfeel_.GetInt("feel_mode");
    const int fdeal = needfeel_.GetInt("deal");
    const int64_t oldFeelMoney = lines_.GetMoney("feel_money");
    const int oldRate = lines_.GetInt("rate"), oldFeelRate = lines_.GetInt("feel_rate");
    // In the list area, any method above 5 other than 8 and 9 (7 included) only subtracts the
    // price from feel_money.
    const bool found = method <= 5 && FindTasteLine(lineKey, code, false);
    if (method <= 5 && !TasteFits(lines_, feels_, found, mode, fprice, fdeal)) {
      lines_.Go(line);
      proc.ShowMessage(linefit::kTooWide);
      return;
    }
    if (method > 5) {
      lines_.SetMoney("feel_money", oldFeelMoney - fprice);
    } else if (!found) {
      AppendTasteLine(needfeel_, code);
      feels_.SetMoney("feel_price", fprice);
      feels_.SetInt("amount", fdeal);
      // A requirement taste's price is stored per deal, for example 5 per unit times deal 2 gives
      // 10.
      feels_.SetMoney("price", fprice * fdeal);
      lines_.Go(line);
      if (mode <= 2) lines_.SetMoney("feel_money", oldFeelMoney + fprice * fdeal);
      if (mode == 3 || mode == 5) lines_.SetInt("rate", static_cast<int>(oldRate * fprice / 100));
      if (mode == 4 || mode == 5) lines_.SetInt("feel_rate", static_cast<int>(oldFeelRate * fprice / 100));
    } else if (mode == 2) {
      const int amount = feels_.GetInt("amount") + fdeal;
      feels_.SetInt("amount", amount);
      feels_.SetMoney("price", amount * fprice);
      lines_.Go(line);
      lines_.SetMoney("feel_money", oldFeelMoney + fprice * fdeal);
    } else {
      TakeOffWithRates(lineKey, mode, line);
      // Taking off subtracts feel money only for modes 0 and 1; modes 3 to 5 rebuild rates
      // instead.
      if (mode <= 1) lines_.SetMoney("feel_money", oldFeelMoney - fprice * fdeal);
    }
    lines_.Go(line);
    // Whole-number quotients, each cut on its own; portions as on every other path.
    int deal = lines_.GetInt("deal");
    if (deal == 0) deal = 1;
    const int64_t portions = lines_.GetInt("amount") / deal;
    // Method 1 counts feel money once for the line; other methods count it per portion. For
    // example, 3 portions at 20 with rate 90 give 54; feel money 5 at rate 100 adds 15, for 69.
    const int64_t k = lines_.GetInt("method") == 1 ? 1 : portions;
    const int64_t money = portions * lines_.GetMoney("price") * lines_.GetInt("rate") / 100 +
                          k * lines_.GetMoney("feel_money") * lines_.GetInt("feel_rate") / 100;
    SetAdjust(lines_.GetMoney("money"), money);
    lines_.SetMoney("money", money);
  } else if (method == 7) {
    // A marker of the current line only: choosing it again takes it off.
    if (!FindTasteLine(lineKey, code, true)) {
      AppendTasteLine(needfeel_, code);
      // A new marker is appended with the rest of the taste's fields; choosing it again on an
      // unsent line takes it off.
      feels_.SetString("units", "");  // a marker has no unit
    } else if (feels_.GetInt("sent") == 0) {
      TakeOffTaste();
      // Cleared on the record TakeOffTaste just handled.
      feels_.SetString("feel_mode", "");
      feels_.SetString("method", "");
    }
  } else {
    ApplyTaste(needfeel_, code, true);
  }
  lines_.Go(current_line_);
  if (!listArea && method != 9 && method != 8) {
    // The grid is redrawn from the first grid cell's key and the requirement code in the first
    // character of its memo, so the shown page stays put.
    needfeel_.Go(keys_[kFirstGrid].key > 0 ? keys_[kFirstGrid].key : 1);
    ShowNeedTasteList(keys_[kFirstGrid].memo.substr(0, 1));
  }
  CountTotals(&money_total_, &quantity_total_, &line_count_);
  RefreshPanelRow();
  lines_.Go(current_line_);
  ShowDishCount(lines_.GetString("food_no", false), lines_.GetInt("amount") - amountBefore);
  lines_.Go(current_line_);
}
