// The ordering screen's frame: what it opens and reloads, the keys from showfood.KUV,
// the generated dish grid and the category tabs, painting, the clock and the entry
// points of the mouse and the keyboard.
#include "frontend/service/Rfd.h"

#include <algorithm>
#include <cstdio>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/service/Rms.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
// The one-second timer counts idle seconds and redraws the clock in DrawMess.
constexpr int kSecondPeriod = 1000;
// The 1 ms timer measures the quiet time after the last key, which ends a card capture.
constexpr int kBurstPeriod = 1;
// keys_[0] to keys_[20] come from the layout page for page_level.
constexpr int kFixedKeys = 21;
// Category tabs are the keys among keys_[0] to keys_[19] whose code is "CLSS".
constexpr int kTabKeys = 20;
constexpr int kBottomPage = 7;

// Bitmap of each skin slot and the mode number it is loaded for (0: every mode).
struct SlotBitmap {
  int slot;
  UINT id;
  int mode;
};
// Slot 0 is the full-screen background that PaintAll draws and RestoreBackground copies back under
// a key.
constexpr SlotBitmap kSlots[] = {
    {0, 196, 0},  {1, 137, 0},  {2, 138, 0},  {3, 139, 0},  {4, 140, 0},  {5, 141, 0},  {6, 145, 0},
    {7, 148, 0},  {8, 149, 0},  {9, 147, 0},
};

void CreateSongFont(CFont& font, int height, int width) {
  // A GB2312 font with the given cell height and width, used for every caption of the screen.
  font.CreateFont(height, width, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
}

}  // namespace

CRfd::CRfd(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), capture_(capture_text) {
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
  // The layout cursor is attached here; LoadLayout re-attaches it after any reload of
  // showfood.KUV.
  layout_.Attach(&images.showfood);
}

CRfd::~CRfd() { DetachRoom(); }

void CRfd::DetachRoom() {
  // Only the three order cursors are detached; the menu cursors stay attached to their shared
  // images.
  lines_.Detach();
  feels_.Detach();
  bill_.Detach();
}

// ---- opening ----

void CRfd::CreateFonts() {
  CreateSongFont(large_font_, 24, 8);
  CreateSongFont(mid_font_, 16, 8);
  CreateSongFont(small_font_, 12, 6);
}

void CRfd::LoadSkins() {
  mode_ = feature.mode_no.load();
  // FillGrid gives dish keys the pressed skin grid_base_ + 1. Mode 5 gives slot 11, loaded below
  // as bitmap 157. Mode 4 gives slot 21, bitmap 167. Mode 3 gives slot 31, which every mode loads.
  grid_base_ = 60 - 10 * mode_;
  for (const SlotBitmap& s : kSlots) skins_.Load(s.slot, s.id);
  for (int i = 0; i < 10; ++i) {
    if (mode_ == 5) skins_.Load(10 + i, 156 + static_cast<UINT>(i));
    // Mode 4 loads slots 21 to 29 only; slot 20 stays unloaded and draws as background.
    if (mode_ == 4 && i > 0) skins_.Load(20 + i, 166 + static_cast<UINT>(i));
    skins_.Load(30 + i, 176 + static_cast<UINT>(i));
    skins_.Load(40 + i, 186 + static_cast<UINT>(i));
  }
}

struct CRfd::MenuTable {
  WatchedTable watch;
  TableImage* image;
  const char* file;
  CMemDbf CRfd::*cursor;
  // Every table is used except foodname.KUV, which is used only while oldsys is set.
  bool Used() const { return watch != watchFoodname || feature.oldsys.load() != 0; }
};

