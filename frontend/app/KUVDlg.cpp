#include "frontend/app/KUVDlg.h"

#include <atomic>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/MenuCommands.h"
#include "platform/file/File.h"
#include "platform/ui/Wnd.h"

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
constexpr int kClockPeriod = 1000;
constexpr int kLoginMode = 3;

void CreateSongFont(CFont& font, int height, int width) {
  font.CreateFont(height, width, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
}

void SetMenu(int level, int step) {
  menu_level = level;
  menu_step = step;
}

// The levels of the dispatcher that need an operator and a right (none: any operator).
struct OperatorCommand {
  int level;
  std::atomic<int> OperatorState::*right;
  const char* right_name;
};
constexpr OperatorCommand kOperatorCommands[] = {
    {11, &OperatorState::ganger, "ganger"},   {12, &OperatorState::finish, "finish"},
    {13, &OperatorState::removebill, "removebill"}, {14, &OperatorState::pause_food, "pause_food"},
    {15, nullptr, ""},                         {16, &OperatorState::nocash, "nocash"},
    {17, &OperatorState::prn_bill, "prn_bill"}, {18, nullptr, ""},
    {19, nullptr, ""},                         {20, nullptr, ""},
    {21, nullptr, ""},                         {22, nullptr, ""},
    {23, &OperatorState::room_book, "room_book"},
};

const OperatorCommand* OperatorCommandOf(int level) {
  for (const OperatorCommand& c : kOperatorCommands)
    if (c.level == level) return &c;
  return nullptr;
}

// What each right allows, in both languages, for the refusal.
struct RightName {
  const char* right;
  const char* first;
  const char* second;
};
constexpr RightName kRightNames[] = {
    {"ganger", "转更报表", "print the shift report"},
    {"finish", "清机", "close the day"},
    {"removebill", "消单", "void a bill"},
    {"pause_food", "暂停菜品", "pause a dish"},
    {"nocash", "清脚", "clear a bill's payment"},
    {"prn_bill", "重印帐单", "reprint a bill"},
    {"room_book", "订台", "take bookings"},
};

// The levels that run without an operator (the screens check for one themselves).
bool IsScreenLevel(int level) {
  return level == 1 || level == 2 || level == 3 || level == 4 || level == 5 || level == 8 || level == 9;
}

}  // namespace

CKUVDlg::CKUVDlg(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr), capture_(capture_text) {
  // A pop-up without frame at the screen origin, the whole screen.
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, false);
  icon_.LoadBitmap(128);
}

CKUVDlg::~CKUVDlg() { menu_.Detach(); }

std::string CKUVDlg::MissingRightText(const char* right) {
  const RightName* found = nullptr;
  for (const RightName& r : kRightNames)
    if (std::string(r.right) == right) found = &r;
  const bool second = lang_flag.load() != 0;
  std::string what = found ? (second ? found->second : found->first) : "";
  if (second) return "You have no right to " + what + ".\n(" + right + ")";
  return "您没有" + what + "的权限.\n(" + right + ")";
}

BOOL CKUVDlg::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  SetIcon(&icon_, TRUE);
  SetIcon(&icon_, FALSE);
  CreateSongFont(font16_, 16, 8);
  CreateSongFont(font24_, 24, 12);
  CreateSongFont(font32_, 32, 16);
  const UINT ids[5] = {kBackground, kExitPressed, kKeyPressed, kKey, kExitKey};
  for (int i = 0; i < 5; ++i) bitmaps_[i].LoadBitmap(ids[i]);

  label_field_ = lang_flag.load() == 1 ? "soft_name" : "soft_namc";

  keys_.clear();
  if (LastErrorCode() == 0) {
    menu_.Attach(&images.system);
    const int count = menu_.GetCount();
    for (int n = 1; n <= count; ++n) {
      menu_.Go(n);
      keys_.push_back({n, menu_.GetInt("soft_x0"), menu_.GetInt("soft_y0"), menu_.GetInt("soft_x1"),
                       menu_.GetInt("soft_y1")});
    }
  }

  CSize exitSize(kKeyWidth, kKeyHeight);
  if (bitmaps_[2].IsLoaded()) exitSize = bitmaps_[2].GetSize();
  exit_area_ = CRect(kExitLeft, kExitTop, kExitLeft + exitSize.cx, kExitTop + exitSize.cy);
  screen_area_ = CRect(0, 0, kScreenWidth, kScreenHeight);

  // The station's start command opens its screen before the menu is ever seen.
  if (menu_level.load() > 0 && menu_step.load() > 0) RunMenuCommand();

  if (!closed_) {
    timer_ready_ = true;
    SetTimer(kClockTimer, kClockPeriod);
  }
  return TRUE;
}

// ---- painting ----

std::string CKUVDlg::KeyCaption() { return menu_.GetString(label_field_, true); }

