// The room and table map: layout from workshop.KUV and showroom.KUV, the tiles and
// totals from the readroom image, painting and the two timers.
#include "frontend/service/Rms.h"

#include <algorithm>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/LoginCore.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

// Shows a touch map of room tiles beside a side panel of areas. LoadLayout reads grid sizes and
// timing from the workshop image and area keys from the showroom image. RefreshRooms then reads
// the readroom image: it filters rows by floor, sums open and settled bills, fills the tiles of
// the current page and writes the totals into the named areas. PaintAll, DrawTile and DrawArea
// paint all of this over the background bitmap and skins. OnInitDialog starts a one-second timer
// that refreshes and redraws the message line, and a burst timer that ends a key capture; busy_
// keeps the second tick from re-entering.
std::atomic<int> freshtime{3};
// LoadLayout maps values below 16 to 16 and values above 32 to 24; the result is the height of
// name_font_.
std::atomic<int> charhight{20};
// LoadLayout keeps 0 or a value from 8 to 12 and turns anything else into 0.
std::atomic<int> charwidth{0};

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
// Both periods are milliseconds given to SetTimer in OnInitDialog.
constexpr int kSecondPeriod = 1000;
// BurstTick counts ticks instead of measuring time, so how fast this timer really fires only
// changes how soon a capture ends.
constexpr int kBurstPeriod = 1;
// The part of the background the side panel redraw copies back.
constexpr int kSideCopyWidth = 794;
constexpr int kSideCopyHeight = 530;

// Bitmap of each skin slot (0: none).
constexpr UINT kSlotBitmaps[CRms::kSkinSlots] = {
    136, 137, 138, 139, 140, 141, 145, 148, 149, 147,  // areas
    213, 212, 213, 214, 215, 216, 217, 0, 0, 0,        // tiles by status
    211, 213, 212, 215, 214, 217, 216, 0, 0, 0,        // pressed tiles
    211,                                               // pressed empty tile
};

// FindNamedAreas compares each area's code with these strings; index n is the column of named_
// that holds the found area.
const char* const kNamedCodes[CRms::kNamedAreas] = {"MESS", "USER", "OPEN", "BILL"};

void CreateSongFont(CFont& font, int height, int width) {
  font.CreateFont(height, width, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
}

// Assumes lo <= hi; for example, Clamp(20, 2, 12) gives 12.
int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// Strips trailing blanks and NULs, which pad fixed-width fields.
std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

}  // namespace

// -1 in named_ means the page has no area with that code, and every user of named_ tests for it.
CRms::CRms(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), capture_(capture_text) {
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
  for (auto& page : named_)
    for (int& n : page) n = -1;
  layout_.Attach(&images.showroom);
  rooms_.Attach(&images.readroom);
}

CRms::~CRms() {
  CloseReadroom();
  layout_.Detach();
  rooms_.Detach();
}

// Returns 0 when the readroom file is already open; otherwise returns what Open returns.
int CRms::OpenReadroom() {
  if (readroom_.IsOpen()) return 0;
  return readroom_.Open(run_path + "\\readroom.KUV");
}

void CRms::CloseReadroom() {
  if (readroom_.IsOpen()) readroom_.Close();
}

// ---- layout ----