// foodname.KUV is read only with oldsys.
const std::vector<CRfd::MenuTable>& CRfd::MenuTables() {
  // Built once on first call; its order is the index into menu_generations_.
  static const std::vector<MenuTable> menus = {
      {watchFood, &images.food, "food.KUV", &CRfd::food_},
      {watchFoodfeel, &images.foodfeel, "foodfeel.KUV", &CRfd::foodfeel_},
      {watchFoodgrp, &images.foodgrp, "foodgrp.KUV", &CRfd::foodgrp_},
      {watchFoodname, &images.foodname, "foodname.KUV", &CRfd::foodname_},
      {watchFooddept, &images.fooddept, "fooddept.KUV", &CRfd::fooddept_},
      {watchFoodkind, &images.foodkind, "foodkind.KUV", &CRfd::foodkind_},
      {watchFooddisp, &images.fooddisp, "fooddisp.KUV", &CRfd::fooddisp_},
      {watchFoodtime, &images.foodtime, "foodtime.KUV", &CRfd::foodtime_},
      {watchFoodform, &images.foodform, "foodform.KUV", &CRfd::foodform_},
      {watchFoodterm, &images.foodterm, "foodterm.KUV", &CRfd::foodterm_},
      {watchNeed, &images.need, "need.KUV", &CRfd::need_},
      {watchNeedfeel, &images.needfeel, "needfeel.KUV", &CRfd::needfeel_},
  };
  return menus;
}

namespace {

// Starts with the file name and a newline; ReloadMenuTables clears a fault only when it starts
// that way for the same file.
std::string TableFault(const char* file, int cause) { return std::string(file) + "\n" + CProc::GetFileErrorText(cause); }

}  // namespace

void CRfd::ReloadMenuTables() {
  const std::vector<MenuTable>& menus = MenuTables();
  // Keeps the generations already held; new entries start at 0, so their cursors count as out of
  // date.
  menu_generations_.resize(menus.size(), 0);
  for (size_t i = 0; i < menus.size(); ++i) {
    const MenuTable& m = menus[i];
    if (!m.Used()) continue;
    // The counter is taken before the file is read: a change announced meanwhile
    // raises it again and is read next time.
    if (TakeChange(m.watch) != 0) {
      // A failed reload keeps the image as it was and is said on the screen.
      if (const int cause = CProc::LoadFileImage(m.image, food_path + "\\" + m.file, 1); cause != 0)
        reload_fault_ = TableFault(m.file, cause);
      else if (reload_fault_.rfind(std::string(m.file) + "\n", 0) == 0)
        reload_fault_.clear();
    }
    // The cursor follows every reload of its image, also one another reader made after
    // taking the counter (the pause key reads the announced menu itself).
    CMemDbf& cursor = this->*m.cursor;
    // Re-attaching keeps the cursor on its record number, at least record 1. A cursor at 0 moves
    // to 1.
    if (cursor.IsAttached() && menu_generations_[i] != m.image->Generation()) {
      const int at = cursor.GetRecNo();
      cursor.Attach(m.image);
      cursor.Go(std::max(1, at));
    }
    // Recorded even for a detached cursor, so attaching later does not trigger a move.
    menu_generations_[i] = m.image->Generation();
  }
}

// A failed reload is reported first. Otherwise it returns the first damaged image among the used
// tables in MenuTables order, or an empty text when all are sound.
std::string CRfd::MenuFault() const {
  if (!reload_fault_.empty()) return reload_fault_;
  for (const MenuTable& m : MenuTables())
    if (m.Used())
      if (const int cause = m.image->Damage(); cause != 0) return TableFault(m.file, cause);
  return "";
}

// Always FALSE. The only effect is to show why the menu may lack the dish.
BOOL CRfd::DishNotOnMenu() {
  const std::string fault = MenuFault();
  if (!fault.empty()) proc.ShowMessage(fault);
  return FALSE;
}

