// What the ordering screen shows: the order panel with its rows and totals, the dish
// page of a display group, the dishes found by their letters and the waiter list.
#include <algorithm>
#include <cstdio>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "frontend/service/Rfd.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"

namespace {

// Compared with size(), so the limit counts bytes of the joined taste text, not characters.
constexpr size_t kTasteTextLimit = 20;

}  // namespace

// ---- the order panel ----

void CRfd::LoadOrderPanel() {
  // The layout is attached to the showfood image only on the first load. Later loads reuse that
  // attachment.
  if (!layout_.IsAttached()) layout_.Attach(&images.showfood);
  SoftKey entries[kPanel];
  // Loads the soft keys of panel_page into a local array. The language argument is true only when
  // lang_flag holds 1.
  LoadSoftKeyPage(layout_, panel_page, lang_flag.load() == 1, entries, kPanel);
  for (int i = 0; i < kPanel; ++i) {
    // Each row is cleared before its SoftKey part is assigned. Fields that RfdKey adds beyond
    // SoftKey therefore start empty rather than keeping values from an earlier load.
    panel_[i].Clear();
    static_cast<SoftKey&>(panel_[i]) = entries[i];
  }
  // Totals are counted before the loop because the MESS entry below shows them.
  CountTotals(&money_total_, &quantity_total_, &line_count_);
  // The room's display name is preferred. When it is empty, the plain room name is used.
  const std::string room = cur_room_disp.IsEmpty() ? cur_room_name.Get() : cur_room_disp.Get();
  for (RfdKey& e : panel_) {
    if (e.code != "MESS") continue;
    e.caption = disp_name.Get();
    char counts[32];
    // Quantity over line count: 7 portions on 3 lines gives "7/3".
    std::snprintf(counts, sizeof counts, "%d/%d", quantity_total_, line_count_);
    e.memo = counts;
    e.text4 = money::Text(money_total_, 10);
    e.text5 = fieldtext::Trim(room);
  }
}

// Starts from the line's trimmed book_name and appends the name of every taste record with the
// same line key, joined by "/". For example, "A" plus tastes "B" and "C" gives "A/B/C". The feels_
// position is saved and restored, so callers keep their taste cursor.
std::string CRfd::TasteText(const std::string& lineKey) {
  std::string text = fieldtext::Trim(lines_.GetString("book_name", false));
  feels_.Refresh();
  const int at = feels_.GetRecNo();
  for (feels_.GoTop(); rooms::OnRecord(feels_); feels_.Skip(1)) {
    if (feels_.GetString("no", false) != lineKey) continue;
    if (!text.empty()) text += "/";
    text += feels_.GetString("feel_name");
    // Once the text passes the limit, it is cut and the scan stops, so later tastes of the line
    // are not listed at all.
    if (text.size() > kTasteTextLimit) {
      // Never half a character before the mark.
      text = text.substr(0, fieldtext::GbkPrefix(text, kTasteTextLimit)) + "...";
      break;
    }
  }
  feels_.Go(at);
  return text;
}

// Reads the record lines_ is currently on; the caller positions and advances lines_. When memo_no
// is non-zero, the caption gets "/memo name" appended. text4 joins amount, unit name and seat, and
// key keeps the record number for later selection.
void CRfd::FillRow(RfdKey& row) {
  std::string name = lines_.GetString(food_field_);
  if (lines_.GetInt("memo_no") != 0) name += "/" + lines_.GetString("memo_nm");
  row.caption = name;
  row.memo = money::Text(lines_.GetMoney("money"));
  row.text3 = lines_.GetString("food_no", false);
  row.text4 = lines_.GetString("amount") + proc.GetUnitName(lines_.GetString("units", false)) +
              lines_.GetString("seat");
  row.text5 = TasteText(lines_.GetString("no", false));
  row.key = lines_.GetRecNo();
  const int sent = lines_.GetInt("sent");
  const int mode = lines_.GetInt("food_mode");
  // Three row looks: unsent; sent and part of a set (food_mode 2 or 3, or a non-blank food_grp);
  // any other sent line.
  if (sent == 0) row.show = kRowUnsent;
  else if (mode == 2 || mode == 3 || !fieldtext::Trim(lines_.GetString("food_grp", false)).empty())
    row.show = kRowSentSet;
  else row.show = kRowSent;
}

