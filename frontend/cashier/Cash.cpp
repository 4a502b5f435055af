// The cashier screen: resources, the layout of its two pages, the bill list from the
// day logs, painting, the mouse, the keys with the card burst and the one-second timer.
#include "frontend/billing/HandOverJournal.h"
#include "frontend/cashier/Cash.h"

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
constexpr int kTimerPeriod = 1000;
// The watcher looks this many passes apart once the screen has opened.
constexpr int kWatchPeriod = 300;

// Fonts by index: key hints, rows and caption, button captions and clock, banner.
constexpr int kFontSizes[4][2] = {{32, 16}, {24, 12}, {20, 10}, {16, 8}};
enum { kHintFont, kRowFont, kKeyFont, kBannerFont };

constexpr UINT kSkinBitmaps[CCash::kSkinSlots] = {130, 137, 138, 139, 140, 141, 145, 148,
                                                  149, 147, 198, 199, 200, 201, 202};
constexpr int kHeaderSkin = 9;

bool OnRecord(const CMemDbf& t) { return t.GetCount() > 0 && !t.IsEof(); }

}  // namespace

CCash::CCash(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), capture_(capture_text) {
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
}

CCash::~CCash() {
  for (CMemDbf* cursor : {&methods_, &spare_, &pay_, &bill_, &feel_, &food_, &paylog_, &bills_, &layout_})
    cursor->Detach();
}

BOOL CCash::LoadResources() {
  for (int i = 0; i < 4; ++i)
    fonts_[i].CreateFont(kFontSizes[i][0], kFontSizes[i][1], 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  for (int slot = 0; slot < kSkinSlots; ++slot) skins_.Load(slot, kSkinBitmaps[slot]);
  return TRUE;
}

// ---- opening and the layout ----

BOOL CCash::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  refresh_period = kWatchPeriod;
  renewal_period = kWatchPeriod;
  selected_ = 1;
  rows_per_page_ = 0;
  pressed_ = 0;
  list_view_ = kBillView;
  search_.clear();
  room_search_.clear();
  methods_.Attach(&images.payment);
  SetTimer(kTimer, kTimerPeriod);
  LoadLayout();
  return TRUE;
}

BOOL CCash::LoadLayout() {
  const bool second = lang_flag.load() != 0;
  layout_.Attach(&images.showuser);
  // Areas a pass took belong to its page; the rest stay empty.
  struct Pass {
    int level;
    SoftKey* areas;
    int count;
    int page;
  } passes[] = {{101, list_, kButtons, kListPage},
                {102, list_ + kButtons, kAreas - kButtons, kListPage},
                {103, pay_areas_, kButtons, kPayPage},
                {104, pay_areas_ + kButtons, kAreas - kButtons, kPayPage}};
  for (const Pass& p : passes) {
    const int taken = LoadSoftKeyPage(layout_, p.level, second, p.areas, p.count);
    for (int n = 0; n < taken; ++n) p.areas[n].page = p.page;
  }
  rows_per_page_ = 0;
  for (int n = 0; n < kAreas; ++n) {
    card_[n].clear();
    // rows_per_page_ counts only the non-button areas coded "BILL". A layout with none leaves it
    // 0, and LoadBillList then fills no rows.
    if (n >= kButtons && list_[n].code == "BILL") ++rows_per_page_;
  }
  page_ = kListPage;
  list_[kCaption].caption = cashtitle.Get();
  // Setting idle_ just past kReloadAfter makes the LoadBillList below reload the day logs at once
  // instead of waiting for the timer.
  idle_ = kReloadAfter + 1;
  LoadBillList();
  return TRUE;
}

// ---- the bill list ----

void CCash::ReloadDayLogs() {
  // An area_list of only spaces is set to empty, so the floor filter below is skipped and every
  // bill is kept.
  if (fieldtext::Trim(area_list.Get()).empty()) area_list = "";
  CProc::LoadFileImage(&images.bill_log, day_path + "\\bill_log.KUV", 0);
  CProc::LoadFileImage(&images.pay_log, day_path + "\\pay_log.KUV", 0);
  bills_.Attach(&images.bill_log);
  paylog_.Attach(&images.pay_log);
  const std::string areas = area_list.Get();
  if (areas.empty()) return;
  bool dropped = false;
  // Bills whose floor_no is not among the area_list codes are deleted from the image. The image is
  // packed once, after the loop, and only if at least one bill was dropped.
  for (bills_.GoTop(); OnRecord(bills_); bills_.Skip(1)) {
    const std::string floor = bills_.GetString("floor_no", false);
    if (!codelist::HasCode(areas, floor)) {
      bills_.Delete();
      dropped = true;
    }
  }
  if (dropped) bills_.Pack();
  bills_.GoTop();
}

