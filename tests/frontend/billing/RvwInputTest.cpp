// Leaving the bill view, the card swipe, and the main window's reopening loop from the
// table map to the bill.
#include "frontend/app/KUVDlg.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/frontend/service/RmsFixture.h"

namespace rvwtest {
namespace {

class RvwInputTest : public RvwTest {
 public:
  void SetUp() override {
    RvwTest::SetUp();
    shop_grp = "00001";
    prompt_hooks() = DefaultPromptHooks();
  }
  void TearDown() override {
    hold_held = 0;
    RvwTest::TearDown();
  }
  static int Quota(const std::string& dish) {
    const std::vector<std::string> dishes = Column("Y:\\zovur\\food\\foodnum.KUV", "food_no");
    const std::vector<std::string> counts = Column("Y:\\zovur\\food\\foodnum.KUV", "food_num");
    for (size_t i = 0; i < dishes.size(); ++i)
      if (dishes[i] == dish) return std::stoi(counts[i]);
    return -1;
  }
  static CRvw* TopView() { return dynamic_cast<CRvw*>(ui::Kit::Get().Top()); }
};

// Esc and a key of a lower level leave for the map and give back the daily quota of
// the lines never uploaded; sent lines keep theirs.
TEST_F(RvwInputTest, LeavingGivesBackTheQuotaOfUnsentLines) {
  struct Case {
    const char* name;
    std::function<void(CRvw&)> leave;
    int level, step;
  };
  const Case cases[] = {
      {"Esc", [](CRvw&) { h::Key(VK_ESCAPE); }, 1, 0},
      {"the back key",
       [](CRvw& view) {
         h::Call([&view] {
           for (int slot = 0; slot < CRvw::kPageSlots; ++slot)
             if (view.area(slot).code == "BACK") {
               const CPoint p = Centre(view.area(slot));
               h::Click(p.x, p.y);
               return;
             }
           ADD_FAILURE() << "no back key";
         });
       },
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    const int before = Quota("0207");
    Line({{"food_no", "0207"}, {"amount", 3}, {"sent", 0}});
    Line({{"food_no", "0207"}, {"amount", 1}, {"sent", 3}});
    Line({{"amount", 2}, {"sent", 0}});  // a dish without a quota is left alone
    menu_level = 2;
    menu_step = 1;
    CRvw view;
    c.leave(view);
    EXPECT_EQ(Run(view), IDOK);
    EXPECT_EQ(menu_level.load(), c.level);
    EXPECT_EQ(menu_step.load(), c.step);
    EXPECT_EQ(Quota("0207"), before + 3);
    EXPECT_EQ(Quota("0102"), -1);
  }
}

// A key is drawn pressed while held and normal once let go; with faster.bat the
// next-page key pages on the press itself.
TEST_F(RvwInputTest, PressedLookAndFasterPaging) {
  Lines(11);
  for (int faster : {0, 1}) {
    SCOPED_TRACE(faster);
    feature.faster = faster;
    CRvw view;
    COLORREF held = 0, released = 0;
    std::string rowWhileHeld;
    h::Call([&] {
      const SoftKey* key = nullptr;
      for (int slot = 0; slot < CRvw::kPageSlots; ++slot)
        if (view.area(slot).code == "POLL") key = &view.area(slot);
      ASSERT_NE(key, nullptr);
      const CPoint k = Centre(*key);
      const CPoint next = Centre(view.area(CRvw::kNextPageSlot));
      h::MouseDown(k.x, k.y);
      h::Call([&, key] { held = h::Pixel(key->left + 1, key->top + 1); });
      h::MouseUp(k.x, k.y);
      h::Call([&, key] { released = h::Pixel(key->left + 1, key->top + 1); });
      h::MouseDown(next.x, next.y);
      h::Call([&] { rowWhileHeld = Shown(view)[0]; });
      h::MouseUp(next.x, next.y);
    });
    Run(view);
    EXPECT_EQ(held, faster ? rmstest::SkinPixel(137, 1, 1) : rmstest::SkinPixel(141, 1, 1));
    EXPECT_EQ(released, rmstest::SkinPixel(137, 1, 1));
    EXPECT_EQ(rowWhileHeld, faster ? "11" : "1");
  }
}

TEST_F(RvwInputTest, StaffCardLogsInAndReopens) {
  Lines(1);
  oper.logged_in = 0;
  user_no = "";
  CRvw view;
  int page = 0;
  h::Call([&] { page = view.page(); });
  rmstest::SwipeCard("9000000004");
  EXPECT_EQ(Run(view), IDOK);
  EXPECT_EQ(page, CRvw::kGuestPage);
  EXPECT_EQ(oper.logged_in.load(), 1);
  EXPECT_EQ(user_no.Get(), "0000100004");
  EXPECT_EQ(menu_level.load(), 2);
  EXPECT_EQ(menu_step.load(), 1);
}

// The main window that ends its loop when the map would open, noting it.
class BillLoop : public CKUVDlg {
 public:
  int maps = 0;
  BOOL OpenTableMap() override {
    ++maps;
    menu_level = 0;
    return TRUE;
  }
};

// Enter closes the view at level 2, step 1; the main window opens it again and the
// bill is computed anew from what changed meanwhile.
TEST_F(RvwInputTest, ClosingReopensWithTheBillRecomputed) {
  Lines(1);
  hold_held = 1;
  room_lock_handle = 7;
  std::vector<int64_t> totals;
  h::Call([&] {
    totals.push_back(TopView()->bill_total());
    Line({{"amount", 1}, {"money", 6800}});  // what an operation on the bill would add
  });
  h::Key(VK_RETURN);
  h::Call([&] { totals.push_back(TopView() ? TopView()->bill_total() : -1); });
  h::Key(VK_ESCAPE);
  BillLoop loop;
  menu_level = 2;
  menu_step = 1;
  loop.RunMenuCommand();
  room_lock_handle = 0;
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_GT(totals[0], 0);
  EXPECT_GT(totals[1], totals[0]);
  EXPECT_EQ(fieldtext::Trim(ReadroomField("A01", "bill_amt")), std::to_string(totals[1]));
  EXPECT_EQ(loop.maps, 1);
}

// A waiter logs in on the map, opens a table for four and orders; the bill view then
// shows the bill.
TEST_F(RvwInputTest, FromTheMapToTheBill) {
  StartAtTheMap();
  std::vector<std::string> captions;
  int page = 0;
  OpenAndOrderA03("0000422222");
  h::Advance(1200);
  h::Call([&] {
    CRvw* view = TopView();
    if (!view) return;
    page = view->page();
    for (int slot : Rows(*view)) captions.push_back(view->area(slot).caption);
    h::SaveScreen(BinaryDir() + "/rvw_from_the_map.png");
  });
  h::Key(VK_ESCAPE);
  CKUVDlg window;
  window.DoModal();
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(page, CRvw::kUnsentPage);
  EXPECT_EQ(captions[0], "0102 白切鸡");
  EXPECT_EQ(captions[1], "0701 青岛啤酒");
  EXPECT_EQ(fieldtext::Trim(ReadroomField("A03", "bill_amt")), "8300");
}

}  // namespace
}  // namespace rvwtest
