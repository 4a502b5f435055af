/*
 * Implements drawing through a device context, which holds a target canvas, an origin offset and a
 * clip rectangle. Fills, lines, blits and text add the origin to caller coordinates and then clip
 * before touching pixels. A memory context draws on its selected bitmap: it reads the bitmap
 * through Source and asks for a mutable canvas through Writable only when something is first
 * drawn. Regions are lists of disjoint rectangles, combined by rectangle subtraction and
 * intersection. BreakLines wraps text into byte ranges, and DrawText uses those ranges both to
 * measure and to draw.
 */
#include "platform/ui/DC.h"

#include <cstdlib>
#include <cstring>

#include "platform/ui/Text.h"
#include "platform/ui/Wnd.h"

CBrush* CBrush::NullBrush() { return GetStockBrush(NULL_BRUSH); }

// The brushes are function-local statics, so each call returns the same object for the whole run.
// Any other index, including NULL_BRUSH and HOLLOW_BRUSH, returns the default-constructed brush,
// which IsNull reports as null because it was never created.
CBrush* GetStockBrush(int which) {
  static CBrush white(RGB(255, 255, 255)), ltgray(RGB(192, 192, 192)), gray(RGB(128, 128, 128)),
      black(RGB(0, 0, 0)), none;
  switch (which) {
    case WHITE_BRUSH: return &white;
    case LTGRAY_BRUSH: return &ltgray;
    case GRAY_BRUSH: return &gray;
    case BLACK_BRUSH: return &black;
    default: return &none;
  }
}

// ---- regions ----

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
  rects_.clear();
  // Corners are normalised, so (10, 10, 0, 0) gives the same region as (0, 0, 10, 10). An empty
  // rectangle stores nothing, which leaves a created but empty region.
  CRect rc(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
  if (!rc.IsRectEmpty()) rects_.push_back(rc);
  created_ = true;
  return TRUE;
}

namespace {
// a minus b as up to four disjoint rectangles.
void Subtract(const CRect& a, const CRect& b, std::vector<CRect>* out) {
  CRect i;
  if (!i.IntersectRect(a, b)) { out->push_back(a); return; }
  if (a.top < i.top) out->push_back(CRect(a.left, a.top, a.right, i.top));
  if (i.bottom < a.bottom) out->push_back(CRect(a.left, i.bottom, a.right, a.bottom));
  if (a.left < i.left) out->push_back(CRect(a.left, i.top, i.left, i.bottom));
  if (i.right < a.right) out->push_back(CRect(i.right, i.top, a.right, i.bottom));
}
// Each rectangle of what is cut from every piece left so far. Splitting disjoint pieces into
// disjoint parts keeps the result disjoint.
std::vector<CRect> SubtractAll(std::vector<CRect> from, const std::vector<CRect>& what) {
  for (const CRect& w : what) {
    std::vector<CRect> next;
    for (const CRect& f : from) Subtract(f, w, &next);
    from.swap(next);
  }
  return from;
}
}  // namespace

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  // Both operands are copied before rects_ is replaced, so a or b may be this region itself. A
  // null operand counts as empty.
  std::vector<CRect> ra = a ? a->rects_ : std::vector<CRect>();
  std::vector<CRect> rb = b ? b->rects_ : std::vector<CRect>();
  std::vector<CRect> out;
  switch (mode) {
    case RGN_COPY: out = ra; break;
    case RGN_OR:
      out = ra;
      // OR keeps a whole and adds only the parts of b outside a, which keeps the rectangles of
      // rects_ disjoint.
      for (const CRect& r : SubtractAll(rb, ra)) out.push_back(r);
      break;
    case RGN_DIFF: out = SubtractAll(ra, rb); break;
    // Every rectangle of a is intersected with every rectangle of b. Because each side is
    // disjoint, the intersections are disjoint too.
    case RGN_AND:
      for (const CRect& x : ra)
        for (const CRect& y : rb) {
          CRect i;
          if (i.IntersectRect(x, y)) out.push_back(i);
        }
      break;
    case RGN_XOR:
      out = SubtractAll(ra, rb);
      for (const CRect& r : SubtractAll(rb, ra)) out.push_back(r);
      break;
    // An unknown mode returns before rects_ is assigned, so the region keeps its previous
    // contents.
    default: return ERROR_REGION;
  }
  rects_ = std::move(out);
  created_ = true;
  // The result counts stored pieces, not the shape: two adjacent pieces that together form one
  // rectangle still report COMPLEXREGION.
  return rects_.empty() ? NULLREGION : rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL CRgn::PtInRegion(int x, int y) const {
  for (const CRect& r : rects_)
    if (r.PtInRect(CPoint(x, y))) return TRUE;
  return FALSE;
}