BOOL CRms::LoadLayout() {
  // Only lang_flag 1 picks room_name; any other value reads room_namc.
  name_field_ = lang_flag.load() == 1 ? "room_name" : "room_namc";

  CMemDbf shop;
  shop.Attach(&images.workshop);
  shop.GoTop();
  // With an empty workshop image every value is 0, so the default sizes and the clamps below
  // decide the layout.
  const bool has = shop.GetCount() > 0;
  auto value = [&](const char* field) { return has ? shop.GetInt(field) : 0; };
  top_ = value("top");
  left_ = value("left");
  width_ = value("width");
  hight_ = value("hight");
  gapx_ = value("gapx");
  gapy_ = value("gapy");
  // A press is placed by dividing by the strides: one that is not positive would stop
  // the station at the first touch, and a tile without width or height is never seen,
  // so such a layout is refused for a usable one.
  if (width_ <= 0 || hight_ <= 0 || width_ + gapx_ <= 0 || hight_ + gapy_ <= 0) {
    AfxMessageBox("台位图的格子尺寸不对(宽度或高度加间隔不大于0), 改用缺省尺寸!");
    width_ = kDefaultWidth;
    hight_ = kDefaultHight;
    gapx_ = kDefaultGap;
    gapy_ = kDefaultGap;
  }
  // Clamps the grid to 2..12 columns and 2..15 rows, so a page has at most 180 tiles.
  tabx_ = Clamp(value("tabx"), 2, 12);
  taby_ = Clamp(value("taby"), 2, 15);
  sx0_ = value("sx0");
  sy0_ = value("sy0");
  freshtime = Clamp(value("freshtime"), 1, 300);
  // Stores at least 5 seconds, whatever the table holds.
  escatime = std::max(value("escatime"), 5);
  int height = value("charhight");
  // For example, 10 becomes 16, 40 becomes 24, and 20 stays 20.
  if (height < 16) height = 16;
  else if (height > 32) height = 24;
  charhight = height;
  const int width = value("charwidth");
  // For example, 6 or 14 becomes 0, while 10 is kept.
  charwidth = width == 0 || (width >= 8 && width <= 12) ? width : 0;
  shop.Detach();

  // The grid follows the clamped counts, so the side panel starts where the last
  // column really ends.
  grid_ = CRect(left_, top_, left_ + (width_ + gapx_) * tabx_ - gapx_, top_ + (hight_ + gapy_) * taby_ - gapy_);
  side_ = CRect(grid_.right + 1, 0, kScreenWidth, kScreenHeight);
  // Every loop over tiles_ runs up to page_size_.
  page_size_ = tabx_ * taby_;

  CreateSongFont(small_font_, 12, 6);
  CreateSongFont(footer_font_, 16, 8);
  CreateSongFont(name_font_, charhight.load(), charwidth.load());
  CreateSongFont(large_font_, 24, 12);
  CreateSongFont(title_font_, 32, 16);

  // Blank captions of " " keep tiles drawable before the first RefreshRooms.
  for (int i = 0; i < page_size_; ++i) {
    ClearTile(i, 0);
    tiles_[i].number = tiles_[i].name = tiles_[i].info = " ";
  }

  caption_field_ = lang_flag.load() != 0 ? "soft_name" : "soft_namc";
  // When the watched showroom file has changed, the image is reloaded and layout_ is attached
  // again so it reads the new image.
  if (TakeChange(watchShowroom) != 0) {
    CProc::LoadFileImage(&images.showroom, work_path + "\\showroom.KUV", 1);
    layout_.Attach(&images.showroom);
  }

  // Area page 3 is used in cash mode and page 1 otherwise; named_ is indexed by this page.
  area_page_ = 1 + 2 * (oper.cash_mode.load() != 0 ? 1 : 0);

  area_count_ = 0;
  layout_.GoTop();
  // A row is skipped when sys_func plus sys_proc is 0 or soft_level is not positive, and at most
  // kMaxAreas rows are kept.
  for (; area_count_ < kMaxAreas && layout_.GetCount() > 0 && !layout_.IsEof(); layout_.Skip(1)) {
    const int func = layout_.GetInt("sys_func");
    const int action = layout_.GetInt("sys_proc");
    const int level = layout_.GetInt("soft_level");
    if (func + action == 0 || level <= 0) continue;
    areas_[area_count_++] = ReadSoftKey(layout_, caption_field_);
  }
  // Clearing the unused slots keeps areas from an earlier load from lingering past area_count_.
  for (int i = area_count_; i < kMaxAreas; ++i) areas_[i].Clear();

  FindNamedAreas();
  // The areas were just rebuilt, so the logged-in user's caption has to be applied again.
  if (oper.logged_in.load() != 0) LoginUpdate();
  return TRUE;
}

// Rebuilds tile i from scratch and sets its inclusive rectangle; with left 10, width 60 and gapx
// 4, column 2 spans x 138 to 197.
void CRms::ClearTile(int i, int picture) {
  Tile& t = tiles_[i];
  const int column = i % tabx_, row = i / tabx_;
  t = Tile();
  t.picture = picture;
  t.x0 = left_ + (width_ + gapx_) * column;
  t.y0 = top_ + (hight_ + gapy_) * row;
  t.x1 = t.x0 + width_ - 1;
  t.y1 = t.y0 + hight_ - 1;
}