void CRfd::BuildOrderList() {
  int rows = RowsPerPage();
  const int start = order_page_ * rows + 1;
  // A page that starts past the last line falls back to page 0. For example, with 5 rows per page,
  // page 2 starts at record 11; with only 8 lines, page 0 is shown.
  if (start > lines_.GetCount()) order_page_ = 0;
  lines_.Go(order_page_ * rows + 1);
  // Only BOOK entries take a row from the page budget; other entries are passed over untouched.
  for (int i = 0; i < kPanel && rows > 0; ++i) {
    RfdKey& row = panel_[i];
    if (row.code != "BOOK") continue;
    // With nofdisp set, lines whose sent is 3 are skipped and not shown. The page start above
    // still counts them as records.
    if (feature.nofdisp.load() != 0)
      while (rooms::OnRecord(lines_) && lines_.GetInt("sent") == 3) lines_.Skip(1);
    // Past the last line, the row is blanked and its key set to 0, so it selects nothing.
    if (!rooms::OnRecord(lines_)) {
      row.Empty();
      row.text5.clear();
      row.key = 0;
    } else {
      FillRow(row);
      lines_.Skip(1);
    }
    --rows;
  }
  // FillRow and Skip moved lines_; it is returned to the current line for later edits.
  lines_.Go(current_line_);
}

BOOL CRfd::DrawOrderPanel(BOOL reload) {
  // With reload, the entries and totals are loaded again before drawing; otherwise the rows
  // already in panel_ are drawn.
  if (reload) LoadOrderPanel();
  CClientDC dc(this);
  skins_.Draw(&dc, 0, 5, 5, 175, 585, 5, 5);
  for (int i = 0; i < kPanel; ++i)
    if (panel_[i].page == panel_page && panel_[i].code != "MESS") DrawPanelEntry(&dc, i, false);
  DrawMess();
  return TRUE;
}

// ---- dish pages ----

void CRfd::FillDishSlot(RfdKey& slot) {
  // Reads the dish that food_ is on; callers position food_ first.
  slot.caption = fieldtext::Trim(DishName());
  // A dish with current set to 1 shows a fixed caption in place of its price.
  slot.text3 = food_.GetInt("current") == 1 ? std::string("时价") : money::Text(food_.GetMoney("price"));
  slot.text4.clear();
  const std::string dish = food_.GetString("food_no");
  // A paused dish gets look +2 and no ordered count.
  if (food_.GetInt("pause") != 0) {
    slot.show = grid_base_ + 2;
  } else {
    // Sums amount over every order line of this dish, then restores lines_. For example, lines of
    // 2 and 1 give text4 "3" and look +3.
    int ordered = 0;
    const int at = lines_.GetRecNo();
    for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1))
      if (lines_.GetString("food_no") == dish) ordered += lines_.GetInt("amount");
    lines_.Go(at);
    if (ordered != 0) {
      slot.show = grid_base_ + 3;
      slot.text4 = std::to_string(ordered);
    } else {
      slot.show = grid_base_ + 1;
    }
    // Any non-zero food_mode forces look +3, even when nothing is ordered and text4 stays empty.
    if (food_.GetInt("food_mode") != 0) slot.show = grid_base_ + 3;
  }
}

