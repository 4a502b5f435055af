#pragma once
// CKUVDlg: the front end's main window. A full-screen menu whose keys are the records
// of system.KUV; it shows the clock, takes a staff card swipe as a log-in and starts
// the back office. Every screen of the front end is opened from its dispatcher,
// RunMenuCommand, which runs the program-wide menu level and menu step: a key sets
// them from its record, and each screen sets them before it closes to name the next.
#include <string>
#include <vector>

#include "common/core/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/CardCapture.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "storage/MemDbf.h"

class CKUVDlg : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 102;
  static constexpr UINT_PTR kClockTimer = 1;
  // Skin bitmaps.
  static constexpr UINT kBackground = 130, kExitPressed = 131, kKeyPressed = 132, kKey = 133, kExitKey = 134;
  // The exit area takes the size of the pressed key picture (right and bottom outside).
  static constexpr int kExitLeft = 675, kExitTop = 500, kKeyWidth = 104, kKeyHeight = 68;
  static constexpr COLORREF kClockBack = RGB(10, 39, 122);

  // One menu key: its system.KUV record and rectangle (edges included).
  struct MenuKey {
    int record = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Contains(CPoint p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  };

  explicit CKUVDlg(CWnd* parent = nullptr);
  ~CKUVDlg() override;

  BOOL OnInitDialog() override;
  // Enter completes a card swipe and never closes the window; Esc does nothing.
  void OnOK() override;
  void OnCancel() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}

  // Runs screens and commands while the menu level is above 0.
  void RunMenuCommand();

  // ---- screen openers: TRUE when the screen was refused or could not be built ----
  virtual BOOL OpenTableMap();
  virtual BOOL OpenBillView();
  virtual BOOL OpenOrdering();
  // Starts the back office and waits until it ends.
  virtual void RunBackOffice();
  virtual void OpenCashier();
  virtual BOOL OpenPrintMonitor();
  virtual BOOL OpenBooking();

  // The back office's program file: beside the front end.
  std::string BackOfficePath() const;

  // ---- what tests read ----
  int KeyCount() const { return static_cast<int>(keys_.size()); }
  const MenuKey& Key(int n) const { return keys_[static_cast<size_t>(n - 1)]; }
  int pressed() const { return pressed_; }
  int burst_count() const { return capture_.starts(); }

  // The text naming a right the operator lacks (the right's field name in brackets).
  static std::string MissingRightText(const char* right);

  CProc proc;

 protected:
  // ---- the commands of the levels that need an operator; tests replace them ----
  virtual void ShiftReport();       // 11
  virtual void DayClose();          // 12: backup, then the end of day
  virtual void VoidSettledBill();   // 13
  virtual void PauseDish();         // 14
  virtual void ChooseArea();        // 15
  virtual void ClearPayment();      // 16
  virtual void ReprintSettledBill();  // 17
  virtual void FloorList();         // 18
  virtual void ChoosePeriod();      // 19
  virtual int ChangeShop();         // 20: 0 done, else the change failed
  // A screen's modal result: -1 means the window kit ended it (the headless script ran
  // out), so the dispatcher stops instead of opening it again.
  void NoteScreenResult(int result) {
    if (result == -1) ended_by_kit_ = true;
  }
  // The log-in prompt; whether an operator is logged in afterwards.
  virtual bool AskLogin();
  // The general prompt, and a plain message box.
  virtual void ShowText(const std::string& text);
  virtual void ShowBox(const std::string& text);

 private:
  // One round of the dispatcher; false when the loop ends.
  bool RunRound();
  // Whether the screen just run closed leaving the level and step it was opened with.
  static bool LeftUnnamed(int level, int step);
  // Whether the kit ended a screen since the last call.
  bool TakeEndedByKit();
  // The level that needs a right: whether it ran (else the operator lacks it).
  bool RunOperatorCommand(int level);
  std::string KeyCaption();
  void DrawKey(CDC* dc, int n, bool pressedLook);
  void DrawExitKey(CDC* dc, bool pressedLook);
  void DrawClock();

  std::string label_field_;
  CMemDbf menu_;
  CFont font16_, font24_, font32_;
  CBitmap bitmaps_[5];
  CBitmap icon_;  // the program's icon, 128
  std::vector<MenuKey> keys_;
  int pressed_ = 0;
  bool timer_ready_ = false;
  CRect exit_area_;
  CRect screen_area_;
  CardCapture capture_;  // in the program-wide capture text
  bool capture_keys_since_tick_ = false;
  bool closed_ = false;
  bool ended_by_kit_ = false;
};
