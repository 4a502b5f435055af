// The shop's rounding, centred slip text, and the bill's totals computed from small
// bills in the room's real bill and order-line layouts.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/core/Clock.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/MemDbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/KuvTables.h"
#include "tests/support/LocalTime.h"

namespace h = ui::headless;

namespace {

// ---- rounding and centring ----

struct Rounding {
  // unit goes into round_amt and addend into round_add; amount is rounded and compared with want.
  int unit, addend;
  int64_t amount, want;
};

// With unit 100 and addend 50, amounts round half away from zero: 12349 gives 12300, 12350 gives
// 12400 and -12350 gives -12400. INT64_MAX ends in 07, so it rounds down to 9223372036854775800
// without overflowing.
TEST(BillRounding, UnitsAddendsAndSigns) {
  const Rounding cases[] = {
      {100, 50, 0, 0},
      {100, 50, 49, 0},
      {100, 50, 50, 100},
      {100, 50, 12349, 12300},
      {100, 50, 12350, 12400},
      {100, 50, -12350, -12400},
      {100, 50, -49, 0},
      {100, 50, 300000000049LL, 300000000000LL},  // beyond an int
      {100, 50, INT64_MAX, 9223372036854775800LL},
      {100, 50, INT64_MIN, -9223372036854775800LL},
      {50, 0, 149, 100},  // cut down to half units
      {50, 0, -149, -100},
      {100, -50, 149, 0},  // a negative addend rounds down
      {100, -50, 150, 100},
      {100, -50, 30, 0},  // y below 0 is rounded toward zero
      {100, -50, -30, 0},
      {10, 5, -15, -20},
  };
  for (const Rounding& c : cases) {
    SCOPED_TRACE(std::to_string(c.unit) + "/" + std::to_string(c.addend) + ": " + std::to_string(c.amount));
    // round_amt and round_add are globals that RoundAmount reads, so each case sets them before
    // the call.
    round_amt = c.unit;
    round_add = c.addend;
    EXPECT_EQ(CProc::RoundAmount(c.amount), c.want);
  }
  // Puts back the defaults the fixture also uses, since these globals outlive the test.
  round_amt = 100;
  round_add = 50;
}

TEST(BillRounding, UnitZeroBecomesOneHundredForGood) {
  // A unit of 0 is replaced by 100 and stored back into round_amt, so the later call on -150 also
  // rounds by 100 and gives -200.
  round_amt = 0;
  round_add = 50;
  EXPECT_EQ(CProc::RoundAmount(149), 100);
  EXPECT_EQ(round_amt.load(), 100);
  EXPECT_EQ(CProc::RoundAmount(-150), -200);
}

// CenterText fills out to exactly width bytes, with the smaller half of an odd margin on the left.
// Text is GBK, so a two-byte character is never split: in width 3, "ab汉字" keeps "ab" and pads one
// blank.
TEST(BillRounding, CenteredText) {
  struct Case {
    std::string text;
    int width;
    std::string want;
  };
  const Case cases[] = {
      {"1234567890123456", 20, "  1234567890123456  "},  // even margin
      {"12345678901234567", 20, " 12345678901234567  "},  // odd: the smaller half left
      {"1234567890123456789012345", 20, "12345678901234567890"},
      {"abc", 3, "abc"},
      {"", 4, "    "},
      {"汉字", 7, " 汉字  "},
      {"ab汉字", 3, "ab "},        // the cut would halve 汉: a blank instead
      {"汉字汉字", 5, "汉字 "},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.text) + " in " + std::to_string(c.width));
    // Starting from "old" shows that CenterText replaces the output rather than appending to it.
    std::string out = "old";
    CProc::CenterText(out, c.text, c.width);
    EXPECT_EQ(GbkToUtf8(out), GbkToUtf8(c.want));
    EXPECT_EQ(out.size(), static_cast<size_t>(c.width));
  }
}

// ---- the bill computation ----

using Row = std::vector<std::pair<std::string, std::string>>;

// Appends a record; numbers go in through the 64-bit accessor, text as it is.
void AddRecord(TableImage& image, const Row& row) {
  CMemDbf t;
  t.Attach(&image);
  t.AppendBlank();
  for (const auto& [field, value] : row) {
    // FindField gives 0 for a known field, so a misspelt name in a row stops the test and names
    // the field.
    ASSERT_EQ(t.FindField(field), 0) << field;
    // Numeric ('N') fields go through SetMoney after std::stoll; any other type is stored as the
    // text given.
    if (t.FieldType() == 'N') {
      ASSERT_TRUE(t.SetMoney(field, std::stoll(value))) << field << " " << value;
    } else {
      t.SetString(field, value);
    }
  }
}