// Puts food_ on the dish of the foodgrp_ member it is on and returns false when no such dish
// exists. The member's "no" field serves as a record-number shortcut; it is checked first, and a
// search by food_no follows only when it misses.
bool CRfd::ReachDishOfMember() {
  const std::string member = foodgrp_.GetString("food_no");
  // With oldsys, the shortcut takes two hops: the member's "no" to foodname_, then foodname_'s
  // "no" to food_.
  if (feature.oldsys.load() != 0) {
    foodname_.Go(foodgrp_.GetInt("no"));
    if (!rooms::OnRecord(foodname_) || foodname_.GetString("food_no") != member) {
      if (foodname_.GetCount() == 0 || foodname_.LocateFirst("food_no", '=', member) != 0) {
        // The member is not in foodname_: its shortcut is reset to 1 and the member is reported as
        // having no dish.
        foodgrp_.SetInt("no", 1);
        return false;
      }
      foodgrp_.SetInt("no", foodname_.GetRecNo());
    }
    food_.Go(foodname_.GetInt("no"));
    if (!rooms::OnRecord(food_) || food_.GetString("food_no") != member) {
      if (food_.GetCount() == 0 || food_.LocateFirst("food_no", '=', member) != 0) return false;
      foodname_.SetInt("no", food_.GetRecNo());
      food_.SetInt("no", foodname_.GetRecNo());
    }
    return true;
  }
  food_.Go(foodgrp_.GetInt("no"));
  if (rooms::OnRecord(food_) && food_.GetString("food_no") == member) return true;
  if (food_.GetCount() == 0 || food_.LocateFirst("food_no", '=', member) != 0) return false;
  // The member's shortcut was stale: it is put right in the image.
  foodgrp_.SetInt("no", food_.GetRecNo());
  return true;
}

// An empty request shows the group, page and member position remembered from the last call.
void CRfd::ShowGroupPage(const std::string& wanted) {
  std::string group = fieldtext::Trim(wanted);
  if (group.empty()) {
    group = shown_group_;
    group_page_ = shown_group_page_;
    foodgrp_.Go(std::max(1, shown_group_pos_));
  }
  if (foodgrp_.GetRecNo() < 1) foodgrp_.GoTop();
  // When Locate finds no member of the group, the page is reset to 0 and the search restarts with
  // LocateFirst.
  if (foodgrp_.GetCount() == 0 || foodgrp_.Locate("grp_no", '=', group) != 0) {
    group_page_ = 0;
    if (foodgrp_.GetCount() > 0) foodgrp_.LocateFirst("grp_no", '=', group);
  }
  // Remembered so that a later empty request can redraw this same page.
  shown_group_ = group;
  shown_group_page_ = group_page_;
  shown_group_pos_ = foodgrp_.GetRecNo();

  // Index of the last grid cell. With kGridRows * mode_ cells, the cells run from kFirstGrid to
  // kFirstGrid plus that count minus one.
  const int last = kFirstGrid - 1 + kGridRows * mode_;
  int slot = kFirstGrid;
  auto member = [&] { return rooms::OnRecord(foodgrp_) && foodgrp_.GetString("grp_no") == group; };
  // Any page after the first spends its first cell on a page-up key (action 4) keyed to the
  // current member record.
  if (group_page_ != 0) {
    RfdKey& back = keys_[slot++];
    back.code = "FOOD";
    back.Fill(pageup.Get(), "", group, 4, grid_base_ + 1, foodgrp_.GetRecNo());
  }
  for (; slot <= last; ++slot) {
    RfdKey& k = keys_[slot];
    k.code = "FOOD";
    while (member() && !ReachDishOfMember()) foodgrp_.LocateNext("grp_no", '=', group);
    // Once the group's members run out, every remaining cell is emptied.
    if (!member()) {
      k.Empty();
      continue;
    }
    if (slot == last) {
      // More members than cells: the last cell pages forward, starting at this member.
      const int here = foodgrp_.GetRecNo();
      foodgrp_.LocateNext("grp_no", '=', group);
      const bool more = member();
      foodgrp_.Go(here);
      if (more) {
        k.Fill(pagedown.Get(), "", group, 5, grid_base_ + 1, here);
        break;
      }
    }
    // Action 6 selects the dish. memo keeps the untrimmed dish code, and key keeps the member
    // record.
    k.action = 6;
    k.memo = foodgrp_.GetString("food_no", false);
    k.key = foodgrp_.GetRecNo();
    FillDishSlot(k);
    k.hide = k.show;
    foodgrp_.LocateNext("grp_no", '=', group);
  }
}

