#pragma once
// Device contexts: drawing on a window's surface or on a bitmap. Every drawing is
// clipped to the target and to the context's clip rectangle.
#include <string>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/WinTypes.h"

class CWnd;

class CBrush {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color) { color_ = color; null_ = false; created_ = true; return TRUE; }
  BOOL DeleteObject() { created_ = false; return TRUE; }
  bool IsNull() const { return null_ || !created_; }
  COLORREF Color() const { return color_; }
  static CBrush* NullBrush();

 private:
  COLORREF color_ = 0;
  bool null_ = false;
  bool created_ = false;
};

enum : int { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, BLACK_BRUSH = 4, NULL_BRUSH = 5, HOLLOW_BRUSH = 5 };
// The stock brushes (never deleted).
CBrush* GetStockBrush(int which);

enum : int { PS_SOLID = 0, PS_NULL = 5 };
class CPen {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color) {
    style_ = style; width_ = std::max(1, width); color_ = color; created_ = true; return TRUE;
  }
  BOOL DeleteObject() { created_ = false; return TRUE; }
  int Style() const { return style_; }
  int Width() const { return width_; }
  COLORREF Color() const { return color_; }

 private:
  int style_ = PS_SOLID, width_ = 1;
  COLORREF color_ = RGB(0, 0, 0);
  bool created_ = false;
};

// A region: a union of rectangles (what window shapes are built from).
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
class CRgn {
 public:
  BOOL CreateRectRgn(int l, int t, int r, int b);
  BOOL CreateRectRgnIndirect(const CRect* r) { return CreateRectRgn(r->left, r->top, r->right, r->bottom); }
  // this = a op b (either may be this region).
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(CPoint p) const { return PtInRegion(p.x, p.y); }
  void OffsetRgn(int dx, int dy);
  BOOL DeleteObject() { rects_.clear(); created_ = false; return TRUE; }
  bool IsCreated() const { return created_; }
  const std::vector<CRect>& Rects() const { return rects_; }
  CRect Bounds() const;

 private:
  std::vector<CRect> rects_;  // disjoint
  bool created_ = false;
};

class CDC {
 public:
  CDC() = default;
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory context: it draws on whatever bitmap is selected into it.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  CBitmap* SelectObject(CBitmap* bitmap);
  CFont* SelectObject(CFont* font);
  CBrush* SelectObject(CBrush* brush);
  CPen* SelectObject(CPen* pen);

  COLORREF SetTextColor(COLORREF c) { COLORREF o = textColor_; textColor_ = c; return o; }
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF SetBkColor(COLORREF c) { COLORREF o = bkColor_; bkColor_ = c; return o; }
  COLORREF GetBkColor() const { return bkColor_; }
  int SetBkMode(int mode) { int o = bkMode_; bkMode_ = mode; return o; }
  int GetBkMode() const { return bkMode_; }

  // Copies w x h pixels from (sx, sy) of the source context's picture to (x, y);
  // what lies beyond the source picture is not drawn.
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop = SRCCOPY);
  void FillSolidRect(const CRect& r, COLORREF c);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { FillSolidRect(CRect(x, y, x + cx, y + cy), c); }
  int FillRect(const CRect* r, CBrush* brush);
  int FrameRect(const CRect* r, CBrush* brush);
  // Outline with the pen, inside filled with the brush (right and bottom excluded).
  BOOL Rectangle(int l, int t, int r, int b);
  BOOL Rectangle(const CRect* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
  BOOL LineTo(int x, int y);  // the end point itself is not drawn
  BOOL LineTo(CPoint p) { return LineTo(p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF c);
  COLORREF GetPixel(int x, int y) const;

  BOOL TextOut(int x, int y, const std::string& text);
  BOOL TextOut(int x, int y, const char* text, int count);
  // Returns the height of the text drawn; DT_CALCRECT only measures into *rect.
  int DrawText(const std::string& text, CRect* rect, UINT format);
  int DrawText(const char* text, int count, CRect* rect, UINT format);
  CSize GetTextExtent(const std::string& text) const;
  // The lines DT_WORDBREAK would make of text in the given width (byte ranges).
  std::vector<std::pair<size_t, size_t>> BreakLines(const std::string& text, int width, UINT format) const;

  // The current font as the renderer takes it (16 x 8 when none is selected).
  ui::TextStyle CurrentTextStyle() const;
  // The picture drawn on, and the clip in its coordinates (null when nothing is selected).
  Canvas* Target() { return Writable(); }
  const Canvas* Source() const;

 protected:
  // Set up by the window contexts: the surface, the window's origin on it and the clip.
  void Attach(Canvas* target, CPoint origin, const CRect& clip);
  CRect ToTarget(const CRect& r) const {
    CRect t = r;
    t.OffsetRect(origin_.x, origin_.y);
    return t;
  }
  void FillTarget(const CRect& r, COLORREF c);
  // A memory context copies a shared picture only when it is drawn on.
  Canvas* Writable();

 private:
  Canvas* target_ = nullptr;
  CPoint origin_;
  CRect clip_;
  bool memory_ = false;
  CBitmap* bitmap_ = nullptr;
  CFont* font_ = nullptr;
  CBrush* brush_ = nullptr;
  CPen* pen_ = nullptr;
  CPoint pos_;
  COLORREF textColor_ = RGB(0, 0, 0);
  COLORREF bkColor_ = RGB(255, 255, 255);
  int bkMode_ = OPAQUE;
};

// Drawing on a window: it goes to the window's own surface, and what was drawn
// reaches the screen when the context is released.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;
  CWnd* Window() const { return wnd_; }

 private:
  CWnd* wnd_;
};
class CPaintDC : public CClientDC {
 public:
  explicit CPaintDC(CWnd* wnd) : CClientDC(wnd) {}
};
class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* wnd) : CClientDC(wnd) {}
};

namespace ui {
// Copies the width x height rectangle of the bitmap that starts at (srcX, srcY) to
// (x, y) of the context; the part beyond the bitmap is not drawn. This is what the
// screens paint their skins with.
void BlitBitmap(CDC* dc, int x, int y, int width, int height, const CBitmap* bitmap, int srcX, int srcY);
}  // namespace ui
