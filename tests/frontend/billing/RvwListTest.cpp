// The bill view's order rows, payment rows, paging, the selected line and the account
// view.
#include "tests/frontend/billing/RvwFixture.h"

namespace rvwtest {
namespace {

using RvwListTest = RvwTest;

// Builds the expected texts of a page of rows: the decimal strings first..last, then `blanks`
// empty strings for rows that show no line. For example, Numbers(11, 11, 9) gives "11" and nine
// blanks, which is ten entries for a ten-row page. Numbers(1, 0, 10) gives ten blanks, because the
// loop adds nothing when first exceeds last.
std::vector<std::string> Numbers(int first, int last, int blanks = 0) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(std::to_string(i));
  out.resize(out.size() + static_cast<size_t>(blanks));
  return out;
}

// What a row shows of one order line: caption, memo, the red and yellow texts, skin.
TEST_F(RvwListTest, OrderRowTexts) {
  // The operator name as the memo column shows it, fitted to width 20, so the expected memos match
  // whatever padding FitText adds.
  const std::string user = fieldtext::FitText("张三", 20);
  // Each case overrides fields of one order line and adds tastes, then gives the expected caption,
  // memo, red (third) and yellow (fourth) texts and skin. An empty memo is not checked.
  struct Case {
    const char* name;
    std::vector<Value> line;
    std::vector<std::pair<const char*, int>> tastes;  // name, amount (in portions)
    std::string caption, memo, third, fourth;
    int skin;
  };
  const Case cases[] = {
      {"plain sent line", {}, {}, "0102 白切鸡", "     2份       136.00 /" + user + " 12:00:00 已送单  ", "", "", 10},
      {"remark and tastes with and without an amount",
       {{"memo_nm", "免葱"}, {"sent", 0}},
       {{"少辣", 0}, {"加蛋", 2}},
       "0102 白切鸡(免葱/少辣/2份加蛋)",
       "     2份       136.00 /" + user + " 12:00:00 未上传  ", "", "", 10},
      {"tastes only", {}, {{"少辣", 0}}, "0102 白切鸡(少辣)", "", "", "", 10},
      {"cancelled quantity shown in red", {{"annul", -1}}, {}, "0102 白切鸡", "", "取消-1份", "", 10},
      {"given quantity shown in yellow", {{"tend", -2}}, {}, "0102 白切鸡", "", "", "赠送-2份", 10},
      {"cancellation with its reason",
       {{"amount", -1}, {"money", -6800}, {"annul", 1}, {"reason_nm", "客人退菜"}},
       {},
       "0102 白切鸡", "    -1份       -68.00 /" + user + " 12:00:00 已送单  ", "取消原因:客人退菜", "", 11},
      {"gift with its reason", {{"tend", 1}, {"reason_nm", "老板赠送"}}, {}, "0102 白切鸡", "", "赠送原因:老板赠送", "",
       12},
      {"both: the gift reason wins", {{"annul", 1}, {"tend", 1}, {"reason_nm", "菜品质量"}}, {}, "0102 白切鸡", "",
       "赠送原因:菜品质量", "", 12},
      {"below one unit", {{"amount", 1}, {"money", 5}}, {}, "0102 白切鸡",
       "     1份         0.05 /" + user + " 12:00:00 已送单  ", "", "", 10},
      {"a unit the table does not hold", {{"units", "0099"}, {"money", -49}}, {}, "0102 白切鸡",
       "     2          -0.49 /" + user + " 12:00:00 已送单  ", "", "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tables are reset on every case so the earlier cases' lines do not pile up, and the front
    // row holds the line this case adds.
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    images.cur_feel.Replace(DemoTableBytes("day/feel_tmp.csv"));
    const int line = Line(c.line);
    // A taste with an amount gets unit "0001", and the caption then shows it as "2份加蛋". A zero
    // amount gets no unit, and only the name shows.
    for (const auto& [name, amount] : c.tastes) Taste(line, name, amount, amount ? "0001" : "");
    CRvw view;
    ASSERT_TRUE(view.LoadBill());
    const int row = Rows(view).front();
    EXPECT_EQ(view.area(row).caption, c.caption);
    if (!c.memo.empty()) {
      EXPECT_EQ(view.area(row).memo, c.memo);
    }
    EXPECT_EQ(view.third_text(row), c.third);
    EXPECT_EQ(view.fourth_text(row), c.fourth);
    EXPECT_EQ(view.area(row).show, c.skin);
    // The row's hide field carries the record number returned by Line, which ties the row back to
    // its order line.
    EXPECT_EQ(view.area(row).hide, line);
  }
}

// A long cancel reason stops before the quantity column instead of writing over it.
TEST_F(RvwListTest, LongReasonStopsBeforeTheQuantity) {
  Line({{"amount", -1}, {"money", -6800}, {"annul", 1}, {"reason_nm", "客人说点错菜了不要"}});
  CRvw view;
  int redOverQuantity = 0, redInReason = 0;
  // The lambda runs inside Run(view) while the view is on screen, so it reads the painted pixels.
  // The counters are checked only after Run returns.
  h::Call([&] {
    const SoftKey& a = view.area(Rows(view).front());
    // The memo is taken as right-aligned at 8 pixels a character. With right = 700 and a
    // 40-character memo, memoX = 380. With five leading blanks, the quantity starts at 380 + 40 =
    // 420.
    const int memoX = a.right - 8 * static_cast<int>(a.memo.size());
    const int quantityX = memoX + 8 * static_cast<int>(a.memo.find_first_not_of(' '));
    // Only the bottom 20 pixel rows are scanned, from 80 pixels in. Each pixel of the reason's red
    // colour counts as over the quantity if it lies at or right of quantityX, else as inside the
    // reason.
    for (int y = a.bottom - 20; y < a.bottom; ++y) {
      for (int x = a.left + 80; x < a.right; ++x) {
        if (h::Pixel(x, y) != RGB(255, 0, 50)) continue;
        (x >= quantityX ? redOverQuantity : redInReason)++;
      }
    }
  });
  Run(view);
  EXPECT_GT(redInReason, 0);
  EXPECT_EQ(redOverQuantity, 0);
}

// The single-dish discount shows before the quantity on the first page only.
TEST_F(RvwListTest, SingleDishDiscountOnTheFirstPageOnly) {
  // Two discounted lines and nine plain ones make eleven lines, which is two pages. Only the first
  // line has a rate, so it alone should get the prefix.
  Line({{"agio_sfood", 1680}, {"agio_rate", 90}});
  Line({{"agio_sfood", 1680}});  // no rate: no prefix
  Lines(9);
  // The switch that turns the discount prefix on. The second half of the test sets it to 0 and
  // expects no prefix.
  feature.single = 1;
  CRvw view;
  std::vector<std::string> memos;
  h::Call([&] {
    // substr counts bytes, and the Chinese prefix takes several bytes per character. The cut
    // lengths are sized to the expected strings below.
    memos.push_back(view.area(Rows(view)[0]).memo.substr(0, 13));
    memos.push_back(view.area(Rows(view)[1]).memo.substr(0, 6));
    // Eleven lines make two pages, so the second NextPage wraps back to the first page. The
    // expected third memo carries no prefix there.
    view.NextPage();
    view.NextPage();
    memos.push_back(view.area(Rows(view)[0]).memo.substr(0, 6));
  });
  Run(view);
  EXPECT_EQ(memos, (std::vector<std::string>{"折扣:16     2", "     2", "     2"}));

  feature.single = 0;
  CRvw plain;
  ASSERT_TRUE(plain.LoadBill());
  EXPECT_EQ(plain.area(Rows(plain)[0]).memo.substr(0, 6), "     2");
}

// Paging at ten rows a page, and the payment lines written into the last rows.
TEST_F(RvwListTest, PagingAndPaymentRows) {
  struct Case {
    const char* name;
    int lines;
    int payments;
    std::vector<std::string> first;  // after loading
    bool nextShown;
    // One snapshot of the shown rows is expected after each click on the next-page area, in order.
    std::vector<std::vector<std::string>> presses;  // after each press of the next-page area
  };
  // Payment rows fill the bottom of the first page upward: the first payment takes the last row,
  // so the newest is listed first.
  const std::vector<std::string> pay3 = {"pay:1003", "pay:1002", "pay:1001"};
  std::vector<std::string> sevenAndPay = Numbers(1, 7);
  sevenAndPay.insert(sevenAndPay.end(), pay3.begin(), pay3.end());
  const Case cases[] = {
      {"ten lines fit", 10, 0, Numbers(1, 10), false, {}},
      {"eleven lines page and wrap to line 1", 11, 0, Numbers(1, 10), true,
       {Numbers(11, 11, 9), Numbers(1, 10), Numbers(11, 11, 9)}},
      {"three payments under twelve lines", 12, 3, sevenAndPay, true, {Numbers(11, 12, 8), Numbers(1, 10)}},
      {"a bill without lines", 0, 0, Numbers(1, 0, 10), false, {}},
      {"payments on a short bill", 2, 2, {"1", "2", "", "", "", "", "", "", "pay:1002", "pay:1001"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    Lines(c.lines);
    const char* codes[] = {"1001", "1002", "1003"};
    // Each pass writes two payment records. The zero record is skipped by the view, so c.payments
    // is the number of payment rows shown.
    for (int i = 0; i < c.payments; ++i) {
      Payment("1001", "人民币", 10000, 0, 0);  // a zero line is never shown
      Payment(codes[i], "人民币", 10000, 10000, 10000);
    }
    CRvw view;
    std::vector<std::vector<std::string>> seen;
    bool nextShown = false;
    h::Call([&] {
      seen.push_back(Shown(view));
      // The next-page area counts as shown only when its page matches the view's current page.
      nextShown = view.area(CRvw::kNextPageSlot).page == view.page();
      for (size_t i = 0; i < c.presses.size(); ++i) {
        const CPoint p = Centre(view.area(CRvw::kNextPageSlot));
        h::Click(p.x, p.y);
        // The nested Call runs after the click has been handled, so each snapshot sees the page
        // the press produced.
        h::Call([&] { seen.push_back(Shown(view)); });
      }
    });
    Run(view);
    // One snapshot after loading plus one per press.
    ASSERT_EQ(seen.size(), c.presses.size() + 1);
    EXPECT_EQ(seen[0], c.first);
    EXPECT_EQ(nextShown, c.nextShown);
    for (size_t i = 0; i < c.presses.size(); ++i) EXPECT_EQ(seen[i + 1], c.presses[i]) << "press " << i + 1;
  }
}

// Payment rows take the last rows upward in record order, so rows[9] holds the first payment. The
// memo shows amount × rate / 10000 = counted: 500 at rate 71000 gives 5.00 × 7.1000 = 35.50.
TEST_F(RvwListTest, PaymentRowTexts) {
  Line();
  Payment("1001", "人民币", 10000, 12345, 12345);
  Payment("1003", "美元", 71000, 500, 3550);
  Payment("2001", "会员卡", 10000, 5, 5, "8800123456");
  Payment("1001", "人民币", 10000, 10000, 6000);  // cash of 100 cut to the 60.00 still due
  {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    // GoBottom selects the last written record, the cash line cut to 60.00. Setting have_tips
    // there makes its change (100.00 − 60.00 = 40.00) show in the yellow text.
    t.GoBottom();
    t.SetInt("have_tips", 1);
  }
  CRvw view;
  ASSERT_TRUE(view.LoadBill());
  const std::vector<int> rows = Rows(view);
  const SoftKey& par = view.area(rows[9]);
  EXPECT_EQ(par.caption, "1001 人民币");
  EXPECT_EQ(par.memo, "     123.45 *    1.0000 =      123.45    ");
  EXPECT_EQ(par.show, CRvw::kRowSkin);
  EXPECT_EQ(view.area(rows[8]).memo, "       5.00 *    7.1000 =       35.50    ");
  EXPECT_EQ(view.area(rows[7]).caption, "2001 会员卡(8800123456)");
  EXPECT_EQ(view.area(rows[7]).memo, "       0.05 *    1.0000 =        0.05    ");
  // The change due shows beside the cut line only.
  EXPECT_EQ(view.area(rows[6]).memo, "     100.00 *    1.0000 =       60.00    ");
  EXPECT_EQ(view.fourth_text(rows[6]), "找零 40.00");
  for (int row : {7, 8, 9}) EXPECT_EQ(view.fourth_text(rows[row]), "") << row;
  // A second view exists only so the queued lambda can save a picture of the same rows on screen.
  CRvw shown;
  h::Call([] { h::SaveScreen(BinaryDir() + "/rvw_payment_rows.png"); });
  Run(shown);
}

// Previous and next line at both ends and across the page boundary.
TEST_F(RvwListTest, PreviousAndNextLine) {
  struct Case {
    const char* name;
    int lines;
    int from;
    bool next;  // else previous
    int selected;
    std::string firstRow;  // record number on the first row afterwards
  };
  const Case cases[] = {
      {"previous at line 1 stays", 11, 1, false, 1, "1"},
      {"next at the last line stays", 5, 5, true, 5, "1"},
      {"next onto the next page", 11, 10, true, 11, "11"},
      {"previous back to the first page", 11, 11, false, 10, "1"},
      {"next within the page", 11, 3, true, 4, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    Lines(c.lines);
    CRvw view;
    int selected = 0;
    std::string first;
    h::Call([&] {
      if (c.from > 10) {
        view.NextPage();
      }
      view.set_selected_line(c.from);
      if (c.next) view.NextLine();
      else view.PreviousLine();
      selected = view.selected_line();
      // The first row's record number tells which page is shown after the move.
      first = Shown(view)[0];
    });
    Run(view);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(first, c.firstRow);
  }
}

TEST_F(RvwListTest, PressOnARowSelectsItsLine) {
  Lines(3);
  CRvw view;
  std::vector<int> selected;
  h::Call([&] {
    const std::vector<int> rows = Rows(view);
    for (int i : {1, 2, 5}) {  // the third row holds the last line; the sixth is empty
      const CPoint p = Centre(view.area(rows[i]));
      h::Click(p.x, p.y);
      h::Call([&] { selected.push_back(view.selected_line()); });
    }
  });
  h::Call([] { h::SaveScreen(BinaryDir() + "/rvw_selected.png"); });
  Run(view);
  EXPECT_EQ(selected, (std::vector<int>{2, 3, 3}));
}

// The account view: dishes with an ordered, cancelled or given quantity, in menu order.
TEST_F(RvwListTest, AccountViewListsDishesInMenuOrder) {
  // The lines are entered out of menu order and split across records. 0203 has no ordered,
  // cancelled or given quantity, so it is expected not to be listed.
  Line({{"food_no", "0701"}, {"food_namc", "青岛啤酒"}, {"amount", 6}, {"price", 1500}, {"units", "0005"}});
  Line({{"food_no", "0203"}, {"food_namc", "麻婆豆腐"}, {"amount", 0}, {"price", 2800}});
  Line();  // 0102, two portions
  Line({{"amount", -1}, {"annul", 1}, {"reason_nm", "客人退菜"}});
  Line({{"food_no", "0101"}, {"food_namc", "凉拌黄瓜"}, {"amount", 1}, {"price", 1800}});
  Line({{"food_no", "0701"}, {"food_namc", "青岛啤酒"}, {"amount", -1}, {"price", 1500}, {"tend", 1},
        {"units", "0005"}});
  CRvw view;
  std::vector<std::string> captions;
  std::string title;
  int nextLevel = -1;
  h::Call([&] {
    // With these flags set, PaintBill switches to the account view, and RepaintAll then draws it.
    view.set_account_flags(1, 1);
    view.PaintBill();
    view.RepaintAll();
    for (int row : Rows(view)) captions.push_back(view.area(row).caption);
    title = view.area(CRvw::kTitleSlot).caption;
    nextLevel = view.area(CRvw::kNextPageSlot).page;
    h::SaveScreen(BinaryDir() + "/rvw_page_17.png");
  });
  Run(view);
  ASSERT_EQ(captions.size(), 10u);
  const std::string chicken = fieldtext::FitText("白切鸡", 20);
  const std::string beer = fieldtext::FitText("青岛啤酒", 20);
  const std::string salad = fieldtext::FitText("凉拌黄瓜", 20);
  EXPECT_EQ(captions[0], "0101 " + salad + " 1份      0      0       1份      18.00");
  // Chicken: 2 ordered, 1 cancelled, 1 actual at 68.00. Beer: 6 ordered, 1 given, 5 actual at
  // 15.00 each, which is 75.00.
  EXPECT_EQ(captions[1], "0102 " + chicken + " 2份      1      0       1份      68.00");
  EXPECT_EQ(captions[2], "0701 " + beer + " 6瓶      0      1       5瓶      75.00");
  for (size_t i = 3; i < captions.size(); ++i) EXPECT_EQ(captions[i], "") << i;
  EXPECT_EQ(title, "食品名称            点菜数量   取消   赠送   实际数量   金额");
  EXPECT_EQ(title.size(), 60u);
  // Three dishes fit on one page, so the next-page area gets page 0 and is not shown.
  EXPECT_EQ(nextLevel, 0);
  EXPECT_EQ(view.account_start(), 1);
}

// Twelve dishes fill a page of ten; the next page starts at the eleventh.
TEST_F(RvwListTest, AccountViewPages) {
  CMemDbf menu;
  menu.Attach(&images.food);
  std::vector<std::string> dishes;
  // Takes the first twelve dish codes in the menu table's own order.
  for (menu.GoTop(); dishes.size() < 12; menu.Skip(1)) dishes.push_back(menu.GetString("food_no", true));
  // Adding them in reverse shows that the account view sorts by menu order, not by entry order.
  for (auto it = dishes.rbegin(); it != dishes.rend(); ++it) Line({{"food_no", *it}});
  CRvw view;
  std::vector<std::string> pages[2];
  h::Call([&] {
    view.set_account_flags(1, 1);
    for (auto& page : pages) {
      // Each PaintBill call paints the next page of the account view. The first call shows dishes
      // 1 to 10, the second the eleventh and twelfth.
      view.PaintBill();
      for (int row : Rows(view))
        page.push_back(view.area(row).caption.empty() ? "" : view.area(row).caption.substr(0, 4));
    }
  });
  Run(view);
  std::vector<std::string> first(dishes.begin(), dishes.begin() + 10);
  std::vector<std::string> second = {dishes[10], dishes[11], "", "", "", "", "", "", "", ""};
  EXPECT_EQ(pages[0], first);
  EXPECT_EQ(pages[1], second);
}

}  // namespace
}  // namespace rvwtest
