// The bill view's pages, display areas, painting and timers on the demo layout.
#include "common/core/Clock.h"
#include "platform/file/File.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/frontend/service/RmsFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/LocalTime.h"
#include "tests/support/Process.h"

namespace rvwtest {
namespace {

using RvwScreenTest = RvwTest;

// A bill a waiter meets: a remark, tastes with and without an amount, a cancellation
// and a gift with their reasons, a single-dish discount, eleven lines, and payments at
// par and at a foreign rate.
void FullBill() {
  const int salad = RvwTest::Line({{"food_no", "0101"}, {"food_namc", "凉拌黄瓜"}, {"amount", 1}, {"price", 1800},
                                   {"money", 1800}, {"memo_nm", "免葱"}});
  RvwTest::Taste(salad, "少辣", 0);
  RvwTest::Taste(salad, "加蛋", 2, "0001");
  RvwTest::Line();
  RvwTest::Line({{"amount", -1}, {"money", -6800}, {"annul", 1}, {"reason_nm", "客人退菜"}});
  RvwTest::Line({{"food_no", "0701"}, {"food_namc", "青岛啤酒"}, {"amount", 6}, {"price", 1500}, {"money", 9000}});
  RvwTest::Line({{"food_no", "0701"}, {"food_namc", "青岛啤酒"}, {"amount", -1}, {"price", 1500},
                 {"money", -1500}, {"tend", 1}, {"reason_nm", "老板赠送"}});
  RvwTest::Line({{"food_no", "0207"}, {"food_namc", "北京烤鸭"}, {"amount", 1}, {"price", 16800}, {"money", 16800},
                 {"agio_sfood", 1680}, {"agio_rate", 90}});
  RvwTest::Line({{"food_no", "0203"}, {"food_namc", "麻婆豆腐"}, {"amount", 1}, {"price", 2800}, {"money", 2800},
                 {"annul", -1}});
  RvwTest::Line({{"food_no", "0501"}, {"food_namc", "扬州炒饭"}, {"amount", 1}, {"price", 2800}, {"money", 2800}});
  RvwTest::Line({{"food_no", "0601"}, {"food_namc", "虾饺"}, {"amount", 2}, {"price", 2600}, {"money", 5200}});
  RvwTest::Line({{"food_no", "0704"}, {"food_namc", "铁观音茶"}, {"amount", 4}, {"price", 1000}, {"money", 4000}});
  RvwTest::Line({{"food_no", "0402"}, {"food_namc", "西湖牛肉羹"}, {"amount", 1}, {"price", 4800}, {"money", 4800}});
  RvwTest::Payment("1002", "港币", 9200, 20000, 18400);
  RvwTest::Payment("1001", "人民币", 10000, 30000, 30000);
  RvwTest::Bill({{"book_amt", 56500}, {"charge", 1}, {"chargerate", 10}, {"charge_amt", 5650},
                 {"agio_amt", 1680}, {"bill_sum", 60500}, {"tail", 30}, {"pay_sum", 48400}});
}

TEST_F(RvwScreenTest, EveryPageIsDrawnAndSaved) {
  struct Case {
    const char* name;
    int page;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"operator", CRvw::kOperatorPage, [] {}},
      {"guest", CRvw::kGuestPage, [] { oper.logged_in = 0; }},
      {"unsent", CRvw::kUnsentPage, [] { RvwTest::Line({{"sent", 0}}); }},
      {"settled", CRvw::kSettledPage, [] { RvwTest::Line({{"bill_no", "00042"}}); }},
      {"payment", CRvw::kPaymentPage, [] { oper.cash_mode = 1; }},
      {"no lines yet", CRvw::kEmptyPage, [] { images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv")); }},
      {"second language", CRvw::kOperatorPage, [] { lang_flag = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    images.cur_feel.Replace(DemoTableBytes("day/feel_tmp.csv"));
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    LogInOperator("0000100001", "张三");
    oper.cash_mode = 0;
    FullBill();
    c.set();
    CRvw view;
    int page = 0;
    h::Advance(2000);
    h::Call([&] {
      page = view.page();
      h::SaveScreen(BinaryDir() + "/rvw_page_" + std::to_string(view.page()) + (lang_flag.load() ? "_second" : "") +
                    ".png");
    });
    Run(view);
    lang_flag = 0;
    EXPECT_EQ(page, c.page);
  }
}

TEST_F(RvwScreenTest, PageChoice) {
  struct Case {
    const char* name;
    std::function<void()> set;
    int page;  // 0: the view does not load
  };
  const Case cases[] = {
      {"operator, all sent", [] { RvwTest::Lines(2); }, CRvw::kOperatorPage},
      {"nobody logged in", [] { RvwTest::Lines(2); oper.logged_in = 0; }, CRvw::kGuestPage},
      {"no order lines", [] {}, CRvw::kEmptyPage},
      {"last line unsent though earlier were sent",
       [] { RvwTest::Line(); RvwTest::Line({{"sent", 2}}); }, CRvw::kUnsentPage},
      {"an earlier unsent line does not count",
       [] { RvwTest::Line({{"sent", 0}}); RvwTest::Line(); }, CRvw::kOperatorPage},
      {"last line settled, whatever the others",
       [] { RvwTest::Line({{"sent", 0}}); RvwTest::Line({{"bill_no", "00042"}}); }, CRvw::kSettledPage},
      {"payment mode", [] { RvwTest::Lines(1); oper.cash_mode = 1; }, CRvw::kPaymentPage},
      {"payment mode with nobody logged in", [] { oper.cash_mode = 1; oper.logged_in = 0; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    LogInOperator("0000100001", "张三");
    oper.cash_mode = 0;
    c.set();
    CRvw view;
    EXPECT_EQ(view.LoadBill(), c.page != 0);
    if (c.page != 0) {
      EXPECT_EQ(view.page(), c.page);
      // Payment mode takes the common group of its own, the one with the CASH area.
      EXPECT_EQ(view.DisplaySlot("CASH") > 0, c.page == CRvw::kPaymentPage);
      EXPECT_EQ(view.area(CRvw::kTitleSlot).page, c.page);
    }
  }

  // No bill record at all: an empty bill, drawn as such.
  oper.cash_mode = 0;
  LogInOperator("0000100001", "张三");
  images.cur_bill.Replace(DemoTableBytes("day/bill_tmp.csv"));
  images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
  CRvw bare;
  ASSERT_TRUE(bare.LoadBill());
  EXPECT_EQ(bare.page(), CRvw::kEmptyPage);
  EXPECT_EQ(bare.bill_total(), 0);
  EXPECT_EQ(MemoOf(bare, "POLL"), "0人");

  // The account view's entry wins even in payment mode, and is taken by the load.
  oper.cash_mode = 1;
  CRvw view;
  view.set_account_flags(1, 1);
  ASSERT_TRUE(view.LoadBill());
  EXPECT_EQ(view.page(), CRvw::kAccountPage);
  ASSERT_TRUE(view.LoadBill());
  EXPECT_EQ(view.page(), CRvw::kPaymentPage);
}

// Amounts of the bill from their integers, in the field's width plus the point: the
// stored digits' leading blanks stay, and below one unit a leading zero.
TEST_F(RvwScreenTest, BillAmountsKeepTheirWidth) {
  struct Case {
    int64_t paid;
    const char* shown;  // trimmed
  };
  const Case cases[] = {{12345, "123.45"}, {5, "0.05"}, {-49, "-0.49"}, {100, "1.00"}, {-100000, "-1000.00"}, {0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paid);
    Bill({{"pay_sum", c.paid}});
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    const std::string stored = bill.GetString("pay_sum", false);
    CRvw view;
    ASSERT_TRUE(view.LoadBill());
    const int slot = [&] {
      for (int s = CRvw::kFirstDisplaySlot; s < CRvw::kAreas; ++s)
        if (view.area(s).caption == "已付") return s;
      return -1;
    }();
    ASSERT_GT(slot, 0);
    const std::string& memo = view.area(slot).memo;
    EXPECT_EQ(fieldtext::Trim(memo), c.shown);
    if (c.paid != 0) {
      EXPECT_EQ(memo.size(), stored.size() + 1);
    }
    if (c.paid == 12345) {
      EXPECT_EQ(memo, stored.substr(0, stored.size() - 2) + "." + stored.substr(stored.size() - 2));
    }
  }
}

TEST_F(RvwScreenTest, DisplayAreas) {
  Lines(3);
  Bill({{"poll", 4}, {"chargerate", 10}, {"charge_amt", 0}});
  CRvw view;
  ASSERT_TRUE(view.LoadBill());
  EXPECT_EQ(MemoOf(view, "RMNO"), "A01");
  EXPECT_EQ(MemoOf(view, "RMST"), "大厅");
  EXPECT_EQ(MemoOf(view, "POLL"), "4人");
  EXPECT_EQ(MemoOf(view, "RATE"), " 10");
  EXPECT_EQ(MemoOf(view, "SERV"), "免");
  EXPECT_EQ(MemoOf(view, "MESG"), "消费中");
  EXPECT_EQ(MemoOf(view, "MSGC"), "未付款");
  // No bill number yet: the area is not drawn at all.
  const int bill = view.DisplaySlot("BILL");
  ASSERT_GT(bill, 0);
  EXPECT_EQ(view.area(bill).caption, "");
  EXPECT_EQ(view.area(CRvw::kTitleSlot).caption, "查看帐单");
  EXPECT_GT(view.msgx_slot(), 0);

  // Paid in part, then in full; a bill number shows.
  Bill({{"pay_sum", view.bill_total() - 1}, {"bill_no", "00042"}});
  CRvw part;
  ASSERT_TRUE(part.LoadBill());
  EXPECT_EQ(MemoOf(part, "MSGC"), "未付清");
  EXPECT_EQ(MemoOf(part, "BILL"), "00042");
  EXPECT_EQ(part.area(part.DisplaySlot("BILL")).caption, "单号");
  Bill({{"pay_sum", view.bill_total()}});
  CRvw paid;
  ASSERT_TRUE(paid.LoadBill());
  EXPECT_EQ(MemoOf(paid, "MSGC"), "已付款");

  // The second language: four guests are "4Poll", captions from soft_name.
  lang_flag = 1;
  CRvw second;
  ASSERT_TRUE(second.LoadBill());
  lang_flag = 0;
  EXPECT_EQ(MemoOf(second, "POLL"), "4Poll");
  EXPECT_EQ(second.area(second.DisplaySlot("POLL")).caption, "Guests");
}

// MESG counts the unsent lines met before its own slot; the warning of the clock area
// counts every line of the bill.
TEST_F(RvwScreenTest, UnsentLinesInTheStateAndTheWarning) {
  struct Case {
    const char* name;
    int unsentAt;  // 1-based line number among eleven, 0 for none
    const char* state;
    bool warning;
  };
  const Case cases[] = {
      {"none", 0, "消费中", false},
      {"on the first page", 4, "未送单", true},
      {"only after the last row", 11, "消费中", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    for (int i = 1; i <= 11; ++i) Line({{"sent", i == c.unsentAt ? 1 : 3}});
    CRvw view;
    std::string warning;
    h::Advance(1500);
    h::Call([&] { warning = view.fourth_text(view.msgx_slot()); });
    Run(view);
    EXPECT_EQ(MemoOf(view, "MESG"), c.state);
    EXPECT_EQ(warning, c.warning ? "存在未送单食品!" : "");
  }
}

// The selected line wears the frame; so does any area whose record number matches.
TEST_F(RvwScreenTest, SelectionFrameAndTitleOnEveryPage) {
  Lines(3);
  CRvw view;
  COLORREF first = 0, second = 0, table = 0, tableAfter = 0, titleBefore = 0, titleAfter = 0;
  h::Call([&] {
    const std::vector<int> rows = Rows(view);
    first = h::Pixel(view.area(rows[0]).left, view.area(rows[0]).top);
    second = h::Pixel(view.area(rows[1]).left, view.area(rows[1]).top);
    table = h::Pixel(view.area(view.DisplaySlot("RMNO")).left, view.area(view.DisplaySlot("RMNO")).top);
    // Areas that show no line keep 0 as their record number.
    view.set_selected_line(0);
    view.RepaintAll();
    const SoftKey& rmno = view.area(view.DisplaySlot("RMNO"));
    tableAfter = h::Pixel(rmno.left, rmno.top);
    const SoftKey& title = view.area(CRvw::kTitleSlot);
    titleBefore = h::Pixel(title.left + 4, title.top + 8);
    view.set_account_flags(1, 1);
    view.PaintBill();
    view.RepaintAll();
    titleAfter = h::Pixel(title.left + 4, title.top + 8);
  });
  Run(view);
  const COLORREF frame = rmstest::SkinPixel(202, 0, 0);
  EXPECT_EQ(first, frame);
  EXPECT_EQ(second, rmstest::SkinPixel(198, 0, 0));
  EXPECT_NE(table, frame);
  EXPECT_EQ(tableAfter, frame);
  // The title's text is drawn on both pages (its first character's strokes).
  const COLORREF background = rmstest::SkinPixel(154, 14, 50);
  EXPECT_TRUE(titleBefore != background || titleAfter != background);
}

std::time_t g_now = 0;
std::time_t FixedNow() { return g_now; }

TEST_F(RvwScreenTest, ClockOperatorAndIdleLimit) {
  g_now = LocalMoment(2026, 12, 12, 19, 5, 30);
  SetClockSource(FixedNow);
  Lines(1);
  escatime = 5;
  CRvw view;
  std::string caption0, caption1, clock;
  h::Advance(1100);
  h::Call([&] {
    caption0 = view.area(view.msgx_slot()).caption;
    clock = view.clock_line();
  });
  h::Advance(1000);
  h::Call([&] {
    caption1 = view.area(view.msgx_slot()).caption;
    h::SaveScreen(BinaryDir() + "/rvw_clock.png");
  });
  h::Advance(5000);
  const int result = Run(view);
  SetClockSource(nullptr);
  EXPECT_EQ(caption0, "操作员:张三");
  EXPECT_EQ(caption1, "操作员:张三");
  EXPECT_EQ(clock, " 19:05:30");
  EXPECT_EQ(result, IDOK) << "closed by the idle limit";
  EXPECT_EQ(menu_level.load(), 1);
  EXPECT_EQ(menu_step.load(), 1);
}

// A layout without the clock area, without the page, or with no records at all: the
// screen opens, shows what it has and never closes by itself.
TEST_F(RvwScreenTest, LayoutsMissingParts) {
  const std::vector<DbfField> fields = {
      {"SOFT_NO", 'C', 4},    {"SOFT_NAMC", 'C', 20}, {"SOFT_NAME", 'C', 20}, {"SOFT_X0", 'N', 4},
      {"SOFT_Y0", 'N', 4},    {"SOFT_X1", 'N', 4},    {"SOFT_Y1", 'N', 4},    {"SOFT_KEY", 'N', 3},
      {"SOFT_LEVEL", 'N', 3}, {"SOFT_SHOW", 'N', 3},  {"SOFT_HIDE", 'N', 3},  {"SOFT_MEMO", 'C', 40},
      {"SYS_FUNC", 'N', 3},   {"SYS_PROC", 'N', 3}};
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> records;
    int rows;
  };
  const Case cases[] = {
      {"no records", {}, 0},
      {"rows but no clock and no page keys",
       {{"NEXT", "下一页", "", "182", "556", "261", "594", "0", "50", "2", "5", "", "2", "20"},
        {"TITL", "", "", "10", "42", "600", "58", "0", "50", "-1", "0", "", "2", "0"},
        {"FOOD", "", "", "5", "60", "704", "103", "0", "50", "10", "0", "", "2", "1"},
        {"FOOD", "", "", "5", "105", "704", "148", "0", "50", "10", "0", "", "2", "1"}},
       2},
      {"keys of another page only",
       {{"BACK", "返回", "", "712", "40", "791", "78", "0", "99", "1", "5", "", "1", "1"}}, 0},
  };
  Lines(3);
  escatime = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbfImage layout(fields);
    for (const auto& r : c.records) layout.Add(r);
    images.showuser.Replace(layout.Bytes());
    menu_level = 2;
    menu_step = 1;
    CRvw view;
    std::vector<std::string> shown;
    h::Advance(8000);
    h::Call([&] { shown = Shown(view); });
    EXPECT_EQ(Run(view), -1) << "still open when the script ended";
    EXPECT_EQ(view.msgx_slot(), 0);
    EXPECT_EQ(static_cast<int>(shown.size()), c.rows);
    EXPECT_EQ(menu_level.load(), 2);
  }
}

// Loading writes the bill's amount into the room's record of readroom.KUV; a readroom
// held by another station leaves it and the screen opens all the same.
TEST_F(RvwScreenTest, BillAmountReachesTheRoomMap) {
  Lines(2);
  CRvw view;
  ASSERT_TRUE(view.LoadBill());
  ASSERT_NE(view.bill_total(), 0);
  EXPECT_EQ(fieldtext::Trim(ReadroomField("A01", "bill_amt")), std::to_string(view.bill_total()));

  Line();
  ProcessSignal holding, done;
  ChildProcess other([&] {
    CFile file;
    if (!file.Open(run_path + "\\readroom.KUV", CFile::modeReadWrite | CFile::shareExclusive)) return 1;
    holding.Send();
    done.Wait(20000);
    return 0;
  });
  ASSERT_TRUE(holding.Wait(20000));
  CRvw held;
  EXPECT_TRUE(held.LoadBill());
  EXPECT_NE(held.bill_total(), view.bill_total());
  done.Send();
  EXPECT_EQ(other.Wait(20000), 0);
  EXPECT_EQ(fieldtext::Trim(ReadroomField("A01", "bill_amt")), std::to_string(view.bill_total()));
}

}  // namespace
}  // namespace rvwtest
