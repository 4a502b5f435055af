#include "backoffice/report/PagePlan.h"

#include <algorithm>

#include "storage/FieldText.h"

namespace bex::report {

namespace {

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
                      int H, int th, int cw) {
  PagePlan plan;
  const size_t n = columns.size();
  const bool ordered = IsArrangement(order, n);
  int x = kMarginChars * cw;
  for (size_t i = 0; i < n; ++i) {
    PlanEntry e;
    e.column = ordered ? order[i] : static_cast<int>(i);
    const ListColumn& col = columns[static_cast<size_t>(e.column)];
    e.heading = col.heading.substr(0, fieldtext::GbkPrefix(col.heading, kHeadingBytes));
    e.left = x;
    e.subitem = col.subitem;
    e.width = col.width;
    x += e.Chars() * cw;
    plan.entries.push_back(std::move(e));
  }
  plan.tableWidth = x > W - kMarginChars * cw ? W : x;
  plan.offset = (W - plan.tableWidth) / 2;
  plan.lineHeight = th + kLineGap;
  plan.lastLine = H / plan.lineHeight - kLinesBelow;
  if (n == 0 || rows <= 0) return plan;

  const PlanEntry& last = plan.entries.back();
  plan.frameLeft = plan.entries.front().left + plan.offset;
  plan.frameRight = std::min(last.left + last.Chars() * cw, plan.tableWidth) + plan.offset;

  auto cellAt = [&](size_t pos, int left) {
    return PlanCell{static_cast<int>(pos), left, left + plan.entries[pos].Chars() * cw};
  };
  std::vector<PlanCell> fixed;
  for (size_t pos = 0; pos < n && pos < static_cast<size_t>(kFixedColumns); ++pos)
    fixed.push_back(cellAt(pos, plan.entries[pos].left + plan.offset));

  const int perPage = plan.RowsPerPage();
  int number = 1;
  size_t group = kFixedColumns;
  do {
    std::vector<PlanCell> cells = fixed;
    if (group < n) {
      int left = plan.entries[kFixedColumns].left + plan.offset;
      for (size_t pos = group; pos < n && pos < group + kGroupColumns; ++pos) {
        cells.push_back(cellAt(pos, left));
        left = cells.back().right;
      }
    }
    for (int first = 0; first < rows; first += perPage)
      plan.pages.push_back(PlanPage{number++, cells, first, std::min(perPage, rows - first)});
    group += kGroupColumns;
  } while (group < n);
  return plan;
}

std::string PageText(const std::string& pattern, int page) {
  std::string out;
  const std::string number = std::to_string(page);
  for (size_t i = 0; i < pattern.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(pattern[i]);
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
