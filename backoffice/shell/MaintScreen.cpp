#include "backoffice/shell/MaintScreen.h"

#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"

namespace bex {

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
constexpr int kCaptionFont = 2;  // 20 by 10
constexpr int kListFont = 1;     // 16 by 8
constexpr int kTitleFont = 4;    // 32 by 16
constexpr UINT kEnter = 13, kEsc = 27, kFirstPageKey = 28;

}  // namespace

const ScreenPage* ScreenRow::Page(int page) const {
  for (const ScreenPage& p : pages)
    if (p.page == page) return &p;
  return nullptr;
}

CMaintScreen::CMaintScreen(const ScreenRow& row, CWnd* parent)
    : CBitmapDialog(row.template_id, parent, nullptr, 0, 0, nullptr), row_(row) {
  // An empty pop-up without frame or caption over the whole screen.
  RegisterDialogTemplate(row.template_id, kScreenWidth, kScreenHeight, true);
}

CMaintScreen::~CMaintScreen() = default;

int CMaintScreen::page() const { return state().menu_level; }

bool CMaintScreen::MayWrite() const { return row_.write_right != nullptr && state().oper.*row_.write_right != 0; }

BOOL CMaintScreen::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  // A Shift pressed by hand before the screen opened is no part of its keys.
  EndLoneCapture();
  proc.tick_state = -1;
  proc.CreateSkinFonts();
  proc.LoadSkinBitmaps();
  const int first = row_.first_page();
  state().menu_level = first;
  ViewState& v = proc.view;
  v.paging = {};
  for (int i = 0; i < ViewState::kSelections; ++i) v.selection[static_cast<size_t>(i)] = row_.selections[static_cast<size_t>(i)] ? row_.selections[static_cast<size_t>(i)] : "";
  v.last_selection = row_.last_selection ? row_.last_selection : v.selection[0];
  proc.LoadSoftKeys(first);
  proc.LoadSecondSoftKeys(row_.pages.front().group);
  ShowView(first, true);
  SetTimer(kClockTimer, kFirstTick);
  proc.SayDamagedTables(row_.tables);
  return TRUE;
}

// ---------------- painting ----------------

// The paint draws the full background skin over the whole screen first: no erase under
// it, unless the skin is missing or smaller than the screen.
BOOL CMaintScreen::OnEraseBkgnd(CDC* dc) {
  const CBitmap* full = proc.skins.Get(0);
  if (full != nullptr && full->GetSize().cx >= kScreenWidth && full->GetSize().cy >= kScreenHeight) return TRUE;
  return CBitmapDialog::OnEraseBkgnd(dc);
}

