// The shift report, its reprint and the close's report of days whose bills were settled
// with every kind of discount: an accountant adding the printed lines gets the printed
// totals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "common/core/Globals.h"
#include "common/core/StationIdentity.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/frontend/close/PrinterCapture.h"

namespace {

using namespace settletest;
namespace h = ui::headless;

// The printed text lines (GBK), the printer's size commands (GS ! n) taken off.
std::vector<std::string> TextLines(const std::string& printed) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = printed.find("\r\n", from)) != std::string::npos; from = end + 2) {
    // Size commands are three bytes each and may be stacked, so they are stripped repeatedly from
    // the start of the line; any inside the line stay.
    std::string line = printed.substr(from, end - from);
    while (line.size() >= 3 && line[0] == '\x1d' && line[1] == '!') line.erase(0, 3);
    lines.push_back(line);
  }
  return lines;
}

// Hundredths of the amount that ends the line ("-12.34").
int64_t AmountAtEnd(const std::string& line) {
  // With no space in the line, npos + 1 wraps to 0 and the whole line is parsed.
  const size_t start = line.find_last_of(' ') + 1;
  const std::string text = line.substr(start);
  const size_t point = text.find('.');
  // Text without exactly two decimals yields INT64_MIN, which no expected total can equal.
  if (point == std::string::npos || point + 3 != text.size()) return INT64_MIN;
  // The sign is read from the text rather than from atoll, because "-0.50" has whole part 0. That
  // gives 0*100 + 50 = 50 and then -50, while "-12.34" gives -(12*100 + 34) = -1234.
  const bool negative = text[0] == '-';
  const int64_t whole = std::llabs(std::atoll(text.substr(0, point).c_str()));
  const int64_t cents = std::atoll(text.substr(point + 1).c_str());
  return (negative ? -1 : 1) * (whole * 100 + cents);
}

// The first document of the printout: its bill figures by caption, and the discount
// section's lines before its total.
struct Report {
  // Keyed by caption including its colon; a caption printed twice keeps its last amount.
  std::map<std::string, int64_t> figures;
  std::vector<int64_t> discount_lines;
  // Whether the discount header appeared at all; without it only the bill figures are checked.
  bool discount_section = false;
  // The whole document in UTF-8, shown in failure traces.
  std::string text;
};

Report Read(const std::string& printed) {
  Report r;
  bool inDiscounts = false;
  for (const std::string& line : TextLines(printed)) {
    r.text += GbkToUtf8(line) + "\n";
    // The discount header opens the section and is not itself a figure.
    if (line.find("---折  扣  数  据---") != std::string::npos) {
      r.discount_section = inDiscounts = true;
      continue;
    }
    // The business-data header ends the first document, and nothing after it is read.
    if (line.find("---营  业  数  据---") != std::string::npos) break;
    for (const char* caption : {"食品金额:", "服 务 费:", "折    扣:", "约    数:", "帐单金额:", "折扣合计:"})
      if (line.find(caption) != std::string::npos) r.figures[caption] = AmountAtEnd(line);
    // Inside the discount section, every line with a colon is one discount except the total line,
    // which also closes the section.
    if (inDiscounts && line.find(':') != std::string::npos && line.find("折扣合计:") == std::string::npos)
      r.discount_lines.push_back(AmountAtEnd(line));
    if (line.find("折扣合计:") != std::string::npos) inDiscounts = false;
  }
  return r;
}

void ExpectAddsUp(const Report& r, int64_t billed) {
  SCOPED_TRACE(r.text);
  const std::map<std::string, int64_t>& f = r.figures;
  // Only the bill amount is asserted present. The other captions are read with at(), which throws
  // std::out_of_range if one is missing.
  ASSERT_EQ(f.count("帐单金额:"), 1u);
  EXPECT_EQ(f.at("帐单金额:"), billed);
  // Food amount plus service charge, minus discount, plus rounding must give the bill amount.
  EXPECT_EQ(f.at("食品金额:") + f.at("服 务 费:") - f.at("折    扣:") + f.at("约    数:"), f.at("帐单金额:"));
  if (!r.discount_section) return;
  int64_t sum = 0;
  for (int64_t v : r.discount_lines) sum += v;
  EXPECT_EQ(sum, f.at("折扣合计:"));
  EXPECT_EQ(f.at("折扣合计:"), f.at("折    扣:"));
}

struct Day {
  const char* name;
  std::vector<std::string> bills;  // names of DiscountedBills()
};

