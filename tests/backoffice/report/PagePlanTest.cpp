// The page plan of a printed report, on the printer device's A4 page at 300 dots per
// inch: W 2480, H 3508, th 42, cw 21, so lh 45, L = 3508 div 45 - 3 = 74 and 67 rows a page.
#include "backoffice/report/PagePlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace bex::report {
namespace {

constexpr int W = 2480, H = 3508, th = 42, cw = 21;

std::vector<ListColumn> Columns(int n, int width = 80) {
  std::vector<ListColumn> cols;
  for (int i = 0; i < n; ++i) cols.push_back({"列" + std::to_string(i), width, i});
  return cols;
}

std::vector<int> Range(int from, int to) {  // from..to inclusive
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

std::vector<int> Positions(const PlanPage& page) {
  std::vector<int> v;
  for (const PlanCell& c : page.cells) v.push_back(c.position);
  return v;
}

struct PageWant {
  std::vector<int> positions;
  int firstRow;
  int rowCount;
};

struct PlanCase {
  const char* name;
  int columns;
  int rows;
  std::vector<PageWant> pages;
};

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(PagePlan, PagesColumnGroupsAndRowsFollowTheRules) {
  const std::vector<PlanCase> cases = {
      {"3 columns over two and a half pages", 3, 167, {{{0, 1, 2}, 0, 67}, {{0, 1, 2}, 67, 67}, {{0, 1, 2}, 134, 33}}},
      {"20 columns on one page", 20, 10, {{Range(0, 12), 0, 10}, {Join({0, 1}, Range(13, 19)), 0, 10}}},
      {"20 columns over two pages",
       20,
       100,
       {{Range(0, 12), 0, 67}, {Range(0, 12), 67, 33}, {Join({0, 1}, Range(13, 19)), 0, 67},
        {Join({0, 1}, Range(13, 19)), 67, 33}}},
      {"13 columns are one group", 13, 5, {{Range(0, 12), 0, 5}}},
      {"14 columns make a second group", 14, 5, {{Range(0, 12), 0, 5}, {{0, 1, 13}, 0, 5}}},
      {"one column prints position 0 alone", 1, 3, {{{0}, 0, 3}}},
      {"two columns", 2, 68, {{{0, 1}, 0, 67}, {{0, 1}, 67, 1}}},
      {"no column prints nothing", 0, 5, {}},
      {"no row prints nothing", 5, 0, {}},
      {"exactly one page of rows", 3, 67, {{{0, 1, 2}, 0, 67}}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    PagePlan plan = MakePagePlan(Columns(c.columns), {}, c.rows, W, H, th, cw);
    EXPECT_EQ(plan.lineHeight, 45);
    EXPECT_EQ(plan.lastLine, 74);
    ASSERT_EQ(plan.pages.size(), c.pages.size());
    for (size_t i = 0; i < c.pages.size(); ++i) {
      EXPECT_EQ(plan.pages[i].number, static_cast<int>(i) + 1);
      EXPECT_EQ(Positions(plan.pages[i]), c.pages[i].positions) << "page " << i + 1;
      EXPECT_EQ(plan.pages[i].firstRow, c.pages[i].firstRow) << "page " << i + 1;
      EXPECT_EQ(plan.pages[i].rowCount, c.pages[i].rowCount) << "page " << i + 1;
    }
  }
}

TEST(PagePlan, OneHundredTwentyColumnsAllPrint) {
  PagePlan plan = MakePagePlan(Columns(120, 40), {}, 1, W, H, th, cw);
  ASSERT_EQ(plan.entries.size(), 120u);
  // 118 columns after the first two: 11 groups, the last of 8.
  ASSERT_EQ(plan.pages.size(), 11u);
  EXPECT_EQ(Positions(plan.pages.back()), Join({0, 1}, Range(112, 119)));
  std::vector<bool> printed(120, false);
  for (const PlanPage& p : plan.pages)
    for (const PlanCell& c : p.cells) printed[static_cast<size_t>(c.position)] = true;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), true), 120);
}

