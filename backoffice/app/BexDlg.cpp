#include "backoffice/app/BexDlg.h"

#include "backoffice/menu/Foodcard.h"
#include "backoffice/people/Leaguer.h"
#include "backoffice/people/Manager.h"
#include "backoffice/people/Room.h"
#include "backoffice/people/System.h"
#include "backoffice/people/Worker.h"
#include "backoffice/report/ReportDlg.h"
#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"

namespace bex {

namespace {

constexpr int kFirstTick = 100;
constexpr int kClockPeriod = 1000;

// Runs a screen modally when the right is held, the menu level at level (when above
// 0) while it runs and 0 afterwards.
template <class Screen, class... Args>
bool RunScreen(int right, int level, Args... args) {
  if (right == 0) return false;
  if (level > 0) state().menu_level = level;
  Screen screen(args...);
  screen.DoModal();
  state().menu_level = 0;
  return true;
}

// The report dialog in the mode of the key's function code.
class CModeReportDlg : public CReportDlg {
 public:
  explicit CModeReportDlg(int code) { mode = code; }
};

}  // namespace

CBexDlg::CBexDlg(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr) {
  // A centred pop-up without frame, the whole screen.
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, true);
  icon_.LoadBitmap(128);
}

CBexDlg::~CBexDlg() = default;

BOOL CBexDlg::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  SetIcon(&icon_, TRUE);
  SetIcon(&icon_, FALSE);
  proc.CreateSkinFonts();
  proc.LoadSkinBitmaps();
  proc.LoadSoftKeys(kMainPage);
  state().menu_level = 0;
  proc.tick_state = -1;
  SetTimer(kClockTimer, kFirstTick);
  return TRUE;
}

int CBexDlg::CaptionFont() const { return state().menu_level == 0 ? 3 : 2; }

void CBexDlg::OnPaint() {
  CPaintDC dc(this);
  proc.PaintPage(&dc, CaptionFont());
}

void CBexDlg::OnTimer(UINT_PTR id) {
  if (id != kClockTimer) return;
  if (proc.tick_state == -1) {
    proc.tick_state = 0;
    SetTimer(kClockTimer, kClockPeriod);
    // Nobody works here without logging in; a cancelled login ends the program.
    behind_ = true;
    const bool in = state().oper.logged_in != 0 || proc.LoginLoop();
    behind_ = false;
    if (!in) {
      EndDialog(IDCANCEL);
      return;
    }
    Invalidate();
  }
  // A one-start capture quiet for a whole tick was a Shift typed by hand; while the
  // login or a screen is in front, the capture is theirs.
  if (!behind_)
    if (auto keys = capture_.Tick()) ReplayKeys(*keys);
  if (proc.tick_state == 0) proc.DrawClock(this);
}

void CBexDlg::ReplayKeys(const std::string& keys) {
  for (char c : keys) RunFunction(static_cast<unsigned char>(c), TRUE);
}

void CBexDlg::OnLButtonDown(UINT, CPoint point) { proc.PressAt(this, point, CaptionFont()); }

void CBexDlg::OnLButtonUp(UINT, CPoint point) {
  const int slot = proc.Release(this, CaptionFont());
  if (slot < 0) return;
  const SoftKey& key = proc.slots[static_cast<size_t>(slot)];
  if (key.Contains(point) && key.key >= 1) RunFunction(static_cast<UINT>(key.key), FALSE);
  proc.pressed_slot = 0;
}

void CBexDlg::OnKeyDown(UINT nChar, UINT, UINT) {
  if (capture_.Key(nChar)) return;
  RunFunction(nChar, TRUE);
}

void CBexDlg::OnOK() {
  std::string keys;
  const CaptureWatch::Ended ended = capture_.Enter(&keys);
  // A card swipe does nothing on the main menu.
  if (ended == CaptureWatch::Ended::kSwipe) return;
  if (ended == CaptureWatch::Ended::kLone) ReplayKeys(keys);
  RunFunction(13, FALSE);
}

void CBexDlg::OnCancel() { RunFunction(27, FALSE); }

void CBexDlg::RunFunction(UINT key, BOOL fromKeyboard) {
  if (fromKeyboard) {
    if (key >= 96 && key <= 105) key -= 48;
    else if (key == 106) key = 42;
    else if (key == 107) key = 43;
  }
  if (state().menu_level != 0) return;
  if (key == 27) {
    EndDialog(IDCANCEL);
    return;
  }
  // The key released decides, not the key code: the keyboard opens nothing.
  const int pressed = proc.pressed_slot;
  if (pressed < 1) return;
  const SoftKey& k = proc.slots[static_cast<size_t>(pressed - 1)];
  if (k.action != 1) return;
  const Operator& o = state().oper;
  const int code = k.level;
  // A missing right does nothing, silently.
  bool ran = false;
  behind_ = true;
  switch (code) {
    case 11: ran = RunScreen<CFoodcard>(o.food_read, code); break;
    case 21: ran = RunScreen<CLeaguer>(o.leag_read, code); break;
    case 31: ran = RunScreen<CWorker>(o.staff_read, code); break;
    case 41: ran = RunScreen<CManager>(o.bexe_read, code); break;
    case 51: ran = RunScreen<CRoom>(o.room_read, code); break;
    case 81: ran = RunScreen<CSystem>(o.sys_read, code); break;
    default:
      // The reports leave the menu level at 0.
      if (code >= 91 && code <= 99) ran = RunScreen<CModeReportDlg>(o.rept_read, 0, code);
  }
  if (ran) Invalidate();
  behind_ = false;
}

}  // namespace bex