void CRms::FindNamedAreas() {
  for (auto& page : named_)
    for (int& n : page) n = -1;
  // On each page the first area carrying a code wins, and areas on pages outside 1..kAreaPages are
  // ignored.
  for (int i = 0; i < area_count_; ++i) {
    const SoftKey& a = areas_[i];
    if (a.page < 1 || a.page > kAreaPages) continue;
    for (int n = 0; n < kNamedAreas; ++n)
      if (a.code == kNamedCodes[n] && named_[a.page][n] < 0) named_[a.page][n] = i;
  }
}

void CRms::LoginUpdate() {
  const std::string user = user_no.Get();
  // Takes characters 5 to 9 of the user number as the memo; a number of five characters or fewer
  // gives an empty memo.
  const std::string memo = user.size() > 5 ? user.substr(5, 5) : std::string();
  for (int page = 1; page <= kAreaPages; ++page) {
    const int u = named_[page][kUser];
    if (u < 0) continue;
    areas_[u].show = kUserPicture;
    areas_[u].caption = disp_name.Get();
    areas_[u].memo = memo;
  }
}

// Only room tiles match: paging, empty and blank tiles are skipped, both sides are trimmed, and -1
// means no match.
int CRms::TileOfRoom(const std::string& room) const {
  const std::string want = fieldtext::Trim(room);
  for (int i = 0; i < page_size_; ++i)
    if (tiles_[i].paging == 0 && tiles_[i].picture != 0 && tiles_[i].picture != kEmptyTile &&
        fieldtext::Trim(tiles_[i].number) == want)
      return i;
  return -1;
}

// ---- tiles and totals ----

