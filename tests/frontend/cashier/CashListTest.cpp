// The cashier's bill list: row texts, the floor filter, the reload by the idle counter,
// a layout without rows, and the list page of the demo day as a picture.
#include "tests/frontend/cashier/CashFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace cashtest {
namespace {

using CashListTest = CashTest;

TEST_F(CashListTest, RowTextsAmountsMarksAndPaymentNames) {
  struct Pay {
    const char* no;
    const char* namc;
    int64_t money;
  };
  struct Case {
    const char* name;
    std::vector<Value> bill;
    std::vector<Pay> pays;
    const char* text;  // the first 63 bytes, trailing blanks dropped
    int skin;
    int mode;  // bill_mode in the list image afterwards
  };
  const std::vector<Case> cases = {
      {"paid with change: amounts, names of positive lines only",
       {{"pay_sum", 12000}, {"tips", 2000}, {"cash_name", "刘收银"}},
       {{"2001", "会员卡", 5000}, {"1001", "人民币", 7000}, {"1001", "人民币", -2000}},
       "00001 11:30 A01      100.00     120.00      20.00 会员卡/人民币", 10, 0},
      {"unpaid: zero amounts are 11 blanks", {}, {}, "00001 11:30 A01      100.00", 10, 0},
      {"a name met twice, or inside a name before it, shows once",
       {{"pay_sum", 10000}},
       {{"1001", "人民币", 5000}, {"1001", "人民币", 3000}, {"1009", "币", 2000}},
       "00001 11:30 A01      100.00     100.00            人民币", 10, 0},
      {"ordinary mode with a void partner is shown voided",
       {{"void_bill", "00002"}, {"void_name", "张经理"}, {"reasonname", "点错菜"}},
       {},
       // The partner's fields as stored: the reason is cut at the row's 63rd byte.
       "00001 11:30 A01      100.00 补单->00002 张经理               点", 11, 1},
      {"reversing entry",
       {{"bill_mode", "2"}, {"bill_sum", -10000}, {"void_bill", "00002"}, {"void_name", "张经理"}},
       {},
       "00001 11:30 A01     -100.00 消单->00002 张经理", 12, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, c.bill);
    for (const Pay& p : c.pays) AddPayLine("00001", p.no, p.namc, 10000, p.money, p.money);
    CCash cash;
    std::string caption;
    int skin = -1, mode = -1;
    h::Use();
    h::Call([&] {
      const SoftKey& row = cash.list_area(Rows(cash)[0]);
      caption = row.caption;
      skin = row.show;
      CMemDbf bills;
      bills.Attach(&images.bill_log);
      bills.GoTop();
      mode = bills.GetInt("bill_mode");
    });
    Run(cash);
    ASSERT_GE(caption.size(), 63u);
    EXPECT_EQ(GbkToUtf8(TrimRight(caption.substr(0, 63))), GbkToUtf8(c.text));
    EXPECT_EQ(skin, c.skin);
    EXPECT_EQ(mode, c.mode);
    if (c.bill.size() > 2 && c.skin == 10) {
      EXPECT_EQ(GbkToUtf8(fieldtext::Trim(caption.substr(63))), GbkToUtf8("刘收银"));
    }
  }
}

TEST_F(CashListTest, FloorListAdmitsWholeCodesOnly) {
  struct Case {
    const char* areas;
    std::vector<std::string> shown;  // bill numbers, in log order
  };
  const std::vector<Case> cases = {
      {"01 02", {"00001", "00002"}},
      {"0102", {"00001", "00002"}},
      {"03", {"00004"}},
      {"   ", {"00001", "00002", "00003", "00004"}},
      {"", {"00001", "00002", "00003", "00004"}},
  };
  const char* floors[] = {"01", "02", "10", "03"};
  for (int i = 0; i < 4; ++i) AddBill(i + 1, {{"floor_no", floors[i]}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("areas '") + c.areas + "'");
    area_list = c.areas;
    CCash cash;
    std::vector<std::string> shown;
    h::Use();
    h::Call([&] {
      for (int n : Rows(cash))
        if (!cash.list_area(n).caption.empty()) shown.push_back(cash.list_area(n).caption.substr(0, 5));
    });
    Run(cash);
    EXPECT_EQ(shown, c.shown);
    if (fieldtext::Trim(c.areas).empty()) {
      EXPECT_EQ(area_list.Get(), "");
    }
  }
  // The filter works on the image: the file keeps every bill.
  EXPECT_EQ(Column(kBillLog, "bill_no").size(), 4u);
}

TEST_F(CashListTest, ABillAppendedElsewhereShowsAtTheSixthTick) {
  AddBill(1, {});
  CCash cash;
  std::vector<size_t> filled;  // rows with a bill after each second
  auto count = [&] {
    size_t n = 0;
    for (int row : Rows(cash)) n += cash.list_area(row).caption.empty() ? 0 : 1;
    filled.push_back(n);
  };
  h::Use();
  h::Call([&] {
    const int code = RunInChild([] {
      CDbf t;
      if (t.Open(kBillLog) != 0) return 1;
      t.AppendBlank();
      t.SetString("bill_no", "00002");
      t.SetString("room_no", "201");
      t.SetString("floor_no", "02");
      return t.SetMoney("bill_sum", 5000) ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
  });
  for (int second = 1; second <= 6; ++second) {
    h::Advance(1000);
    h::Call(count);
  }
  Run(cash);
  EXPECT_EQ(filled, (std::vector<size_t>{1, 1, 1, 1, 1, 2}));
}

TEST_F(CashListTest, LayoutWithoutRowsShowsNoBillsAndNeverPages) {
  // Only the buttons of the list page: no BILL rows.
  CMemDbf layout;
  layout.Attach(&images.showuser);
  for (layout.GoTop(); layout.GetCount() > 0 && !layout.IsEof(); layout.Skip(1))
    if (layout.GetString("soft_no") == "BILL") layout.SetInt("soft_level", 0);
  for (int i = 1; i <= 3; ++i) AddBill(i, {});
  CCash cash;
  int rows = -1, page = -1;
  h::Use();
  for (UINT key : std::vector<UINT>{VK_F2, VK_F1, VK_F6, VK_F5, VK_RETURN}) h::Key(key);
  h::Advance(7000);
  h::Call([&] {
    rows = cash.rows_per_page();
    page = cash.list_page();
  });
  Run(cash);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(page, 0);
}

// The demo installation's own day logs: every floor, a void pair, card, foreign
// currency, change and unpaid bills.
class CashDemoDayTest : public CashTest {
  void SetUp() override {
    CashTest::SetUp();
    for (const char* log : {"bill_log", "pay_log"})
      ASSERT_TRUE(WriteWholeFile(std::string("Y:\\zovur\\day\\") + log + ".KUV",
                                 DemoTableBytes(std::string("day/") + log + ".csv")));
  }
};

TEST_F(CashDemoDayTest, ListPage) {
  CCash cash;
  std::vector<std::string> shown;
  h::Use();
  h::Key(VK_F6);  // the selection on the second bill
  h::Advance(1000);
  h::Call([&] {
    shown = Shown(cash);
    h::SaveScreen(BinaryDir() + "/cash_list_demo.png");
  });
  Run(cash);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown[0].substr(0, 15), "00001 11:42 A01");
  EXPECT_NE(shown[0].find(GbkToUtf8("会员卡/人民币")), std::string::npos) << shown[0];
  EXPECT_NE(shown[3].find(GbkToUtf8("补单->00005")), std::string::npos) << shown[3];
  EXPECT_NE(shown[4].find(GbkToUtf8("消单->00004")), std::string::npos) << shown[4];
  EXPECT_EQ(shown[9], "");
}

}  // namespace
}  // namespace cashtest
