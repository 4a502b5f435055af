/*
 * The report list's state and behaviour. Columns are kept by number, and a separate order_ holds
 * those numbers in display order. Rows are vectors of texts by subitem. Scrolling counts rows
 * vertically and pixels horizontally. GetLayout recomputes the header, rows and scroll bar
 * rectangles from the control's size and content on every use, and drawing, hit tests and
 * scrolling all work from it. The setters go through Changed, which clamps the scroll and asks the
 * parent to repaint. A press starts one of three held states (a thumb, a heading's edge, a
 * heading), which OnMouseMove carries on and OnLButtonUp ends.
 */
#include "platform/ui/ListCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/ControlDraw.h"
#include "platform/ui/Kit.h"

using namespace ui::draw;

namespace {
constexpr int kPadding = 6;        // text from a cell's left edge
constexpr int kDragThreshold = 4;  // pixels a pressed heading moves before it drags
constexpr int kDividerGrip = 3;    // pixels either side of a heading's right edge that size it
constexpr int kLineScroll = 16;    // pixels a left or right key scrolls
constexpr int kWheelRows = 3;      // rows a notch of the wheel scrolls
constexpr COLORREF kGrid = RGB(192, 192, 192);
constexpr COLORREF kSelection = RGB(49, 106, 197);
constexpr COLORREF kDropMark = RGB(0, 0, 255);
}  // namespace

// ---------------- header ----------------

int CHeaderCtrl::GetItemCount() const { return list_->ColumnCount(); }

// The rectangle follows the display order and the horizontal scroll, so a scrolled heading may lie
// partly or wholly outside the header band.
BOOL CHeaderCtrl::GetItemRect(int col, CRect* rect) const {
  if (!rect || col < 0 || col >= list_->ColumnCount()) return FALSE;
  CListCtrl::Layout l = list_->GetLayout();
  int left = list_->ColumnLeft(l, col);
  *rect = CRect(left, l.header.top, left + list_->columns_[static_cast<size_t>(col)].width, l.header.bottom);
  return TRUE;
}

// ---------------- list ----------------

CListCtrl::CListCtrl()
    : header_(this), bk_(RGB(255, 255, 255)), textBk_(RGB(255, 255, 255)), text_color_(RGB(0, 0, 0)) {}

// WS_TABSTOP is always added to the given style; the call cannot fail.
BOOL CListCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  AttachChild(parent, rect, id, style | WS_TABSTOP, "");
  return TRUE;
}

// Aborts the process when the number leads to any window other than this control.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // The dialog made its controls when it was built; binding only checks the number.
  if (dx->m_pDlgWnd->GetDlgItem(id) != &control) std::abort();
}

// The clamp runs before the early return, so the scroll and selection stay in range even while the
// list is hidden or not yet created.
void CListCtrl::Changed() {
  ClampScroll();
  if (!created_ || !visible_ || !parent_) return;
  parent_->Invalidate(FALSE);
}

// ---- columns ----

int CListCtrl::InsertColumn(int col, const std::string& heading, int format, int width, int subItem) {
  // A negative place is refused; a place past the end appends.
  if (col < 0) return -1;
  col = std::min(col, ColumnCount());
  Column c;
  c.heading = heading;
  c.format = format;
  c.width = width >= 0 ? width : 0;
  c.subItem = subItem >= 0 ? subItem : col;
  columns_.insert(columns_.begin() + col, c);
  // Later columns move up a number; the new one takes its number's place in the order.
  for (int& o : order_)
    if (o >= col) ++o;
  // For example, with order_ {1,0}, inserting at 1 renumbers it to {2,0} and then puts 1 at index
  // 1, giving {2,1,0}.
  order_.insert(order_.begin() + std::min(col, static_cast<int>(order_.size())), col);
  Changed();
  return col;
}

BOOL CListCtrl::DeleteColumn(int col) {
  if (col < 0 || col >= ColumnCount()) return FALSE;
  columns_.erase(columns_.begin() + col);
  // The find always succeeds, because order_ holds each column number exactly once.
  order_.erase(std::find(order_.begin(), order_.end(), col));
  // For example, with order_ {2,0,1}, deleting column 1 leaves {2,0}, which becomes {1,0}.
  for (int& o : order_)
    if (o > col) --o;
  Changed();
  return TRUE;
}

