// The bill view's pages, display areas and painting on the demo layout.
#include "tests/frontend/billing/RvwFixture.h"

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
      h::SaveScreen(BinaryDir() + "/rvw_page_" + std::to_string(view.page()) + ".png");
    });
    Run(view);
    EXPECT_EQ(page, c.page);
  }
}

}  // namespace
}  // namespace rvwtest
