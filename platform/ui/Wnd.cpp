/*
 * Keeps a tree of CWnd objects through parent_ and children_ pointers, with rectangles relative to
 * the parent. Nested controls paint into the surface of the CDialog found by TopLevel, and a
 * control repaints at once through a CClientDC whose destructor marks the kit dirty and flushes
 * it. A dialog instead only flags needsPaint, leaving the painting to Kit::Paint. DoModal places
 * the dialog from the template table, pushes it on the kit, runs RunOnce until EndDialog sets
 * ended_, then pops it. Focus, timers, drags and the window title all pass through ui::Kit::Get().
 */
#include "platform/ui/Wnd.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Text.h"

namespace {
// The fill for every dialog surface and for each erased client area.
constexpr COLORREF kFaceColor = RGB(212, 208, 200);

struct TemplateInfo {
  int width, height;
  bool centred;
};
// Guards Templates() for both RegisterDialogTemplate and the lookup in DoModal.
std::mutex g_templateMutex;
// Built on first call; templates not listed here fall back in DoModal to the full screen,
// uncentred.
std::map<UINT, TemplateInfo>& Templates() {
  // The prompt (110) and the booking input (211) are 408 x 328 and centred; every
  // other screen fills the screen.
  static std::map<UINT, TemplateInfo> t{{110, {408, 328, true}}, {211, {408, 328, true}}};
  return t;
}
}  // namespace

// Overwrites any earlier entry for id. It affects only later DoModal calls on dialogs that are not
// already placed.
void RegisterDialogTemplate(UINT id, int width, int height, bool centred) {
  std::lock_guard<std::mutex> lock(g_templateMutex);
  Templates()[id] = TemplateInfo{width, height, centred};
}

// ---------------- CWnd ----------------

CWnd::CWnd() = default;

// Leaves the parent's list, orphans its children without deleting them, and hands itself to
// Kit::Forget.
CWnd::~CWnd() {
  DetachChild();
  for (CWnd* c : children_) c->parent_ = nullptr;
  ui::Kit::Get().Forget(this);
}

// Detaches first so that re-attaching never lists the control twice. Visibility and enablement
// come from the style bits, and the parent's font is inherited only when none is set.
void CWnd::AttachChild(CWnd* parent, const CRect& rect, UINT id, DWORD style, const std::string& text) {
  DetachChild();
  parent_ = parent;
  rect_ = rect;
  id_ = id;
  style_ = style;
  text_ = text;
  visible_ = (style & WS_VISIBLE) != 0;
  enabled_ = (style & WS_DISABLED) == 0;
  created_ = true;
  if (parent) parent->children_.push_back(this);
  if (parent && !font_) font_ = parent->font_;
  RepaintControl();
}

// Also clears the top dialog's focus when it pointed at this window, so focus never names a
// detached control.
void CWnd::DetachChild() {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    CDialog* top = parent_->TopLevel();
    if (top && top->focus == this) top->focus = nullptr;
  }
  parent_ = nullptr;
}

// Starts at this window itself, so a dialog returns itself; gives null when no dialog is in the
// chain.
CDialog* CWnd::TopLevel() {
  CWnd* w = this;
  while (w) {
    if (auto* d = dynamic_cast<CDialog*>(w)) return d;
    w = w->parent_;
  }
  return nullptr;
}

void CWnd::GetClientRect(CRect* rect) const {
  if (rect) *rect = CRect(0, 0, rect_.Width(), rect_.Height());
}

// rect_ is relative to the parent, so the offsets add up going upward: a control at (10, 20) in a
// dialog whose window rect starts at (196, 136) gets (206, 156).
void CWnd::GetWindowRect(CRect* rect) const {
  if (!rect) return;
  *rect = rect_;
  if (parent_) {
    CRect p;
    parent_->GetWindowRect(&p);
    rect->OffsetRect(p.left, p.top);
  }
}

