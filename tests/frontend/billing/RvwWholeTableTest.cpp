// A whole table on the demo shop through the main window, headless: opened from the
// map, ordered, viewed, sent, a line cancelled, a discount, settled, the settled bill
// taken up for payment, paid in cash with change and by card, and handed over. A
// picture of the bill view at each step goes into the build folder.
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "frontend/app/KUVDlg.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/frontend/service/RmsFixture.h"

namespace rvwtest {
namespace {

class RvwWholeTableTest : public RvwTest {
 public:
  void SetUp() override {
    RvwTest::SetUp();
    shop_grp = "00001";
    prompt_hooks() = DefaultPromptHooks();
    // No bill printer here: bills and receipts are saved as "PT" jobs.
    feature.demo = 1;
    feature.print = 1;
    prn_path = "Y:\\zovur\\prn";
  }
  void TearDown() override {
    feature.demo = 0;
    feature.print = 0;
    hold_held = 0;
    RvwTest::TearDown();
  }
  static CRvw* TopView() { return dynamic_cast<CRvw*>(ui::Kit::Get().Top()); }

  // The demo layout's keys (centres): bill pages and payment page.
  inline static const CPoint kSend{751, 139}, kSettle{751, 179}, kCancel{751, 259}, kDiscount{751, 419};
  inline static const CPoint kCash{751, 139}, kMemberCard{751, 259}, kHandOver{751, 379}, kFirstRow{350, 81};
  static void Press(CPoint p) {
    h::Click(p.x, p.y);
    h::Advance(300);
  }
  // The bill view's page and its picture, or 0 when another screen is up.
  void Shot(const std::string& name) {
    h::Advance(1100);
    h::Call([this, name] {
      CRvw* view = TopView();
      pages.push_back(view ? view->page() : 0);
      h::SaveScreen(BinaryDir() + "/rvw_table_" + name + ".png");
    });
  }
  static void ClickTable() {
    const CPoint tile = rmstest::MapPoints::TileCentre("A03");
    h::Click(tile.x, tile.y);
    h::Advance(500);
  }

  std::vector<int> pages;
};

TEST_F(RvwWholeTableTest, OpenOrderSendCancelDiscountSettlePayAndHandOver) {
  StartAtTheMap();

  // Open for four and order two dishes, then the bill.
  OpenAndOrderA03("0000188888");
  Shot("1_ordered");
  Press(kSend);
  ClickTable();
  Shot("2_sent");
  // The first line, one portion, cancelled for the first reason.
  Press(kFirstRow);
  Press(kCancel);
  h::Key('1');
  Shot("3_cancelled");
  Press(kDiscount);
  h::Key('1');
  Shot("4_discount");
  Press(kSettle);
  h::Key(VK_RETURN);
  h::Advance(3000);
  // The settled bill (the day's first), taken up for payment by its number: 100 in
  // cash, then 10 on the member card.
  rmstest::TypeKeys("00001");
  h::Key(VK_RETURN);
  Shot("5_payment");
  Press(kCash);
  rmstest::TypeKeys("100");
  h::Key(VK_RETURN);
  Shot("6_cash");
  Press(kMemberCard);
  rmstest::TypeKeys("8800000001");
  h::Key(VK_RETURN);
  rmstest::TypeKeys("10");
  h::Key(VK_RETURN);
  Shot("7_card");
  Press(kHandOver);
  h::Advance(3000);
  h::Call([] {
    if (ui::Kit::Get().Top()) ui::Kit::Get().Top()->EndDialog(IDCANCEL);
  });
  CKUVDlg window;
  window.DoModal();

  EXPECT_EQ(pages, (std::vector<int>{CRvw::kUnsentPage, CRvw::kOperatorPage, CRvw::kOperatorPage,
                                     CRvw::kOperatorPage, CRvw::kPaymentPage, CRvw::kPaymentPage,
                                     CRvw::kPaymentPage}));
  const std::vector<std::string> bills = Column(day_path.Get() + "\\bill_log.KUV", "room_no");
  int billsOfA03 = 0;
  for (const std::string& r : bills) billsOfA03 += r == "A03";
  EXPECT_EQ(billsOfA03, 1);
  std::vector<std::string> methods;
  const std::vector<std::string> rooms = Column(day_path.Get() + "\\pay_log.KUV", "room_no");
  const std::vector<std::string> payNos = Column(day_path.Get() + "\\pay_log.KUV", "pay_no");
  for (size_t i = 0; i < rooms.size(); ++i)
    if (rooms[i] == "A03") methods.push_back(payNos[i]);
  EXPECT_EQ(methods, (std::vector<std::string>{"1001", "2001", "1001"}));
}

}  // namespace
}  // namespace rvwtest