TEST(PagePlan, EntriesPlaceColumnsByEighthsOfTheirPixelWidth) {
  std::vector<ListColumn> cols = {{"编号", 83, 0}, {"名称", 160, 1}, {"备注", 7, 2}, {"金额", 64, 3}};
  PagePlan plan = MakePagePlan(cols, {}, 1, W, H, th, cw);
  ASSERT_EQ(plan.entries.size(), 4u);
  EXPECT_EQ(plan.entries[0].left, 3 * cw);
  EXPECT_EQ(plan.entries[0].Chars(), 10);  // 83 div 8
  EXPECT_EQ(plan.entries[1].left, 3 * cw + 10 * cw);
  EXPECT_EQ(plan.entries[2].left, 3 * cw + 30 * cw);
  EXPECT_EQ(plan.entries[2].Chars(), 0);
  EXPECT_EQ(plan.entries[3].left, 3 * cw + 30 * cw);
  const int T = 3 * cw + 38 * cw;
  const PlanPage& page = plan.pages.at(0);
  EXPECT_EQ(page.tableWidth, T);
  EXPECT_EQ(page.offset, (W - T) / 2);
  EXPECT_EQ(page.charWidth, cw);
  ASSERT_EQ(page.cells.size(), 4u);
  EXPECT_EQ(page.cells[0].left, 3 * cw + page.offset);
  EXPECT_EQ(page.cells[0].right - page.cells[0].left, 210);  // 83 pixels print 10 characters wide
  EXPECT_EQ(page.frameLeft, 3 * cw + page.offset);
  EXPECT_EQ(page.frameRight, T + page.offset);
}

TEST(PagePlan, SecondGroupStartsWhereTheFirstGroupStarted) {
  std::vector<ListColumn> cols = Columns(16, 80);
  cols[13].width = 120;
  PagePlan plan = MakePagePlan(cols, {}, 1, W, H, th, cw);
  ASSERT_EQ(plan.pages.size(), 2u);
  const auto& second = plan.pages[1].cells;
  ASSERT_EQ(second.size(), 5u);
  EXPECT_EQ(second[0].left, 3 * cw + plan.pages[1].offset);
  EXPECT_EQ(second[2].left, second[1].right);
  EXPECT_EQ(second[2].right, second[2].left + 15 * cw);
  EXPECT_EQ(second[3].left, second[2].right);
  EXPECT_EQ(second[4].left, second[3].right);
}

TEST(PagePlan, DraggedOrderIsFollowedWithEachColumnsOwnHeadingAndWidth) {
  std::vector<ListColumn> cols = {{"甲", 80, 0}, {"乙", 160, 1}, {"丙", 240, 2}};
  PagePlan plan = MakePagePlan(cols, {2, 0, 1}, 1, W, H, th, cw);
  ASSERT_EQ(plan.entries.size(), 3u);
  EXPECT_EQ(plan.entries[0].column, 2);
  EXPECT_EQ(plan.entries[0].heading, "丙");
  EXPECT_EQ(plan.entries[0].width, 240);
  EXPECT_EQ(plan.entries[1].column, 0);
  EXPECT_EQ(plan.entries[1].left, 3 * cw + 30 * cw);
  EXPECT_EQ(plan.entries[2].heading, "乙");
  // An order that is no arrangement of the columns counts as the list's own.
  for (const std::vector<int>& bad : std::vector<std::vector<int>>{{0, 0, 1}, {0, 1}, {0, 1, 3}}) {
    PagePlan own = MakePagePlan(cols, bad, 1, W, H, th, cw);
    EXPECT_EQ(own.entries[0].column, 0);
    EXPECT_EQ(own.entries[2].column, 2);
  }
}

// A page whose table would be wider than the page less the right margin sets its columns
// in narrower characters, so that every cell lies on the page; one that fits keeps cw.
TEST(PagePlan, TableWiderThanThePageIsSetNarrowerWithinTheMargins) {
  PagePlan plan = MakePagePlan(Columns(29, 100), {}, 1, W, H, th, cw);  // 29 x 12 characters
  ASSERT_EQ(plan.pages.size(), 3u);
  for (const PlanPage& page : plan.pages) {
    SCOPED_TRACE(page.number);
    int chars = 0;
    for (const PlanCell& c : page.cells) chars += (c.right - c.left) / page.charWidth;
    EXPECT_EQ(chars, 12 * static_cast<int>(page.cells.size()));  // each column keeps its characters
    EXPECT_LE(page.tableWidth, W - 3 * cw);
    EXPECT_GE(page.cells.front().left, 3 * cw);
    EXPECT_LE(page.cells.back().right, W);
    EXPECT_EQ(page.charWidth, std::min(cw, (W - 6 * cw) / chars));
  }
  EXPECT_LT(plan.pages[0].charWidth, cw);  // 13 x 12 characters do not fit
  EXPECT_EQ(plan.pages[2].charWidth, cw);  // 2 + 5 columns do
  // Exactly at W - 3 cw it is still centred in full-width characters.
  PagePlan fits = MakePagePlan(Columns(1, 8 * (W / cw - 6)), {}, 1, W, H, th, cw);
  EXPECT_EQ(fits.pages.at(0).charWidth, cw);
  EXPECT_EQ(fits.pages[0].tableWidth, 3 * cw + (W / cw - 6) * cw);
  EXPECT_LE(fits.pages[0].tableWidth, W - 3 * cw);
  EXPECT_EQ(fits.pages[0].offset, (W - fits.pages[0].tableWidth) / 2);
}

