// The bill view's presses, keys and card swipes: which soft key a press or a key code
// reaches, the log-in on the spot, and the keyboard's own keys.
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Login.h"

namespace {

// HandleKey compares key codes against these values after MapKeyboardKey has mapped them.
enum Key : UINT {
  kClearTyped = 10, kEnter = 13, kEsc = 27, kHelpKey = 28, kPlus = 43, kStar = 42, kMinus = 45, kPoint = 46,
  kSlash = 47, kSemicolon = 59, kEquals = 61, kRubout = 127,
};

bool LoggedIn() { return oper.logged_in.load() != 0; }
bool Paying() { return oper.cash_mode.load() != 0; }

// The keyboard's codes as the commands take them: the keypad's digits, '/', '*' and '.'.
UINT MapKeyboardKey(UINT vk) {
  // For example, 96 becomes 48 ('0') and 105 becomes 57 ('9'). 191 and 111 give slash, 106 gives
  // star, and 109 and 114 give point.
  if (vk >= 96 && vk <= 105) return vk - 48;
  switch (vk) {
    case 191:
    case 111: return kSlash;
    case 106: return kStar;
    case 109:
    case 114: return kPoint;
    default: return vk;
  }
}

}  // namespace

// A press only records which slot was hit, as slot + 1 in pressed_ with 0 meaning none, and the
// release does the work. With the faster feature the release is handled at once, at the press
// point.
void CRvw::OnLButtonDown(UINT flags, CPoint point) {
  idle_seconds_ = 0;
  for (int slot = 0; slot < kAreas; ++slot) {
    const SoftKey& a = areas_[slot];
    // Only areas on the current page with a positive action can be pressed.
    if (a.page != page_ || a.action <= 0 || !a.Contains(point)) continue;
    pressed_ = slot + 1;
    if (slot < kTitleSlot) {
      CClientDC dc(this);
      PaintPageArea(&dc, slot, true);
    }
    break;
  }
  idle_seconds_ = 0;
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
  const SoftKey a = areas_[slot];  // a command may load the page anew
  if (!a.Contains(point)) return;
  // A key from a shallower level leaves for it and returns unsent quota, unless the payment lines
  // fail to save.
  if (a.level < menu_level.load()) {
    if (!KeepPaymentLines()) return;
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
  bool reopen = false;
  // Without a logged-in operator, the log-in comes before the command. cash_mode is reset, so the
  // command runs as a bill command.
  if (slot < kNextPageSlot && !LoggedIn()) {
    CLogin dlg(this);
    dlg.prompt_mode = 3;
    dlg.message_text = "输入用名和密码.";
    dlg.DoModal();
    // The screen reopens in the new operator's state once the command has run.
    reopen = LoggedIn();
    oper.cash_mode = 0;
  }
  // Pressing an order row selects its line, unless the account view is showing while the account
  // feature is on.
  if (IsOrderRow(slot) && a.action == 1 && !a.caption.empty() &&
      (feature.account.load() == 0 || account_shown_ == 0)) {
    selected_ = a.hide;
    RepaintList();
  }
  if (LoggedIn()) {
    if (Paying()) RunPaymentCommand(a, false);
    else RunBillCommand(a);
  }
  if (reopen) CloseScreen();
}

void CRvw::OnKeyDown(UINT nChar, UINT, UINT) {
  swipe_ticks_ = 0;
  // capture_ takes the keys of a card swipe first, and those keys reach no command.
  if (capture_.Key(nChar)) return;
  HandleKey(nChar, TRUE);
}

void CRvw::HandleKey(UINT key, BOOL fromKeyboard) {
  idle_seconds_ = 0;
  message_.clear();
  if (fromKeyboard) key = MapKeyboardKey(key);
  // While paying, '.' hands over, and other keys run the first slot whose key matches as a payment
  // command. Keys with no match are ignored.
  if (Paying()) {
    if (key == kPoint) {
      if (oper.cashed.load() != 0) Run("handover", [this] { SettleAtCashPoint(); });
      return;
    }
    for (int slot = 0; slot < kAreas; ++slot) {
      const SoftKey& a = areas_[slot];
      if (a.key != static_cast<int>(key)) continue;
      if (oper.cash.load() != 0) RunPaymentCommand(SoftKey(a), true);
      return;
    }
    return;
  }
  if (key == kPoint) {
    if (oper.check_bill.load() != 0) SettleIfAllSent();
    return;
  }
  switch (key) {
    case kClearTyped:
      typed_.clear();
      message_ = typed_;
      break;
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
    case kHelpKey:
      message_.clear();  // the bill view has no help text
      break;
    case kPlus:
    case kSemicolon:
    case kMinus:
    case kEquals:
      message_ = typed_;
      break;
    case kRubout:
      if (!typed_.empty()) typed_.pop_back();
      message_ = typed_;
      break;
    default:
      // Digits add to typed_, and message_ echoes what has been typed.
      if (key >= '0' && key <= '9') {
        typed_ += static_cast<char>(key);
        message_ = typed_;
      }
      break;
  }
}

void CRvw::OnOK() {
  // With at most one capture start, OK counts as a plain Enter.
  if (capture_.starts() <= 1) {
    capture_.Reset();
    HandleKey(kEnter, FALSE);
    return;
  }
  const std::string card = CardCapture::CardNumber(capture_.End());
  // A card logs in only outside payment, and a successful log-in closes the screen so it reopens
  // for that operator.
  if (!Paying() && !card.empty()) {
    proc.OperatorLogin(card, "", true);
    if (LoggedIn()) {
      oper.cash_mode = 0;
      CloseScreen();
    }
  }
}

void CRvw::OnCancel() { HandleKey(kEsc, FALSE); }

void CRvw::OnHelp() { HandleKey(kHelpKey, FALSE); }