BOOL CRfd::OpenTables() {
  CreateFonts();
  LoadSkins();
  // Images are reloaded before the cursors attach, so the screen opens on the current menu.
  ReloadMenuTables();
  foodname_.Attach(&images.foodname);
  food_.Attach(&images.food);
  foodfeel_.Attach(&images.foodfeel);
  fooddept_.Attach(&images.fooddept);
  foodkind_.Attach(&images.foodkind);
  fooddisp_.Attach(&images.fooddisp);
  foodgrp_.Attach(&images.foodgrp);
  foodtime_.Attach(&images.foodtime);
  foodform_.Attach(&images.foodform);
  foodterm_.Attach(&images.foodterm);
  need_.Attach(&images.need);
  needfeel_.Attach(&images.needfeel);
  lines_.Attach(&images.cur_food);
  feels_.Attach(&images.cur_feel);
  bill_.Attach(&images.cur_bill);
  for (CMemDbf* c : {&foodname_, &food_, &foodfeel_, &fooddept_, &foodkind_, &fooddisp_, &foodgrp_, &foodtime_,
                     &foodform_, &foodterm_, &need_, &needfeel_, &lines_, &feels_, &bill_})
    c->GoTop();

  bill_.GoTop();
  // An empty bill gives 0 guests.
  const int guests = bill_.GetCount() > 0 ? bill_.GetInt("poll") : 0;
  cur_guests = guests;
  // Four guests read "4人", or "4Poll" in the second language.
  poll_text = std::to_string(guests) + (lang_flag.load() == 1 ? "Poll" : "人");

  current_group_.clear();
  waiter_name_.clear();
  waiter_no_.clear();
  group_food_.clear();
  group_mult_ = 0;
  // When several unsent lines have food_mode 3, the last one gives group_food_ and group_mult_;
  // with none they stay empty and 0.
  for (lines_.GoTop(); rooms::OnRecord(lines_); lines_.Skip(1))
    if (lines_.GetInt("sent") < 1 && lines_.GetInt("food_mode") == 3) {
      group_food_ = lines_.GetString("food_no", false);
      group_mult_ = lines_.GetInt("amount");
    }

  const bool second = lang_flag.load() == 1;
  food_field_ = second ? "food_name" : "food_namc";
  feel_field_ = second ? "feel_name" : "feel_namc";
  need_field_ = second ? "need_name" : "need_namc";
  caption_field_ = second ? "soft_name" : "soft_namc";

  food_.GoTop();
  if (food_.GetCount() > 0) {
    // The width of the first dish's food_no becomes the dish number width. An empty menu or a
    // blank number keeps the previous width.
    const int width = static_cast<int>(food_.GetString("food_no", false).size());
    if (width > 0) food_width_ = width;
  }
  return TRUE;
}

BOOL CRfd::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  pressed_ = 0;
  idle_ = 0;
  typed_.clear();
  status_.clear();
  capture_.Reset();
  // The layout is loaded after the counters are reset and before the timers start, so the first
  // tick already finds keys.
  LoadLayout();
  refresh_period = 300;
  renewal_period = freshtime.load();
  SetTimer(kSecondTimer, kSecondPeriod);
  SetTimer(kBurstTimer, kBurstPeriod);
  // A damaged menu is said once the screen shows, not left as an empty grid.
  if (!MenuFault().empty()) SetTimer(kMenuFaultTimer, 1);
  return TRUE;
}

// ---- layout ----

void CRfd::LoadLayout() {
  if (TakeChange(watchShowfood) != 0) {
    // Reloaded only when announced as changed; a failed load keeps the previous layout.
    CProc::LoadFileImage(&images.showfood, work_path + "\\showfood.KUV", 0);
  }
  layout_.Attach(&images.showfood);
  const bool second = lang_flag.load() == 1;

  SoftKey fixed[kFixedKeys];
  LoadSoftKeyPage(layout_, page_level, second, fixed, kFixedKeys);
  for (int i = 0; i < kFixedKeys; ++i) {
    // Clear first, then assign the SoftKey part only, so fields that exist only in RfdKey never
    // carry over from the last page.
    keys_[i].Clear();
    static_cast<SoftKey&>(keys_[i]) = fixed[i];
  }

  // Filled after the fixed keys, so the grid overwrites whatever the page put in those slots.
  FillGrid();

  SoftKey bottom[kKeys - kFirstBottom];
  LoadSoftKeyPage(layout_, kBottomPage, second, bottom, kKeys - kFirstBottom);
  for (int i = kFirstBottom; i < kKeys; ++i) {
    keys_[i].Clear();
    static_cast<SoftKey&>(keys_[i]) = bottom[i - kFirstBottom];
    // Only bottom keys with a code or an action join the current page.
    if (!keys_[i].code.empty() || keys_[i].action != 0) keys_[i].page = page_level;
  }

  fooddisp_.GoTop();
  first_category_ = fooddisp_.GetCount() > 0 ? fooddisp_.GetString("food_no", false) : std::string();
  // The first page of tabs starts at the first category.
  next_category_ = first_category_;
  FillTabs();

  foodgrp_.GoTop();
  group_page_ = 0;
  ShowGroupPage(first_category_);
  current_group_ = first_category_;
  if (feature.fristjcy.load() != 0) {
    group_page_ = 0;
    ShowWaiterList();
  }
  // The newest line starts as the current one.
  current_line_ = lines_.GetCount();
  order_page_ = 0;
  LoadOrderPanel();
  BuildOrderList();
}