BOOL CListCtrl::GetColumn(int col, LVCOLUMN* column) const {
  if (!column || col < 0 || col >= ColumnCount()) return FALSE;
  const Column& c = columns_[static_cast<size_t>(col)];
  if (column->mask & LVCF_FMT) column->fmt = c.format;
  if (column->mask & LVCF_WIDTH) column->cx = c.width;
  if (column->mask & LVCF_TEXT) column->text = c.heading;
  if (column->mask & LVCF_SUBITEM) column->iSubItem = c.subItem;
  if (column->mask & LVCF_ORDER)
    column->iOrder = static_cast<int>(std::find(order_.begin(), order_.end(), col) - order_.begin());
  return TRUE;
}

int CListCtrl::GetColumnWidth(int col) const {
  return col >= 0 && col < ColumnCount() ? columns_[static_cast<size_t>(col)].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= ColumnCount() || width < 0) return FALSE;
  columns_[static_cast<size_t>(col)].width = width;
  Changed();
  return TRUE;
}

BOOL CListCtrl::GetColumnOrderArray(int* order, int count) const {
  if (!order) return FALSE;
  // Any negative count means all of them; a smaller count copies only the first count entries of
  // the display order.
  if (count < 0) count = ColumnCount();
  if (count > ColumnCount()) return FALSE;
  std::copy(order_.begin(), order_.begin() + count, order);
  return TRUE;
}

BOOL CListCtrl::SetColumnOrderArray(int count, const int* order) {
  // Sorting and comparing to 0..count-1 refuses duplicates and out-of-range numbers; {0,0,2} sorts
  // to {0,0,2} and fails at index 1.
  if (!order || count != ColumnCount()) return FALSE;
  std::vector<int> next(order, order + count);
  std::vector<int> sorted = next;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < count; ++i)
    if (sorted[static_cast<size_t>(i)] != i) return FALSE;
  order_ = next;
  Changed();
  return TRUE;
}

// ---- rows ----

int CListCtrl::InsertItem(int item, const std::string& text) {
  if (item < 0) return -1;
  item = std::min(item, GetItemCount());
  rows_.insert(rows_.begin() + item, std::vector<std::string>{text});
  // A row inserted at or above the selection moves it down one; -1 (no selection) stays -1.
  if (selected_ >= item) ++selected_;
  Changed();
  return item;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const std::string& text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return FALSE;
  auto& row = rows_[static_cast<size_t>(item)];
  // Writing past the row's last text grows it, and the skipped subitems read as empty.
  if (static_cast<size_t>(subItem) >= row.size()) row.resize(static_cast<size_t>(subItem) + 1);
  row[static_cast<size_t>(subItem)] = text;
  Changed();
  return TRUE;
}

std::string CListCtrl::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return "";
  const auto& row = rows_[static_cast<size_t>(item)];
  return static_cast<size_t>(subItem) < row.size() ? row[static_cast<size_t>(subItem)] : "";
}

BOOL CListCtrl::DeleteItem(int item) {
  if (item < 0 || item >= GetItemCount()) return FALSE;
  rows_.erase(rows_.begin() + item);
  // Deleting the selected row clears the selection; deleting a row above it shifts it up.
  if (selected_ == item) selected_ = -1;
  else if (selected_ > item) --selected_;
  Changed();
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  rows_.clear();
  selected_ = -1;
  // Only the vertical scroll resets; scrollX_ is left for ClampScroll to bound.
  top_ = 0;
  Changed();
  return TRUE;
}

int CListCtrl::SetSelectionMark(int item) {
  int was = selected_;
  // Any number outside the rows clears the selection; the previous one is returned.
  selected_ = item >= 0 && item < GetItemCount() ? item : -1;
  Changed();
  return was;
}

// ---- look ----

template <class T>
T CListCtrl::SetLook(T& member, T value) {
  T was = member;
  member = value;
  Changed();
  return was;
}

// The comma discards SetLook's old value and returns TRUE; SetExtendedStyle instead returns the
// old style.
BOOL CListCtrl::SetBkColor(COLORREF c) { return SetLook(bk_, c), TRUE; }
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return SetLook(textBk_, c), TRUE; }
BOOL CListCtrl::SetTextColor(COLORREF c) { return SetLook(text_color_, c), TRUE; }
DWORD CListCtrl::SetExtendedStyle(DWORD style) { return SetLook(exStyle_, style); }

// ---- geometry ----

int CListCtrl::HeaderHeight() const { return ui::StyleOf(font_).height + 6; }
int CListCtrl::RowHeight() const { return ui::StyleOf(font_).height + 4; }

int CListCtrl::TotalWidth() const {
  int w = 0;
  for (const Column& c : columns_) w += c.width;
  return w;
}