void CMaintScreen::OnPaint() {
  CPaintDC dc(this);
  proc.DrawSkin(&dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(proc.Font(kTitleFont));
  dc.TextOut(20, 5, state().title);
  PaintKeys(&dc);
  PaintAreas(&dc, row_.repaint_last ? proc.view.last_selection : proc.view.selection[0]);
  PaintExtra(&dc);
}

void CMaintScreen::PaintKeys(CDC* dc) {
  for (int i = 0; i < CProc::kFirstGroup; ++i)
    if (proc.slots[static_cast<size_t>(i)].page == proc.window_level) proc.DrawSlot(dc, i, false, kCaptionFont);
}

void CMaintScreen::PaintAreas(CDC* dc, const std::string& highlight) {
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(proc.Font(kListFont));
  for (int i = CProc::kFirstGroup; i < 2 * CProc::kFirstGroup; ++i) {
    const SoftKey& k = proc.slots[static_cast<size_t>(i)];
    if (k.page != proc.window_level) continue;
    if (k.caption.empty()) {
      // An area without text shows the background at its own place.
      proc.DrawSkin(dc, 0, k.left, k.top, k.Width(), k.Height(), k.left, k.top);
      continue;
    }
    const std::string& key = proc.slot_texts[static_cast<size_t>(i)].line_key;
    // A line without a key (the header, a cleared line) is never the one chosen.
    proc.DrawSkin(dc, !key.empty() && key == highlight ? kHighlightSkin : k.show, k.left, k.top, k.Width(), k.Height());
    dc->TextOut(k.left, k.top + 3, k.caption);
  }
}

void CMaintScreen::PaintCommandKeys() {
  if (!IsWindow()) return;
  CClientDC dc(this);
  proc.DrawSkin(&dc, 0, 0, 40, kScreenWidth, 550, 0, 40);
  PaintKeys(&dc);
}

void CMaintScreen::PaintListAreas() { PaintListAreasMarking(proc.view.selection[0]); }

void CMaintScreen::PaintListAreasMarking(const std::string& key) {
  if (!IsWindow()) return;
  CClientDC dc(this);
  PaintAreas(&dc, key);
}

// ---------------- clock ----------------

void CMaintScreen::DrawClock() {
  proc.tick_state = 1;
  CClientDC dc(this);
  proc.DrawClock(&dc);
  proc.tick_state = 0;
}

void CMaintScreen::OnTimer(UINT_PTR id) {
  if (id != kClockTimer) return;
  if (proc.tick_state == -1) {
    proc.tick_state = 0;
    KillTimer(kClockTimer);
    SetTimer(kClockTimer, kClockPeriod);
    if (row_.paint_on_first_tick) {
      PaintCommandKeys();
      PaintListAreas();
    }
  }
  // A Shift pressed by hand, quiet for a tick, ends its capture; its keys would be
  // commands that edit, so they are dropped. While a prompt is in front, it is the
  // prompt's.
  if (!busy_) capture_.Tick();
  if (proc.tick_state == 0) DrawClock();
}

// ---------------- mouse ----------------

void CMaintScreen::OnLButtonDown(UINT, CPoint point) { proc.PressAt(this, point, kCaptionFont); }

void CMaintScreen::OnLButtonUp(UINT, CPoint point) {
  const int slot = proc.Release(this, kCaptionFont);
  if (slot < 0) return;
  const SoftKey key = proc.slots[static_cast<size_t>(slot)];
  if (slot > CProc::kFirstGroup) {
    // A list line: the page's rule stores its key (the header area stores nothing).
    if (const ScreenPage* p = row_.Page(page())) {
      const std::string value = p->row_code ? key.code : proc.slot_texts[static_cast<size_t>(slot)].line_key;
      if (!(p->refuse_empty && value.empty())) {
        Selection(p->selection) = value;
        if (p->also_last) proc.view.last_selection = value;
        if (p->marking) PaintListAreasMarking(value);
        else PaintListAreas();
      }
    }
  }
  if (key.Contains(point) && key.key > 0) HandleKey(static_cast<UINT>(key.key), FALSE);
  proc.pressed_slot = 0;
}

// ---------------- keyboard ----------------

void CMaintScreen::OnKeyDown(UINT nChar, UINT, UINT) {
  if (capture_.Key(nChar)) return;
  HandleKey(nChar, TRUE);
}

void CMaintScreen::OnOK() {
  std::string keys;
  // A swipe is swallowed whole; a Shift pressed by hand ends here, its keys dropped.
  if (capture_.Enter(&keys) == CaptureWatch::Ended::kSwipe) return;
  HandleKey(kEnter, FALSE);
}

void CMaintScreen::OnCancel() { HandleKey(kEsc, FALSE); }

// ---------------- dispatch ----------------

void CMaintScreen::HandleKey(UINT key, BOOL fromKeyboard) {
  if (fromKeyboard) {
    if (key >= 96 && key <= 105) key -= 48;
    else if (key == 106) key = 42;
    else if (key == 107 && !row_.plus_keeps_code) key = 43;
  }
  if (key == kEsc) {
    EndDialog(IDCANCEL);
    return;
  }
  const ScreenPage* here = row_.Page(page());
  const bool branch = here != nullptr && here->branch;
  if (key == kFirstPageKey && !branch) {
    if (page() != row_.first_page()) TurnTo(row_.first_page());
    return;
  }
  for (const auto& [code, target] : row_.page_keys) {
    if (code != key || branch) continue;
    if (page() != target) TurnTo(target);
    return;
  }
  busy_ = true;
  const Redraw redraw = Command(key);
  busy_ = false;
  Repaint(redraw);
}

void CMaintScreen::Repaint(Redraw redraw) {
  if (redraw == Redraw::kNotListed || redraw == Redraw::kNone) return;
  ShowView(page(), false);
  if (redraw == Redraw::kKeysAndList || redraw == Redraw::kKeysAndMarking) PaintCommandKeys();
  const ScreenPage* p = row_.Page(page());
  if ((redraw == Redraw::kMarking || redraw == Redraw::kKeysAndMarking) && p)
    PaintListAreasMarking(Selection(p->selection));
  else PaintListAreas();
}

void CMaintScreen::TurnTo(int target) {
  const ScreenPage* p = row_.Page(target);
  if (!p) return;
  State& s = state();
  EnterPage(target);
  s.menu_level = target;
  s.menu_step = 1;
  proc.LoadSoftKeys(target);
  proc.LoadSecondSoftKeys(p->group);
  ShowView(target, true);
  PaintCommandKeys();
  PaintListAreasMarking(p->highlight == ScreenPage::kLast ? proc.view.last_selection : Selection(p->highlight));
}

CMaintScreen::Redraw CMaintScreen::Command(UINT) { return Redraw::kNotListed; }
void CMaintScreen::ShowView(int, bool) {}
void CMaintScreen::EnterPage(int) {}

}  // namespace bex