void CRfd::FillGrid() {
  const int m = mode_;
  // Mode m is the number of dish columns. Mode 5 gives columns 100 wide with gaps of 5, at x =
  // 181, 286, 391, 496 and 601. Mode 3 gives 175 wide with gaps of 1. Rows are 50 high and 52
  // apart.
  const int width = m == 3 ? 175 : m == 4 ? 131 : 100;
  const int gap = m == 3 || m == 4 ? 1 : 5;
  int x = 181, y = 47;
  // Mode 0 makes last fall below kFirstGrid, so every grid key stays cleared.
  const int last = std::min(kLastGrid, kFirstGrid - 1 + kGridRows * m);
  for (int i = kFirstGrid; i <= kLastGrid; ++i) {
    RfdKey& k = keys_[i];
    k.Clear();
    if (i > last) continue;
    k.code = "FOOD";
    k.left = x;
    k.top = y;
    // A sixth column would reach past the screen: its cells end at the edge.
    k.right = std::min(x + width, kScreenWidth - 1);
    k.bottom = y + 50;
    k.level = 3;
    k.action = 1;
    k.page = page_level;
    k.show = 1;
    k.key = 1;
    k.hide = grid_base_ + 1;
    x += width + gap;
    if ((i - kFirstGrid + 1) % m == 0) {
      x = 181;
      y += 52;
    }
  }
}

void CRfd::FillTabs() {
  // This page starts at the remembered start of the next page, else at the first group.
  if (fooddisp_.GetCount() == 0 || fooddisp_.LocateFirst("food_no", '=', next_category_) != 0) {
    fooddisp_.GoTop();
    if (fooddisp_.GetCount() > 0) first_category_ = fooddisp_.GetString("food_no", false);
  }
  const std::string pageStart = rooms::OnRecord(fooddisp_) ? fooddisp_.GetString("food_no", false) : std::string();
  auto nextShown = [&] {
    while (rooms::OnRecord(fooddisp_) && fooddisp_.GetInt("disp_no") < 1) fooddisp_.Skip(1);
    return rooms::OnRecord(fooddisp_);
  };
  const int level = menu_level.load();
  int lastTab = -1;
  for (int i = 0; i < kTabKeys; ++i) {
    RfdKey& tab = keys_[i];
    if (tab.code != "CLSS") continue;
    lastTab = i;
    tab.level = level;
    tab.action = 3;
    tab.memo.clear();
    if (nextShown()) {
      tab.caption = fooddisp_.GetString(food_field_);
      tab.text3 = fooddisp_.GetString("food_no", false);
      tab.key = fooddisp_.GetInt("no");
      fooddisp_.Skip(1);
    } else {
      tab.caption.clear();
      tab.text3.clear();
      tab.key = 0;
    }
  }
  // A layout without "CLSS" keys has no tabs to page.
  if (lastTab < 0) return;
  RfdKey& last = keys_[lastTab];
  const bool more = nextShown();
  // With more categories left, the last tab becomes page down and next_category_ is the category
  // it had. Example with 5 tabs and categories A to G: page 1 shows A to D and a page-down key,
  // and page 2 starts at E. After G the last tab is empty, and it pages back to A.
  if (more || (pageStart != first_category_ && !last.text3.empty())) {
    next_category_ = more ? last.text3 : first_category_;
    last.caption = pagedown.Get();
    last.memo.clear();
    last.action = 2;
  } else if (pageStart != first_category_) {
    // The last page ends with an empty tab: it leads back to the first page.
    next_category_ = first_category_;
    last.caption = pagedown.Get();
    last.action = 2;
  }
}