// The row's columns are 11 characters wide, as a zero shows: the bill record keeps its
// amounts in wider fields, and their full width would push the payment names off the row.
std::string CCash::ListAmount(CMemDbf& table, const std::string& field) {
  const int64_t value = table.GetMoney(field);
  if (value == 0) return std::string(kAmountWidth, ' ');
  return money::Text(value, kAmountWidth);
}

void CCash::LoadBillList() {
  // The day logs are reloaded only once idle_ has passed kReloadAfter, and idle_ restarts at 0.
  // Otherwise the rows are refilled from the images already loaded.
  if (idle_ > kReloadAfter) {
    // A paid table left settled and a hand-over left half done are finished as met.
    handover::FinishRooms(proc, false);
    ReloadDayLogs();
    idle_ = 0;
  }
  bills_.Attach(&images.bill_log);
  paylog_.Attach(&images.pay_log);
  if (list_page_ < 0) list_page_ = 0;
  // Records are numbered from 1, so with 8 rows per page, list page 2 starts at record 17.
  const int first = list_page_ * rows_per_page_ + 1;
  bills_.Go(first);
  // A page past the last bill goes back to page 0. selected_ is wrapped into 1..rows_per_page_:
  // with 8 rows, 11 becomes 3, and 16 gives 0, which becomes 8.
  if (first > bills_.GetCount()) {
    bills_.GoTop();
    list_page_ = 0;
    if (rows_per_page_ > 0) {
      selected_ %= rows_per_page_;
      if (selected_ == 0) selected_ = rows_per_page_;
    }
  }
  // A layout without rows shows no bills and never pages.
  if (rows_per_page_ == 0) return;
  for (int n = kCaption + 1; n < kAreas; ++n)
    if (list_[n].code == "BILL") FillRow(n);
}

void CCash::FillRow(int n) {
  SoftKey& row = list_[n];
  // Once the bills run out, the row is emptied, and PaintRow then paints only the background
  // behind it.
  if (!OnRecord(bills_)) {
    row.caption.clear();
    row.memo.clear();
    card_[n].clear();
    return;
  }
  int mode = bills_.GetInt("bill_mode");
  // A bill still in mode 0 but naming a void_bill is shown as mode 1, and that mode is also
  // written into the bill_log image record.
  if (mode == 0 && bills_.GetInt("void_bill") > 0) {
    mode = 1;
    bills_.SetString("bill_mode", "1");
  }
  // The row's skin is its mode added to kRowSkin. Mode 0 shows the pay sum and tips, mode 1 "补单->"
  // and mode 2 "消单->", each followed by the void number, name and reason.
  row.show = mode + kRowSkin;
  std::string amounts = ListAmount(bills_, "bill_sum");
  const std::string voidPart = bills_.GetString("void_bill", false) + " " + bills_.GetString("void_name", false) +
                               " " + bills_.GetString("reasonname", false);
  if (row.show == kRowSkin) amounts += ListAmount(bills_, "pay_sum") + ListAmount(bills_, "tips");
  else if (row.show == kRowSkin + 1) amounts += " 补单->" + voidPart;
  else if (row.show == kRowSkin + 2) amounts += " 消单->" + voidPart;

  const std::string billNo = bills_.GetString("bill_no", false);
  std::string names;
  for (paylog_.GoTop(); OnRecord(paylog_); paylog_.Skip(1)) {
    // Only payments of this bill with a positive amount are named. A name already in the text is
    // skipped, and the rest are joined with "/".
    if (paylog_.GetString("bill_no", false) != billNo || paylog_.GetMoney("pay_money") <= 0) continue;
    const std::string name = paylog_.GetString("pay_namc", true);
    if (names.find(name) != std::string::npos) continue;
    names += names.empty() ? name : "/" + name;
  }
  std::string text = billNo + " " + bills_.GetString("bill_time", false).substr(0, 5) + " " +
                     bills_.GetString("room_no", false) + amounts + " " + names + std::string(25, ' ');
  // The 25 spaces pad the text before it is fitted to 63 characters, so cash_name always starts at
  // the same column.
  row.caption = fieldtext::FitText(text, 63) + bills_.GetString("cash_name", false);
  // hide keeps the record number. PaintRow compares it with the selection, and a row click copies
  // it into selected_.
  row.hide = bills_.GetRecNo();
  bills_.Skip(1);
}

