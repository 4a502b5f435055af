/*
 * Paints and drives the kit's static label, push button and edit control, plus shared drawing
 * helpers for bevels, clipped text and scroll bars. Each PaintControl first asks the parent's
 * OnCtlColor for a brush through ParentColours, then draws into the given DC. The edit holds GBK
 * text with a byte-offset caret and anchor; Lines splits the text into byte ranges, and painting,
 * hit testing, caret movement and scrolling all derive from those ranges and TextWidth. Insert is
 * the single path for typing, replacing the selection, Backspace and Delete, and code entry turns
 * four typed digits into one character through GbkOfQuwei.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/ControlDraw.h"
#include "platform/ui/Kit.h"
#include "platform/ui/Text.h"

using namespace ui::draw;

namespace {
// Lets the parent pick the colours; returns what to fill the background with (none
// when the parent hands back the null brush).
bool ParentColours(CWnd* control, CDC* dc, UINT kind, COLORREF fallback, COLORREF* fill) {
  // Defaults are set before the parent is asked, so OnCtlColor can override text and background
  // colours on dc.
  dc->SetTextColor(RGB(0, 0, 0));
  dc->SetBkColor(fallback);
  dc->SetBkMode(OPAQUE);
  // A control without a parent gets the fallback colour.
  CBrush* brush = control->GetParent() ? control->GetParent()->OnCtlColor(dc, control, kind) : nullptr;
  if (!brush) {
    *fill = fallback;
    return true;
  }
  // A null brush asks for a transparent control: the caller skips the fill and what is already on
  // the surface shows through.
  if (brush->IsNull()) return false;
  *fill = brush->Color();
  dc->SetBkColor(*fill);
  return true;
}
}  // namespace

namespace ui::draw {

void DrawClipped(CDC* dc, const std::string& text, CRect box, const CRect& clip) {
  // Example: box.left 10, clip.left 25, halfWidth 6 and one-byte characters: x steps 16, 22, 28,
  // so three bytes are dropped and drawing starts at 28; the character from 22 to 28 was partly
  // hidden and is dropped too.
  int skip = clip.left - box.left;
  if (skip <= 0) {
    // Nothing lies left of the clip; the rectangle still ends at clip.right so the text stops at
    // the clip's edge.
    CRect r(box.left, box.top, clip.right, box.bottom);
    dc->DrawText(text, &r, DT_LEFT | DT_SINGLELINE);
    return;
  }
  // Drop whole characters that lie left of the clip; a partly hidden one is dropped too.
  ui::TextStyle s = dc->CurrentTextStyle();
  size_t pos = 0;
  int x = box.left;
  while (pos < text.size()) {
    ui::GbkChar c = ui::GbkCharAt(text, pos);
    if (x >= clip.left) break;
    // Widths are counted per byte, so a two-byte character advances two half widths.
    x += c.bytes * s.halfWidth;
    pos += c.bytes;
  }
  CRect r(x, box.top, clip.right, box.bottom);
  dc->DrawText(text.substr(pos), &r, DT_LEFT | DT_SINGLELINE);
}

void Bevel(CDC* dc, const CRect& r, bool sunken) {
  // Sunken edges are shadow on top and left, light on bottom and right; raised ones are light on
  // top and left, dark on bottom and right.
  COLORREF tl = sunken ? kShadow : kLight, br = sunken ? kLight : kDark;
  dc->FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), tl);
  dc->FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), tl);
  dc->FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), br);
  dc->FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), br);
}

CRect ScrollThumb(const CRect& bar, int pos, int page, int total, bool vertical) {
  page = std::max(1, page);
  total = std::max(total, page);
  const int length = vertical ? bar.Height() : bar.Width();
  // Example: length 100, page 10, total 40 gives a 25-pixel thumb, and at pos 15 an offset of 75 *
  // 15 / 30 = 37; a thumb is at least 8 pixels, and when everything fits it fills the bar at
  // offset 0. The long long products avoid int overflow.
  const int size = std::max(8, static_cast<int>(static_cast<long long>(length) * page / total));
  const int offset = total > page ? static_cast<int>(static_cast<long long>(length - size) * pos / (total - page)) : 0;
  // The thumb is inset one pixel across the bar's width.
  if (vertical) return CRect(bar.left + 1, bar.top + offset, bar.right - 1, bar.top + offset + size);
  return CRect(bar.left + offset, bar.top + 1, bar.left + offset + size, bar.bottom - 1);
}

void DrawScrollBar(CDC* dc, const CRect& bar, const CRect& thumb) {
  dc->FillSolidRect(bar, RGB(230, 230, 230));
  dc->FillSolidRect(thumb, kFace);
  Bevel(dc, thumb, false);
}

}  // namespace ui::draw

// ---------------- static ----------------

BOOL CStatic::Create(LPCTSTR text, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  // A null caption becomes empty text.
  AttachChild(parent, rect, id, style, text ? text : "");
  return TRUE;
}

void CStatic::PaintControl(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  COLORREF fill;
  if (ParentColours(this, dc, CTLCOLOR_STATIC, kFace, &fill)) dc->FillSolidRect(r, fill);
  // SS_CENTER is tested before SS_RIGHT, so a style carrying both is centred; labels wrap at word
  // breaks.
  UINT fmt = DT_WORDBREAK | ((style_ & SS_CENTER) ? DT_CENTER : (style_ & SS_RIGHT) ? DT_RIGHT : DT_LEFT);
  if (!IsWindowEnabled()) dc->SetTextColor(kShadow);
  dc->DrawText(text_, &r, fmt);
}

void CStatic::OnTextChanged() {
  // A transparent label shows the dialog through it: the dialog paints again.
  if (GetParent()) GetParent()->Invalidate(FALSE);
}

// ---------------- push button ----------------

BOOL CButton::Create(LPCTSTR caption, DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  // Buttons always join the tab order.
  AttachChild(parent, rect, id, style | WS_TABSTOP, caption ? caption : "");
  return TRUE;
}

void CButton::PaintControl(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  COLORREF fill;
  if (ParentColours(this, dc, CTLCOLOR_BTN, kFace, &fill)) dc->FillSolidRect(r, fill);
  // The focused button, like the default button, gets a black frame and its face shrinks one pixel
  // inside it.
  bool focused = ui::Kit::Get().Focus() == this;
  CRect face = r;
  if (focused || (style_ & BS_DEFPUSHBUTTON)) {
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(&face, &black);
    face.DeflateRect(1, 1);
  }
  Bevel(dc, face, pressed_);
  dc->SetBkMode(TRANSPARENT);
  if (!IsWindowEnabled()) dc->SetTextColor(kShadow);
  CRect text = face;
  // Pressed text shifts one pixel down and right, matching the sunken bevel.
  if (pressed_) text.OffsetRect(1, 1);
  dc->DrawText(text_, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CButton::OnLButtonDown(UINT, CPoint) {
  pressed_ = true;
  SetFocus();
  RepaintControl();
}

void CButton::OnLButtonUp(UINT, CPoint point) {
  // A click counts only when the press began on this button; a release outside the client area
  // just cancels it.
  if (!pressed_) return;
  pressed_ = false;
  RepaintControl();
  CRect r;
  GetClientRect(&r);
  if (r.PtInRect(point) && GetParent()) GetParent()->OnCommand(GetDlgCtrlID());
}

void CButton::OnKeyDown(UINT nChar, UINT, UINT) {
  // Space sends the same command to the parent as a click.
  if (nChar == VK_SPACE && GetParent()) GetParent()->OnCommand(GetDlgCtrlID());
}

// ---------------- edit ----------------

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  caret_ = anchor_ = 0;
  AttachChild(parent, rect, id, style | WS_TABSTOP, "");
  return TRUE;
}

ui::TextStyle CEdit::Style() const { return ui::StyleOf(font_); }

CRect CEdit::TextArea() const {
  // Client coordinates: a border takes 2 pixels per side, a vertical scroll bar kScrollBar on the
  // right, then 1 pixel of padding all round; a bordered 100x24 edit gives (3, 3, 97, 21).
  CRect r(0, 0, rect_.Width(), rect_.Height());
  if (style_ & WS_BORDER) r.DeflateRect(2, 2);
  if (style_ & WS_VSCROLL) r.right -= kScrollBar;
  r.DeflateRect(1, 1);
  return r;
}

std::vector<CEdit::Line> CEdit::Lines() const {
  // A single-line edit is one range over all the text.
  if (!Multi()) return {Line(0, text_.size())};
  CDC measure;
  measure.SelectObject(font_);
  // Without automatic horizontal scrolling a multi-line edit wraps its lines.
  UINT fmt = (style_ & ES_AUTOHSCROLL) ? 0u : static_cast<UINT>(DT_WORDBREAK);
  // BreakLines measures with the edit's own font against the text area's width.
  return measure.BreakLines(text_, TextArea().Width(), fmt);
}

size_t CEdit::LineOf(const std::vector<Line>& lines, size_t pos) const {
  // A position belongs to the line before the next line's start, so a position at a boundary
  // belongs to the later line and anything past the last start to the last line; no lines give 0.
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t nextStart = i + 1 < lines.size() ? lines[i + 1].first : std::string::npos;
    if (pos < nextStart) return i;
  }
  return lines.empty() ? 0 : lines.size() - 1;
}

// Rounds pos down to a character boundary so the caret never splits a two-byte character or a CR
// LF pair; with text "a" plus one two-byte character, Snap(2) gives 1.
size_t CEdit::Snap(size_t pos) const {
  pos = std::min(pos, text_.size());
  size_t i = 0;
  while (i < pos) {
    size_t n = NextChar(i);
    if (n > pos) return i;
    i = n;
  }
  return i;
}

size_t CEdit::NextChar(size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  // CR LF moves as one character, so arrows and Delete treat a line break as a single step.
  if (text_[pos] == '\r' && pos + 1 < text_.size() && text_[pos + 1] == '\n') return pos + 2;
  return pos + ui::GbkCharAt(text_, pos).bytes;
}

size_t CEdit::PrevChar(size_t pos) const {
  // Walks forward from the start to the last character boundary before pos; PrevChar(0) gives 0.
  size_t i = 0, prev = 0;
  while (i < pos && i < text_.size()) {
    prev = i;
    i = NextChar(i);
  }
  return prev;
}

void CEdit::SetSel(int start, int end, BOOL) {
  // A negative end selects to the text's end and start -1 collapses both ends to the current
  // caret; SetSel(0, -1) selects everything with the caret at the end.
  size_t s = start < 0 ? 0 : static_cast<size_t>(start);
  size_t e = end < 0 ? text_.size() : static_cast<size_t>(end);
  if (start == -1) s = e = caret_;  // -1: no selection
  anchor_ = Snap(s);
  caret_ = Snap(e);
  ScrollToCaret();
  RepaintControl();
}

void CEdit::GetSel(int& start, int& end) const {
  // The selection is reported in order whichever way it was made.
  start = static_cast<int>(std::min(anchor_, caret_));
  end = static_cast<int>(std::max(anchor_, caret_));
}

void CEdit::ReplaceSel(const std::string& gbk, BOOL) { Insert(gbk); }

BOOL CEdit::SetReadOnly(BOOL readOnly) {
  if (readOnly)
    style_ |= ES_READONLY;
  else
    style_ &= ~static_cast<DWORD>(ES_READONLY);
  ui::Kit::Get().UpdateTextInput();
  RepaintControl();
  return TRUE;
}

int CEdit::GetLineCount() const { return static_cast<int>(Lines().size()); }

void CEdit::Insert(const std::string& in) {
  std::string add;
  // Only whole characters that the field takes and that fit the limit.
  size_t selFrom = std::min(anchor_, caret_), selTo = std::max(anchor_, caret_);
  // room is limit_ minus the bytes that stay outside the selection; limit 10, text 8 bytes with 3
  // selected gives room 5.
  size_t room = static_cast<size_t>(limit_) - std::min<size_t>(limit_, text_.size() - (selTo - selFrom));
  for (size_t i = 0; i < in.size();) {
    ui::GbkChar c = ui::GbkCharAt(in, i);
    std::string ch = in.substr(i, c.bytes);
    i += c.bytes;
    // Characters that GbkCharAt marks as half are dropped.
    if (c.half) continue;
    if (ch == "\n" || ch == "\r") {
      // A line-break byte is dropped in a single-line edit and becomes CR LF in a multi-line one.
      if (!Multi()) continue;
      ch = "\r\n";
    }
    if ((style_ & ES_NUMBER) && !(ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9')) continue;
    // ES_NUMBER keeps only ASCII digits and ES_UPPERCASE raises ASCII lowercase letters; two-byte
    // characters are not changed by ES_UPPERCASE.
    if ((style_ & ES_UPPERCASE) && ch.size() == 1 && ch[0] >= 'a' && ch[0] <= 'z') ch[0] = static_cast<char>(ch[0] - 32);
    // The first character that does not fit ends the loop, so the input is cut off there rather
    // than filled in with later, shorter characters.
    if (add.size() + ch.size() > room) break;
    add += ch;
  }
  // An empty add with a selection deletes it, which is how Backspace and Delete remove text.
  text_.replace(selFrom, selTo - selFrom, add);
  caret_ = anchor_ = selFrom + add.size();
  ScrollToCaret();
  RepaintControl();
}

bool CEdit::CaretRect(CRect* rect) const {
  const CRect area = TextArea();
  const ui::TextStyle s = Style();
  const auto lines = Lines();
  int x = area.left, y = area.top;
  if (Multi()) {
    const size_t line = LineOf(lines, caret_);
    // In a multi-line edit x is measured from the caret's line start, and y counts rows below
    // firstLine_, clamped at zero when the caret is above it.
    x += ui::TextWidth(text_, s, lines[line].first, caret_);
    y += static_cast<int>(line - std::min(line, firstLine_)) * s.height;
  } else {
    x += ui::TextWidth(text_, s, 0, caret_) - scrollX_;
  }
  CPoint p(x, y);
  ClientToScreen(&p);
  *rect = CRect(p.x, p.y, p.x + 1, p.y + s.height);
  return true;
}

void CEdit::ScrollToCaret() {
  // The input method's window follows the focused edit's caret.
  struct Follow {
    const bool focused;
    ~Follow() {
      if (focused) ui::Kit::Get().UpdateTextInput();
    }
  } follow{focused_};
  CRect area = TextArea();
  ui::TextStyle s = Style();
  if (!Multi()) {
    int x = ui::TextWidth(text_, s, 0, caret_);
    // Without ES_AUTOHSCROLL a single-line edit stays unscrolled.
    if (!(style_ & ES_AUTOHSCROLL)) {
      scrollX_ = 0;
      return;
    }
    // Example: area width 100, scrollX_ 0, caret x 130 gives scrollX_ 31, putting the caret on the
    // last visible pixel.
    if (x - scrollX_ > area.Width() - 1) scrollX_ = x - area.Width() + 1;
    if (x < scrollX_) scrollX_ = x;
    return;
  }
  auto lines = Lines();
  size_t line = LineOf(lines, caret_);
  // At least one line counts as visible; firstLine_ moves just far enough to bring the caret's
  // line into view.
  size_t visible = std::max<size_t>(1, static_cast<size_t>(area.Height() / std::max(1, s.height)));
  if (line < firstLine_) firstLine_ = line;
  if (line >= firstLine_ + visible) firstLine_ = line + 1 - visible;
}

void CEdit::PaintControl(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  // A disabled edit also gets the read-only face colour as its fallback.
  bool readOnly = (style_ & ES_READONLY) || !IsWindowEnabled();
  COLORREF fill;
  if (ParentColours(this, dc, CTLCOLOR_EDIT, readOnly ? kFace : RGB(255, 255, 255), &fill)) dc->FillSolidRect(r, fill);
  if (style_ & WS_BORDER) {
    Bevel(dc, r, true);
    CRect inner = r;
    inner.DeflateRect(1, 1);
    CBrush dark(kDark);
    dc->FrameRect(&inner, &dark);
  }
  CRect area = TextArea();
  ui::TextStyle s = Style();
  auto lines = Lines();
  size_t selFrom = std::min(anchor_, caret_), selTo = std::max(anchor_, caret_);
  // One line more than fits is painted so a partly visible last line shows; lineClip then cuts it.
  size_t last = Multi() ? std::min(lines.size(), firstLine_ + area.Height() / std::max(1, s.height) + 1) : 1;
  for (size_t i = Multi() ? firstLine_ : 0; i < last; ++i) {
    int y = area.top + static_cast<int>(i - (Multi() ? firstLine_ : 0)) * s.height;
    int x = area.left - (Multi() ? 0 : scrollX_);
    // Centred or right-aligned single-line text ignores scrollX_ and is placed from the width of
    // the whole text.
    if (!Multi() && (style_ & (ES_CENTER | ES_RIGHT))) {
      int w = ui::TextWidth(text_, s);
      x = (style_ & ES_CENTER) ? area.left + (area.Width() - w) / 2 : area.right - w;
    }
    const Line& l = lines[i];
    CRect lineClip;
    // Rows that fall outside the text area are skipped.
    if (!lineClip.IntersectRect(CRect(area.left, y, area.right, y + s.height), area)) continue;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(IsWindowEnabled() ? RGB(0, 0, 0) : kShadow);
    CRect t(x, y, lineClip.right, y + s.height);
    // The whole line is drawn first in the normal colour, then the selected part is painted over
    // it.
    DrawClipped(dc, text_.substr(l.first, l.second - l.first), t, lineClip);
    // Selected bytes: white on dark blue.
    size_t a = std::max(l.first, selFrom), b = std::min(l.second, selTo);
    if (focused_ && a < b) {
      int sx = x + ui::TextWidth(text_, s, l.first, a), ex = x + ui::TextWidth(text_, s, l.first, b);
      CRect sel;
      if (sel.IntersectRect(CRect(sx, y, ex, y + s.height), lineClip)) {
        dc->FillSolidRect(sel, RGB(0, 0, 128));
        dc->SetTextColor(RGB(255, 255, 255));
        DrawClipped(dc, text_.substr(a, b - a), CRect(sx, y, ex, y + s.height), lineClip);
      }
    }
    // The caret, and any composition, appears only on the caret's line and only while focused.
    if (focused_ && LineOf(lines, caret_) == i) {
      int cx = x + ui::TextWidth(text_, s, l.first, std::min(caret_, l.second));
      if (!composing_.empty()) {
        // Text still being composed in the input method: shown, underlined, not yet typed.
        int cw = ui::TextWidth(composing_, s);
        dc->SetTextColor(RGB(0, 0, 128));
        DrawClipped(dc, composing_, CRect(cx, y, cx + cw, y + s.height), lineClip);
        CRect under;
        if (under.IntersectRect(CRect(cx, y + s.height - 1, cx + cw, y + s.height), lineClip))
          dc->FillSolidRect(under, RGB(0, 0, 128));
        cx += cw;
      }
      CRect caret;
      // The caret is clipped to the text area, so it can still show after composition text that
      // ran past the line's clip.
      if (caret.IntersectRect(CRect(cx, y, cx + 1, y + s.height), area)) dc->FillSolidRect(caret, RGB(0, 0, 0));
    }
  }
  if (style_ & WS_VSCROLL) {
    // The bar sits right of the text area and reaches one pixel past it above and below, covering
    // the padding.
    CRect bar(area.right + 1, area.top - 1, area.right + 1 + kScrollBar, area.bottom + 1);
    int visible = std::max(1, area.Height() / std::max(1, s.height));
    DrawScrollBar(dc, bar, ScrollThumb(bar, static_cast<int>(firstLine_), visible, static_cast<int>(lines.size()), true));
  }
}

size_t CEdit::PosAt(CPoint p) const {
  CRect area = TextArea();
  ui::TextStyle s = Style();
  auto lines = Lines();
  size_t line = 0;
  if (Multi()) {
    int row = (p.y - area.top) / std::max(1, s.height);
    // Rows above the area map to firstLine_ and rows below the text to the last line.
    line = std::min(lines.size() - 1, firstLine_ + static_cast<size_t>(std::max(0, row)));
  }
  const Line& l = lines[line];
  int x = area.left - (Multi() ? 0 : scrollX_);
  size_t pos = l.first;
  while (pos < l.second) {
    size_t n = NextChar(pos);
    int w = ui::TextWidth(text_, s, pos, n);
    // A click in a character's left half puts the caret before it, in its right half after it;
    // with 12-pixel characters the split falls 6 pixels in.
    if (p.x < x + w / 2) break;
    x += w;
    pos = n;
  }
  return std::min(pos, l.second);
}

void CEdit::OnLButtonDown(UINT, CPoint point) {
  // Focus moves first because OnSetFocus selects all of a single-line edit; the caret and anchor
  // set next replace that selection with a plain caret.
  if (ui::Kit::Get().Focus() != this) SetFocus();
  caret_ = anchor_ = PosAt(point);
  RepaintControl();
}

bool CEdit::WantsKey(UINT vk) const {
  // Escape, Tab and F1 go to the dialog; Return goes to the edit only when it is multi-line with
  // ES_WANTRETURN; every other key goes to the edit.
  if (vk == VK_ESCAPE || vk == VK_TAB || vk == VK_F1) return false;
  if (vk == VK_RETURN) return Multi() && (style_ & ES_WANTRETURN);
  return true;
}

void CEdit::ShowCode() {
  // While code entry is on, the composition shows a fixed prefix and the digits typed so far;
  // otherwise it is cleared.
  composing_ = codeEntry_ ? "区位" + code_ : "";
  RepaintControl();
}

// True when code entry took the key.
bool CEdit::CodeEntryKey(UINT vk) {
  // kCodeEntryKey toggles code entry, except in a read-only edit, and discards any partial digits
  // either way.
  if (vk == kCodeEntryKey && !(style_ & ES_READONLY)) {
    codeEntry_ = !codeEntry_;
    code_.clear();
    ShowCode();
    return true;
  }
  if (!codeEntry_) return false;
  char digit = 0;
  // Top-row digits and keypad digits both count.
  if (vk >= '0' && vk <= '9') digit = static_cast<char>(vk);
  else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) digit = static_cast<char>('0' + (vk - VK_NUMPAD0));
  // With no digits typed, Backspace is not taken and deletes text as usual.
  if (vk == VK_BACK && !code_.empty()) {
    code_.pop_back();
    ShowCode();
    return true;
  }
  // Keys other than digits and Backspace fall through to normal handling even in code entry.
  if (digit == 0) return false;
  code_ += digit;
  ShowCode();
  // Four digits complete a code: typing 1, 6, 0, 1 calls GbkOfQuwei("1601"), and the digits are
  // cleared before the result is used.
  if (code_.size() < 4) return true;
  const std::string typed = code_;
  code_.clear();
  ShowCode();
  const std::string gbk = ui::GbkOfQuwei(typed);
  // An unknown code shows a message box naming it and types nothing.
  if (gbk.empty()) AfxMessageBox("区位码 " + typed + " 不在汉字表里, 没有输入!");
  else Insert(gbk);
  return true;
}

void CEdit::OnKeyDown(UINT nChar, UINT, UINT) {
  // Code entry sees each key first.
  if (CodeEntryKey(nChar)) return;
  bool readOnly = (style_ & ES_READONLY) != 0;
  auto lines = Lines();
  switch (nChar) {
    case VK_BACK:
      if (readOnly) return;
      // With no selection, Backspace selects the previous character (a whole CR LF pair) and
      // Insert("") deletes it; Delete does the same forwards.
      if (anchor_ == caret_) anchor_ = PrevChar(caret_);
      Insert("");
      return;
    case VK_DELETE:
      if (readOnly) return;
      if (anchor_ == caret_) anchor_ = NextChar(caret_);
      Insert("");
      return;
    case VK_RETURN:
      // Return goes through Insert, which turns it into CR LF or drops it in a single-line edit.
      if (!readOnly) Insert("\n");
      return;
    // Arrow keys collapse any selection at the new caret.
    case VK_LEFT: caret_ = anchor_ = PrevChar(caret_); break;
    case VK_RIGHT: caret_ = anchor_ = NextChar(caret_); break;
    // Home and End go to the start and end of the caret's line range.
    case VK_HOME: caret_ = anchor_ = lines[LineOf(lines, caret_)].first; break;
    case VK_END: caret_ = anchor_ = lines[LineOf(lines, caret_)].second; break;
    case VK_UP:
    case VK_DOWN: {
      if (!Multi()) return;
      size_t line = LineOf(lines, caret_);
      // Up on the first line and Down on the last do nothing.
      if ((nChar == VK_UP && line == 0) || (nChar == VK_DOWN && line + 1 >= lines.size())) return;
      ui::TextStyle s = Style();
      int x = ui::TextWidth(text_, s, lines[line].first, caret_);
      size_t target = nChar == VK_UP ? line - 1 : line + 1;
      // Keep the caret's column as near as the characters allow.
      size_t pos = lines[target].first;
      int cx = 0;
      while (pos < lines[target].second) {
        size_t n = NextChar(pos);
        int w = ui::TextWidth(text_, s, pos, n);
        // Example: x = 20 with 12-pixel characters: midpoints 6 and 18 do not pass 20 but 30 does,
        // so the caret lands at cx 24, the nearer boundary.
        if (cx + w / 2 > x) break;
        cx += w;
        pos = n;
      }
      caret_ = anchor_ = pos;
      break;
    }
    default: return;
  }
  ScrollToCaret();
  RepaintControl();
}

void CEdit::OnTextInput(const std::string& gbk) {
  if (style_ & ES_READONLY) return;
  // In code entry the digits' keys were taken already; their text is not typed too.
  if (codeEntry_ && gbk.find_first_not_of("0123456789") == std::string::npos) return;
  // Committed text ends the composition.
  composing_.clear();
  Insert(gbk);
}

void CEdit::OnTextRefused(const std::string& utf8) {
  composing_.clear();
  RepaintControl();
  // The message names the first character that has no GBK form.
  AfxMessageBox("字符 " + ui::FirstCharWithoutGbk(utf8) + " 无法输入: 系统的汉字编码 (GBK) 里没有这个字!");
}

void CEdit::OnTextEditing(const std::string& gbk) {
  composing_ = gbk;
  RepaintControl();
}

void CEdit::OnSetFocus() {
  focused_ = true;
  // Focusing a single-line edit selects all its text, with the caret at the end.
  if (!Multi()) {
    anchor_ = 0;
    caret_ = text_.size();
  }
  ScrollToCaret();
  RepaintControl();
}

void CEdit::OnKillFocus() {
  focused_ = false;
  // Losing focus abandons code entry and any composition, so none of it carries over to the next
  // focus.
  codeEntry_ = false;
  code_.clear();
  composing_.clear();
  RepaintControl();
}

void CEdit::OnTextChanged() {
  // New text puts the caret, selection and scrolling back at the start.
  caret_ = anchor_ = 0;
  scrollX_ = 0;
  firstLine_ = 0;
  RepaintControl();
}