void CRfd::ShowNextCategories(BOOL advance) {
  // advance FALSE only redraws the fixed keys of the current page.
  if (advance) FillTabs();
  CClientDC dc(this);
  for (int i = 0; i < kFixedKeys; ++i)
    if (keys_[i].page == page_level) DrawKey(&dc, i, false);
}

// ---- painting ----

bool CRfd::SkinUsable(int slot) const { return slot >= 0 && slot < kSkinSlots && skins_.Get(slot) != nullptr; }

void CRfd::RestoreBackground(CDC* dc, const SoftKey& k) {
  // Copies the background at the key's own position, erasing the key.
  skins_.Draw(dc, 0, k.left, k.top, k.Width(), k.Height(), k.left, k.top);
}

void CRfd::DrawSkinOrBackground(CDC* dc, int slot, const SoftKey& k) {
  // A slot the data names but this mode number did not load shows the background.
  if (SkinUsable(slot)) skins_.Draw(dc, slot, k.left, k.top, k.Width(), k.Height());
  else RestoreBackground(dc, k);
}

void CRfd::DrawKey(CDC* dc, int i, bool pressed) {
  const RfdKey& k = keys_[i];
  // A key without a caption shows only background.
  if (k.caption.empty()) {
    RestoreBackground(dc, k);
    return;
  }
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  // Pressed keys draw their hide skin, released ones their show skin.
  DrawSkinOrBackground(dc, pressed ? k.hide : k.show, k);
  if (pressed) {
    if (i < kFirstGrid) {
      dc->SelectObject(&large_font_);
      CRect r = k.Rect();
      dc->DrawText(k.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
      dc->SelectObject(&mid_font_);
      CRect r(k.left, k.top + 5, k.right + 1, k.bottom + 1);
      dc->DrawText(k.caption, &r, DT_CENTER | DT_WORDBREAK);
    }
    return;
  }
  CRect r(k.left + 3, k.top + 3, k.right - 2, k.bottom);
  // Keys before kFirstGrid - 1 have a one-line caption with the memo in their corner. The key at
  // kFirstGrid - 1 and all later keys wrap their caption.
  if (i < kFirstGrid - 1) {
    dc->SelectObject(&large_font_);
    dc->DrawText(k.caption, &r, DT_CENTER | DT_SINGLELINE);
    if (!k.memo.empty()) {
      dc->SelectObject(&small_font_);
      dc->DrawText(k.memo, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    }
    return;
  }
  dc->SelectObject(&mid_font_);
  dc->DrawText(k.caption, &r, DT_CENTER | DT_WORDBREAK);
  if (k.memo.empty() && k.text3.empty()) return;
  // Grid keys keep the bottom-right corner for text4 when there is one, else for text3. Bottom
  // keys put text4 at the top right instead.
  if (i < kFirstBottom) {
    if (!k.text4.empty()) dc->DrawText(k.text4, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    dc->SelectObject(&small_font_);
    dc->DrawText(k.memo, &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    if (k.text4.empty()) dc->DrawText(k.text3, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  } else {
    dc->SelectObject(&small_font_);
    dc->DrawText(k.memo, &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    dc->DrawText(k.text3, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    if (!k.text4.empty()) {
      dc->SelectObject(&mid_font_);
      dc->DrawText(k.text4, &r, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    }
  }
}

void CRfd::DrawPanelEntry(CDC* dc, int i, bool pressed) {
  const RfdKey& e = panel_[i];
  if (e.caption.empty()) {
    RestoreBackground(dc, e);
    return;
  }
  // The current line's row stands out.
  const bool current = e.code == "BOOK" && e.key == current_line_ && current_line_ > 0;
  // Pressed and current rows share the hide skin.
  DrawSkinOrBackground(dc, pressed || current ? e.hide : e.show, e);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  if (pressed) {
    dc->SelectObject(&large_font_);
    CRect r = e.Rect();
    dc->DrawText(e.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  CRect r(e.left + 3, e.top + 3, e.right - 2, e.bottom);
  // An entry without a memo shows only its caption, centred.
  if (e.memo.empty()) {
    dc->SelectObject(&large_font_);
    dc->DrawText(e.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  dc->SelectObject(&mid_font_);
  dc->DrawText(e.caption, &r, DT_LEFT | DT_WORDBREAK);
  dc->DrawText(e.memo, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  dc->DrawText(e.text5, &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
  dc->DrawText(e.text4, &r, DT_RIGHT | DT_TOP | DT_SINGLELINE);
}

void CRfd::PaintAll(CDC* dc) {
  skins_.Draw(dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  // Empty areas show the background just drawn; restoring it again would cover keys
  // that a wide grid overlaps.
  for (int i = 0; i < kKeys; ++i)
    if (keys_[i].page == page_level && !keys_[i].caption.empty()) DrawKey(dc, i, false);
  for (int i = 0; i < kPanel; ++i)
    if (panel_[i].page == panel_page) {
      // The message entry is left to DrawMess, which fills its texts and draws it last.
      if (panel_[i].code == "MESS") continue;
      DrawPanelEntry(dc, i, false);
    }
  DrawMess();
}

void CRfd::OnPaint() {
  CPaintDC dc(this);
  PaintAll(&dc);
}

void CRfd::DrawMess() {
  // When several "MESS" entries are on the page, the last one is used.
  int mess = -1;
  for (int i = 0; i < kPanel; ++i)
    if (panel_[i].code == "MESS" && panel_[i].page == panel_page) mess = i;
  if (mess < 0) return;
  RfdKey& e = panel_[mess];
  char counts[32];
  // Quantity over lines; for example 7 portions in 3 lines read "7/3".
  std::snprintf(counts, sizeof counts, "%d/%d", quantity_total_, line_count_);
  e.memo = counts;
  e.text4 = money::Text(money_total_, 10);
  CClientDC dc(this);
  // The background goes down first, so the previous second's clock text disappears before the new
  // one is drawn.
  RestoreBackground(&dc, e);
  DrawSkinOrBackground(&dc, e.show, e);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(TRANSPARENT);
  CRect r(e.left + 3, e.top + 3, e.right - 2, e.bottom);
  dc.SelectObject(&large_font_);
  // Between the corner texts, so the clock never runs over them.
  dc.DrawText(status_.empty() ? proc.GetTimeString() : status_, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(&mid_font_);
  dc.DrawText(e.caption, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
  dc.DrawText(e.text4, &r, DT_RIGHT | DT_TOP | DT_SINGLELINE);
  dc.DrawText(e.memo, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  dc.DrawText(e.text5, &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
}

// countTopRight moves text4 to the top right, which leaves the bottom-right corner free for text3.
void CRfd::DrawKeyRange(int first, int last, bool countTopRight) {
  CClientDC dc(this);
  for (int i = first; i <= last && i < kKeys; ++i) {
    RfdKey& k = keys_[i];
    if (k.page != page_level) continue;
    if (k.caption.empty()) {
      RestoreBackground(&dc, k);
      continue;
    }
    DrawSkinOrBackground(&dc, k.show, k);
    dc.SetTextColor(kWhite);
    dc.SetBkMode(TRANSPARENT);
    CRect r(k.left + 3, k.top + 3, k.right - 2, k.bottom);
    dc.SelectObject(&mid_font_);
    dc.DrawText(k.caption, &r, DT_CENTER | DT_WORDBREAK);
    if (!k.text4.empty())
      dc.DrawText(k.text4, &r, (countTopRight ? DT_TOP : DT_BOTTOM) | DT_RIGHT | DT_SINGLELINE);
    if (k.memo.empty() && k.text3.empty()) continue;
    dc.SelectObject(&small_font_);
    dc.DrawText(k.memo, &r, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    // Dish keys show their price too, as the full paint draws them, when no count
    // takes that corner.
    if (i >= kFirstBottom || k.text4.empty() || countTopRight)
      dc.DrawText(k.text3, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

void CRfd::DrawTasteKeys() { DrawKeyRange(kFirstBottom, kKeys - 1, true); }
// Limited to the cells FillGrid made for this mode: kGridRows rows of mode_ columns.
void CRfd::DrawNeedKeys() { DrawKeyRange(kFirstGrid, kFirstGrid - 1 + kGridRows * mode_, true); }
void CRfd::DrawDishKeys() { DrawKeyRange(kFirstGrid, kLastGrid, false); }

// ---- clock, mouse and keys ----

void CRfd::OnTimer(UINT_PTR id) {
  // After CloseScreen no tick acts, including the menu-fault timer that CloseScreen does not kill.
  if (ended_) return;
  if (id == kBurstTimer) {
    BurstTick();
    return;
  }
  if (id == kMenuFaultTimer) {
    KillTimer(kMenuFaultTimer);
    DishNotOnMenu();
    return;
  }
  if (id != kSecondTimer) return;
  ++idle_;
  // idle_ counts seconds since the last tap; OnLButtonDown resets it. With escatime 60, the 61st
  // second leaves the screen.
  if (idle_ > escatime.load()) {
    LeaveFor(1, 1);
    return;
  }
  DrawMess();
}

void CRfd::OnLButtonDown(UINT flags, CPoint point) {
  idle_ = 0;
  CClientDC dc(this);
  // Taps at or right of kPanelEdge hit screen keys; taps left of it hit the order panel.
  if (point.x >= kPanelEdge) {
    for (int i = 0; i < kKeys; ++i) {
      const RfdKey& k = keys_[i];
      if (k.page != page_level || k.action < 1 || k.caption.empty() || !k.Contains(point)) continue;
      DrawKey(&dc, i, true);
      // pressed_ holds key i as i + 1 and panel entry i as ~i, which is negative. Key 0 gives 1
      // and entry 2 gives -3, so 0 means nothing is pressed.
      pressed_ = i + 1;
      break;
    }
  } else {
    for (int i = 0; i < kPanel; ++i) {
      const RfdKey& e = panel_[i];
      if (e.page != panel_page || e.action < 1 || e.caption.empty() || !e.Contains(point)) continue;
      DrawPanelEntry(&dc, i, true);
      pressed_ = ~i;
      break;
    }
  }
  // With faster set, the press acts at once instead of waiting for the release.
  if (feature.faster.load() != 0) OnLButtonUp(flags, point);
}

void CRfd::OnKeyDown(UINT key, UINT, UINT) {
  burst_ticks_ = 0;
  // Keys the card capture takes go no further.
  if (capture_.Key(key)) return;
  OnKey(key, TRUE);
}

void CRfd::BurstTick() {
  ++burst_ticks_;
  // More than two quiet ticks end a burst. Two or more starts read as a card; one start is
  // replayed as typed keys.
  if (burst_ticks_ <= 2) return;
  if (capture_.starts() > 1) OnOK();
  else if (capture_.starts() == 1) EndSingleCapture();
}

void CRfd::EndSingleCapture() {
  // One start alone was a key typed by hand: its keys count as typed.
  const std::string keys = capture_.End();
  for (char c : keys) {
    if (ended_) return;
    // A replayed key may close the screen; the remaining keys are then dropped.
    OnKey(static_cast<unsigned char>(c), TRUE);
  }
}

void CRfd::OnOK() {
  if (ended_) return;
  if (capture_.starts() == 1) EndSingleCapture();
  // Without a card, Enter goes through OnKey as key 13.
  if (capture_.starts() < 2) {
    if (!ended_) OnKey(13, FALSE);
    return;
  }
  const std::string digits = CardCapture::CardNumber(capture_.End());
  if (page_level != 3 || digits.empty()) return;
  // A card logs in only on page 3, and only a completed login closes the screen.
  if (proc.OperatorLogin(digits, "", true) == 0 && oper.logged_in.load() != 0) CloseScreen();
}

void CRfd::OnCancel() {
  // Esc goes through OnKey as key 27 instead of closing the dialog.
  if (!ended_) OnKey(27, FALSE);
}

void CRfd::OnClose() { CBitmapDialog::OnClose(); }

void CRfd::CloseScreen() {
  if (ended_) return;
  // Set first, so timers, keys and OnOK that arrive during the close do nothing.
  ended_ = true;
  KillTimer(kSecondTimer);
  KillTimer(kBurstTimer);
  EndDialog(IDOK);
}

void CRfd::LeaveFor(int level, int step) {
  // The level and step are set before the screen closes, so they are in place once the dialog
  // ends.
  menu_level = level;
  menu_step = step;
  CloseScreen();
}