// Same paging scheme as ShowGroupPage, but over food_ records matching the letters by the '$' test
// on zjf_food. Page state is shared through group_page_.
void CRfd::ShowMnemonicMatches(const std::string& wanted) {
  const std::string letters = fieldtext::Trim(wanted);
  const int last = kFirstGrid - 1 + kGridRows * mode_;
  int slot = kFirstGrid;
  if (food_.GetRecNo() < 1) food_.GoTop();
  if (group_page_ != 0) {
    RfdKey& back = keys_[slot++];
    back.code = "FOOD";
    back.Fill(pageup.Get(), "", letters, 36, grid_base_ + 1, food_.GetRecNo());
  }
  // Empty letters match nothing, so every cell is emptied.
  bool found = food_.GetCount() > 0 && !letters.empty() && food_.Locate("zjf_food", '$', letters) == 0;
  for (; slot <= last; ++slot) {
    RfdKey& k = keys_[slot];
    k.code = "FOOD";
    if (!found) {
      k.Empty();
      continue;
    }
    const int here = food_.GetRecNo();
    if (slot == last) {
      // Looks one match ahead and goes back, so the last cell becomes page-down (action 37) only
      // when another match exists.
      const bool more = food_.LocateNext("zjf_food", '$', letters) == 0;
      food_.Go(here);
      if (more) {
        k.Fill(pagedown.Get(), "", letters, 37, grid_base_ + 1, here);
        break;
      }
    }
    k.action = 6;
    k.memo = food_.GetString("food_no", false);
    k.key = here;
    FillDishSlot(k);
    found = food_.LocateNext("zjf_food", '$', letters) == 0;
  }
}

void CRfd::ShowWaiterList() {
  // The worker image is reloaded from disk only when its watch reports a change.
  if (TakeChange(watchWorker) != 0) CProc::LoadFileImage(&images.worker, work_path + "\\worker.KUV", 0);
  const int last = kFirstGrid - 1 + kGridRows * mode_;
  int slot = kFirstGrid;
  bool found = false;
  // The first page attaches the waiter image again and starts from the first waiter with book_food
  // "1". Later pages continue from the current record.
  if (group_page_ == 0) {
    waiters_.Attach(&images.worker);
    found = waiters_.GetCount() > 0 && waiters_.LocateFirst("book_food", '=', "1") == 0;
  } else {
    if (!waiters_.IsAttached()) waiters_.Attach(&images.worker);
    if (waiters_.GetRecNo() < 1) waiters_.GoTop();
    RfdKey& back = keys_[slot++];
    back.code = "jcy";
    back.Fill(pageup.Get(), "", "", 34, grid_base_ + 1, waiters_.GetRecNo());
    found = waiters_.GetCount() > 0 && waiters_.Locate("book_food", '=', "1") == 0;
  }
  for (; slot <= last; ++slot) {
    RfdKey& k = keys_[slot];
    k.code = "jcy";
    k.text3.clear();
    k.text4.clear();
    // With no waiter left, only caption and memo are cleared; the cell's action, look and key stay
    // as they were.
    if (!found) {
      k.caption.clear();
      k.memo.clear();
      continue;
    }
    const int here = waiters_.GetRecNo();
    if (slot == last) {
      const bool more = waiters_.LocateNext("book_food", '=', "1") == 0;
      waiters_.Go(here);
      // Action 35 pages forward, starting at the waiter that would have filled this cell.
      if (more) {
        k.caption = pagedown.Get();
        k.memo.clear();
        k.action = 35;
        k.show = grid_base_ + 1;
        k.key = here;
        break;
      }
    }
    k.caption = waiters_.GetString("user_namc");
    k.memo = waiters_.GetString("user_no");
    k.show = grid_base_ + 1;
    k.action = 6;
    k.key = here;
    found = waiters_.LocateNext("book_food", '=', "1") == 0;
  }
}