CListCtrl::Layout CListCtrl::GetLayout() const {
  Layout l;
  l.inner = CRect(0, 0, rect_.Width(), rect_.Height());
  // A border takes two pixels on each side.
  if (style_ & WS_BORDER) l.inner.DeflateRect(2, 2);
  const int headerBottom = std::min(l.inner.bottom, l.inner.top + HeaderHeight());
  // A bar takes room from the other direction, which may make that one needed too.
  bool v = false, h = false;
  // For example, with columns 190 wide in an inner width of 200, the first pass finds no
  // horizontal bar; if the rows then need a vertical bar and kScrollBar is over 10, the second
  // pass finds the horizontal one too.
  for (int pass = 0; pass < 2; ++pass) {
    int width = l.inner.Width() - (v ? kScrollBar : 0);
    int height = l.inner.bottom - headerBottom - (h ? kScrollBar : 0);
    h = TotalWidth() > width;
    v = GetItemCount() * RowHeight() > height;
  }
  const int right = l.inner.right - (v ? kScrollBar : 0);
  const int bottom = l.inner.bottom - (h ? kScrollBar : 0);
  l.header = CRect(l.inner.left, l.inner.top, right, headerBottom);
  // The rows' bottom is never above the header's, so a very short list gets an empty rows
  // rectangle rather than an inverted one.
  l.rows = CRect(l.inner.left, headerBottom, right, std::max(headerBottom, bottom));
  if (v) l.vbar = CRect(right, l.inner.top, l.inner.right, bottom);
  if (h) l.hbar = CRect(l.inner.left, bottom, right, l.inner.bottom);
  return l;
}

int CListCtrl::GetCountPerPage() const {
  Layout l = GetLayout();
  // Only whole rows count; a rows area shorter than one row gives 0.
  return std::max(0, l.rows.Height() / RowHeight());
}

// A column number not in order_ yields the right edge of all the columns.
int CListCtrl::ColumnLeft(const Layout& l, int col) const {
  int x = l.inner.left - scrollX_;
  for (int c : order_) {
    if (c == col) break;
    x += columns_[static_cast<size_t>(c)].width;
  }
  return x;
}

int CListCtrl::ColumnAtX(const Layout& l, int x) const {
  int left = l.inner.left - scrollX_;
  for (int c : order_) {
    int w = columns_[static_cast<size_t>(c)].width;
    // Ranges are half-open, so a column of width 0 never takes a point.
    if (x >= left && x < left + w) return c;
    left += w;
  }
  return -1;
}

int CListCtrl::DropPlace(const Layout& l, int x) const {
  int left = l.inner.left - scrollX_;
  int place = 0;
  for (int c : order_) {
    int w = columns_[static_cast<size_t>(c)].width;
    // A drop lands before the first column whose midpoint lies to the right of x; with widths 100
    // and 50 starting at 0, x=60 gives place 1 and x=130 gives place 2.
    if (x < left + w / 2) return place;
    left += w;
    ++place;
  }
  return place;
}

int CListCtrl::DividerAtX(const Layout& l, int x) const {
  int right = l.inner.left - scrollX_;
  int found = -1;
  for (int c : order_) {
    right += columns_[static_cast<size_t>(c)].width;
    if (std::abs(x - right) <= kDividerGrip) found = c;
  }
  return found;
}

void CListCtrl::ClampScroll() {
  Layout l = GetLayout();
  // At least one row per page, so with 10 rows and 4 per page top_ may go to 6 at most.
  const int perPage = std::max(1, l.rows.Height() / RowHeight());
  top_ = std::clamp(top_, 0, std::max(0, GetItemCount() - perPage));
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, TotalWidth() - l.rows.Width()));
  if (selected_ >= GetItemCount()) selected_ = -1;
}

BOOL CListCtrl::Scroll(CSize size) {
  scrollX_ += size.cx;
  // Whole rows: a part of a row scrolls the row.
  int rows = size.cy / RowHeight();
  // Integer division truncates toward zero, so any remainder adds a row away from zero: with
  // 20-pixel rows, 30 scrolls 2 rows and -10 scrolls 1 row up.
  if (size.cy % RowHeight() != 0) rows += size.cy > 0 ? 1 : -1;
  top_ += rows;
  ClampScroll();
  RepaintControl();
  return TRUE;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) {
  (void)partialOk;
  if (item < 0 || item >= GetItemCount()) return FALSE;
  const int perPage = std::max(1, GetCountPerPage());
  // The list scrolls only as far as needed: an item above comes to the top, and one below becomes
  // the last whole row; with 5 per page and top 0, item 7 makes top_ 3.
  if (item < top_) top_ = item;
  else if (item >= top_ + perPage) top_ = item - perPage + 1;
  ClampScroll();
  RepaintControl();
  return TRUE;
}

