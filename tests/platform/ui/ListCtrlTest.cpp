// The report list: columns and rows, the order a dragged heading makes, selection by
// click and scrolling both ways, on the headless back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ControlDraw.h"
#include "platform/ui/Headless.h"
#include "platform/ui/ListCtrl.h"
#include "tests/support/TempDir.h"

namespace h = ui::headless;

namespace {

constexpr COLORREF kBlue = RGB(0, 39, 122);
constexpr COLORREF kGreen = RGB(0, 255, 0);
const CRect kListRect(14, 82, 600, 570);

// A full-screen dialog holding one report list as the report dialog sets it up.
class ListDialog : public CDialog {
 public:
  explicit ListDialog(DWORD exStyle = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP) {
    list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, kListRect, this, 1000);
    list.SetBkColor(kBlue);
    list.SetTextBkColor(kBlue);
    list.SetTextColor(kGreen);
    list.SetExtendedStyle(exStyle);
  }
  CListCtrl list;
};

std::vector<int> Order(const CListCtrl& list) {
  std::vector<int> order(static_cast<size_t>(list.ColumnCount()));
  list.GetColumnOrderArray(order.data());
  return order;
}

// Columns c0..c(n-1), width each, and rows r of texts "r.c".
void Fill(CListCtrl& list, int columns, int width, int rows) {
  for (int c = 0; c < columns; ++c) list.InsertColumn(c, "H" + std::to_string(c), LVCFMT_LEFT, width);
  for (int r = 0; r < rows; ++r) {
    list.InsertItem(r, std::to_string(r) + ".0");
    for (int c = 1; c < columns; ++c) list.SetItemText(r, c, std::to_string(r) + "." + std::to_string(c));
  }
}

// A point of the list in screen coordinates.
CPoint At(int x, int y) { return CPoint(kListRect.left + x, kListRect.top + y); }

TEST(ListCtrlTest, ColumnsKeepHeadingWidthSubitemAndOrder) {
  ListDialog d;
  CListCtrl& l = d.list;
  EXPECT_EQ(l.InsertColumn(0, "编号", LVCFMT_LEFT, 40), 0);
  EXPECT_EQ(l.InsertColumn(1, "名称", LVCFMT_LEFT, 120), 1);
  EXPECT_EQ(l.InsertColumn(5, "备注", LVCFMT_LEFT, 60), 2);  // beyond the end: at the end
  EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 3);
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  ASSERT_TRUE(l.GetColumn(1, &c));
  EXPECT_EQ(c.text, "名称");
  EXPECT_EQ(c.cx, 120);
  EXPECT_EQ(c.iSubItem, 1);
  EXPECT_FALSE(l.GetColumn(3, &c));
  EXPECT_EQ(Order(l), (std::vector<int>{0, 1, 2}));
  // Deleting column 0 as many times as there were columns leaves none.
  for (int i = 0, n = l.GetHeaderCtrl()->GetItemCount(); i < n; ++i) EXPECT_TRUE(l.DeleteColumn(0));
  EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 0);
  EXPECT_FALSE(l.DeleteColumn(0));
  EXPECT_TRUE(Order(l).empty());
}

TEST(ListCtrlTest, RowsHoldTextsBySubitem) {
  ListDialog d;
  CListCtrl& l = d.list;
  Fill(l, 3, 50, 2);
  EXPECT_EQ(l.GetItemCount(), 2);
  EXPECT_EQ(l.GetItemText(1, 2), "1.2");
  EXPECT_EQ(l.InsertItem(9, ""), 2);  // beyond the count: at the end
  EXPECT_EQ(l.GetItemText(2, 0), "");
  EXPECT_EQ(l.GetItemText(2, 1), "");
  EXPECT_TRUE(l.SetItemText(2, 1, "x  "));
  EXPECT_EQ(l.GetItemText(2, 1), "x  ");
  EXPECT_FALSE(l.SetItemText(3, 0, "none"));  // no such row
  EXPECT_EQ(l.GetItemText(7, 0), "");
  EXPECT_TRUE(l.DeleteAllItems());
  EXPECT_EQ(l.GetItemCount(), 0);
  EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 3);  // the columns stay
}

