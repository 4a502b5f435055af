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
#include "platform/ui/Headless.h"
#include "storage/FieldText.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace settletest;

// Reads the whole file in binary so the food log can be compared byte for byte; a file that does
// not open gives an empty string.
std::string FileBytes(const std::string& local) {
  std::ifstream in(local, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the field from the bill log's single record, or -1 when the log does not open or holds
// other than one record, so a reopen that logged a second bill fails against c.settled.
int64_t LogMoney(const std::string& field) {
  CDbf t;
  if (t.Open(Log("bill_log")) != 0 || t.ReadCount() != 1) return -1;
  t.GoTop();
  return t.GetMoney(field);
}

// Sums pay_money over every pay_log record. The RecordCount guard keeps an empty log at 0, and a
// log that does not open gives -1.
int64_t PaidMoney() {
  CDbf t;
  if (t.Open(Log("pay_log")) != 0) return -1;
  int64_t sum = 0;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) sum += t.GetMoney("pay_money");
  return sum;
}

class ReopenedBillTest : public ::testing::TestWithParam<DiscountedBill> {};

TEST_P(ReopenedBillTest, ShowsAndIsPaidAtItsSettledAmount) {
  const DiscountedBill& c = GetParam();
  // Each discounted bill is settled twice, each time from a fresh SettleShop: once only viewed and
  // once paid, so neither run sees the other's logs.
  for (bool paying : {false, true}) {
    SCOPED_TRACE(paying ? "paid at the cashier's bill view" : "looked at in the bill view");
    SettleShop s;
    for (auto [image, file] : {std::pair{&images.showuser, "showuser.KUV"}, std::pair{&images.payment, "payment.KUV"},
                               std::pair{&images.workshop, "workshop.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, work_path + "\\" + file, 1), 0) << file;
    ASSERT_TRUE(s.SettleDiscounted("A01", c));
    ASSERT_EQ(Outcome("A01", 3, 0), "settled 00001");
    ASSERT_EQ(LogMoney("bill_sum"), c.settled);
    // Taken right after settling, so the check at the end covers only what the reopen and the
    // payment did.
    const std::string foodLog = FileBytes(s.shop().Local(Log("food_log")));

    // cash_mode picks the cashier's view for the paying run; opening the settled bill must raise
    // menu_level from 1 to 2.
    oper.cash_mode = paying ? 1 : 0;
    menu_level = 1;
    s.proc.OpenSettledBill("00001");
    ASSERT_EQ(menu_level.load(), 2);
    if (paying) {
      CRvw view;
      ASSERT_TRUE(view.LoadBill());
      EXPECT_EQ(view.bill_total(), c.settled) << "the amount to pay shown";
      view.SettleAtCashPoint();
    } else {
      // The view as the main window runs it, on the screen a waiter sees.
      CRvw view;
      // Starts at -1 so a view whose headless call never ran fails the check.
      int64_t shown = -1;
      ui::headless::Advance(200);
      ui::headless::Call([&] {
        shown = view.bill_total();
        ui::headless::SaveScreen(BinaryDir() + "/reopened_bill_" + c.name + ".png");
      });
      view.CreateResources();
      view.DoModal();
      // Checked only after DoModal returns, by when the headless call has read the total from the
      // running view.
      EXPECT_EQ(shown, c.settled) << "the amount to pay shown";
      EXPECT_EQ(ReadroomField("A01", "bill_amt"), std::to_string(c.settled));
    }
    oper.cash_mode = 0;
    if (paying) {
      EXPECT_EQ(LogMoney("bill_sum"), c.settled);
      EXPECT_EQ(LogMoney("pay_sum"), c.settled);
      EXPECT_EQ(PaidMoney(), c.settled);
    } else {
      // Only the viewing run closes the room tables and unlocks the room here; the paying run is
      // checked through the logs instead.
      s.proc.CloseRoomTables();
      s.proc.UnlockRoom();
    }
    EXPECT_EQ(FileBytes(s.shop().Local(Log("food_log"))), foodLog) << "food_log.KUV changed";
    // Cleared so the next run, and the next bill, start with no reopened mark.
    payments::SetReopenedMark("");
  }
}

// Names each instance after its bill, the same name the screenshot file carries.
INSTANTIATE_TEST_SUITE_P(EachDiscount, ReopenedBillTest, ::testing::ValuesIn(DiscountedBills()),
                         [](const ::testing::TestParamInfo<DiscountedBill>& info) { return std::string(info.param.name); });

}  // namespace
