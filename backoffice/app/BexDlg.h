#pragma once
// CBexDlg: the back office's main window, an 800 by 600 skinned page of the main
// menu's keys (level 1 of showbex.kuv) with the screen title at the top left and a
// clock at the top right. Esc closes it, and the program ends.
#include "backoffice/shell/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "platform/ui/Bitmap.h"

namespace bex {

class CBexDlg : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 102;
  static constexpr UINT_PTR kClockTimer = 1;
  static constexpr int kMainPage = 1;

  explicit CBexDlg(CWnd* parent = nullptr);
  ~CBexDlg() override;

  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  void OnOK() override;
  void OnCancel() override;
  // The picture shown while the minimised window is dragged: the program's icon.
  const CBitmap* OnQueryDragIcon() const { return &icon_; }

  // The dispatcher of keys and released soft keys; the screens join it with the login.
  void RunFunction(UINT key, BOOL fromKeyboard);

  CProc proc;

 private:
  // The caption font of the page's keys: 24 by 12 on the main menu, else 20 by 10.
  int CaptionFont() const;
  // The keys of a one-start capture, handled as typed.
  void ReplaySingleCapture();

  CBitmap icon_;  // the program's icon, 128
  bool capture_quiet_ = false;  // no capture key since the last tick
  bool behind_ = false;         // the login or a screen runs in front of the menu
};

}  // namespace bex