void CWnd::ClientToScreen(CPoint* p) const {
  CRect r;
  GetWindowRect(&r);
  p->x += r.left;
  p->y += r.top;
}

void CWnd::ScreenToClient(CPoint* p) const {
  CRect r;
  GetWindowRect(&r);
  p->x -= r.left;
  p->y -= r.top;
}

// For a dialog the surface is resized and refilled only when open with a new size, and the kit is
// marked dirty even when only the position changed. For a control, repaint invalidates the parent.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  rect_ = CRect(x, y, x + width, y + height);
  if (auto* d = dynamic_cast<CDialog*>(this)) {
    if (d->IsWindow() && (d->Surface().Width() != width || d->Surface().Height() != height)) {
      d->Surface().Resize(width, height, PixelFromColor(kFaceColor));
      d->Invalidate();
    }
    ui::Kit::Get().MarkDirty();
  } else if (repaint && parent_) {
    parent_->Invalidate();
  }
}

// Returns the previous visibility. Only an actual change triggers a repaint, of the parent or, for
// a window without one, of the whole kit.
BOOL CWnd::ShowWindow(int cmd) {
  bool was = visible_;
  visible_ = cmd != SW_HIDE;
  if (was != visible_) {
    if (parent_)
      parent_->Invalidate();
    else
      ui::Kit::Get().MarkDirty();
  }
  return was;
}

// Returns TRUE when the window was disabled before the call, FALSE when it was enabled.
BOOL CWnd::EnableWindow(BOOL enable) {
  bool was = enabled_;
  enabled_ = enable != FALSE;
  if (was != enabled_) RepaintControl();
  return was ? FALSE : TRUE;
}

// Dialogs defer painting through flags, and a requested erase is kept until something else clears
// needsErase. Controls repaint straight away.
void CWnd::Invalidate(BOOL erase) {
  if (auto* d = dynamic_cast<CDialog*>(this)) {
    d->needsPaint = true;
    d->needsErase = d->needsErase || erase;
  } else {
    RepaintControl();
  }
}

// The rectangle is ignored, so the whole window is invalidated.
void CWnd::InvalidateRect(const CRect*, BOOL erase) { Invalidate(erase); }

// Paints now only when a paint is pending and the dialog is open in the kit.
void CWnd::UpdateWindow() {
  if (auto* d = dynamic_cast<CDialog*>(this)) {
    if (d->needsPaint && ui::Kit::Get().IsOpen(d)) ui::Kit::Get().Paint(d);
  }
}

// Allocated on the heap; the caller returns it through ReleaseDC, which deletes it and so flushes
// what was drawn.
CDC* CWnd::GetDC() { return new CClientDC(this); }

int CWnd::ReleaseDC(CDC* dc) {
  delete dc;
  return 1;
}

// Copies rgn into the top dialog's own CRgn, leaving rgn with the caller; null removes the region.
// Returns 0 when there is no dialog in the chain.
int CWnd::SetWindowRgn(CRgn* rgn, BOOL redraw) {
  CDialog* d = TopLevel();
  if (!d) return 0;
  if (rgn) {
    d->region = std::make_unique<CRgn>();
    d->region->CombineRgn(rgn, nullptr, RGN_COPY);
  } else {
    d->region.reset();
  }
  ui::Kit::Get().MarkDirty();
  if (redraw) ui::Kit::Get().Flush();
  return 1;
}

// Answers only for a dialog itself that has a region; anything else gives ERROR_REGION.
int CWnd::GetWindowRgn(CRgn* rgn) const {
  const CDialog* d = dynamic_cast<const CDialog*>(this);
  if (!d || !d->region || !rgn) return ERROR_REGION;
  return rgn->CombineRgn(d->region.get(), nullptr, RGN_COPY);
}

// The id comes back unchanged and the third argument is ignored.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void*) {
  ui::Kit::Get().SetTimer(this, id, elapse);
  return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) { return ui::Kit::Get().KillTimer(this, id) ? TRUE : FALSE; }