// An order line of the given money; its discount fields start at 7 and 77 so a line
// the computation leaves alone shows it.
Row Line(int64_t money, const std::string& kind = "01", int level = 0, int charge = 0, Row more = {}) {
  // agio_rate 7 and agio_ramt 77 are markers: a line the computation skips still reads 7 and 77
  // afterwards, while a discounted line gets its rate and amount.
  Row row = {{"money", std::to_string(money)}, {"kind_no", kind}, {"agio_no", std::to_string(level)},
             {"charge", std::to_string(charge)}, {"agio_rate", "7"}, {"agio_ramt", "77"}};
  for (auto& f : more) row.push_back(std::move(f));
  return row;
}

// The nine bill totals, in the same order as Totals::v, so want.v[i] is checked against
// kTotals[i].
const char* const kTotals[] = {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt",
                               "agio_bamt", "agio_amt", "bill_sum",  "tail"};
struct Totals {
  int64_t v[9];
};

std::time_t g_now = 0;
std::time_t FixedNow() { return g_now; }

class BillComputeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed moment, so every case can expect bill_date 2026.12.12 and bill_time 19:30:05.
    g_now = LocalMoment(2026, 12, 12, 19, 30, 5);
    SetClockSource(FixedNow);
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    prompt_hooks() = DefaultPromptHooks();
    ASSERT_EQ(CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 1), 0);
    round_amt = 100;
    round_add = 50;
    feature.single = 0;
    user_no = "0000100002";

    // Discount types: rate in percent, the level a line needs, a range of kind codes, and EXTEND 1
    // for rates taken per category. Code 01 appears twice, and the level case expects rate 10, so
    // the first row of a code wins. The lower-case code "ab" is found from "AB".
    DbfImage types({{"AGIO_NO", 'C', 2}, {"AGIO_NAMC", 'C', 8}, {"AGIO_RATE", 'N', 3}, {"AGIO_LEVEL", 'N', 1},
                    {"AGIO_RANGE", 'C', 20}, {"EXTEND", 'N', 1}});
    types.Add({"01", "level", "10", "3", "", "0"});
    types.Add({"02", "level15", "15", "3", "", "0"});
    types.Add({"03", "percat", "10", "3", "", "1"});
    types.Add({"04", "range", "10", "5", "|01|02|", "0"});
    types.Add({"05", "start", "10", "5", "01|02", "0"});
    types.Add({"06", "part", "10", "5", "|0102|03|", "0"});
    types.Add({"ab", "lower", "20", "3", "", "0"});
    types.Add({"01", "again", "99", "3", "", "0"});  // a later row of the same code
    images.agiotype.Replace(types.Bytes());
    // Per-category rates. 03/01 appears twice and the per-category case expects 20, so the first
    // row wins. 01/02 belongs to another type and is not used for type 03.
    DbfImage rates({{"AGIO_NO", 'C', 2}, {"KIND_NO", 'C', 2}, {"AGIO_RATE", 'N', 3}});
    rates.Add({"03", "01", "20"});
    rates.Add({"01", "02", "50"});  // another type's
    rates.Add({"03", "02", "5"});
    rates.Add({"03", "01", "30"});  // a later row of the same category
    images.foodagio.Replace(rates.Bytes());
  }
  void TearDown() override {
    // Puts back the real clock and the globals the cases change, so later tests start from the
    // defaults.
    SetClockSource(nullptr);
    feature.single = 0;
    lang_flag = 0;
  }

  // The room's bill: the day folder's empty templates, one bill record, the lines.
  void NewBill(const Row& bill, const std::vector<Row>& lines) {
    // Reloading both empty templates drops the records of the previous case before the new ones
    // are added.
    ASSERT_EQ(CProc::LoadFileImage(&images.cur_bill, day_path + "\\bill_tmp.KUV", 1), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.cur_food, day_path + "\\food_tmp.KUV", 1), 0);
    // tips 500 and bill_mode 2 are values ComputeBill rewrites (checked as 0 and "0"). pay_sum,
    // remark and room_no are ones it must leave alone. Fields from the case are set after these,
    // so a repeated field takes the case's value.
    Row record = {{"room_no", "A01"}, {"tips", "500"}, {"pay_sum", "123"}, {"remark", "4"}, {"bill_mode", "2"}};
    record.insert(record.end(), bill.begin(), bill.end());
    AddRecord(images.cur_bill, record);
    for (const Row& line : lines) AddRecord(images.cur_food, line);
  }

  CMemDbf& Bill() {
    // Re-attaching after ComputeBill makes the reader see the image as it now stands.
    bill.Attach(&images.cur_bill);
    bill.GoTop();
    return bill;
  }

  ShopInstallation shop;
  CProc proc;
  CMemDbf bill;
};