// ---- drawing ----

void CListCtrl::PaintControl(CDC* dc) {
  const Layout l = GetLayout();
  CRect all(0, 0, rect_.Width(), rect_.Height());
  // The whole control gets the background first; the rows then paint textBk_ only as far as the
  // columns reach.
  dc->FillSolidRect(all, bk_);
  if (style_ & WS_BORDER) {
    Bevel(dc, all, true);
    CRect in = all;
    in.DeflateRect(1, 1);
    dc->FillSolidRect(CRect(in.left, in.top, in.right, in.top + 1), kDark);
    dc->FillSolidRect(CRect(in.left, in.top, in.left + 1, in.bottom), kDark);
  }
  DrawRows(dc, l);
  DrawHeader(dc, l);
  if (!l.vbar.IsRectEmpty())
    DrawScrollBar(dc, l.vbar, ScrollThumb(l.vbar, top_, std::max(1, l.rows.Height() / RowHeight()), GetItemCount(), true));
  if (!l.hbar.IsRectEmpty())
    DrawScrollBar(dc, l.hbar, ScrollThumb(l.hbar, scrollX_, l.rows.Width(), TotalWidth(), false));
  // With both bars shown, the corner square between them is filled with the face colour.
  if (!l.vbar.IsRectEmpty() && !l.hbar.IsRectEmpty())
    dc->FillSolidRect(CRect(l.vbar.left, l.hbar.top, l.vbar.right, l.hbar.bottom), kFace);
}

void CListCtrl::DrawHeader(CDC* dc, const Layout& l) {
  dc->FillSolidRect(l.header, kFace);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  // Heading text is centred vertically in the header band.
  const int textTop = l.header.top + (l.header.Height() - ui::StyleOf(font_).height) / 2;
  auto heading = [&](int col, int left, bool ghost) {
    const Column& c = columns_[static_cast<size_t>(col)];
    CRect box(left, l.header.top, left + c.width, l.header.bottom);
    CRect clip;
    // Headings scrolled wholly out of the band are skipped.
    if (!clip.IntersectRect(box, l.header)) return;
    if (ghost) dc->FillSolidRect(clip, kShadow);
    Bevel(dc, box, false);
    CRect text(box.left + kPadding, textTop, box.right - kPadding, l.header.bottom);
    CRect textClip;
    if (textClip.IntersectRect(text, l.header))
      DrawClipped(dc, c.heading, text, textClip);
  };
  for (int col : order_) heading(col, ColumnLeft(l, col), false);
  if (headingDragging_) {
    // The heading follows the mouse; a mark shows where it would land.
    heading(headingPressed_, ColumnLeft(l, headingPressed_) + dragX_ - pressPoint_.x, true);
    int place = DropPlace(l, dragX_);
    int x = l.inner.left - scrollX_;
    // The mark sits at the left edge of the column now at that place, or at the right edge of the
    // last one when the place is past the end.
    for (int i = 0; i < place; ++i) x += columns_[static_cast<size_t>(order_[static_cast<size_t>(i)])].width;
    CRect mark(x - 1, l.header.top, x + 1, l.header.bottom);
    CRect clip;
    if (clip.IntersectRect(mark, l.header)) dc->FillSolidRect(clip, kDropMark);
  }
}