std::string CRms::AmountText(const std::string& stored) {
  // For example, "-1234" becomes "-12.34"; an empty or blank value is returned empty.
  std::string digits = fieldtext::Trim(stored);
  if (digits.empty()) return digits;
  std::string sign;
  if (digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  // Hundredths: "5" is 0.05, not ".5".
  while (digits.size() < 3) digits.insert(0, "0");
  return sign + digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

std::string CRms::MaskedText(const std::string& typed) {
  // Keeps the first five characters and adds at most five stars, so "1234567" becomes "12345**".
  if (typed.size() <= 5) return typed;
  return typed.substr(0, 5) + std::string(std::min<size_t>(typed.size() - 5, 5), '*');
}

BOOL CRms::RefreshRooms() {
  std::string areas = TrimRight(area_list.Get());
  // A blank list means every floor, and area_list is reset to empty.
  const bool allFloors = fieldtext::Trim(areas).empty();
  if (allFloors) area_list = "";

  if (page_ < 0) page_ = 0;
  // exchange(0) consumes the request, so one request causes one reload.
  if (refresh_tick.exchange(0) != 0) {
    CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
    rooms_.Attach(&images.readroom);
  }

  struct Shown {
    std::string number, name, info;
    int picture;
  };
  std::vector<Shown> shown;
  open_count_ = open_amount_ = settled_count_ = settled_amount_ = 0;
  rooms_.GoTop();
  for (; rooms_.GetCount() > 0 && !rooms_.IsEof(); rooms_.Skip(1)) {
    if (!allFloors && !AreaListHas(areas, rooms_.GetString("floor_no", false))) continue;
    const int status = rooms_.GetInt("status");
    // Totals are counted before the disp_flag test, so tables that are not shown still count.
    if (status == 3) {
      ++open_count_;
      open_amount_ += rooms_.GetInt("bill_amt");
    } else if (status == 5) {
      ++settled_count_;
      settled_amount_ += rooms_.GetInt("bill_amt");
    }
    // Rows with status 1 or below are listed only when disp_flag is set.
    if (status <= 1 && !rooms_.GetBool("disp_flag")) continue;
    Shown s;
    s.number = rooms_.GetString("room_no", false);
    s.name = rooms_.GetString(name_field_);
    if (s.name.empty()) s.name = fieldtext::Trim(s.number);
    if (status == 5) {
      s.info = rooms_.GetString("bill_no");
    } else {
      const int mode = rooms_.GetInt("disp_mode");
      // disp_mode 2 shows bill_sum, 3 shows bill_amt, and any other mode leaves the info line
      // empty.
      if (mode == 2) s.info = AmountText(rooms_.GetString("bill_sum"));
      else if (mode == 3) s.info = AmountText(rooms_.GetString("bill_amt"));
    }
    // Statuses 0 to 6 map to skin slots 10 to 16; DrawTile adds 10 for a pressed tile.
    s.picture = status >= 0 && status <= 6 ? status + 10 : kFallbackTile;
    shown.push_back(std::move(s));
  }

  // Each page advances by two fewer than page_size_, because the last two tiles may be paging
  // tiles; rooms hidden under them show again on the next page.
  const size_t perPage = static_cast<size_t>(page_size_ - 2);
  // A page past the last room starts over at the first page.
  if (page_ > 0 && static_cast<size_t>(page_) * perPage >= shown.size()) page_ = 0;
  const size_t first = static_cast<size_t>(page_) * perPage;
  for (int i = 0; i < page_size_; ++i) {
    const size_t n = first + static_cast<size_t>(i);
    if (n < shown.size()) {
      ClearTile(i, shown[n].picture);
      tiles_[i].number = shown[n].number;
      tiles_[i].name = shown[n].name;
      tiles_[i].info = shown[n].info;
    } else {
      ClearTile(i, kEmptyTile);
    }
  }
  // The reset above keeps first at or below shown.size(), so this subtraction cannot wrap.
  const bool endsHere = shown.size() - first <= static_cast<size_t>(page_size_);
  // On page 0, when every room fits, no paging tiles are added and all page_size_ tiles show
  // rooms.
  if (page_ != 0 || !endsHere) {
    Tile& down = tiles_[page_size_ - 1];
    // ClearTile resets the tile in place, so the reference taken above stays valid and the fields
    // are set after the reset.
    ClearTile(page_size_ - 1, kPagingTile);
    down.number = "Page Down";
    down.name = pagedown.Get();
    down.paging = 1;
    Tile& up = tiles_[page_size_ - 2];
    ClearTile(page_size_ - 2, kPagingTile);
    up.number = "Page Up";
    up.name = pageup.Get();
    up.paging = -1;
  }

  for (int page = 1; page <= kAreaPages; ++page) {
    if (named_[page][kOpen] >= 0) {
      areas_[named_[page][kOpen]].caption = std::to_string(open_count_);
      // Amounts are kept in hundredths; dividing by 100 drops the cents, so 12345 shows as 123.
      areas_[named_[page][kOpen]].memo = std::to_string(open_amount_ / 100);
    }
    if (named_[page][kBill] >= 0) {
      areas_[named_[page][kBill]].caption = std::to_string(settled_count_);
      areas_[named_[page][kBill]].memo = std::to_string(settled_amount_ / 100);
    }
  }
  return TRUE;
}

// ---- pictures and painting ----

void CRms::LoadPictures() {
  background_.LoadBitmap(kBackgroundId);
  // Slots whose table entry is 0 stay empty, and TileSlot and AreaSlot fall back from them.
  for (int slot = 0; slot < kSkinSlots; ++slot)
    if (kSlotBitmaps[slot] != 0) skins_.Load(slot, kSlotBitmaps[slot]);
}

int CRms::TileSlot(int picture) const {
  if (skins_.Get(picture) != nullptr) return picture;
  // A picture with no skin is drawn with the fallback tile; pictures at or above kEmptyTile use
  // the fallback plus 10.
  return picture >= kEmptyTile ? kFallbackTile + 10 : kFallbackTile;
}

int CRms::AreaSlot(int slot) const {
  if (slot < 0) return -1;
  return skins_.Get(slot) != nullptr ? slot : kFallbackArea;
}

// An LGOK area is drawn only while someone is logged in.
bool CRms::AreaShown(const SoftKey& a) const { return a.code != "LGOK" || oper.logged_in.load() != 0; }

void CRms::DrawTile(CDC* dc, int i, bool pressed) {
  const Tile& t = tiles_[i];
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  // A pressed tile uses the slot 10 above its picture and shows only the name, centred.
  skins_.Draw(dc, TileSlot(pressed ? t.picture + 10 : t.picture), t.x0, t.y0, width_, hight_);
  dc->SelectObject(&name_font_);
  if (pressed) {
    CRect r(t.x0, t.y0, t.x1 + 1, t.y1 + 1);
    dc->DrawText(t.name, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  // sy0_ moves the text down from the tile top, and sx0_ pulls the number in from the right edge.
  CRect nameRect(t.x0, t.y0 + sy0_, t.x1, t.y1);
  dc->DrawText(t.name, &nameRect, DT_CENTER);
  dc->SelectObject(&small_font_);
  CRect corner(t.x0, t.y0 + sy0_, t.x1 - sx0_ + 1, t.y1 - 1);
  dc->DrawText(t.number, &corner, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  if (!t.info.empty()) dc->DrawText(t.info, &corner, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
}

void CRms::DrawArea(CDC* dc, const SoftKey& a, bool pressed) {
  if (!AreaShown(a)) return;
  std::string caption = a.caption;
  // A TIME area shows disp_period instead of its caption while period_no is set.
  if (a.code == "TIME" && period_no.load() != 0) caption = disp_period.Get();
  // A pressed area uses its hide picture; a negative slot draws no skin and only the text.
  const int slot = AreaSlot(pressed ? a.hide : a.show);
  if (slot >= 0) skins_.Draw(dc, slot, a.left, a.top, a.Width(), a.Height());
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&large_font_);
  if (pressed) {
    CRect r = a.Rect();
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  CRect r(a.left, a.top + 2 * sy0_, a.right, a.bottom);
  dc->DrawText(caption, &r, DT_CENTER);
  if (!a.memo.empty()) {
    dc->SelectObject(&small_font_);
    CRect m(a.left, a.top + 2 * sy0_, a.right - sx0_, a.bottom - 1);
    dc->DrawText(a.memo, &m, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

BOOL CRms::DrawRooms() {
  CClientDC dc(this);
  // Draws through a client DC outside WM_PAINT, repainting the tiles only.
  for (int i = 0; i < page_size_; ++i) DrawTile(&dc, i, false);
  return TRUE;
}

void CRms::PaintAll(CDC* dc) {
  // The background is drawn first so that tiles, areas and text land on top of it.
  ui::BlitBitmap(dc, 0, 0, kScreenWidth, kScreenHeight, &background_, 0, 0);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  for (int i = 0; i < page_size_; ++i) DrawTile(dc, i, false);
  for (int i = 0; i < area_count_; ++i)
    if (OnAreaPage(areas_[i])) DrawArea(dc, areas_[i], false);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&footer_font_);
  dc->TextOut(80, 580, ltdstr.Get());
  dc->SelectObject(&large_font_);
  dc->TextOut(680, 535, week_text.Get());
  dc->TextOut(660, 562, date_text.Get());
  dc->SelectObject(&title_font_);
  dc->TextOut(75, 5, grpstr.Get());
}

void CRms::OnPaint() {
  CPaintDC dc(this);
  PaintAll(&dc);
}

void CRms::DrawSidePanel() {
  {
    CClientDC dc(this);
    // Copies the background back over the panel to erase old area drawings before they are
    // redrawn.
    ui::BlitBitmap(&dc, side_.left, 0, kSideCopyWidth, kSideCopyHeight, &background_, side_.left, 0);
    for (int i = 0; i < area_count_; ++i)
      if (OnAreaPage(areas_[i])) DrawArea(&dc, areas_[i], false);
    const int mess = named_[area_page_][kMess];
    if (mess >= 0) {
      dc.SelectObject(&large_font_);
      dc.SetTextColor(kWhite);
      dc.SetBkMode(TRANSPARENT);
      CRect r = areas_[mess].Rect();
      dc.DrawText(status_text.Get(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  // Resets the same busy_ guard that SecondTick sets.
  busy_ = false;
}

void CRms::DrawTotals() {
  CClientDC dc(this);
  // Redraws just the open and settled totals of the current area page.
  for (Named which : {kOpen, kBill}) {
    const int n = named_[area_page_][which];
    if (n >= 0) DrawArea(&dc, areas_[n], false);
  }
}

// ---- start and timers ----

BOOL CRms::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  LoadPictures();
  proc.UnlockRoom();
  page_ = 0;
  selected_ = 0;
  opening_level_ = menu_level.load();
  refresh_period = 1;
  renewal_period = 300;
  // Starting at 1 makes the first second tick refresh at once.
  refresh_ticks_ = 1;
  // A paid table that a station stopped on the way left settled is freed as the map opens.
  if (proc.FinishHandOvers(false) > 0) refresh_tick = 1;
  RefreshRooms();
  idle_seconds_ = 0;
  busy_ = false;
  burst_ticks_ = 0;
  // Cash mode needs both a login and the cash setting; LoadLayout picks area page 3 from it.
  oper.cash_mode = oper.logged_in.load() != 0 && oper.cash.load() != 0 ? 1 : 0;
  SetTimer(kSecondTimer, kSecondPeriod);
  SetTimer(kBurstTimer, kBurstPeriod);
  capture_.Reset();
  return TRUE;
}

void CRms::OnTimer(UINT_PTR id) {
  // Once ended_ is set, ticks still queued do nothing.
  if (ended_) return;
  if (id == kSecondTimer) SecondTick();
  else if (id == kBurstTimer) BurstTick();
}

void CRms::SecondTick() {
  // A tick that arrives while painting is still going on is dropped.
  if (busy_) return;
  busy_ = true;
  ++idle_seconds_;
  ++refresh_ticks_;
  status_text = "";
  // After more than 30 idle seconds readroom_ is closed; OpenReadroom reopens it when needed.
  if (idle_seconds_ > 30 && readroom_.IsOpen()) readroom_.Close();
  const int mess = named_[area_page_][kMess];
  // The error is cleared once the idle seconds exceed the MESS area's key value.
  if (mess >= 0 && idle_seconds_ > areas_[mess].key && LastErrorCode() != 0) LastErrorCode() = 0;
  // refresh_ticks_ goes 0, 1, 2, so rooms are refreshed every second tick.
  if (refresh_ticks_ > 1) {
    RefreshRooms();
    DrawRooms();
    DrawTotals();
    refresh_ticks_ = 0;
  }
  DrawMessageLine();
  busy_ = false;
}

void CRms::DrawMessageLine() {
  COLORREF color = kWhite;
  std::string text, corner, file;
  const int error = LastErrorCode();
  if (error == 0) error_file_.clear();
  // Caller details come first, then a file error, then the time when nothing is typed, then the
  // typed text.
  if (cid_count.load() > 0) {
    color = kRed;
    if (cid_found.load() != 0) {
      text = TrimRight(lang_flag.load() != 0 ? cid_name.Get() : cid_namc.Get());
      corner = cid_number.Get();
    } else {
      text = cid_number.Get();
    }
  } else if (error != 0) {
    color = kRed;
    text = CProc::GetFileErrorText(error);
    if (!error_file_.empty()) {
      file = error_file_;
      text = file + " " + text;
    }
    // status_text carries the error, and DrawSidePanel shows it in the MESS area.
    status_text = text;
  } else if (typed_.empty()) {
    text = proc.GetTimeString();
  } else if (oper.logged_in.load() != 0) {
    text = typed_;
  } else {
    // Before login, typed text is shown masked.
    text = MaskedText(typed_);
  }
  message_line_ = text;

  const int mess = named_[area_page_][kMess];
  if (mess < 0) return;
  const SoftKey& a = areas_[mess];
  CClientDC dc(this);
  const int slot = AreaSlot(a.show);
  if (slot >= 0) skins_.Draw(&dc, slot, a.left, a.top, a.Width(), a.Height());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(color);
  CRect r = a.Rect();
  if (file.empty()) {
    dc.SelectObject(&large_font_);
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    // A file with its error does not fit the large font: the file above, the error
    // below, both in the footer's.
    dc.SelectObject(&footer_font_);
    CRect above(r.left, r.top, r.right, r.top + r.Height() / 2);
    CRect below(r.left, above.bottom, r.right, r.bottom);
    dc.DrawText(file, &above, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    // text is the file, a space and the error, so skipping file.size() + 1 characters leaves just
    // the error.
    dc.DrawText(text.substr(file.size() + 1), &below, DT_CENTER | DT_TOP | DT_SINGLELINE);
  }
  if (!corner.empty()) {
    dc.SelectObject(&small_font_);
    CRect c(a.left, a.top, a.right - sx0_, a.bottom - 1);
    dc.DrawText(corner, &c, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

void CRms::BurstTick() {
  ++burst_ticks_;
  // The first two burst ticks are ignored.
  if (burst_ticks_ <= 2) return;
  // More than one capture start closes the dialog; exactly one start replays the keys.
  if (capture_.starts() > 1) {
    OnOK();
  } else if (capture_.starts() == 1) {
    EndSingleCapture();
  }
}

void CRms::EndSingleCapture() {
  // One Shift without a second start was a capital typed on the keyboard, not a
  // card: its keys go where typed keys go.
  const std::string keys = capture_.End();
  for (char c : keys) {
    if (ended_) return;
    // HandleKey may end the dialog, so ended_ is checked before each key.
    HandleKey(static_cast<unsigned char>(c), TRUE);
  }
}
