#pragma once
// CLogin of the back office: the one keypad prompt of bex. Every message, question,
// number, amount, code, pick list and the login is asked through it. The caller sets
// the mode and its fields, runs it modally and reads the fields afterwards (never the
// modal run's return value). Its page comes from showmsg.kuv, shared with the front end.
#include <string>

#include "backoffice/shell/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Font.h"

namespace bex {

class CLogin : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 131;
  static constexpr int kWidth = 408, kHeight = 328;
  static constexpr int kKeys = 50;
  static constexpr int kSkinSlots = 10;
  static constexpr UINT_PTR kTimer = 1;

  explicit CLogin(CWnd* parent = nullptr);
  ~CLogin() override;

  // ---- what callers set and read ----
  int prompt_mode = 0;
  int limit = 0;
  int result = 0;
  int amount = 0;  // mode 9: hundredths; -1 cancelled
  bool masked = false;  // mode 19: the entry shows one "*" per character (a password)
  std::string entry;
  // Modes 16 and 19: a letter was typed that the prompt cannot take (digits only).
  bool refused_key = false;
  std::string message;
  std::string message_fill;
  std::string clicked_code;

  // ---- the page ----
  CProc proc;
  SoftKey keys[kKeys];
  int mess_index = -1;  // -1: the page has no such area
  int user_index = -1;
  int list_page = 0;
  int last_list_page = 0;
  int work_index = 0;  // the key held down plus one
  int idle_seconds = 0;
  int redraws = 0;     // message-area redraws so far (a key that does nothing adds none)

  BOOL OnInitDialog() override;
  // Builds the page of the mode from the showmsg image and the caller's texts.
  void LoadPage();
  void FillListPage();
  void HandleKey(int key, bool fromKeyboard);

  void OnPaint() override;
  void DrawPage();
  void OnOK() override;
  void OnCancel() override;
  BOOL OnHelpInfo(HELPINFO*) override;
  void OnTimer(UINT_PTR id) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnLButtonUp(UINT flags, CPoint point) override;

  bool closed() const { return closed_; }

 private:
  bool KeyLogin(int key);
  bool KeyAmount(int key);
  bool KeyNumber(int key);
  bool KeyPickList(int key);
  bool KeyDigits(int key, bool letters);
  void Close();
  void NoteNamedAreas();
  // The keys of a one-start capture, handled as typed.
  void ReplayKeys(const std::string& keys);
  void PaintKey(CDC* dc, const SoftKey& k);
  void PaintPage(CDC* dc);
  void RedrawMessage();

  CFont font16_, font24_;
  SkinSet skins_{kSkinSlots};
  bool closed_ = false;
  CaptureWatch capture_;
};

}  // namespace bex
