/*
 * Everything here is header-only: typedefs, constexpr colour packing, small value types for
 * points, sizes and rectangles, and plain numeric enums. Only the rectangle members carry any
 * logic, as integer arithmetic on their four edges.
 */
#pragma once
// The small set of Windows types, constants and geometry classes the screens are
// written against. Our own definitions; only what the screens use.
#include <algorithm>
#include <cstdint>

typedef unsigned int UINT;
typedef int BOOL;
typedef unsigned long DWORD;
typedef unsigned char BYTE;
typedef std::uintptr_t UINT_PTR;
typedef const char* LPCTSTR;
typedef std::uint32_t COLORREF;  // 0x00BBGGRR, as Windows keeps it

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Each channel is masked to 8 bits, so RGB(212, 208, 200) packs to 0x00C8D0D4 and an out-of-range
// 300 wraps to 44.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// These read back the byte that RGB placed, so GetRValue(RGB(r, g, b)) equals r for r from 0 to
// 255.
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

struct CSize {
  int cx = 0, cy = 0;
  CSize() = default;
  CSize(int x, int y) : cx(x), cy(y) {}
  bool operator==(const CSize&) const = default;
};

struct CPoint {
  int x = 0, y = 0;
  CPoint() = default;
  CPoint(int px, int py) : x(px), y(py) {}
  bool operator==(const CPoint&) const = default;
};

// left/top inclusive, right/bottom exclusive, as Windows rectangles are.
struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  // Because right and bottom are exclusive, CRect(CPoint(10, 20), CSize(5, 5)) spans x from 10 to
  // 14 and has a Width of 5.
  CRect(CPoint p, CSize s) : left(p.x), top(p.y), right(p.x + s.cx), bottom(p.y + s.cy) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {left, top}; }
  // Integer division truncates, so a rectangle from 0 to 5 has its centre at 2.
  CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Inverted and zero-width rectangles both count as empty; Width and Height can go negative.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  // CRect(0, 0, 10, 10) contains (9, 9) but not (10, 10).
  BOOL PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  // Each side moves by its amount, so DeflateRect(2, 3) shrinks the width by 4 and the height by
  // 6.
  void DeflateRect(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  // Inflating is deflating by the negated amounts.
  void InflateRect(int dx, int dy) { DeflateRect(-dx, -dy); }
  // The result is the overlap of a and b. Disjoint or touching rectangles leave all four edges at
  // 0 and return FALSE.
  BOOL IntersectRect(const CRect& a, const CRect& b) {
    left = std::max(a.left, b.left); top = std::max(a.top, b.top);
    right = std::min(a.right, b.right); bottom = std::min(a.bottom, b.bottom);
    if (IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    return TRUE;
  }
  bool operator==(const CRect&) const = default;
};

// Windows virtual-key codes.
enum : UINT {
  VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
  VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
  VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  // The keypad codes count up from 0x60, so VK_NUMPAD9 is 0x69.
  VK_NUMPAD0 = 0x60, VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
  VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9,
  VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
  // The function keys count up from 0x70, so VK_F12 is 0x7B.
  VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
  VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
  VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB,
  VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};

// DrawText formats.
enum : UINT {
  // DT_TOP and DT_LEFT are 0, so they cannot be tested as bits. They hold wherever DT_VCENTER,
  // DT_BOTTOM, DT_CENTER or DT_RIGHT is absent.
  DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002,
  DT_VCENTER = 0x0004, DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010, DT_SINGLELINE = 0x0020,
  DT_EXPANDTABS = 0x0040, DT_NOCLIP = 0x0100, DT_CALCRECT = 0x0400, DT_NOPREFIX = 0x0800,
};

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Raster operation of BitBlt (only plain copies are drawn).
constexpr DWORD SRCCOPY = 0x00CC0020;

// Message boxes and dialog results.
enum : UINT {
  // MB_TYPEMASK isolates the button set, so (MB_YESNO | MB_ICONQUESTION) & MB_TYPEMASK gives
  // MB_YESNO.
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
  // MB_ICONWARNING shares its value with MB_ICONEXCLAMATION, and MB_ICONSTOP with MB_ICONHAND, so
  // the two names of each pair cannot be told apart.
  MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONSTOP = 0x10,
};
// These are the values that DoModal and MessageBox return.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDYES = 6, IDNO = 7 };

// Font creation arguments the screens pass (weight, character set, quality).
enum : int {
  FW_NORMAL = 400, FW_BOLD = 700, DEFAULT_CHARSET = 1, GB2312_CHARSET = 134,
  OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0, PROOF_QUALITY = 2,
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, FF_DONTCARE = 0,
};

// Control colour kinds of OnCtlColor.
enum : UINT { CTLCOLOR_EDIT = 1, CTLCOLOR_DLG = 4, CTLCOLOR_STATIC = 6, CTLCOLOR_BTN = 3 };

// Window and control styles the controls understand.
enum : DWORD {
  WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
  WS_BORDER = 0x00800000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
  WS_TABSTOP = 0x00010000,
  // Alignment styles share the low bits across the static, button and edit kinds, so SS_CENTER,
  // BS_DEFPUSHBUTTON and ES_CENTER are all 0x1 and mean something only for their own control.
  SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2,
  BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1,
  ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_UPPERCASE = 0x8,
  ES_PASSWORD = 0x20, ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800,
  ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000,
};

// Mouse key-state flags of the button handlers.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8 };

// What the help handler receives (F1).
struct HELPINFO {
  // The fields default to a control's context with id 0 and the mouse at (0,0).
  int iContextType = 1;
  int iCtrlId = 0;
  CPoint MousePos;
};
