#pragma once
// Windows and dialogs. A dialog runs modally on the one 800 x 600 screen; dialogs
// opened from it stack above it. Input goes to the top dialog; every open dialog's
// timers keep firing; each dialog draws on its own surface and the screen shows the
// surfaces in stacking order.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/DC.h"
#include "platform/ui/WinTypes.h"

class CDialog;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

enum : int { SW_HIDE = 0, SW_SHOW = 5 };

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // ---- geometry (client coordinates start at 0, 0) ----
  void GetClientRect(CRect* rect) const;
  void GetWindowRect(CRect* rect) const;  // screen coordinates
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  void MoveWindow(const CRect& rect, BOOL repaint = TRUE) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
  }
  void ClientToScreen(CPoint* p) const;
  void ScreenToClient(CPoint* p) const;
  BOOL ShowWindow(int cmd);
  BOOL IsWindowVisible() const { return visible_; }
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const { return enabled_; }
  // true while the window exists (a dialog during its modal run, a control after Create).
  bool IsWindow() const { return created_; }

  // ---- drawing ----
  void Invalidate(BOOL erase = TRUE);
  void InvalidateRect(const CRect* rect, BOOL erase = TRUE);
  void UpdateWindow();
  CDC* GetDC();
  CDC* GetWindowDC() { return GetDC(); }
  int ReleaseDC(CDC* dc);
  // A window shape: only the region's pixels show (null: the whole window).
  int SetWindowRgn(CRgn* rgn, BOOL redraw);
  int GetWindowRgn(CRgn* rgn) const;

  // ---- timers (below 16 ms they run at 16 ms) ----
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
  BOOL KillTimer(UINT_PTR id);

  // ---- text, children, focus ----
  void SetWindowText(const std::string& text);
  // The window's large and small icon; the program's window shows one picture for both.
  void SetIcon(const CBitmap* icon, BOOL big);
  void GetWindowText(std::string& text) const { text = text_; }
  std::string GetWindowText() const { return text_; }
  int GetWindowTextLength() const { return static_cast<int>(text_.size()); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  CFont* GetFont() const { return font_; }
  CWnd* GetParent() const { return parent_; }
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const { return id_; }
  CWnd* SetFocus();
  static CWnd* GetFocus();
  DWORD GetStyle() const { return style_; }
  // The framework's class name of the window ("#32770" for dialogs).
  virtual std::string GetClassName() const { return "Window"; }
  int MessageBox(const std::string& text, const std::string& caption = "", UINT type = MB_OK);
  // Moves the window with the mouse until the button is released.
  void BeginDrag(CPoint point);

  // ---- handlers ----
  virtual BOOL OnEraseBkgnd(CDC* dc);
  virtual void OnPaint();
  virtual void OnTimer(UINT_PTR id);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnRButtonDblClk(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);
  // The wheel turned by delta (120 a notch, away from the user above 0) with the
  // pointer at point (screen coordinates); TRUE when the window took it.
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Typed text, already GBK (one or more characters).
  virtual void OnTextInput(const std::string& gbk);
  // Text being composed in the input method, not yet typed (UTF-8 turned GBK).
  virtual void OnTextEditing(const std::string& gbk);
  // Typed text (UTF-8) refused because a character of it has no GBK form; nothing typed.
  virtual void OnTextRefused(const std::string&) {}
  virtual BOOL OnHelpInfo(HELPINFO* info);
  virtual void OnClose();
  // Colour of a child control: return a brush to fill its background, or the null brush.
  virtual CBrush* OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  // A push button (or other command) of this window: its id.
  virtual BOOL OnCommand(UINT id);
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // Whether the control takes this key itself (Enter, Esc and Tab go to the dialog otherwise).
  virtual bool WantsKey(UINT) const { return false; }
  virtual bool TakesFocus() const { return false; }
  // The caret's rectangle in screen coordinates, for the input method; false when none.
  virtual bool CaretRect(CRect*) const { return false; }

  // ---- internals of the kit ----
  CDialog* TopLevel();
  CRect WindowRect() const { return rect_; }  // in the parent's client coordinates
  const std::vector<CWnd*>& Children() const { return children_; }
  CWnd* ChildAt(CPoint point) const;
  // Draws a child control on its dialog's surface (controls override it).
  virtual void PaintControl(CDC* dc);
  void RepaintControl();
  // The text of a control changed (transparent controls repaint their parent).
  virtual void OnTextChanged() { RepaintControl(); }

 protected:
  void AttachChild(CWnd* parent, const CRect& rect, UINT id, DWORD style, const std::string& text);
  void DetachChild();

  CWnd* parent_ = nullptr;
  CRect rect_;
  DWORD style_ = 0;
  UINT id_ = 0;
  std::string text_;
  CFont* font_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  bool created_ = false;
  std::vector<CWnd*> children_;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* wnd, BOOL save) : m_pDlgWnd(wnd), m_bSaveAndValidate(save) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
};
// Moves text between a control and a member (GBK text; numbers in decimal).
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value);

// Size and placement of a dialog template: width and height in pixels; centred
// dialogs sit in the middle of the screen, others at the top-left corner.
void RegisterDialogTemplate(UINT id, int width, int height, bool centred);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
  CDialog(LPCTSTR templateName, CWnd* parent);
  ~CDialog() override;

  // Runs the dialog until EndDialog; the value given to EndDialog (-1 when the
  // headless event script ran out first).
  virtual int DoModal();
  void EndDialog(int result);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void OnClose() override { OnCancel(); }
  BOOL OnCommand(UINT id) override;
  virtual void DoDataExchange(CDataExchange*) {}
  BOOL UpdateData(BOOL save = TRUE);
  std::string GetClassName() const override { return "#32770"; }
  // Placement before DoModal (else the template's).
  void SetDialogRect(const CRect& screenRect) { rect_ = screenRect; placed_ = true; }
  UINT TemplateId() const { return templateId_; }

  // ---- internals of the kit ----
  Canvas& Surface() { return surface_; }
  bool Ended() const { return ended_; }
  bool needsPaint = false;
  bool needsErase = false;
  std::unique_ptr<CRgn> region;
  CWnd* focus = nullptr;

 private:
  UINT templateId_ = 0;
  bool placed_ = false;
  bool ended_ = false;
  int result_ = 0;
  Canvas surface_;
};

// Message boxes: modal, over whatever is open, or alone before any window exists.
// The caption is the program's title unless one is given.
void SetAppTitle(const std::string& title);
std::string AppTitle();
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
int MessageBox(CWnd* parent, const std::string& text, const std::string& caption, UINT type = MB_OK);