// A heading pressed, moved and released elsewhere changes where it shows, never its
// number, heading, width or the texts it holds.
TEST(ListCtrlTest, DraggedHeadingChangesTheDisplayOrderOnly) {
  struct Case {
    const char* name;
    DWORD exStyle;
    int moveTo;  // x in the list where the heading is dropped
    std::vector<int> order;
  };
  const int hy = 10;  // inside the heading band
  const std::vector<Case> cases = {
      {"first dropped after the third", LVS_EX_HEADERDRAGDROP, 2 + 3 * 100 + 10, {1, 2, 0, 3}},
      {"last dropped first", LVS_EX_HEADERDRAGDROP, 5, {3, 0, 1, 2}},
      {"moved less than the threshold", LVS_EX_HEADERDRAGDROP, 52, {0, 1, 2, 3}},
      {"without header drag and drop", LVS_EX_FULLROWSELECT, 2 + 3 * 100 + 10, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    ListDialog d(c.exStyle);
    Fill(d.list, 4, 100, 3);
    const int from = c.moveTo == 5 ? 2 + 3 * 100 + 50 : 50;
    CPoint p = At(from, hy), q = At(c.moveTo, hy);
    h::MouseDown(p.x, p.y);
    h::MouseMove((p.x + q.x) / 2, q.y);
    h::MouseMove(q.x, q.y);
    h::MouseUp(q.x, q.y);
    d.DoModal();
    EXPECT_EQ(Order(d.list), c.order);
    for (int col = 0; col < 4; ++col) {
      LVCOLUMN lc;
      lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      d.list.GetColumn(col, &lc);
      EXPECT_EQ(lc.text, "H" + std::to_string(col));
      EXPECT_EQ(lc.cx, 100);
      EXPECT_EQ(lc.iSubItem, col);
      EXPECT_EQ(d.list.GetItemText(1, col), "1." + std::to_string(col));
    }
    // The heading shows at its new place.
    CRect r;
    d.list.GetHeaderCtrl()->GetItemRect(c.order[0], &r);
    EXPECT_EQ(r.left, 2);
  }
}

// A heading's right edge dragged sizes that column alone; the order stays, and a column
// narrowed to nothing is found again at its edge.
TEST(ListCtrlTest, DraggedHeadingEdgeSizesItsColumn) {
  h::Use();
  ListDialog d;
  Fill(d.list, 3, 100, 2);
  const int edge = 2 + 100;  // the first heading's right edge in the list
  auto drag = [](int x0, int x1) {
    CPoint p = At(x0, 8), q = At(x1, 8);
    h::MouseDown(p.x, p.y);
    h::MouseMove(q.x, q.y);
    h::MouseUp(q.x, q.y);
  };
  std::vector<std::vector<int>> widths;
  auto note = [&] {
    h::Call([&] {
      widths.push_back({d.list.GetColumnWidth(0), d.list.GetColumnWidth(1), d.list.GetColumnWidth(2)});
    });
  };
  drag(edge + 1, edge + 31);
  note();
  drag(edge + 30, 0);  // narrowed to nothing
  note();
  drag(2, 62);         // its edge, now at the list's left, widens it again
  note();
  d.DoModal();
  EXPECT_EQ(widths, (std::vector<std::vector<int>>{{130, 100, 100}, {0, 100, 100}, {60, 100, 100}}));
  EXPECT_EQ(Order(d.list), (std::vector<int>{0, 1, 2}));
}

TEST(ListCtrlTest, AClickSelectsARow) {
  h::Use();
  ListDialog d;
  Fill(d.list, 3, 100, 5);
  const int rowH = d.list.RowHeight(), top = 2 + d.list.HeaderHeight();
  std::vector<int> seen;
  CPoint third = At(250, top + 2 * rowH + 3), below = At(250, top + 8 * rowH);
  h::Click(third.x, third.y);
  h::Call([&] { seen.push_back(d.list.GetSelectionMark()); });
  h::Call([&] { h::SaveScreen(BinaryDir() + "/ui_list_selected.png"); });
  h::Click(below.x, below.y);
  h::Call([&] { seen.push_back(d.list.GetSelectionMark()); });
  d.DoModal();
  EXPECT_EQ(seen, (std::vector<int>{2, -1}));
}

// 29 columns and 60 rows: the bars appear, a click on a bar's track pages, a thumb drag
// goes to the end, and the keys move the selection.
TEST(ListCtrlTest, ScrollsBothWays) {
  h::Use();
  ListDialog d;
  Fill(d.list, 29, 80, 60);
  const int perPage = d.list.GetCountPerPage();
  const int viewW = kListRect.Width() - 4 - 16;
  struct Seen {
    int x, top;
  };
  std::vector<Seen> seen;
  auto note = [&](CListCtrl& l) { h::Call([&] { seen.push_back({l.GetScrollPos(SB_HORZ), l.GetTopIndex()}); }); };
  const int barY = kListRect.Height() - 2 - 8;    // inside the horizontal bar
  const int barX = kListRect.Width() - 2 - 8;     // inside the vertical bar
  CPoint hTrack = At(viewW - 20, barY), vTrack = At(barX, kListRect.Height() - 40);
  h::Click(hTrack.x, hTrack.y);  // right of the thumb: a page right
  note(d.list);
  h::Click(vTrack.x, vTrack.y);  // below the thumb: a page down
  note(d.list);
  d.DoModal();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].x, viewW);
  EXPECT_EQ(seen[0].top, 0);
  EXPECT_EQ(seen[1].top, perPage);

  h::Use();
  ListDialog e;
  Fill(e.list, 29, 80, 60);
  seen.clear();
  CRect thumb = ui::draw::ScrollThumb(CRect(2, kListRect.Height() - 18, 2 + viewW, kListRect.Height() - 2), 0, viewW,
                                      29 * 80, false);
  CPoint grab = At(thumb.left + 2, barY), drop = At(kListRect.Width(), barY);
  h::MouseDown(grab.x, grab.y);
  h::MouseMove(drop.x, drop.y);
  h::MouseUp(drop.x, drop.y);
  note(e.list);
  h::Call([&] { h::SaveScreen(BinaryDir() + "/ui_list_scrolled_right.png"); });
  h::Call([&] { e.list.SetFocus(); });
  h::Key(VK_END);
  note(e.list);
  h::Key(VK_HOME);
  h::Key(VK_DOWN);
  h::Key(VK_DOWN);
  h::Call([&] { seen.push_back({e.list.GetSelectionMark(), e.list.GetTopIndex()}); });
  // The wheel over the list: two notches towards the user, then one away.
  CPoint inside = At(100, 100);
  h::Wheel(inside.x, inside.y, -2);
  note(e.list);
  h::Wheel(inside.x, inside.y, 1);
  note(e.list);
  e.DoModal();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[3].top, 6);
  EXPECT_EQ(seen[4].top, 3);
  EXPECT_EQ(seen[0].x, 29 * 80 - viewW);  // the last column's right edge at the view's
  EXPECT_EQ(seen[1].top, 60 - perPage);    // End shows the last row at the bottom
  EXPECT_EQ(seen[2].x, 2);
  EXPECT_EQ(seen[2].top, 0);
}

// The colours the report dialog gives: rows in green on blue, the selection across the
// whole row, grid lines between cells.
TEST(ListCtrlTest, DrawsItsColoursAndGrid) {
  h::Use();
  ListDialog d;
  Fill(d.list, 2, 100, 2);
  const int rowH = d.list.RowHeight(), top = 2 + d.list.HeaderHeight();
  COLORREF empty = 0, grid = 0, selected = 0, unselected = 0;
  CPoint second = At(150, top + rowH + 2);
  h::Click(second.x, second.y);
  h::Call([&] {
    CPoint p = At(400, top + 5 * rowH + 3);
    empty = h::Pixel(p.x, p.y);
    p = At(2 + 100 - 1, top + 3);
    grid = h::Pixel(p.x, p.y);
    p = At(190, top + rowH + 1);
    selected = h::Pixel(p.x, p.y);
    p = At(190, top + 1);
    unselected = h::Pixel(p.x, p.y);
  });
  d.DoModal();
  EXPECT_EQ(empty, kBlue);
  EXPECT_EQ(unselected, kBlue);
  EXPECT_NE(selected, kBlue);
  EXPECT_NE(grid, kBlue);
}

}  // namespace