void CListCtrl::DrawRows(CDC* dc, const Layout& l) {
  const int rowH = RowHeight();
  const int fontH = ui::StyleOf(font_).height;
  // Rows fill only up to the columns' right edge; beyond it the background stays.
  const int contentRight = l.inner.left - scrollX_ + TotalWidth();
  dc->SetBkMode(TRANSPARENT);
  for (int i = top_, y = l.rows.top; i < GetItemCount() && y < l.rows.bottom; ++i, y += rowH) {
    const bool sel = i == selected_;
    CRect band(l.rows.left, y, std::min(l.rows.right, contentRight), std::min(l.rows.bottom, y + rowH));
    if (sel && (exStyle_ & LVS_EX_FULLROWSELECT))
      dc->FillSolidRect(band, kSelection);
    else
      dc->FillSolidRect(band, textBk_);
    for (int col : order_) {
      const Column& c = columns_[static_cast<size_t>(col)];
      int left = ColumnLeft(l, col);
      CRect cell(left, y, left + c.width, y + rowH);
      CRect clip;
      // Clipping to the band keeps a cell inside the rows area and inside the columns' extent.
      if (!clip.IntersectRect(cell, band)) continue;
      // Without full-row select, only the column showing subitem 0 is highlighted.
      const bool selCell = sel && ((exStyle_ & LVS_EX_FULLROWSELECT) || c.subItem == 0);
      if (selCell && !(exStyle_ & LVS_EX_FULLROWSELECT)) dc->FillSolidRect(clip, kSelection);
      dc->SetTextColor(selCell ? RGB(255, 255, 255) : text_color_);
      CRect text(cell.left + kPadding, y + (rowH - fontH) / 2, cell.right - kPadding, cell.bottom);
      CRect textClip;
      if (textClip.IntersectRect(text, band))
        DrawClipped(dc, GetItemText(i, c.subItem), text, textClip);
    }
  }
  if (!(exStyle_ & LVS_EX_GRIDLINES)) return;
  // Grid lines run through the whole list, below the last row too.
  for (int y = l.rows.top + rowH - 1; y < l.rows.bottom; y += rowH)
    dc->FillSolidRect(CRect(l.rows.left, y, l.rows.right, y + 1), kGrid);
  for (int col : order_) {
    int x = ColumnLeft(l, col) + columns_[static_cast<size_t>(col)].width - 1;
    if (x >= l.rows.left && x < l.rows.right) dc->FillSolidRect(CRect(x, l.rows.top, x + 1, l.rows.bottom), kGrid);
  }
}

// ---- mouse and keys ----

void CListCtrl::SetThumb(const Layout& l, CPoint point) {
  // Maps the thumb's top edge linearly onto the scroll range; with 100 pixels of room and a range
  // of 50 rows, a thumb 40 pixels down gives top_ 20, and ClampScroll bounds the result.
  if (thumbHeld_ == SB_VERT) {
    const int perPage = std::max(1, l.rows.Height() / RowHeight());
    CRect thumb = ScrollThumb(l.vbar, top_, perPage, GetItemCount(), true);
    int room = l.vbar.Height() - thumb.Height();
    int range = GetItemCount() - perPage;
    if (room > 0) top_ = (point.y - thumbGrab_ - l.vbar.top) * range / room;
  } else {
    CRect thumb = ScrollThumb(l.hbar, scrollX_, l.rows.Width(), TotalWidth(), false);
    int room = l.hbar.Width() - thumb.Width();
    int range = TotalWidth() - l.rows.Width();
    if (room > 0) scrollX_ = (point.x - thumbGrab_ - l.hbar.left) * range / room;
  }
  ClampScroll();
  RepaintControl();
}

void CListCtrl::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  const Layout l = GetLayout();
  const int perPage = std::max(1, l.rows.Height() / RowHeight());
  // Hit tests go in order: vertical bar, horizontal bar, header, rows. A click in a bar's trough
  // beside its thumb pages by one screen.
  if (l.vbar.PtInRect(point)) {
    CRect thumb = ScrollThumb(l.vbar, top_, perPage, GetItemCount(), true);
    if (thumb.PtInRect(point)) {
      thumbHeld_ = SB_VERT;
      thumbGrab_ = point.y - thumb.top;
    } else {
      Scroll(CSize(0, (point.y < thumb.top ? -perPage : perPage) * RowHeight()));
    }
    return;
  }
  if (l.hbar.PtInRect(point)) {
    CRect thumb = ScrollThumb(l.hbar, scrollX_, l.rows.Width(), TotalWidth(), false);
    if (thumb.PtInRect(point)) {
      thumbHeld_ = SB_HORZ;
      thumbGrab_ = point.x - thumb.left;
    } else {
      Scroll(CSize(point.x < thumb.left ? -l.rows.Width() : l.rows.Width(), 0));
    }
    return;
  }
  if (l.header.PtInRect(point)) {
    // The edge test comes before the drag test, so a press near a heading's right edge sizes the
    // column and never starts a drag.
    sizing_ = DividerAtX(l, point.x);
    if (sizing_ >= 0) {
      sizingWidth_ = columns_[static_cast<size_t>(sizing_)].width;
      sizingX_ = point.x;
      return;
    }
    if (exStyle_ & LVS_EX_HEADERDRAGDROP) {
      headingPressed_ = ColumnAtX(l, point.x);
      headingDragging_ = false;
      pressPoint_ = point;
    }
    return;
  }
  if (!l.rows.PtInRect(point)) return;
  // A row number past the last row, or a click outside the first column without full-row select,
  // clears the selection.
  int row = top_ + (point.y - l.rows.top) / RowHeight();
  // Without full-row select only the first column's text takes a click.
  bool onItem = row < GetItemCount();
  if (onItem && !(exStyle_ & LVS_EX_FULLROWSELECT)) {
    int c = ColumnAtX(l, point.x);
    onItem = c >= 0 && columns_[static_cast<size_t>(c)].subItem == 0;
  }
  selected_ = onItem ? row : -1;
  RepaintControl();
}