// ---- painting ----

void CCash::PaintButton(CDC* dc, const SoftKey& a, bool pressed) {
  skins_.DrawKey(dc, a, pressed);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&fonts_[kKeyFont]);
  // A pressed button shows its caption centred in the whole area and no memo. The raised button
  // puts its caption 5 pixels from the top and its memo at the bottom right in the hint font.
  if (pressed) {
    CRect r = a.Rect();
    dc->DrawText(a.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  CRect r(a.left, a.top + 5, a.right + 1, a.bottom + 1);
  dc->DrawText(a.caption, &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
  if (!a.memo.empty()) {
    dc->SelectObject(&fonts_[kHintFont]);
    CRect m(a.left, a.top, a.right + 1 - 5, a.bottom + 1 - 1);
    dc->DrawText(a.memo, &m, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

void CCash::PaintButtons(CDC* dc, const SoftKey* areas, bool itemView) {
  for (int n = 0; n < kButtons; ++n) {
    const SoftKey& a = areas[n];
    if (a.page != page_) continue;
    // In the item view only "FOOD" buttons are painted, and only those on the current page.
    if (itemView && a.code != "FOOD") continue;
    PaintButton(dc, a, false);
  }
}

void CCash::PaintCaption(CDC* dc) {
  const SoftKey& a = list_[kCaption];
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SelectObject(&fonts_[kRowFont]);
  dc->TextOut(a.left, a.top, a.caption);
}

void CCash::PaintRow(CDC* dc, const SoftKey& a) {
  if (a.caption.empty()) {
    // An empty row is covered with the matching part of background skin 0, which erases any
    // earlier text.
    skins_.Draw(dc, 0, a.left, a.top, a.Width(), a.Height(), a.left, a.top);
    return;
  }
  // In the item view the highlight follows the item position.
  const int marked = list_view_ == kItemView ? item_pos_ : selected_;
  const int skin = a.hide == marked ? kSelectedSkin : a.show;
  skins_.Draw(dc, skin, a.left, a.top, a.Width(), a.Height());
  dc->SetBkMode(TRANSPARENT);
  // Skins numbered below 11 get white text and the rest black.
  dc->SetTextColor(a.show < 11 ? kWhite : kBlack);
  dc->SelectObject(&fonts_[kRowFont]);
  dc->TextOut(a.left, a.top + 2, a.caption);
}

void CCash::PaintBanner(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->SelectObject(&fonts_[kBannerFont]);
  dc->TextOut(75, 5, grpstr.Get());
}

void CCash::DrawBillRows() {
  CClientDC dc(this);
  for (int n = kCaption; n < kAreas; ++n)
    if (list_[n].page == page_ && list_[n].code == "BILL") PaintRow(&dc, list_[n]);
}

void CCash::DrawPage() {
  CClientDC dc(this);
  skins_.Draw(&dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  if (page_ == kListPage) {
    // Unlike OnPaint, this draws no bill rows and no payment panel; callers such as the timer
    // redraw the rows separately.
    PaintButtons(&dc, list_, list_view_ == kItemView);
    PaintCaption(&dc);
  } else {
    PaintButtons(&dc, pay_areas_, false);
  }
  PaintBanner(&dc);
}

// The page stays whole when a prompt closes over it: the payment page repaints its
// buttons and its panel, the list page its rows.
void CCash::OnPaint() {
  CPaintDC dc(this);
  skins_.Draw(&dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  if (page_ == kPayPage) {
    PaintButtons(&dc, pay_areas_, false);
    PaintPanel(&dc);
  } else {
    PaintButtons(&dc, list_, list_view_ == kItemView);
    PaintCaption(&dc);
    for (int n = kCaption + 1; n < kAreas; ++n)
      if (list_[n].page == page_) PaintRow(&dc, list_[n]);
  }
  PaintBanner(&dc);
}

void CCash::DrawHeader() {
  CClientDC dc(this);
  skins_.Draw(&dc, kHeaderSkin, 620, 5, 175, 40);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kWhite);
  dc.SelectObject(&fonts_[kRowFont]);
  dc.TextOut(625, 25, disp_name.Get());
  dc.TextOut(633, 7, station_no.Get());
  dc.SelectObject(&fonts_[kKeyFont]);
  clock_ = proc.GetTimeString();
  dc.TextOut(700, 10, clock_);
}

// ---- timer ----

void CCash::OnTimer(UINT_PTR id) {
  // ended_ stops the timer work after CloseScreen, and ids other than kTimer are ignored.
  if (ended_ || id != kTimer) return;
  // idle_ counts seconds only in the bill view, so the item view never triggers a reload.
  if (list_view_ == kBillView) ++idle_;
  if (idle_ > kReloadAfter) {
    LoadBillList();
    if (page_ == kListPage) DrawBillRows();
  }
  DrawHeader();
}

// ---- mouse ----

void CCash::OnLButtonDown(UINT flags, CPoint point) {
  const SoftKey* areas = PageAreas();
  for (int n = 0; n < kAreas; ++n) {
    const SoftKey& a = areas[n];
    // The first area on the current page with a positive action that holds the point is taken.
    // pressed_ stores its index plus one, so 0 means nothing pressed.
    if (a.page != page_ || a.action <= 0 || !a.Contains(point)) continue;
    if (n < kButtons) {
      CClientDC dc(this);
      PaintButton(&dc, a, true);
    }
    pressed_ = n + 1;
    break;
  }
  // With the faster flag set, the press is handled as a release at once.
  if (pressed_ != 0 && feature.faster.load() != 0) OnLButtonUp(flags, point);
}

void CCash::OnLButtonUp(UINT, CPoint point) {
  if (pressed_ == 0) return;
  const int n = pressed_ - 1;
  // pressed_ is cleared before anything runs, so each press acts only once.
  pressed_ = 0;
  const SoftKey a = PageAreas()[n];
  if (n < kButtons) {
    CClientDC dc(this);
    PaintButton(&dc, a, false);
  }
  if (page_ == kPayPage) {
    // On the payment page every area just runs its key, with no check of where the mouse was
    // released.
    RunCommand(a.key, FALSE);
    return;
  }
  if (list_view_ == kItemView && n >= kCaption) return;
  // Releasing outside the pressed area cancels the press.
  if (!a.Contains(point)) return;
  // An area of another menu level stores that level and its step in the globals, then closes this
  // screen.
  if (a.level != menu_level.load()) {
    menu_level = a.level;
    menu_step = a.action;
    CloseScreen();
    return;
  }
  // A click on a bill row only moves the selection to that record and redraws the rows.
  if (a.action == 1 && a.code == "BILL") {
    selected_ = a.hide;
    DrawBillRows();
    return;
  }
  OnSelectedBill();
  if (a.action == 2 || a.key > 0) RunCommand(a.key, FALSE);
  else if (a.action == 3) proc.PrintShiftReport();
  else if (a.action == 4) proc.ReprintShiftReport();
}

// ---- keys ----

void CCash::OnKeyDown(UINT nChar, UINT, UINT) {
  // Keys go to the card capture first. Keys it takes are not run as commands.
  if (capture_.Key(nChar)) return;
  RunCommand(nChar, TRUE);
}

void CCash::OnOK() {
  // While a burst is under way, with at least two starts seen, Enter ends the capture instead of
  // running command 13.
  if (capture_.starts() >= 2) {
    capture_.End();
    return;
  }
  RunCommand(13, FALSE);
}

void CCash::OnCancel() { RunCommand(27, FALSE); }

BOOL CCash::OnHelpInfo(HELPINFO*) {
  RunCommand(28, FALSE);
  return TRUE;
}

void CCash::CloseScreen() {
  // ended_ makes a second call do nothing, so the timer is killed and the dialog ended only once.
  if (ended_) return;
  ended_ = true;
  KillTimer(kTimer);
  EndDialog(IDOK);
}
