#pragma once
// Where a printed report puts everything, worked out before anything is drawn: one entry
// per list column in the order the list shows them, the table's width and centring, the
// lines, and the pages. Device units throughout (the printer's dots); th and cw are the
// height and average width of the device's own font.
//
// Columns 0 and 1 of the display order are printed on every page; the others follow in
// groups of up to 11, and each group prints every row, page after page, before the next
// group starts again from the first row. Any number of columns is planned: one column
// prints position 0 alone, none prints nothing; a list without rows prints nothing.
//
// Every text is printed whole: a column is as wide as its list width gives it or as its
// widest text needs, whichever is more; a page whose columns would then run beyond the
// margins sets its headings and cells in narrower characters, so that they fit.
#include <string>
#include <vector>

namespace bex::report {

constexpr int kPixelsPerChar = 8;   // list pixels per printed character
constexpr int kMarginChars = 3;     // left and right margin, in character widths
constexpr int kTitleLine = 2;       // the title's band: lines 2 to 4
constexpr int kTitleLines = 3;
constexpr int kOperatorLine = 5;
constexpr int kDateLine = 6;
constexpr int kHeadingLine = 7;
constexpr int kFirstRowLine = 8;
constexpr int kLinesBelow = 3;      // taken from the page's lines to give the last row line
constexpr int kLineGap = 3;         // dots added to the font height for the line height
constexpr int kFixedColumns = 2;    // printed on every page
constexpr int kGroupColumns = 11;   // further columns per page
constexpr size_t kHeadingBytes = 99;

// A column of the list, in the list's own order.
struct ListColumn {
  std::string heading;
  int width = 0;    // screen pixels
  int subitem = 0;  // the list's subitem number
};

// One position of the display order.
struct PlanEntry {
  int column = 0;       // the list column shown at this position
  std::string heading;  // its heading, at most 99 bytes, cut at a whole character
  int left = 0;         // left edge before centring
  int subitem = 0;
  int width = 0;        // list pixels
  int Chars() const { return width / kPixelsPerChar; }
};

// A framed cell's horizontal place on a page, centring included.
struct PlanCell {
  int position = 0;  // index into entries
  int left = 0;
  int right = 0;
};

struct PlanPage {
  int number = 0;               // from 1
  std::vector<PlanCell> cells;  // positions 0 and 1, then the page's column group
  int firstRow = 0;
  int rowCount = 0;
  int charWidth = 0;   // the half width its headings and cells are set in: cw, or less to fit
  int tableWidth = 0;  // T: the left margin and the cells
  int offset = 0;      // (W - T) / 2
  int frameLeft = 0;   // the title's and header lines' rectangle, centring included
  int frameRight = 0;
};

// What the texts of a report ask for.
struct PlanNeeds {
  // Per list column, in the list's own order: the widest of its heading and cells, in
  // bytes (a half width each). A column not given asks for nothing.
  std::vector<int> columnBytes;
  // Dots the title and the header lines need (their rectangle is widened to it).
  int frameWidth = 0;
};

struct PagePlan {
  std::vector<PlanEntry> entries;
  int lineHeight = 0;  // lh = th + 3
  int lastLine = 0;    // L = H div lh - 3
  std::vector<PlanPage> pages;
  int RowsPerPage() const;
  // Top of a line.
  int LineTop(int line) const { return line * lineHeight; }
};

// order: the list's columns in display order (indexes into columns); one that is not an
// arrangement of all of them counts as the list's own order.
PagePlan MakePagePlan(const std::vector<ListColumn>& columns, const std::vector<int>& order, int rows, int W,
                      int H, int th, int cw, const PlanNeeds& needs = {});

// The page text with every 'n' replaced by the page number in decimal.
std::string PageText(const std::string& pattern, int page);

}  // namespace bex::report