// Only the big icon reaches the kit; small icons are ignored.
void CWnd::SetIcon(const CBitmap* icon, BOOL big) {
  if (icon && big) ui::Kit::Get().SetIcon(icon->Pixels());
}

// A dialog's title reaches the backend, converted to UTF-8, only while that dialog is the kit's
// top. A control is told through OnTextChanged.
void CWnd::SetWindowText(const std::string& text) {
  text_ = text;
  if (dynamic_cast<CDialog*>(this)) {
    if (ui::Kit::Get().Top() == this) ui::Kit::Get().backend().SetTitle(ui::GbkToUtf8Text(text));
  } else {
    OnTextChanged();
  }
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  font_ = font;
  if (redraw) RepaintControl();
}

// Searches direct children only and returns the first one whose id matches.
CWnd* CWnd::GetDlgItem(int id) const {
  for (CWnd* c : children_)
    if (static_cast<int>(c->id_) == id) return c;
  return nullptr;
}

CWnd* CWnd::SetFocus() {
  CWnd* old = GetFocus();
  ui::Kit::Get().SetFocus(this);
  return old;
}

CWnd* CWnd::GetFocus() { return ui::Kit::Get().Focus(); }

int CWnd::MessageBox(const std::string& text, const std::string& caption, UINT type) {
  return ::MessageBox(this, text, caption, type);
}

// The point is converted to screen coordinates before the kit starts dragging the top dialog.
void CWnd::BeginDrag(CPoint point) {
  CDialog* d = TopLevel();
  if (!d) return;
  CPoint p = point;
  ClientToScreen(&p);
  ui::Kit::Get().BeginDrag(d, p);
}

// Walks backwards, so where children overlap the one attached last wins. Hidden children are
// skipped, disabled ones are not.
CWnd* CWnd::ChildAt(CPoint point) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    CWnd* c = *it;
    if (c->visible_ && c->rect_.PtInRect(point)) return c;
  }
  return nullptr;
}

void CWnd::PaintControl(CDC*) {}

// Does nothing before creation, for detached controls and dialogs, when the top dialog is not
// open, or when the control is hidden.
void CWnd::RepaintControl() {
  if (!created_ || !parent_ || dynamic_cast<CDialog*>(this)) return;
  CDialog* d = TopLevel();
  if (!d || !ui::Kit::Get().IsOpen(d) || !visible_) return;
  CClientDC dc(this);
  PaintControl(&dc);
}

BOOL CWnd::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillSolidRect(r, kFaceColor);
  return TRUE;
}

void CWnd::OnPaint() { CPaintDC dc(this); }
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnLButtonDown(UINT, CPoint) {}
void CWnd::OnLButtonUp(UINT, CPoint) {}
void CWnd::OnLButtonDblClk(UINT, CPoint) {}
void CWnd::OnRButtonDown(UINT, CPoint) {}
void CWnd::OnRButtonUp(UINT, CPoint) {}
void CWnd::OnRButtonDblClk(UINT, CPoint) {}
void CWnd::OnMouseMove(UINT, CPoint) {}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnTextInput(const std::string&) {}
void CWnd::OnTextEditing(const std::string&) {}
BOOL CWnd::OnHelpInfo(HELPINFO*) { return FALSE; }
void CWnd::OnClose() {}
CBrush* CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
BOOL CWnd::OnCommand(UINT) { return FALSE; }

// ---------------- DDX ----------------

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  // Saving copies the control's text into value, and loading puts value into the control. A
  // missing control leaves both sides alone.
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = c->GetWindowText();
  else
    c->SetWindowText(value);
}

// atoi gives 12 for "12abc" and 0 for text that is not a number.
void DDX_Text(CDataExchange* dx, int id, int& value) {
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = std::atoi(c->GetWindowText().c_str());
  else
    c->SetWindowText(std::to_string(value));
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  CWnd* c = dx->m_pDlgWnd->GetDlgItem(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    value = std::atof(c->GetWindowText().c_str());
  } else {
    char buf[64];
    // %g keeps six significant digits, so 0.1 shows "0.1" and 1234567.0 shows "1.23457e+06".
    std::snprintf(buf, sizeof buf, "%g", value);
    c->SetWindowText(buf);
  }
}