// A column is as wide as its widest text and half a character either side when that is
// more than its list width gives; the title's rectangle as wide as its texts need.
TEST(PagePlan, ColumnsWidenToTheirWidestText) {
  std::vector<ListColumn> cols = {{"编号", 40, 0}, {"名称", 80, 1}, {"楼层", 50, 2}};
  PlanNeeds needs;
  needs.columnBytes = {10, 4, 8};  // "     30.50", a short name, "二楼包房"
  needs.frameWidth = 40 * cw;
  PagePlan plan = MakePagePlan(cols, {}, 1, W, H, th, cw, needs);
  const PlanPage& page = plan.pages.at(0);
  ASSERT_EQ(page.cells.size(), 3u);
  EXPECT_EQ(page.charWidth, cw);
  EXPECT_EQ(page.cells[0].right - page.cells[0].left, 11 * cw);  // 40 px give 5
  EXPECT_EQ(page.cells[1].right - page.cells[1].left, 10 * cw);  // 80 px give 10
  EXPECT_EQ(page.cells[2].right - page.cells[2].left, 9 * cw);   // 50 px give 6
  EXPECT_EQ(page.tableWidth, 3 * cw + 30 * cw);
  EXPECT_EQ(page.frameRight - page.frameLeft, 40 * cw);
  EXPECT_EQ(page.frameLeft + page.frameRight, page.cells.front().left + page.cells.back().right);
  // The list's own order counts; a dragged order moves the widths with their columns.
  PagePlan dragged = MakePagePlan(cols, {2, 0, 1}, 1, W, H, th, cw, needs);
  EXPECT_EQ(dragged.pages.at(0).cells[0].right - dragged.pages[0].cells[0].left, 9 * cw);
  // A frame wider than the page keeps to the page.
  needs.frameWidth = 2 * W;
  PagePlan wide = MakePagePlan(cols, {}, 1, W, H, th, cw, needs);
  EXPECT_EQ(wide.pages.at(0).frameLeft, 0);
  EXPECT_EQ(wide.pages[0].frameRight, W);
}

TEST(PagePlan, HeadingsAreCutAt99BytesOnAWholeCharacter) {
  std::string longHeading;
  for (int i = 0; i < 60; ++i) longHeading += "宽";
  std::string mixed = "A" + longHeading;  // the 99th byte would split a character
  PagePlan plan = MakePagePlan({{longHeading, 80, 0}, {mixed, 80, 1}}, {}, 1, W, H, th, cw);
  EXPECT_EQ(plan.entries[0].heading.size(), 98u);
  EXPECT_EQ(plan.entries[1].heading.size(), 99u);
  EXPECT_EQ(plan.entries[1].heading, mixed.substr(0, 99));
}

TEST(PagePlan, PageTextPutsTheWholeNumberInPlaceOfEachN) {
  const struct {
    const char* pattern;
    int page;
    std::string want;
  } cases[] = {
      {"第n页", 1, "第1页"},
      {"第n页", 10, "第10页"},
      {"第n页", 123, "第123页"},
      {"n/n", 7, "7/7"},
      {"页", 3, "页"},
  };
  for (const auto& c : cases) EXPECT_EQ(PageText(c.pattern, c.page), c.want) << c.page;
  // A double-byte character whose second byte is 'n' (0x6E) is left whole.
  std::string trail = "\x81\x6E";
  EXPECT_EQ(PageText(trail + "n", 4), trail + "4");
}

TEST(PagePlan, AShortPageStillCarriesOneRowAPage) {
  PagePlan plan = MakePagePlan(Columns(3), {}, 3, W, 400, th, cw);  // L = 8 - 3 = 5
  ASSERT_EQ(plan.pages.size(), 3u);
  EXPECT_EQ(plan.pages[2].firstRow, 2);
}

}  // namespace
}  // namespace bex::report