void CRgn::OffsetRgn(int dx, int dy) {
  for (CRect& r : rects_) r.OffsetRect(dx, dy);
}

CRect CRgn::Bounds() const {
  if (rects_.empty()) return CRect();
  CRect b = rects_[0];
  for (const CRect& r : rects_) {
    b.left = std::min(b.left, r.left); b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right); b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

// ---- device context ----

void CDC::Attach(Canvas* target, CPoint origin, const CRect& clip) {
  target_ = target;
  origin_ = origin;
  clip_ = clip;
}

// The given context is ignored. A memory context has no canvas until a bitmap is selected into it.
BOOL CDC::CreateCompatibleDC(CDC*) {
  memory_ = true;
  target_ = nullptr;
  bitmap_ = nullptr;
  return TRUE;
}

// Only a memory context drops its target and bitmap; a window context keeps its attachment.
BOOL CDC::DeleteDC() {
  if (memory_) {
    target_ = nullptr;
    bitmap_ = nullptr;
  }
  return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* old = bitmap_;
  bitmap_ = bitmap;
  // For a memory context, target_ is cleared so the next Writable or Source resolves the new
  // bitmap. The origin is reset, and the clip becomes the bitmap's full size; a null bitmap gives
  // an empty clip.
  if (memory_) {
    target_ = nullptr;
    origin_ = CPoint();
    CSize size = bitmap ? bitmap->GetSize() : CSize();
    clip_ = CRect(0, 0, size.cx, size.cy);
  }
  return old;
}

Canvas* CDC::Writable() {
  // The mutable canvas is fetched on the first write and then cached in target_. Before that,
  // reads go through Pixels() in Source.
  if (memory_ && !target_ && bitmap_ && bitmap_->IsLoaded()) target_ = &bitmap_->Mutable();
  return target_;
}

const Canvas* CDC::Source() const {
  // A memory context that has not been written to returns the bitmap's read-only pixels, or null
  // when there is no loaded bitmap. Otherwise target_ serves both reads and writes.
  if (memory_ && !target_) return bitmap_ && bitmap_->IsLoaded() ? &bitmap_->Pixels() : nullptr;
  return target_;
}

// Each of these swaps in the new object and returns the previous one so the caller can restore it.
// Only pointers are stored, so selected objects must outlive their use here.
CFont* CDC::SelectObject(CFont* font) { std::swap(font_, font); return font; }
CBrush* CDC::SelectObject(CBrush* brush) { std::swap(brush_, brush); return brush; }
CPen* CDC::SelectObject(CPen* pen) { std::swap(pen_, pen); return pen; }

// Takes coordinates already shifted by the origin, intersects them with clip_, and does nothing
// when there is no canvas.
void CDC::FillTarget(const CRect& r, COLORREF c) {
  Canvas* t0 = Writable();
  if (!t0) return;
  CRect t;
  if (t.IntersectRect(r, clip_)) t0->Fill(t, PixelFromColor(c));
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD) {
  const Canvas* from = src ? src->Source() : nullptr;
  if (!from || !Writable()) return FALSE;
  // Source rectangle in the source picture, clipped to it (and to its clip).
  CRect s(sx + src->origin_.x, sy + src->origin_.y, sx + src->origin_.x + w, sy + src->origin_.y + h);
  CRect sc;
  // A rectangle that misses the source still counts as success. Only a missing source or target
  // canvas returns FALSE.
  if (!sc.IntersectRect(s, src->clip_)) return TRUE;
  // The same rectangle on the target, clipped there too.
  CRect d(sc);
  // Example: with zero origins, a source clip of (0,0,20,20), sx = 15, w = 10, h = 10 and x = 0,
  // the source rectangle s is (15,0,25,10) and clips to (15,0,20,10). d becomes (0,0,5,10), and
  // 5x10 pixels are copied from (15,0).
  d.OffsetRect(x + origin_.x - s.left, y + origin_.y - s.top);
  CRect dc;
  if (!dc.IntersectRect(d, clip_)) return TRUE;
  // The source offset grows by whatever the target clip trimmed from the left and top of d, so
  // pixels stay aligned when the destination is clipped.
  target_->Copy(dc.left, dc.top, dc.Width(), dc.Height(), *from,
                sc.left + (dc.left - d.left), sc.top + (dc.top - d.top));
  return TRUE;
}

void CDC::FillSolidRect(const CRect& r, COLORREF c) { FillTarget(ToTarget(r), c); }

// A missing rectangle or a null brush draws nothing and returns 0.
int CDC::FillRect(const CRect* r, CBrush* brush) {
  if (!r || !brush || brush->IsNull()) return 0;
  FillSolidRect(*r, brush->Color());
  return 1;
}

// The four one-pixel strips lie inside r, so the right and bottom edges fall on right-1 and
// bottom-1; the corners are painted twice.
int CDC::FrameRect(const CRect* r, CBrush* brush) {
  if (!r || !brush || brush->IsNull() || r->IsRectEmpty()) return 0;
  COLORREF c = brush->Color();
  FillSolidRect(CRect(r->left, r->top, r->right, r->top + 1), c);
  FillSolidRect(CRect(r->left, r->bottom - 1, r->right, r->bottom), c);
  FillSolidRect(CRect(r->left, r->top, r->left + 1, r->bottom), c);
  FillSolidRect(CRect(r->right - 1, r->top, r->right, r->bottom), c);
  return 1;
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
  // With no brush selected the interior is white, and with no pen the outline is black. A PS_NULL
  // pen skips the outline.
  CBrush* brush = brush_ ? brush_ : GetStockBrush(WHITE_BRUSH);
  CRect rc(l, t, r, b);
  if (!brush->IsNull()) FillSolidRect(rc, brush->Color());
  if (!pen_ || pen_->Style() != PS_NULL) {
    CBrush edge(pen_ ? pen_->Color() : RGB(0, 0, 0));
    FrameRect(&rc, &edge);
  }
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
  CPoint old = pos_;
  pos_ = CPoint(x, y);
  return old;
}

BOOL CDC::LineTo(int x1, int y1) {
  // A null pen draws nothing but still moves the current position, so the next LineTo starts from
  // here.
  if (pen_ && pen_->Style() == PS_NULL) { pos_ = CPoint(x1, y1); return TRUE; }
  COLORREF c = pen_ ? pen_->Color() : RGB(0, 0, 0);
  int size = pen_ ? pen_->Width() : 1;
  int x0 = pos_.x, y0 = pos_.y;
  // This is Bresenham's stepping. Each point paints a size x size square around it: for size 3
  // that covers x-1..x+1, and for size 2 it covers x..x+1. The loop stops on reaching the end
  // point without painting it. Example: from (0,0) to (3,1), err starts at 2, and the points
  // painted are (0,0), (1,0) and (2,1).
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  while (!(x0 == x1 && y0 == y1)) {
    FillSolidRect(CRect(x0 - (size - 1) / 2, y0 - (size - 1) / 2, x0 + size / 2 + 1, y0 + size / 2 + 1), c);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
  pos_ = CPoint(x1, y1);
  return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
  // Returns the requested colour, even when the point lies outside the clip and nothing is drawn.
  FillSolidRect(CRect(x, y, x + 1, y + 1), c);
  return c;
}

COLORREF CDC::GetPixel(int x, int y) const {
  CPoint p(x + origin_.x, y + origin_.y);
  // Reads through Source, so reading a memory context does not fetch a mutable copy of its bitmap.
  const Canvas* from = Source();
  if (!from || !clip_.PtInRect(p) || p.x < 0 || p.y < 0 || p.x >= from->Width() ||
      p.y >= from->Height())
    return 0xFFFFFFFF;  // CLR_INVALID
  return ColorFromPixel(from->At(p.x, p.y));
}

ui::TextStyle CDC::CurrentTextStyle() const { return ui::StyleOf(font_); }

CSize CDC::GetTextExtent(const std::string& text) const {
  ui::TextStyle s = CurrentTextStyle();
  return CSize(ui::TextWidth(text, s), s.height);
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  if (!Writable()) return FALSE;
  ui::TextStyle s = CurrentTextStyle();
  CPoint p(x + origin_.x, y + origin_.y);
  // In OPAQUE mode, a box as wide as the text and as tall as the font is filled with the
  // background colour before the glyphs are drawn.
  if (bkMode_ == OPAQUE) FillTarget(CRect(p.x, p.y, p.x + ui::TextWidth(text, s), p.y + s.height), bkColor_);
  ui::DrawTextLine(*target_, clip_, p.x, p.y, text, 0, text.size(), s, PixelFromColor(textColor_));
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count) {
  // A negative count means the text is NUL-terminated.
  return TextOut(x, y, std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)));
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::pair<size_t, size_t>> CDC::BreakLines(const std::string& text, int width,
                                                       UINT format) const {
  std::vector<std::pair<size_t, size_t>> lines;
  // A single-line format returns the whole text as one range, even when it contains newlines.
  if (format & DT_SINGLELINE) {
    lines.emplace_back(0, text.size());
    return lines;
  }
  ui::TextStyle s = CurrentTextStyle();
  size_t para = 0;
  while (para <= text.size()) {
    size_t nl = text.find('\n', para);
    size_t end = nl == std::string::npos ? text.size() : nl;
    // Paragraphs end at '\n', and a '\r' before it is dropped. Empty text gives one empty line,
    // and "a\n" gives (0,1) and (2,2).
    size_t stop = end > para && text[end - 1] == '\r' ? end - 1 : end;
    if (!(format & DT_WORDBREAK)) {
      lines.emplace_back(para, stop);
    } else {
      // Break per Chinese character, per word for ASCII, at blanks; a word longer
      // than the line is cut between characters.
      size_t lineStart = para, pos = para;
      int lineWidth = 0;
      while (pos < stop) {
        size_t tokEnd = pos;
        bool blank = IsBlank(text[pos]);
        ui::GbkChar c = ui::GbkCharAt(text, pos);
        // A blank or a double-byte character is a token by itself. Otherwise the token is a run of
        // single-byte non-blank characters, ending before the next blank or double-byte character.
        if (blank || c.bytes == 2) {
          tokEnd = pos + c.bytes;
        } else {
          while (tokEnd < stop && !IsBlank(text[tokEnd])) {
            ui::GbkChar w = ui::GbkCharAt(text, tokEnd);
            if (w.bytes == 2) break;
            tokEnd += w.bytes;
          }
        }
        int tokWidth = ui::TextWidth(text, s, pos, tokEnd);
        // Blanks never start a break: they hang at the end of the line.
        if (lineWidth + tokWidth <= width || (blank && lineWidth > 0)) {
          lineWidth += tokWidth;
          pos = tokEnd;
          continue;
        }
        if (lineWidth > 0) {
          // Close the line before this token, without its trailing blanks.
          size_t lineEnd = pos;
          while (lineEnd > lineStart && IsBlank(text[lineEnd - 1])) --lineEnd;
          lines.emplace_back(lineStart, lineEnd);
          while (pos < stop && IsBlank(text[pos])) ++pos;
          lineStart = pos;
          lineWidth = 0;
          continue;
        }
        // A word wider than the whole line: take as many characters as fit (at least one).
        size_t cut = pos;
        int used = 0;
        while (cut < tokEnd) {
          ui::GbkChar w = ui::GbkCharAt(text, cut);
          // Width is counted as bytes times halfWidth. Example: width 20, halfWidth 8 and the word
          // "abcdef": 'a' gives 8, 'b' gives 16, and 'c' would reach 24, so the line takes "ab".
          // The first character is always taken, even if it alone is too wide.
          int cw = w.bytes * s.halfWidth;
          if (used + cw > width && cut > pos) break;
          used += cw;
          cut += w.bytes;
        }
        if (cut < tokEnd) {
          lines.emplace_back(lineStart, cut);
          pos = lineStart = cut;
          lineWidth = 0;
        } else {
          // When every character fits by this count, the token stays on the current line.
          lineWidth = used;
          pos = cut;
        }
      }
      // The rest of the paragraph, possibly empty, is always emitted, so each paragraph yields at
      // least one line.
      lines.emplace_back(lineStart, stop);
    }
    if (nl == std::string::npos) break;
    para = nl + 1;
  }
  return lines;
}

int CDC::DrawText(const std::string& text, CRect* rect, UINT format) {
  if (!rect) return 0;
  ui::TextStyle s = CurrentTextStyle();
  auto lines = BreakLines(text, rect->Width(), format);
  // The returned height is the line count times the font height, even when nothing ends up drawn.
  int total = static_cast<int>(lines.size()) * s.height;
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (auto& l : lines) widest = std::max(widest, ui::TextWidth(text, s, l.first, l.second));
    // Only right and bottom are changed; left and top stay as given.
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  if (!Writable()) return total;
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    // Vertical placement applies only to single-line text. Example: a rect 30 high with a 16-high
    // font puts the line at top + 7.
    if (format & DT_VCENTER)
      y = rect->top + (rect->Height() - s.height) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - s.height;
  }
  CRect clip = clip_;
  // Unless DT_NOCLIP is set, drawing is also clipped to the rect in target coordinates. A rect
  // outside the clip draws nothing.
  if (!(format & DT_NOCLIP) && !clip.IntersectRect(clip_, ToTarget(*rect))) return total;
  std::uint32_t ink = PixelFromColor(textColor_);
  for (auto& l : lines) {
    int w = ui::TextWidth(text, s, l.first, l.second);
    int x = rect->left;
    // Example: a 40-wide line in a 100-wide rect starts at left + 30.
    if (format & DT_CENTER)
      x = rect->left + (rect->Width() - w) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - w;
    CPoint p(x + origin_.x, y + origin_.y);
    if (bkMode_ == OPAQUE) {
      CRect box;
      if (box.IntersectRect(CRect(p.x, p.y, p.x + w, p.y + s.height), clip))
        target_->Fill(box, PixelFromColor(bkColor_));
    }
    ui::DrawTextLine(*target_, clip, p.x, p.y, text, l.first, l.second, s, ink);
    y += s.height;
  }
  return total;
}

int CDC::DrawText(const char* text, int count, CRect* rect, UINT format) {
  return DrawText(std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)), rect, format);
}

namespace ui {
void BlitBitmap(CDC* dc, int x, int y, int width, int height, const CBitmap* bitmap, int srcX, int srcY) {
  if (!dc || !bitmap || !bitmap->IsLoaded()) return;
  // A temporary memory context wraps the bitmap. The bitmap is only read here, through that
  // context's Source.
  CDC memory;
  memory.CreateCompatibleDC(dc);
  memory.SelectObject(const_cast<CBitmap*>(bitmap));
  dc->BitBlt(x, y, width, height, &memory, srcX, srcY, SRCCOPY);
  memory.DeleteDC();
}
}  // namespace ui
