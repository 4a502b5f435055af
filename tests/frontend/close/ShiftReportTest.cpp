/*
 * Runs the shift hand-over report, its reprint and the day close's report body over one fixed day.
 * It checks the tallies BuildReportBody fills, golden copies of the bill print buffer or of the
 * captured printer's bytes, and the no, period and workroom.KUV values a confirmed hand-over
 * writes. SetUp loads the payment, worktime, floor, fooddept and foodkind images and writes the
 * bill, pay and food logs. Tests that call BuildReportBody first load the logs into the cur_
 * images with LoadWholeDay, while the hand-over and reprint routines are called directly.
 * Hand-over prompts are answered from queued headless keys: return for the summary, a digit for
 * the meal period and return to confirm, with escape refusing either.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "frontend/close/ReportBody.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/printing/PrintBuffers.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/frontend/close/PrinterCapture.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Golden.h"

namespace {

using namespace settletest;

Row Bill(const std::string& no, const std::string& mode, const std::string& station, const std::string& time,
         Row more) {
  Row r = {{"bill_no", no}, {"bill_mode", mode}, {"work_no", station}, {"bill_time", time}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

Row Pay(const std::string& bill, const std::string& method, int64_t sum, int64_t money) {
  return {{"bill_no", bill}, {"pay_no", method}, {"pay_sum", std::to_string(sum)}, {"pay_money", std::to_string(money)}};
}

// bill_mode defaults to 0, and more is appended rather than merged, so a line given bill_mode 1
// carries both entries.
Row Line(const std::string& bill, const std::string& kind, int amount, int64_t money, Row more = {}) {
  Row r = {{"bill_no", bill}, {"kind_no", kind}, {"amount", std::to_string(amount)},
           {"money", std::to_string(money)}, {"bill_mode", "0"}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// The day close's variation points under a title of its own.
report::Settings DayCloseSettings() {
  // Starts from the library's day-close settings and replaces only the header.
  report::Settings close = report::DayCloseSettings();
  close.header = {" 17 1清机报表"};
  return close;
}

// One day over two stations: two discount types and a whole-bill discount, a void pair
// and a bill carrying a void_bill, change, foreign currency whose pay_sum nets to 0, a
// card, an invoice, a cancelled quantity, banquet and set-meal lines.
class ShiftDay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [image, folder, file] : {std::tuple{&images.payment, work_path.Get(), "payment.KUV"},
                                       {&images.worktime, work_path.Get(), "worktime.KUV"},
                                       {&images.floor, work_path.Get(), "floor.KUV"},
                                       {&images.fooddept, food_path.Get(), "fooddept.KUV"},
                                       {&images.foodkind, food_path.Get(), "foodkind.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, folder + "\\" + file, 1), 0) << file;
    // invoice is a global flag that TearDown clears again.
    feature.invoice = 1;
    invoice = "发票:";
    user_namc = "王小二";
    const std::string me = station_no.Get();
    // 00004 (mode 1) and 00006 (void_bill 00004) are the two counted as voided. 00005 (mode 2)
    // counts as neither ordinary nor voided. 00007 belongs to station 0002 yet is still in the
    // whole-day tallies.
    const std::vector<Row> bills = {
        Bill("00001", "0", me, "11:05:10", {{"poll", "4"}, {"book_amt", "10000"}, {"charge_amt", "1000"},
                                             {"agio_ramt", "500"}, {"agio_amt", "500"}, {"agio_no", "01"},
                                             {"agio_nm", "会员折"},
                                             {"bill_sum", "10500"}}),
        Bill("00002", "0", me, "12:00:00", {{"poll", "2"}, {"book_amt", "5000"}, {"agio_ramt", "300"},
                                             {"agio_amt", "300"}, {"agio_no", "01"}, {"agio_nm", "VIP"},
                                             {"bill_sum", "4700"},
                                             {"invoice", "4700"}}),
        Bill("00003", "0", me, "12:30:00", {{"poll", "3"}, {"book_amt", "3000"}, {"agio_ramt", "200"},
                                             {"agio_no", "02"}, {"agio_nm", "员工折"}, {"agio_bamt", "100"},
                                             {"agio_amt", "300"},
                                             {"bill_sum", "2700"}, {"tail", "-50"}}),
        Bill("00004", "1", me, "13:00:00", {{"poll", "9"}, {"book_amt", "9999"}, {"bill_sum", "9999"}}),
        Bill("00005", "2", me, "13:01:00", {{"poll", "9"}, {"book_amt", "-9999"}, {"bill_sum", "-9999"}}),
        Bill("00006", "0", me, "13:02:00", {{"poll", "9"}, {"book_amt", "2000"}, {"bill_sum", "2000"},
                                             {"void_bill", "00004"}}),
        Bill("00007", "0", "0002", "14:00:00", {{"poll", "1"}, {"book_amt", "1000"}, {"bill_sum", "1000"}}),
    };
    for (const Row& r : bills) ASSERT_TRUE(AddRow(Log("bill_log"), r));
    // Negative rows are change or reversals. Bill 00001 pays 12000 and gets 1500 back, and the
    // 1003 rows of 00003 net 0 in pay_sum but 10 in pay_money.
    const std::vector<Row> pays = {
        Pay("00001", "1001", 12000, 12000), Pay("00001", "1001", -1500, -1500), Pay("00002", "1002", 5000, 4600),
        Pay("00003", "1003", 100, 710),     Pay("00003", "1003", -100, -700),   Pay("00003", "4001", 2700, 2700),
        Pay("00004", "1001", 9999, 9999),   Pay("00005", "1001", -9999, -9999), Pay("00006", "4002", 2000, 2000),
        Pay("00007", "1001", 1000, 1000),
    };
    for (const Row& r : pays) ASSERT_TRUE(AddRow(Log("pay_log"), r));
    const std::vector<Row> lines = {
        Line("00001", "02", 2, 6000),
        Line("00001", "02", 3, 4000, {{"tend", "1"}}),
        Line("00002", "07", 5, 5000, {{"tend", "1"}, {"food_mode", "3"}, {"bill_money", "5000"}}),
        Line("00003", "08", 1, 3000, {{"food_mode", "2"}, {"bill_money", "3000"}}),
        Line("00004", "02", 1, 9999, {{"bill_mode", "1"}, {"food_mode", "3"}, {"bill_money", "9999"}}),
        Line("00007", "01", 1, 1000),
    };
    for (const Row& r : lines) ASSERT_TRUE(AddRow(Log("food_log"), r));
  }
  void TearDown() override { feature.invoice = 0; }

  // Loads all three logs into the cur_ images ahead of BuildReportBody; the hand-over and reprint
  // routines are called without it.
  void LoadWholeDay() {
    ASSERT_EQ(CProc::LoadFileImage(&images.cur_bill, Log("bill_log"), 1), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.cur_food, Log("food_log"), 1), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.cur_pay, Log("pay_log"), 1), 0);
  }

  SettleShop s;
};

TEST_F(ShiftDay, TalliesOfTheWholeDay) {
  LoadWholeDay();
  report::Settings settings;
  settings.void_mark = report::Settings::VoidMark::kAbove0;
  report::Tallies t;
  s.proc.BuildReportBody(settings, &t);

  struct Case {
    const char* what;
    int64_t got, want;
  };
  // Indexes 0 and 2 hold the figures of methods 1001 and 1003, as their sums show.
  ASSERT_EQ(t.payments.size(), 8u);
  // Guests are 4+2+3+1 = 10, and food is 10000+5000+3000+1000 = 19000. Line discounts are
  // 500+300+200 = 1000, and the bill amount is 10500+4700+2700+1000 = 18900. Cash counts only its
  // three positive rows but sums 12000-1500+9999-9999+1000 = 11500. The payment total adds every
  // pay_money, giving 20810, and the category total is the food lines less the 9999 bill_mode 1
  // line.
  const Case cases[] = {
      {"bills: ordinary ones only", t.bills, 4},
      {"voided: bill_mode 1 and the void_bill one", t.voided, 2},
      {"guests of counted bills", t.guests, 10},
      {"food", t.food, 19000},
      {"line discounts", t.line_discounts, 1000},
      {"bill discounts", t.bill_discounts, 100},
      {"bill amount", t.bill_amount, 18900},
      {"tail", t.tail, -50},
      {"invoices", t.invoices, 1},
      {"invoice amount", t.invoice_amount, 4700},
      {"cash lines: change and reversal not counted", t.payments[0].lines, 3},
      {"cash sum: change and reversal summed", t.payments[0].sum, 11500},
      {"rated method nets to 0 in pay_sum", t.payments[2].sum, 0},
      {"rated method money", t.payments[2].money, 10},
      {"payment total", t.payment_total, 20810},
      {"category total over departments", t.category_total, 19000},
      {"banquet: tend ignored, voided line not", t.banquet, 5000},
      {"set meal", t.set_meal, 3000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // The summary shows amounts in whole units, 18900 as 189 and 11500 as 115, except the invoice
  // amount, which keeps two decimals.
  EXPECT_EQ(report::Summary(t),
            "|CASH|总计:189|CASH|单数:4|CASH|人民币:115|CASH|港币:50|CASH|银联卡:27|CASH|信用卡:20|CASH|发票:47.00|");

  // Two bills share agio_no 01: count 2 and amount 500 + 300 = 800. The name kept is the first
  // bill's, compared over its leading six bytes.
  ASSERT_EQ(t.discounts.size(), 2u);
  EXPECT_EQ(t.discounts[0].no, "01");
  EXPECT_EQ(t.discounts[0].name.substr(0, 6), "会员折");  // the first bill's name
  EXPECT_EQ(t.discounts[0].count, 2);
  EXPECT_EQ(t.discounts[0].amount, 800);
  EXPECT_EQ(t.discounts[1].no, "02");
  EXPECT_EQ(t.discounts[1].count, 1);
}

// The title's area text names whole floor codes only.
TEST_F(ShiftDay, AreaTextMatchesWholeCodes) {
  struct Case {
    const char* list;
    const char* want;
  };
  // Empty or blank lists read as every floor, and a code with no floor, such as 09, leaves the
  // bare caption.
  const Case cases[] = {
      {"", "区域:全部"},
      {"  ", "区域:全部"},
      {"01 03", "区域:一楼大厅:三楼宴会"},
      {"0102", "区域"},  // no floor is named 0102, though 01 and 02 lie inside it
      {"09", "区域"},
  };
  for (const Case& c : cases) {
    area_list = c.list;
    EXPECT_EQ(report::AreaText(), c.want) << c.list;
  }
  // area_list is global and is cleared for later tests.
  area_list = "";
}

// Confirmed twice: shifts 1 then 2; only this station's ordinary bills are stamped.
TEST_F(ShiftDay, HandOverStampsThisStationsBills) {
  const std::string me = station_no.Get();
  ui::headless::Key(VK_RETURN);  // summary
  ui::headless::Key('1');        // meal period
  ui::headless::Key(VK_RETURN);  // confirmation
  s.proc.PrintShiftReport();
  EXPECT_TRUE(MatchesGolden("frontend/close/golden/handover.txt", Records(printline::BillPrintBuffer())))
      << Records(printline::BillPrintBuffer());
  // Shift 1 stamps 00001, 00002, 00003 and 00006 (mode 0 at this station, even with void_bill).
  // 00004 and 00005 (modes 1 and 2) and 00007 from station 0002 stay blank.
  EXPECT_EQ(Values(Log("bill_log"), "no"), (std::vector<std::string>{"1", "1", "1", "", "", "1", ""}));
  // workroom.KUV holds one row for this station, carrying the shift number.
  EXPECT_EQ(Values(run_path + "\\workroom.KUV", "no"), std::vector<std::string>{"1"});
  EXPECT_EQ(Values(run_path + "\\workroom.KUV", "work_no"), std::vector<std::string>{me});

  // A bill of the next shift.
  ASSERT_TRUE(AddRow(Log("bill_log"), Bill("00008", "0", me, "15:00:00", {{"book_amt", "800"}, {"bill_sum", "800"}})));
  ui::headless::Key(VK_RETURN);
  ui::headless::Key('2');
  ui::headless::Key(VK_RETURN);
  s.proc.PrintShiftReport();
  // Only the new bill gets shift 2 and earlier stamps stay; its period reads 2 as keyed.
  EXPECT_EQ(Values(Log("bill_log"), "period").back(), "2");
  EXPECT_EQ(Values(Log("bill_log"), "no"), (std::vector<std::string>{"1", "1", "1", "", "", "1", "", "2"}));
  // workroom.KUV still has a single row, now reading shift 2, rather than gaining a second one.
  EXPECT_EQ(Values(run_path + "\\workroom.KUV", "no"), std::vector<std::string>{"2"});

  // The reprint of shift 2 covers exactly bill 00008 and the voided ones are left out.
  s.proc.ReprintShiftReport();
  const std::string reprint = Records(printline::BillPrintBuffer());
  // The reprint's bill range runs from 00008 to 00008, and it names shift 2.
  EXPECT_NE(reprint.find("00008-00008"), std::string::npos) << reprint;
  EXPECT_NE(reprint.find(GbkToUtf8("更数:2")), std::string::npos) << reprint;
}

// The reprint before any hand-over (shift 0, a void_bill counted as ordinary) and the
// body with the day close's settings over the whole day.
TEST_F(ShiftDay, ReprintAndDayCloseBodies) {
  // Nothing has been handed over yet, so the reprint covers shift 0 and stamps no bill.
  s.proc.ReprintShiftReport();
  EXPECT_TRUE(MatchesGolden("frontend/close/golden/reprint.txt", Records(printline::BillPrintBuffer())))
      << Records(printline::BillPrintBuffer());
  EXPECT_EQ(Values(Log("bill_log"), "no"), std::vector<std::string>(7, ""));

  LoadWholeDay();
  const report::Settings close = DayCloseSettings();
  // The invoice flag is cleared only for the close body; the reprint above ran with it set.
  feature.invoice = 0;
  // With null tallies only the print buffer is filled, for the golden below.
  s.proc.BuildReportBody(close, nullptr);
  EXPECT_TRUE(MatchesGolden("frontend/close/golden/close-body.txt", Records(printline::BillPrintBuffer())))
      << Records(printline::BillPrintBuffer());
}

// A log that cannot be read ends the hand-over with its file error and writes nothing.
TEST_F(ShiftDay, UnreadableLogEndsTheHandOver) {
  // With pay_log gone, the hand-over must neither stamp bill_log nor add a workroom.KUV row.
  ASSERT_EQ(::unlink(s.shop().Local(Log("pay_log")).c_str()), 0);
  s.proc.PrintShiftReport();
  EXPECT_EQ(Values(Log("bill_log"), "no"), std::vector<std::string>(7, ""));
  EXPECT_EQ(Count(run_path + "\\workroom.KUV"), 0);
}

// The same three documents as the bill printer receives them.
TEST_F(ShiftDay, BytesOnTheBillPrinter) {
  // Each Printed() below drains the bytes received so far, so each golden holds one document.
  BillPrinterCapture printer(s.shop().root());
  ASSERT_TRUE(printer.ok());
  // The reprint runs before the hand-over so it still covers shift 0.
  s.proc.ReprintShiftReport();
  EXPECT_TRUE(MatchesGolden("frontend/close/golden/reprint-bytes.txt", ShowBytes(printer.Printed())));
  ui::headless::Key(VK_RETURN);
  ui::headless::Key('1');
  ui::headless::Key(VK_RETURN);
  s.proc.PrintShiftReport();
  EXPECT_TRUE(MatchesGolden("frontend/close/golden/handover-bytes.txt", ShowBytes(printer.Printed())));
  LoadWholeDay();
  const report::Settings close = DayCloseSettings();
  // BuildReportBody fills the print buffer, which PrintBillBuffer then sends to the captured
  // printer.
  s.proc.BuildReportBody(close, nullptr);
  s.proc.PrintBillBuffer();
  EXPECT_TRUE(MatchesGolden("frontend/close/golden/close-body-bytes.txt", ShowBytes(printer.Printed())));
}

TEST_F(ShiftDay, CancelledHandOverWritesNothing) {
  ui::headless::Key(VK_ESCAPE);  // summary refused
  s.proc.PrintShiftReport();
  ui::headless::Key(VK_RETURN);
  ui::headless::Key('1');
  ui::headless::Key(VK_ESCAPE);  // confirmation answered no
  s.proc.PrintShiftReport();
  // Neither the refused summary nor the refused confirmation stamps a bill or writes workroom.KUV.
  EXPECT_EQ(Values(Log("bill_log"), "no"), std::vector<std::string>(7, ""));
  EXPECT_EQ(Count(run_path + "\\workroom.KUV"), 0);
}

}  // namespace
