#pragma once
// The standard controls the dialogs with fields use: static labels, push buttons and
// edit controls (single- and multi-line, with Chinese input through the input method).
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class CStatic : public CWnd {
 public:
  BOOL Create(LPCTSTR text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0xFFFF);
  std::string GetClassName() const override { return "Static"; }
  void PaintControl(CDC* dc) override;
  void OnTextChanged() override;
};

class CButton : public CWnd {
 public:
  BOOL Create(LPCTSTR caption, DWORD style, const CRect& rect, CWnd* parent, UINT id);
  std::string GetClassName() const override { return "Button"; }
  void PaintControl(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  bool WantsKey(UINT vk) const override { return vk == VK_SPACE; }
  bool TakesFocus() const override { return true; }
  void OnSetFocus() override { RepaintControl(); }
  void OnKillFocus() override { RepaintControl(); }

 private:
  bool pressed_ = false;
};

class CEdit : public CWnd {
 public:
  BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  std::string GetClassName() const override { return "Edit"; }

  // Byte limit of the text (0: the default of 30000).
  void LimitText(int bytes = 0) { limit_ = bytes > 0 ? bytes : 30000; }
  void SetLimitText(int bytes) { LimitText(bytes); }
  int GetLimitText() const { return limit_; }
  // Selection in bytes; -1 as end selects to the end. Never splits a character.
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(const std::string& gbk, BOOL canUndo = FALSE);
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  int GetLineCount() const;

  void PaintControl(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The typed fallback of a machine without an input method: F2 starts code entry, four
  // digits of a GB2312 区位 code insert that character (shown as typed where the input
  // method composes), a code outside the table is refused with a message, F2 leaves.
  static constexpr UINT kCodeEntryKey = VK_F2;
  bool InCodeEntry() const { return codeEntry_; }
  bool CaretRect(CRect* rect) const override;
  void OnTextInput(const std::string& gbk) override;
  void OnTextEditing(const std::string& gbk) override;
  // A message names the character; the text stays as it was.
  void OnTextRefused(const std::string& utf8) override;
  bool WantsKey(UINT vk) const override;
  bool TakesFocus() const override { return true; }
  void OnSetFocus() override;
  void OnKillFocus() override;
  void OnTextChanged() override;

 private:
  using Line = std::pair<size_t, size_t>;
  bool Multi() const { return (style_ & ES_MULTILINE) != 0; }
  CRect TextArea() const;
  std::vector<Line> Lines() const;
  size_t LineOf(const std::vector<Line>& lines, size_t pos) const;
  size_t PrevChar(size_t pos) const;
  size_t NextChar(size_t pos) const;
  size_t Snap(size_t pos) const;
  size_t PosAt(CPoint p) const;
  void Insert(const std::string& gbk);
  void ScrollToCaret();
  ui::TextStyle Style() const;

  int limit_ = 30000;
  size_t caret_ = 0, anchor_ = 0;
  int scrollX_ = 0;
  size_t firstLine_ = 0;
  bool focused_ = false;
  std::string composing_;
  bool codeEntry_ = false;
  std::string code_;  // the digits of the code being typed
  bool CodeEntryKey(UINT vk);
  void ShowCode();
};
