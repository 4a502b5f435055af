/*
 * MakePagePlan places each column at its display position from the left margin, then derives the
 * line height and last row line from the font and page heights. It then cuts the columns beyond
 * the first two into groups, and each group is printed with the fixed columns over every row. The
 * layout lambda decides for each group how wide its characters are, where the table is centred,
 * and how wide the title rectangle is. PageText fills a page number into the footer or header
 * text.
 */
#include "backoffice/report/PagePlan.h"

#include <algorithm>

#include "storage/FieldText.h"

namespace bex::report {

namespace {

// The order counts only with exactly n entries, each in range and none repeated. With n=3, {2,0,1}
// counts, while {0,0,1} and {0,1} do not.
bool IsArrangement(const std::vector<int>& order, size_t n) {
  if (order.size() != n) return false;
  std::vector<bool> seen(n, false);
  for (int c : order) {
    if (c < 0 || static_cast<size_t>(c) >= n || seen[static_cast<size_t>(c)]) return false;
    seen[static_cast<size_t>(c)] = true;
  }
  return true;
}

}  // namespace

int PagePlan::RowsPerPage() const {
  // A page too short for any row line still carries one row, so every row is printed.
  return std::max(1, lastLine - kFirstRowLine + 1);
}

PagePlan MakePagePlan(const std::vector<ListColumn>& columns, const std::vector<int>& order, int rows, int W,
                      int H, int th, int cw, const PlanNeeds& needs) {
  PagePlan plan;
  const size_t n = columns.size();
  const bool ordered = IsArrangement(order, n);
  int x = kMarginChars * cw;
  for (size_t i = 0; i < n; ++i) {
    PlanEntry e;
    // An order that does not count falls back to the list's own column order.
    e.column = ordered ? order[i] : static_cast<int>(i);
    const ListColumn& col = columns[static_cast<size_t>(e.column)];
    e.heading = col.heading.substr(0, fieldtext::GbkPrefix(col.heading, kHeadingBytes));
    e.left = x;
    e.subitem = col.subitem;
    e.width = col.width;
    // These left edges are before centring and use the device's full character width.
    x += e.Chars() * cw;
    plan.entries.push_back(std::move(e));
  }
  plan.lineHeight = th + kLineGap;
  // For example, with H 3300 and th 47, lineHeight is 50 and lastLine is 66 - 3 = 63.
  plan.lastLine = H / plan.lineHeight - kLinesBelow;
  // Entries and line sizes are filled even here, but pages stays empty.
  if (n == 0 || rows <= 0) return plan;

  // A column's characters: its list width's, or its widest text's and half a character
  // on either side, whichever is more.
  auto chars = [&](size_t pos) {
    const size_t column = static_cast<size_t>(plan.entries[pos].column);
    const int bytes = column < needs.columnBytes.size() ? needs.columnBytes[column] : 0;
    // A column 80 pixels wide gives 10 characters; a widest text of 12 bytes needs 13, so the
    // column takes 13.
    return std::max(plan.entries[pos].Chars(), bytes > 0 ? bytes + 1 : 0);
  };
  // The cells of a page's positions side by side, centred as the table, in characters
  // narrow enough for the page.
  auto layout = [&](const std::vector<size_t>& positions) {
    PlanPage page;
    int total = 0;
    for (size_t pos : positions) total += chars(pos);
    const int room = W - 2 * kMarginChars * cw;
    // For example, with W 2400 and cw 20, room is 2280. A total of 130 needs 2600, so the
    // characters narrow to 2280 / 130 = 17.
    page.charWidth = total * cw <= room || total == 0 ? cw : std::max(1, room / total);
    const int T = kMarginChars * cw + total * page.charWidth;
    // A table reaching past the right margin takes the whole width, so its offset is 0.
    page.tableWidth = T > W - kMarginChars * cw ? W : T;
    page.offset = (W - page.tableWidth) / 2;
    int left = kMarginChars * cw + page.offset;
    for (size_t pos : positions) {
      const int right = left + chars(pos) * page.charWidth;
      page.cells.push_back(PlanCell{static_cast<int>(pos), left, right});
      left = right;
    }
    // positions is never empty here, because n > 0 puts position 0 among the fixed columns.
    page.frameLeft = page.cells.front().left;
    page.frameRight = std::min(page.cells.back().right, page.tableWidth + page.offset);
    // The title and header lines widen their rectangle about its middle, within the page.
    if (page.frameRight - page.frameLeft < needs.frameWidth) {
      const int width = std::min(W, needs.frameWidth);
      const int middle = (page.frameLeft + page.frameRight) / 2;
      // Because width is capped at W, W - width is never negative, and the clamp keeps the
      // rectangle on the page.
      page.frameLeft = std::clamp(middle - width / 2, 0, W - width);
      page.frameRight = page.frameLeft + width;
    }
    return page;
  };

  std::vector<size_t> fixed;
  for (size_t pos = 0; pos < n && pos < static_cast<size_t>(kFixedColumns); ++pos) fixed.push_back(pos);

  const int perPage = plan.RowsPerPage();
  int number = 1;
  size_t group = kFixedColumns;
  // The do-while runs at least once, so with only one or two columns a single group still prints
  // them: group starts at 2 and 13 ends the loop.
  do {
    std::vector<size_t> positions = fixed;
    for (size_t pos = group; pos < n && pos < group + kGroupColumns; ++pos) positions.push_back(pos);
    const PlanPage shape = layout(positions);
    // With 100 rows at 43 per page, pages start at rows 0, 43 and 86 and hold 43, 43 and 14 rows.
    // Page numbers keep counting across groups.
    for (int first = 0; first < rows; first += perPage) {
      PlanPage page = shape;
      page.number = number++;
      page.firstRow = first;
      page.rowCount = std::min(perPage, rows - first);
      plan.pages.push_back(std::move(page));
    }
    group += kGroupColumns;
  } while (group < n);
  return plan;
}

std::string PageText(const std::string& pattern, int page) {
  std::string out;
  const std::string number = std::to_string(page);
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
    // A GBK lead byte is copied together with the byte after it, so a second byte equal to 'n' is
    // not taken for the page number.
    if (c >= 0x81 && c <= 0xFE && i + 1 < pattern.size()) {
      out += pattern.substr(i, 2);
      ++i;
    } else if (c == 'n') {
      out += number;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace bex::report
