// The bill view's presses, keys and card swipes: leaving for a lower level, selecting
// a row, paging, Enter and Esc, and the staff card that logs an operator in.
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Session.h"
#include "frontend/core/StationIdentity.h"

namespace {

enum Key : UINT { kEnter = 13, kEsc = 27, kSlash = 47 };

}  // namespace

void CRvw::OnLButtonDown(UINT flags, CPoint point) {
  idle_seconds_ = 0;
  for (int slot = 0; slot < kAreas; ++slot) {
    const SoftKey& a = areas_[slot];
    if (a.page != page_ || a.action <= 0 || !a.Contains(point)) continue;
    pressed_ = slot + 1;
    if (slot < kTitleSlot) {
      CClientDC dc(this);
      PaintPageArea(&dc, slot, true);
    }
    break;
  }
  if (feature.faster.load() != 0) OnLButtonUp(flags, point);
}

void CRvw::OnLButtonUp(UINT, CPoint point) {
  idle_seconds_ = 0;
  if (pressed_ == 0) return;
  const int slot = pressed_ - 1;
  pressed_ = 0;
  if (slot < kTitleSlot) {
    CClientDC dc(this);
    PaintPageArea(&dc, slot, false);
  }
  const SoftKey& a = areas_[slot];
  if (!a.Contains(point)) return;
  if (a.level < menu_level.load()) {
    menu_level = a.level;
    menu_step = a.action;
    ReturnUnsentQuota();
    CloseScreen();
    return;
  }
  if (slot == kNextPageSlot) {
    NextPage();
    return;
  }
  if (IsOrderRow(slot) && a.action == 1 && !a.caption.empty() &&
      (feature.account.load() == 0 || account_shown_ == 0)) {
    selected_ = a.hide;
    RepaintList();
  }
}

void CRvw::OnKeyDown(UINT nChar, UINT, UINT) {
  swipe_ticks_ = 0;
  if (capture_.Key(nChar)) return;
  HandleKey(nChar, TRUE);
}

void CRvw::HandleKey(UINT key, BOOL) {
  idle_seconds_ = 0;
  message_.clear();
  switch (key) {
    case kEnter:
    case kSlash:
      CloseScreen();
      break;
    case kEsc:
      menu_level = 1;
      menu_step = 0;
      ReturnUnsentQuota();
      CloseScreen();
      break;
    default:
      break;
  }
}

void CRvw::OnOK() {
  if (capture_.starts() <= 1) {
    capture_.Reset();
    HandleKey(kEnter, FALSE);
    return;
  }
  const std::string card = CardCapture::CardNumber(capture_.End());
  if (oper.cash_mode.load() == 0 && !card.empty()) {
    proc.OperatorLogin(card, "", true);
    if (oper.logged_in.load() != 0) {
      oper.cash_mode = 0;
      CloseScreen();
    }
  }
}

void CRvw::OnCancel() { HandleKey(kEsc, FALSE); }