void CListCtrl::OnRButtonDown(UINT flags, CPoint point) {
  const Layout l = GetLayout();
  // A right press selects only inside the rows; on the bars or the header it does nothing.
  if (l.rows.PtInRect(point)) OnLButtonDown(flags, point);
}

void CListCtrl::OnMouseMove(UINT, CPoint point) {
  // A held thumb takes precedence, then a held edge, then a pressed heading.
  if (thumbHeld_ >= 0) {
    SetThumb(GetLayout(), point);
    return;
  }
  if (sizing_ >= 0) {
    columns_[static_cast<size_t>(sizing_)].width = std::max(0, sizingWidth_ + point.x - sizingX_);
    ClampScroll();
    RepaintControl();
    return;
  }
  if (headingPressed_ < 0) return;
  // A drag starts only after kDragThreshold pixels of sideways travel; once started, every move
  // updates it.
  if (!headingDragging_ && std::abs(point.x - pressPoint_.x) < kDragThreshold) return;
  headingDragging_ = true;
  dragX_ = point.x;
  RepaintControl();
}

BOOL CListCtrl::OnMouseWheel(UINT, short delta, CPoint) {
  // Division by 120 truncates, so a delta under one notch scrolls nothing; a delta of 120 (away
  // from the user) scrolls three rows up.
  Scroll(CSize(0, -delta / 120 * kWheelRows * RowHeight()));
  return TRUE;
}

void CListCtrl::OnLButtonUp(UINT, CPoint point) {
  // Releasing the button ends all three held states; a heading pressed but not dragged only
  // repaints.
  thumbHeld_ = -1;
  sizing_ = -1;
  const int col = headingPressed_;
  const bool dragged = headingDragging_;
  headingPressed_ = -1;
  headingDragging_ = false;
  if (col < 0) return;
  if (dragged) {
    // Only the display order changes: the column keeps its number and its texts.
    const Layout l = GetLayout();
    int place = DropPlace(l, point.x);
    auto from = std::find(order_.begin(), order_.end(), col);
    int fromPlace = static_cast<int>(from - order_.begin());
    order_.erase(from);
    // The place was counted with the column still in the order; for example, dragging 0 in {0,1,2}
    // to place 3 erases it to {1,2}, and the place becomes 2, giving {1,2,0}.
    if (place > fromPlace) --place;
    order_.insert(order_.begin() + place, col);
  }
  RepaintControl();
}

bool CListCtrl::WantsKey(UINT vk) const {
  // The keys OnKeyDown acts on.
  return vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT || vk == VK_PRIOR || vk == VK_NEXT ||
         vk == VK_HOME || vk == VK_END;
}

void CListCtrl::OnKeyDown(UINT nChar, UINT, UINT) {
  const int count = GetItemCount();
  const int perPage = std::max(1, GetCountPerPage());
  // Left and Right scroll sideways even when the list is empty.
  if (nChar == VK_LEFT || nChar == VK_RIGHT) {
    Scroll(CSize(nChar == VK_LEFT ? -kLineScroll : kLineScroll, 0));
    return;
  }
  if (count == 0) return;
  int row = selected_;
  switch (nChar) {
    // With no selection, Up and PageUp go to row 0, Down goes to row 0, and PageDown goes to the
    // last row of the first page; the clamp then keeps the row in range, so from row 2 with 10 per
    // page PageUp reaches 0.
    case VK_UP: row = row < 0 ? 0 : row - 1; break;
    case VK_DOWN: row = row + 1; break;
    case VK_PRIOR: row = row < 0 ? 0 : row - perPage; break;
    case VK_NEXT: row = row < 0 ? perPage - 1 : row + perPage; break;
    case VK_HOME: row = 0; break;
    case VK_END: row = count - 1; break;
    default: return;
  }
  selected_ = std::clamp(row, 0, count - 1);
  EnsureVisible(selected_, FALSE);
}