void CKUVDlg::DrawKey(CDC* dc, int n, bool pressedLook) {
  const MenuKey& k = keys_[static_cast<size_t>(n - 1)];
  menu_.Go(k.record);
  const std::string caption = KeyCaption();
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&font24_);
  if (pressedLook) {
    // The size of the normal picture, so that releasing the key leaves no pressed edge.
    CProc::DrawBitmap(k.x0, k.y0, k.x1 - k.x0, k.y1 - k.y0, dc, &bitmaps_[2], 0, 0);
    CRect r(k.x0, k.y0, k.x1 + 1, k.y1 + 1);
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    CProc::DrawBitmap(k.x0, k.y0, k.x1 - k.x0, k.y1 - k.y0, dc, &bitmaps_[3], 0, 0);
    CRect r(k.x0, k.y0, k.x1, k.y1 - 5);
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CKUVDlg::DrawExitKey(CDC* dc, bool pressedLook) {
  CProc::DrawBitmap(exit_area_.left, exit_area_.top, exit_area_.Width(), exit_area_.Height(), dc,
                    &bitmaps_[pressedLook ? 1 : 4], 0, 0);
  // Our skins carry no text, so the key names itself in both looks.
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&font24_);
  CRect r = exit_area_;
  dc->DrawText(clostr.Get(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CKUVDlg::OnPaint() {
  CPaintDC dc(this);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(TRANSPARENT);
  CProc::DrawBitmap(0, 0, kScreenWidth, kScreenHeight, &dc, &bitmaps_[0], 0, 0);
  for (int n = 1; n <= KeyCount(); ++n) DrawKey(&dc, n, false);
  DrawExitKey(&dc, false);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&font16_);
  dc.TextOut(100, 580, ltdstr.Get());
  dc.SelectObject(&font32_);
  dc.TextOut(75, 5, grpstr.Get());
}

void CKUVDlg::DrawClock() {
  CClientDC dc(this);
  dc.SelectObject(&font16_);
  dc.SetTextColor(kWhite);
  dc.SetBkMode(OPAQUE);
  dc.SetBkColor(kClockBack);
  const int error = LastErrorCode();
  dc.TextOut(640, 580, error != 0 ? CProc::GetFileErrorText(error) : date_text.Get() + " " + week_text.Get());
  const std::string now = proc.GetTimeString();
  status_text = now;
  dc.TextOut(20, 580, now);
}

void CKUVDlg::OnTimer(UINT_PTR id) {
  if (id != kClockTimer || !timer_ready_) return;
  DrawClock();
  // A capture that went quiet for a whole tick was no card: stray Shift presses must
  // not swallow the keys of a later swipe.
  if (capture_.starts() != 0 && !capture_keys_since_tick_) capture_.End();
  capture_keys_since_tick_ = false;
}

// ---- mouse ----

void CKUVDlg::OnLButtonDown(UINT flags, CPoint point) {
  if (exit_area_.PtInRect(point)) {
    CClientDC dc(this);
    DrawExitKey(&dc, true);
    pressed_ = -1;
    return;
  }
  if (screen_area_.PtInRect(point)) {
    for (int n = 1; n <= KeyCount(); ++n) {
      if (!keys_[static_cast<size_t>(n - 1)].Contains(point)) continue;
      CClientDC dc(this);
      DrawKey(&dc, n, true);
      pressed_ = n;
      return;
    }
    pressed_ = 0;
  }
  CBitmapDialog::OnLButtonDown(flags, point);
}

void CKUVDlg::OnLButtonUp(UINT flags, CPoint point) {
  if (exit_area_.PtInRect(point)) {
    pressed_ = 0;
    closed_ = true;
    EndDialog(IDOK);
    return;
  }
  const int key = pressed_;
  pressed_ = 0;
  if (key == -1) {
    CClientDC dc(this);
    DrawExitKey(&dc, false);
    return;
  }
  if (key >= 1 && key <= KeyCount()) {
    {
      CClientDC dc(this);
      DrawKey(&dc, key, false);
    }
    menu_.Go(keys_[static_cast<size_t>(key - 1)].record);
    SetMenu(menu_.GetInt("sys_func"), menu_.GetInt("sys_proc"));
    KillTimer(kClockTimer);
    RunMenuCommand();
    if (!closed_) SetTimer(kClockTimer, kClockPeriod);
    SetMenu(0, 0);
  }
  CBitmapDialog::OnLButtonUp(flags, point);
}

// ---- card swipe ----

void CKUVDlg::OnKeyDown(UINT nChar, UINT, UINT) {
  capture_keys_since_tick_ = true;
  capture_.Key(nChar);
}

void CKUVDlg::OnOK() {
  if (capture_.starts() >= 2) {
    const std::string digits = CardCapture::CardNumber(capture_.keys());
    if (!digits.empty()) proc.OperatorLogin(digits, "", true);
  }
  // Enter ends every capture, a lone Shift's too.
  capture_.End();
}

void CKUVDlg::OnCancel() {}

// ---- the dispatcher ----

void CKUVDlg::RunMenuCommand() {
  while (menu_level.load() > 0)
    if (!RunRound()) break;
}

// The table map and the ordering screen name the next screen before they close; one
// closed from outside (the window kit ending it) names none and would only be opened
// again, for ever.
bool CKUVDlg::LeftUnnamed(int level, int step) {
  return menu_level.load() == level && menu_step.load() == step;
}

bool CKUVDlg::TakeEndedByKit() {
  const bool ended = ended_by_kit_;
  ended_by_kit_ = false;
  return ended;
}

bool CKUVDlg::RunRound() {
  const int level = menu_level.load();
  const int step = menu_step.load();
  switch (level) {
    case 1:
      if (step == 0 || step == 1) {
        menu_step = 1;
        // A table map that cannot be built would be asked for again at once, for ever.
        if (OpenTableMap()) return false;
        return !LeftUnnamed(1, 1);
      }
      break;
    case 2:
      if (step != 1 || OpenBillView()) SetMenu(1, 1);
      // The bill view refreshes by closing: left at level 2, step 1 it opens again.
      return !TakeEndedByKit();
    case 3:
      if (step != 1 || OpenOrdering())
        SetMenu(2, 1);
      else if (LeftUnnamed(3, 1))
        return false;
      return true;
    case 4:
      OpenCashier();
      SetMenu(1, 1);
      return true;
    case 5:
      if (step == 1) {
        menu_level = 2;
        OpenBillView();
        if (TakeEndedByKit()) return false;
      }
      SetMenu(4, 1);
      return true;
    case 8:
      if (step == 1) OpenPrintMonitor();
      SetMenu(1, 1);
      return true;
    case 9:
      RunBackOffice();
      SetMenu(0, 0);
      return false;
    default:
      break;
  }

  if (!IsScreenLevel(level)) {
    if (oper.logged_in.load() == 0 && !AskLogin()) return false;
    if (const OperatorCommand* command = OperatorCommandOf(level)) {
      // A missing right ends the command with a message; stepping down from here
      // would run another command (the day close for someone allowed only to void).
      if (command->right != nullptr && (oper.*(command->right)).load() == 0) {
        ShowText(MissingRightText(command->right_name));
        return false;
      }
      RunOperatorCommand(level);
      return false;
    }
  }

  // No row for this level: walk down.
  SetMenu(level - 1, step - 1);
  return true;
}

bool CKUVDlg::RunOperatorCommand(int level) {
  switch (level) {
    case 11: ShiftReport(); break;
    case 12: DayClose(); break;
    case 13: VoidSettledBill(); break;
    case 14: PauseDish(); break;
    case 15: ChooseArea(); break;
    case 16: ClearPayment(); break;
    case 17: ReprintSettledBill(); break;
    case 18: FloorList(); break;
    case 19: ChoosePeriod(); break;
    case 20:
      if (ChangeShop() != 0) {
        ShowText("单位切换出现错误,\n请关机再开.");
        closed_ = true;
        EndDialog(IDOK);
      }
      proc.Logout();
      break;
    case 21: ShowBox("设定日期!"); break;
    case 22: ShowBox("查单!"); break;
    case 23:
      if (menu_step.load() == 1) OpenBooking();
      SetMenu(0, 1);
      break;
    default: return false;
  }
  return true;
}

// ---- the commands ----

void CKUVDlg::ShiftReport() { proc.PrintShiftReport(); }

void CKUVDlg::DayClose() { menucommand::CloseDay(proc); }
void CKUVDlg::VoidSettledBill() { menucommand::VoidSettledBill(proc); }

void CKUVDlg::PauseDish() { proc.PauseFood(); }
void CKUVDlg::ChooseArea() { proc.SelectArea(); }

void CKUVDlg::ClearPayment() { menucommand::ClearPayment(proc); }

void CKUVDlg::ReprintSettledBill() { proc.ReprintBill(""); }

void CKUVDlg::FloorList() { menucommand::FloorList(proc); }

void CKUVDlg::ChoosePeriod() { proc.SelectPeriod(); }
int CKUVDlg::ChangeShop() { return proc.SelectShop(); }

bool CKUVDlg::AskLogin() {
  CLogin dlg(this);
  dlg.prompt_mode = kLoginMode;
  dlg.message_text = "输入用名和密码.";
  dlg.DoModal();
  return oper.logged_in.load() != 0;
}

void CKUVDlg::ShowText(const std::string& text) { proc.ShowMessage(text); }
void CKUVDlg::ShowBox(const std::string& text) { MessageBox(text); }