// A clock that reads 23:59:59 once and the next midnight after.
std::time_t g_beforeMidnight = 0, g_afterMidnight = 0;
int g_reads = 0;
// The first read gives 23:59:59 and every later read gives the next midnight.
std::time_t MidnightPassing() { return g_reads++ == 0 ? g_beforeMidnight : g_afterMidnight; }

// The bill's stamp is one moment's date and time, even when midnight passes between two
// readings of the clock: never the earlier day's date with the next day's time.
TEST_F(BillComputeTest, StampIsOneMomentWhenMidnightPasses) {
  NewBill({}, {Line(1000)});
  g_beforeMidnight = LocalMoment(2026, 12, 12, 23, 59, 59);
  g_afterMidnight = LocalMoment(2026, 12, 13, 0, 0, 0);
  g_reads = 0;
  SetClockSource(MidnightPassing);
  EXPECT_EQ(proc.ComputeBill(false), 0);
  CMemDbf& b = Bill();
  // Both parts come from the first reading; mixing readings would give 2026.12.12 00:00:00.
  EXPECT_EQ(b.GetString("bill_date") + " " + b.GetString("bill_time"), "2026.12.12 23:59:59");
}

// Worked case, by level: type 01 at 10% on level 3 discounts the 2500 line by 250 and leaves the
// level-4 line at 7 and 77. Then book_amt is 6500, agio_book 2500 and 6500 - 250 = 6250, which
// rounds to bill_sum 6300 with tail 50.
TEST_F(BillComputeTest, TotalsOfSmallBills) {
  struct Case {
    const char* name;
    bool single;
    Row bill;
    std::vector<Row> lines;
    Totals want;  // in the order of kTotals
    std::vector<std::pair<int64_t, int64_t>> lineDiscounts;  // agio_rate, agio_ramt afterwards
  };
  // A set meal line (food_mode 2, bill_money 8800) and its member lines (food_grp 0801).
  const Row setMeal = {{"food_mode", "2"}, {"bill_money", "8800"}};
  const Row member = {{"food_grp", "0801"}};
  // Truncation case: 15% of 999 is 149.85, kept as 149, and of -400 is -60. The discounts total
  // 89, and 599 - 89 = 510 rounds to 500 with tail -10. A whole-bill amount of 5000 is cut to what
  // is left: 3000 alone, or 3000 - 450 = 2550 beside a line discount.
  const std::vector<Case> cases = {
      {"empty bill", false, {}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"rounded down", false, {}, {Line(12349, "01", 1)}, {12349, 0, 0, 0, 0, 0, 0, 12300, -49}, {{7, 77}}},
      {"rounded up", false, {}, {Line(12350, "01", 1)}, {12350, 0, 0, 0, 0, 0, 0, 12400, 50}, {{7, 77}}},
      {"negative food rounds to 0, positive tail", false, {}, {Line(-49, "01", 1)},
       {-49, 0, 0, 0, 0, 0, 0, 0, 49}, {{7, 77}}},
      {"service charge on", false, {{"charge", "1"}, {"chargerate", "10"}}, {Line(10000, "01", 0, 1)},
       {10000, 10000, 11000, 1000, 0, 0, 0, 11000, 0}, {{0, 0}}},
      {"service charge off", false, {{"charge", "0"}, {"chargerate", "10"}}, {Line(10000, "01", 0, 1)},
       {10000, 10000, 10000, 0, 0, 0, 0, 10000, 0}, {{0, 0}}},
      {"by level at the type's rate", false, {{"agio_no", "01"}, {"agio_level", "3"}},
       {Line(2500, "01", 3), Line(4000, "01", 4)},
       {6500, 0, 2500, 0, 250, 0, 250, 6300, 50}, {{10, 250}, {7, 77}}},
      {"type found without regard to case", false, {{"agio_no", "AB"}, {"agio_level", "3"}}, {Line(1000)},
       {1000, 0, 1000, 0, 200, 0, 200, 800, 0}, {{20, 200}}},
      {"per-category rates, the first row of each", false, {{"agio_no", "03"}, {"agio_level", "9"}},
       {Line(1000, "01"), Line(1000, "02"), Line(1000, "04")},
       {3000, 0, 3000, 0, 350, 0, 350, 2700, 50}, {{20, 200}, {5, 50}, {10, 100}}},
      {"truncated line discounts", false, {{"agio_no", "02"}, {"agio_level", "3"}}, {Line(999), Line(-400)},
       {599, 0, 599, 0, 89, 0, 89, 500, -10}, {{15, 149}, {15, -60}}},
      {"whole-bill amount above the bill", false, {{"agio_bamt", "5000"}}, {Line(3000, "01", 1)},
       {3000, 0, 0, 0, 0, 3000, 3000, 0, 0}, {{7, 77}}},
      {"whole-bill amount cut beside line discounts", false,
       {{"agio_no", "02"}, {"agio_level", "3"}, {"agio_bamt", "5000"}}, {Line(3000)},
       {3000, 0, 3000, 0, 450, 2550, 3000, 0, 0}, {{15, 450}}},
      {"single-item discounts", true, {},
       {Line(4000, "01", 0, 1, {{"agio_sfood", "200"}, {"agio_rate", "10"}}),
        Line(1500, "01", 0, 0, {{"agio_sfood", "11111"}, {"agio_rate", "0"}}),
        Line(-1000, "01", 0, 0, {{"agio_sfood", "100"}, {"agio_rate", "10"}, {"annul", "1"}}),
        Line(3000, "01", 0, 1)},
       {7500, 3000, 3000, 0, 0, 0, 200, 7300, 0}, {{10, 77}, {0, 77}, {10, 77}, {0, 0}}},
      {"single-item marks count as ordinary without single.bat", false, {},
       {Line(4000, "01", 0, 1, {{"agio_sfood", "200"}, {"agio_rate", "10"}})},
       {4000, 4000, 4000, 0, 0, 0, 0, 4000, 0}, {{0, 0}}},
      {"range: first and later entries", false, {{"agio_no", "04"}, {"agio_level", "9"}},
       {Line(1000, "01"), Line(2000, "03"), Line(500, "02")},
       {3500, 0, 1500, 0, 0, 0, 0, 3500, 0}, {{7, 77}, {7, 77}, {7, 77}}},
      {"range starting with the code", false, {{"agio_no", "05"}, {"agio_level", "9"}},
       {Line(1000, "01"), Line(500, "02"), Line(2000, "03")},
       {3500, 0, 1500, 0, 0, 0, 0, 3500, 0}, {{7, 77}, {7, 77}, {7, 77}}},
      {"range: a code that is only part of an entry", false, {{"agio_no", "06"}, {"agio_level", "9"}},
       {Line(1000, "01"), Line(2000, "03")},
       {3000, 0, 2000, 0, 0, 0, 0, 3000, 0}, {{7, 77}, {7, 77}}},
      {"range and level together", false, {{"agio_no", "04"}, {"agio_level", "2"}},
       {Line(1000, "01", 2), Line(2000, "01", 3)},
       {3000, 0, 1000, 0, 0, 0, 0, 3000, 0}, {{7, 77}, {7, 77}}},
      {"set meal by level", false, {{"agio_no", "01"}, {"agio_level", "3"}, {"charge", "1"}, {"chargerate", "10"}},
       {Line(0, "08", 0, 1, setMeal), Line(3000, "01", 0, 1, member), Line(3000, "01", 0, 1, member),
        Line(1000, "01", 0, 1)},
       {9800, 1000, 1100, 100, 100, 0, 100, 9800, 0}, {{7, 77}, {7, 77}, {7, 77}, {10, 100}}},
      {"set meal by range", false, {{"agio_no", "04"}, {"agio_level", "9"}, {"charge", "1"}, {"chargerate", "10"}},
       {Line(0, "01", 0, 1, setMeal), Line(3000, "01", 0, 1, member), Line(3000, "01", 0, 1, member),
        Line(1000, "01", 0, 1)},
       {9800, 1000, 1100, 100, 0, 0, 0, 9900, 0}, {{7, 77}, {7, 77}, {7, 77}, {7, 77}}},
      {"single-item line in a range counts once", true, {{"agio_no", "04"}, {"agio_level", "9"}},
       {Line(4000, "01", 0, 1, {{"agio_sfood", "200"}, {"agio_rate", "10"}}), Line(1000, "01")},
       {5000, 0, 1000, 0, 0, 0, 200, 4800, 0}, {{10, 77}, {7, 77}}},
      {"unknown type: level alone, rate 0", false, {{"agio_no", "99"}, {"agio_level", "1"}},
       {Line(1000, "01", 1), Line(1000, "01", 2)},
       {2000, 0, 1000, 0, 0, 0, 0, 2000, 0}, {{0, 0}, {7, 77}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.single = c.single ? 1 : 0;
    NewBill(c.bill, c.lines);
    // Both are set to 5 before each run, so the checks below show ComputeBill rewrites them:
    // cover_agio to 1 and cover_rate to the bill's chargerate.
    proc.cover_rate = proc.cover_agio = 5;
    EXPECT_EQ(proc.ComputeBill(false), 0);

    CMemDbf& b = Bill();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(b.GetMoney(kTotals[i]), c.want.v[i]) << kTotals[i];
    EXPECT_EQ(b.GetMoney("tips"), 0);
    EXPECT_EQ(b.GetString("bill_mode"), "0");
    EXPECT_EQ(b.GetString("checker"), "0000100002");
    EXPECT_EQ(b.GetString("bill_date"), "2026.12.12");
    EXPECT_EQ(b.GetString("bill_time"), "19:30:05");
    // Fields the computation does not own stay as they were.
    EXPECT_EQ(b.GetMoney("pay_sum"), 123);
    EXPECT_EQ(b.GetMoney("remark"), 4);
    EXPECT_EQ(b.GetString("room_no"), "A01");
    EXPECT_EQ(proc.cover_agio, 1);
    EXPECT_EQ(proc.cover_rate, b.GetInt("chargerate"));

    CMemDbf lines;
    lines.Attach(&images.cur_food);
    // One expected discount pair per line, so a case that adds or drops lines fails here before
    // the per-line checks.
    ASSERT_EQ(lines.GetCount(), static_cast<int>(c.lineDiscounts.size()));
    for (int i = 0; i < lines.GetCount(); ++i) {
      lines.Go(i + 1);
      EXPECT_EQ(lines.GetMoney("agio_rate"), c.lineDiscounts[i].first) << "line " << i + 1;
      EXPECT_EQ(lines.GetMoney("agio_ramt"), c.lineDiscounts[i].second) << "line " << i + 1;
    }
  }
}

// The room's bill record holds the largest bill, 10,000 lines at the largest line
// money, with either sign.
TEST_F(BillComputeTest, LargestBillWithEitherSign) {
  // The largest positive and negative line money, each over 10,000 lines: 9999999999 × 10000 gives
  // a book_amt of 99999999990000.
  for (int64_t money : {9999999999LL, -999999999LL}) {
    SCOPED_TRACE(money);
    NewBill({}, {});
    AddRecord(images.cur_food, Line(money, "01", 1));
    {
      CMemDbf t;
      t.Attach(&images.cur_food);
      t.Go(1);
      // The first line's raw record is copied 9999 times and appended in one call.
      std::string record(static_cast<size_t>(t.GetRecordLength()), ' ');
      t.ReadRecord(record.data());
      std::string rest;
      for (int i = 1; i < 10000; ++i) rest += record;
      t.AppendRecords(rest, 9999);
      ASSERT_EQ(t.GetCount(), 10000);
    }
    EXPECT_EQ(proc.ComputeBill(false), 0);
    CMemDbf& b = Bill();
    EXPECT_EQ(b.GetMoney("book_amt"), money * 10000);
    // A negative food total leaves bill_sum at 0 and carries the whole amount in agio_bamt.
    EXPECT_EQ(b.GetMoney("bill_sum"), money > 0 ? money * 10000 : 0);
    EXPECT_EQ(b.GetMoney("agio_bamt"), money > 0 ? 0 : money * 10000);
  }
}

// A total too wide for its field is refused, never cut, and the operator is told.
TEST_F(BillComputeTest, TotalTooWideForItsFieldIsReported) {
  // The room bill's layout with its food total, sum and tail five digits wide.
  std::string csv = ReadTextFile(SourceDir() + "/data/day/bill_tmp.csv");
  // Keeps only the layout's header line, whose columns read "name:type:width".
  csv.resize(csv.find('\n'));
  std::string row;
  // Builds one data row with an empty value per column, except bill_sum, which gets 321. A refused
  // write then shows as 321 left in place.
  for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
    end = csv.find(',', start);
    const std::string name = csv.substr(start, csv.find(':', start) - start);
    row += (start == 0 ? "" : ",") + std::string(name == "bill_sum" ? "321" : "");
  }
  // Narrows three totals from width 15 to 5. The line money 123456 needs six digits, so book_amt
  // cannot hold it.
  for (const char* total : {"book_amt:N:15", "bill_sum:N:15", "tail:N:15"}) {
    const std::string field = total;
    csv.replace(csv.find(field), field.size(), field.substr(0, field.size() - 2) + "5");
  }
  images.cur_bill.Replace(TableBytes(csv + "\n" + row + "\n"));
  ASSERT_EQ(CProc::LoadFileImage(&images.cur_food, day_path + "\\food_tmp.KUV", 1), 0);
  AddRecord(images.cur_food, Line(123456, "01", 1));

  std::vector<int> modes;  // of each prompt met
  std::string message;
  // Reads the top dialog's prompt mode and the caption of its key coded USER, where the message
  // text sits.
  auto look = [&] {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return;
    modes.push_back(d->prompt_mode);
    for (int i = 0; i < d->key_count; ++i)
      if (d->keys[i].code == "USER") message = d->keys[i].caption;
  };
  // Queues, for the prompts ComputeBill(true) opens, a look at the first one, Enter to close it,
  // and a second look.
  h::Use();
  h::Call(look);
  h::Key(VK_RETURN);
  h::Call(look);  // runs only if another prompt follows
  EXPECT_EQ(proc.ComputeBill(true), 0);
  // Mode 91 alone: the summary prompt (mode 7, as SummaryShownHeadless expects) never follows a
  // refusal.
  EXPECT_EQ(modes, std::vector<int>{91}) << "the message, and no summary after it";
  EXPECT_NE(message.find("book_amt"), std::string::npos) << GbkToUtf8(message);
  CMemDbf& b = Bill();
  EXPECT_EQ(b.GetMoney("book_amt"), 0) << "never cut";
  EXPECT_EQ(b.GetMoney("bill_sum"), 321) << "refused, so unchanged";
  EXPECT_EQ(b.GetMoney("tail"), 0);
}

// Enter confirms the summary and ComputeBill returns 1; Escape declines it and gives 0. FAMT
// 123.45 shows money in hundredths, with ZAMT the rounded 123.00. lang_flag 1 shows the room's
// second-language name.
TEST_F(BillComputeTest, SummaryShownHeadless) {
  struct Case {
    const char* name;
    bool second_language;
    std::vector<Row> lines;
    UINT key;
    int result;
    std::string kv;
  };
  const std::vector<Case> cases = {
      {"confirmed", false, {Line(12345, "01", 1)}, VK_RETURN, 1,
       "|ROOM|:A01|RMNM|:大厅1号|FAMT|:123.45|SAMT|:0.00|DAMT|:0.00|ZAMT|:123.00|"},
      {"declined", true, {Line(-49, "01", 1)}, VK_ESCAPE, 0,
       "|ROOM|:A01|RMNM|:Hall 1|FAMT|:-0.49|SAMT|:0.00|DAMT|:0.00|ZAMT|:0.00|"},
  };
  cur_room_no = "A01";
  cur_room_namc = "大厅1号";
  cur_room_name = "Hall 1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lang_flag = c.second_language ? 1 : 0;
    NewBill({}, c.lines);
    int mode = 0;
    std::string kv;
    // One screenshot per language, written under the build folder and checked to exist below.
    const std::string png = BinaryDir() + "/bill-summary-" + (c.second_language ? "second" : "first") + ".png";
    h::Use();
    h::Call([&] {
      auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
      if (d == nullptr) return;
      mode = d->prompt_mode;
      kv = d->message_fill;
      h::SaveScreen(png);
    });
    h::Key(c.key);
    EXPECT_EQ(proc.ComputeBill(true), c.result);
    // Both cases meet the summary prompt, whichever key closes it.
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(GbkToUtf8(kv), GbkToUtf8(c.kv));
    EXPECT_TRUE(std::filesystem::exists(png));
  }
}

}  // namespace