// ---------------- CDialog ----------------

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId) { parent_ = parent; }

// The template name is ignored, so templateId_ keeps its default.
CDialog::CDialog(LPCTSTR, CWnd* parent) { parent_ = parent; }

CDialog::~CDialog() {
  // A dialog is not among its owner's children, and its owner may be gone already.
  parent_ = nullptr;
}

int CDialog::DoModal() {
  ui::Kit& kit = ui::Kit::Get();
  // A dialog already placed keeps its rect_. A centred 408 x 328 template lands at ((800 - 408) /
  // 2, (600 - 328) / 2) = (196, 136).
  if (!placed_) {
    TemplateInfo t{kScreenWidth, kScreenHeight, false};
    {
      std::lock_guard<std::mutex> lock(g_templateMutex);
      auto it = Templates().find(templateId_);
      if (it != Templates().end()) t = it->second;
    }
    int x = t.centred ? (kScreenWidth - t.width) / 2 : 0;
    int y = t.centred ? (kScreenHeight - t.height) / 2 : 0;
    rect_ = CRect(x, y, x + t.width, y + t.height);
  }
  // State is reset on every call so that the same dialog object can run modally again.
  surface_.Resize(rect_.Width(), rect_.Height(), PixelFromColor(kFaceColor));
  created_ = true;
  ended_ = false;
  result_ = 0;
  focus = nullptr;
  // The dialog is pushed before data exchange and OnInitDialog, so it is on the kit's stack while
  // they run.
  kit.Push(this);
  UpdateData(FALSE);
  // Focus is given automatically only when OnInitDialog returns TRUE and has not set focus itself;
  // it goes to the first visible, enabled child that takes focus.
  if (OnInitDialog() && !focus) {
    for (CWnd* c : children_)
      if (c->TakesFocus() && c->IsWindowVisible() && c->IsWindowEnabled()) {
        kit.SetFocus(c);
        break;
      }
  }
  needsPaint = true;
  needsErase = true;
  while (!ended_) kit.RunOnce();
  kit.Pop(this);
  created_ = false;
  return result_;
}

// Only sets flags; DoModal's loop stops after the current RunOnce returns.
void CDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

// The controls' values are saved into the members before the dialog ends.
void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(UINT id) {
  if (id == IDOK) { OnOK(); return TRUE; }
  if (id == IDCANCEL) { OnCancel(); return TRUE; }
  return FALSE;
}

// Always reports success, whatever DoDataExchange did.
BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  return TRUE;
}

// ---------------- client DC ----------------

CClientDC::CClientDC(CWnd* wnd) : wnd_(wnd) {
  // The DC stays unattached when the dialog is not open. Otherwise the control's window rect
  // becomes an offset into the dialog surface, so (206, 156) in a dialog at (196, 136) draws from
  // (10, 20), clipped to the surface.
  CDialog* d = wnd ? wnd->TopLevel() : nullptr;
  if (!d || !ui::Kit::Get().IsOpen(d)) return;
  CRect r;
  wnd->GetWindowRect(&r);
  CRect top;
  d->GetWindowRect(&top);
  r.OffsetRect(-top.left, -top.top);
  CRect clip;
  clip.IntersectRect(r, CRect(0, 0, d->Surface().Width(), d->Surface().Height()));
  Attach(&d->Surface(), r.TopLeft(), clip);
  SelectObject(wnd->GetFont());
}

CClientDC::~CClientDC() {
  // Only an attached DC flushes, so each control paint reaches the screen as soon as its DC goes
  // away.
  if (Target()) {
    ui::Kit::Get().MarkDirty();
    ui::Kit::Get().Flush();
  }
}