// Lets gtest print a Day by its name in failure messages.
void PrintTo(const Day& day, std::ostream* os) { *os << day.name; }

class ReportsAddUp : public ::testing::TestWithParam<Day> {};

TEST_P(ReportsAddUp, OnTheHandOverItsReprintAndTheClose) {
  SettleShop s;
  his_path = "Y:\\zovur\\history";
  for (auto [image, folder, file] : {std::tuple{&images.payment, work_path.Get(), "payment.KUV"},
                                     {&images.worktime, work_path.Get(), "worktime.KUV"},
                                     {&images.floor, work_path.Get(), "floor.KUV"},
                                     {&images.fooddept, food_path.Get(), "fooddept.KUV"},
                                     {&images.foodkind, food_path.Get(), "foodkind.KUV"},
                                     {&images.food, food_path.Get(), "food.KUV"},
                                     {&images.foodgrp, food_path.Get(), "foodgrp.KUV"}})
    ASSERT_EQ(CProc::LoadFileImage(image, folder + "\\" + file, 1), 0) << file;
  user_namc = "王小二";

  // Each bill settled at its own table, then paid in cash at this station.
  int64_t billed = 0;
  int n = 0;
  // Each name must exist in DiscountedBills(); an unknown name fails at ASSERT_NE.
  for (const std::string& name : GetParam().bills) {
    const DiscountedBill* bill = nullptr;
    for (const DiscountedBill& b : DiscountedBills())
      if (name == b.name) bill = &b;
    ASSERT_NE(bill, nullptr) << name;
    char room[16];
    // Rooms are A01, A02 and so on in settlement order, and n also picks the bill_log row updated
    // below.
    std::snprintf(room, sizeof room, "A%02d", ++n);
    ASSERT_TRUE(s.SettleDiscounted(room, *bill)) << name;
    const std::string sum = std::to_string(bill->settled);
    // Sets the settled amount and this station on bill_log row n. Then one cash row at pay_rate
    // 10000 for the same sum is logged under the newest bill_no.
    ASSERT_TRUE(SetRow(Log("bill_log"), n, {{"pay_sum", sum}, {"work_no", station_no.Get()}}));
    const std::string no = Values(Log("bill_log"), "bill_no").back();
    ASSERT_TRUE(AddRow(Log("pay_log"), {{"bill_no", no}, {"pay_no", "1001"}, {"pay_rate", "10000"},
                                         {"pay_sum", sum}, {"pay_money", sum}}));
    // billed is the amount every report below must print as its bill amount.
    billed += bill->settled;
  }
  feature.single = 0;

  // Constructed only after settling, so the captured bytes hold just the reports below.
  BillPrinterCapture printer(s.shop().root());
  ASSERT_TRUE(printer.ok());
  {
    SCOPED_TRACE("the hand-over");
    h::Key(VK_RETURN);  // summary
    h::Key('1');        // meal period
    h::Key(VK_RETURN);  // confirmation
    s.proc.PrintShiftReport();
    ExpectAddsUp(Read(printer.Printed()), billed);
  }
  {
    SCOPED_TRACE("its reprint");
    // The reprint needs no key answers.
    s.proc.ReprintShiftReport();
    ExpectAddsUp(Read(printer.Printed()), billed);
  }
  {
    SCOPED_TRACE("the close");
    feature.demo = 1;
    h::Key(VK_RETURN);  // the question
    // Four further returns are queued after the question, for the close to read.
    for (int i = 0; i < 4; ++i) h::Key(VK_RETURN);
    s.proc.EndOfDay();
    h::Use();
    ExpectAddsUp(Read(printer.Printed()), billed);
    EXPECT_EQ(Count(Log("bill_log")), 0) << "the day was not closed";
  }
  // his_path is global and is reset so later tests don't inherit it.
  his_path = "";
}

const Day kDays[] = {
    {"single_item_discounts_only", {"single_item", "single_item_of_rate_0"}},
    {"every_kind", {"single_item", "single_item_of_rate_0", "line", "category", "member", "whole_bill",
                    "whole_bill_and_single_item", "line_and_single_item"}},
    {"single_items_beside_line_discounts", {"line_and_single_item", "category", "member"}},
    {"without_single_items", {"line", "member", "whole_bill"}},
};

// Test names come from each Day's name, so those names may use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Days, ReportsAddUp, ::testing::ValuesIn(kDays),
                         [](const ::testing::TestParamInfo<Day>& info) { return std::string(info.param.name); });

}  // namespace
