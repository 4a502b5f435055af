#pragma once
// The report list: a list control in report view. Columns with headings and pixel
// widths, rows of plain texts, its own colours, full-row selection, grid lines,
// headings dragged to another place (the display order changes, the columns' numbers
// do not), a heading's right edge dragged to widen or narrow its column, and scroll
// bars both ways.
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
enum : UINT { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8, LVCF_ORDER = 0x20 };
enum : DWORD {
  LVS_REPORT = 0x0001, LVS_SINGLESEL = 0x0004, LVS_SHOWSELALWAYS = 0x0008,
  LVS_EX_GRIDLINES = 0x0001, LVS_EX_HEADERDRAGDROP = 0x0010, LVS_EX_FULLROWSELECT = 0x0020,
};
enum : int { SB_HORZ = 0, SB_VERT = 1 };

// A column as GetColumn reports it (the members the mask names).
struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  std::string text;
  int iSubItem = 0;
  int iOrder = 0;
};

class CListCtrl;

// The list's header: one item per column.
class CHeaderCtrl {
 public:
  explicit CHeaderCtrl(const CListCtrl* list) : list_(list) {}
  int GetItemCount() const;
  // Column col's heading in the list's client coordinates, as scrolled now.
  BOOL GetItemRect(int col, CRect* rect) const;

 private:
  const CListCtrl* list_;
};

class CListCtrl : public CWnd {
 public:
  CListCtrl();
  BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  std::string GetClassName() const override { return "SysListView32"; }

  // ---- columns ----
  // A column at col (shown at that place of the display order); the subitem whose texts
  // it shows is col unless given. The column's number, or -1.
  int InsertColumn(int col, const std::string& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int col);
  BOOL GetColumn(int col, LVCOLUMN* column) const;
  int GetColumnWidth(int col) const;
  BOOL SetColumnWidth(int col, int width);
  // The columns' numbers in display order: count entries (-1: all of them).
  BOOL GetColumnOrderArray(int* order, int count = -1) const;
  BOOL SetColumnOrderArray(int count, const int* order);
  CHeaderCtrl* GetHeaderCtrl() { return &header_; }
  const CHeaderCtrl* GetHeaderCtrl() const { return &header_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  // ---- rows ----
  // A row with its first text at item (the end when beyond it); its number, or -1.
  int InsertItem(int item, const std::string& text);
  BOOL SetItemText(int item, int subItem, const std::string& text);
  std::string GetItemText(int item, int subItem) const;
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  // The selected row; -1 when none.
  int GetSelectionMark() const { return selected_; }
  int SetSelectionMark(int item);

  // ---- look ----
  BOOL SetBkColor(COLORREF c);
  COLORREF GetBkColor() const { return bk_; }
  BOOL SetTextBkColor(COLORREF c);
  COLORREF GetTextBkColor() const { return textBk_; }
  BOOL SetTextColor(COLORREF c);
  COLORREF GetTextColor() const { return text_color_; }
  DWORD SetExtendedStyle(DWORD style);
  DWORD GetExtendedStyle() const { return exStyle_; }

  // ---- scrolling: rows vertically, pixels horizontally ----
  // size.cx pixels right, size.cy pixels down (whole rows); kept inside the content.
  BOOL Scroll(CSize size);
  BOOL EnsureVisible(int item, BOOL partialOk);
  int GetTopIndex() const { return top_; }
  int GetScrollPos(int bar) const { return bar == SB_HORZ ? scrollX_ : top_; }
  int GetCountPerPage() const;
  // Heights of the header and of a row, in pixels.
  int HeaderHeight() const;
  int RowHeight() const;

  // ---- the control in its dialog ----
  void PaintControl(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  // Three rows a notch.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  bool WantsKey(UINT vk) const override;
  bool TakesFocus() const override { return true; }

 private:
  friend class CHeaderCtrl;
  struct Column {
    std::string heading;
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
  };
  // Where things are, for the current content and scroll.
  struct Layout {
    CRect inner;    // inside the border
    CRect header;   // the heading band
    CRect rows;     // where rows show
    CRect vbar, hbar;  // empty when not shown
  };
  Layout GetLayout() const;
  int TotalWidth() const;
  // The left edge of column col in client coordinates, as scrolled.
  int ColumnLeft(const Layout& l, int col) const;
  // The column whose heading holds x; -1 when none.
  int ColumnAtX(const Layout& l, int x) const;
  // The place in the display order a heading dropped at x takes.
  int DropPlace(const Layout& l, int x) const;
  // The column whose heading's right edge is near x (the last such in display order, so
  // a column narrowed to nothing can be widened again); -1 when none.
  int DividerAtX(const Layout& l, int x) const;
  void ClampScroll();
  // Drawing of a changed list happens with its dialog's next paint.
  void Changed();
  // A colour or style set; its old value.
  template <class T>
  T SetLook(T& member, T value);
  void DrawHeader(CDC* dc, const Layout& l);
  void DrawRows(CDC* dc, const Layout& l);
  void SetThumb(const Layout& l, CPoint point);

  CHeaderCtrl header_;
  std::vector<Column> columns_;
  std::vector<int> order_;  // column numbers in display order
  std::vector<std::vector<std::string>> rows_;  // texts by subitem
  COLORREF bk_, textBk_, text_color_;
  DWORD exStyle_ = 0;
  int top_ = 0;      // first row shown
  int scrollX_ = 0;  // pixels scrolled right
  int selected_ = -1;
  // A press on a heading (its column), and whether it has turned into a drag.
  int headingPressed_ = -1;
  bool headingDragging_ = false;
  CPoint pressPoint_;
  int dragX_ = 0;
  // A heading's right edge held: its column, and width and x at the press.
  int sizing_ = -1;
  int sizingWidth_ = 0;
  int sizingX_ = 0;
  // A scroll bar's thumb held: SB_HORZ, SB_VERT, or -1; the grab offset within it.
  int thumbHeld_ = -1;
  int thumbGrab_ = 0;
};

// Binds a dialog's control to its member: the control of that number must be it.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
