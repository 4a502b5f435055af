// A settled bill taken up again is the bill that was settled: the bill view shows its
// settled amount, and paying it there hands over exactly that amount, whatever
// discounts it carries; the day's order lines stay as the settlement logged them.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <iterator>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "common/core/StationIdentity.h"
#include "frontend/billing/Payments.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/frontend/billing/SettleFixture.h"

namespace {

using namespace settletest;

// Three dishes as the ordering screen records them: two within discount level 3, rice
// at level 9; all carry the service charge.
std::vector<Row> Lines(const Row& chicken = {}, const Row& kungPao = {}) {
  Row a = {{"no", "00000001"}, {"food_no", "0207"}, {"food_namc", "宫保鸡丁"}, {"kind_no", "02"},
           {"units", "0001"},  {"price", "3800"},   {"rate", "100"},        {"amount", "2"},
           {"money", "7600"},  {"agio_no", "1"},    {"charge", "1"},        {"sent", "3"}};
  Row b = {{"no", "00000002"}, {"food_no", "0102"}, {"food_namc", "白切鸡"}, {"kind_no", "01"},
           {"units", "0004"},  {"price", "6800"},   {"rate", "100"},      {"amount", "1"},
           {"money", "6800"},  {"agio_no", "3"},    {"charge", "1"},      {"sent", "3"}};
  Row c = {{"no", "00000003"}, {"food_no", "0403"}, {"food_namc", "米饭"}, {"kind_no", "04"},
           {"units", "0002"},  {"price", "200"},    {"rate", "100"},     {"amount", "3"},
           {"money", "600"},   {"agio_no", "9"},    {"charge", "1"},     {"sent", "3"}};
  a.insert(a.end(), kungPao.begin(), kungPao.end());
  b.insert(b.end(), chicken.begin(), chicken.end());
  return {a, b, c};
}

std::string FileBytes(const std::string& local) {
  std::ifstream in(local, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t LogMoney(const std::string& field) {
  CDbf t;
  if (t.Open(Log("bill_log")) != 0 || t.ReadCount() != 1) return -1;
  t.GoTop();
  return t.GetMoney(field);
}

int64_t PaidMoney() {
  CDbf t;
  if (t.Open(Log("pay_log")) != 0) return -1;
  int64_t sum = 0;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) sum += t.GetMoney("pay_money");
  return sum;
}

struct Case {
  const char* name;
  bool single;       // single-item discounts switched on
  Row bill;          // what the discount operations left on the bill
  std::vector<Row> lines;
  int64_t settled;   // bill_sum at settlement
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ReopenedBillTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReopenedBillTest, ShowsAndIsPaidAtItsSettledAmount) {
  const Case& c = GetParam();
  for (bool paying : {false, true}) {
    SCOPED_TRACE(paying ? "paid at the cashier's bill view" : "looked at in the bill view");
    SettleShop s;
    feature.single = c.single ? 1 : 0;
    for (auto [image, file] : {std::pair{&images.showuser, "showuser.KUV"}, std::pair{&images.payment, "payment.KUV"},
                               std::pair{&images.agiotype, "agiotype.KUV"}, std::pair{&images.workshop, "workshop.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, work_path + "\\" + file, 1), 0) << file;
    ASSERT_EQ(CProc::LoadFileImage(&images.foodagio, food_path + "\\foodagio.KUV", 1), 0);
    Row bill = {{"agio_bamt", "0"}};
    bill.insert(bill.end(), c.bill.begin(), c.bill.end());
    ASSERT_TRUE(s.OpenRoom("A01", 4, c.lines, {}, bill));
    s.Settle();
    ASSERT_EQ(Outcome("A01", 3, 0), "settled 00001");
    ASSERT_EQ(LogMoney("bill_sum"), c.settled);
    const std::string foodLog = FileBytes(s.shop().Local(Log("food_log")));

    oper.cash_mode = paying ? 1 : 0;
    menu_level = 1;
    s.proc.OpenSettledBill("00001");
    ASSERT_EQ(menu_level.load(), 2);
    {
      CRvw view;
      ASSERT_TRUE(view.LoadBill());
      EXPECT_EQ(view.bill_total(), c.settled) << "the amount to pay shown";
      EXPECT_EQ(ReadroomField("A01", "bill_amt"), std::to_string(c.settled));
      if (paying) view.SettleAtCashPoint();
    }
    oper.cash_mode = 0;
    if (paying) {
      EXPECT_EQ(LogMoney("bill_sum"), c.settled);
      EXPECT_EQ(LogMoney("pay_sum"), c.settled);
      EXPECT_EQ(PaidMoney(), c.settled);
    } else {
      s.proc.CloseRoomTables();
      s.proc.UnlockRoom();
    }
    EXPECT_EQ(FileBytes(s.shop().Local(Log("food_log"))), foodLog) << "food_log.KUV changed";
    payments::SetReopenedMark("");
    feature.single = 0;
  }
}

// Service charge 10% on every line; rounding to whole units. Kung pao 76.00 (level 1,
// category 02), chicken 68.00 (level 3, category 01), rice 6.00 (level 9).
const Case kCases[] = {
    // A single-item discount of 10% on the chicken: 6.80 off.
    {"single_item", true, {},
     Lines({{"agio_rate", "10"}, {"agio_ramt", "680"}, {"agio_sfood", "680"}}), 15100},
    // A single-item discount of rate 0 only marks the line.
    {"single_item_of_rate_0", true, {},
     Lines({{"agio_rate", "0"}, {"agio_ramt", "0"}, {"agio_sfood", "11111"}}), 15800},
    // Type 02 (10%, level 3) on the bill: both dishes within the level.
    {"line", false, {{"agio_no", "02"}, {"agio_nm", "九折"}, {"agio_rate", "10"}, {"agio_level", "3"}},
     Lines(), 15100},
    // Type 03 (12%, categories 02 and 03) taken on the kung pao as the operation takes it.
    {"category", true, {{"agio_no", "03"}, {"agio_nm", "八八折"}, {"agio_rate", "12"}, {"agio_level", "5"}},
     Lines({}, {{"agio_rate", "12"}, {"agio_ramt", "912"}, {"agio_sfood", "912"}}), 14800},
    // The member type 06: 15% on category 02, 20% on category 01.
    {"member", false,
     {{"agio_no", "06"}, {"agio_nm", "会员折扣"}, {"agio_rate", "10"}, {"agio_level", "3"},
      {"agior", "8800001234"}, {"agio_name", "陈会员"}},
     Lines(), 14000},
    // 12.00 off the whole bill.
    {"whole_bill", false, {{"agio_bamt", "1200"}}, Lines(), 15300},
    // A whole-bill amount beside a single-item discount.
    {"whole_bill_and_single_item", true, {{"agio_bamt", "1200"}},
     Lines({{"agio_rate", "10"}, {"agio_ramt", "680"}, {"agio_sfood", "680"}}), 13900},
};

INSTANTIATE_TEST_SUITE_P(EachDiscount, ReopenedBillTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
