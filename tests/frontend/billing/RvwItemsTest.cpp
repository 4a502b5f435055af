// Order-line changes and bill adjustments of the bill view, on a small bill whose
// images are also the room's files: after each change the files read back equal the
// images, and the bill computes to the expected totals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/shell/Login.h"
#include "platform/file/WriteHook.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/billing/RvwItemsFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/TempDir.h"

namespace rvwtest {
namespace {

// One cancel or gift case: the line's fields, the mode of unit 0001, the keys typed, and what the
// source line and the appended adjustment line hold afterwards.
struct Adjust {
  const char* name;
  std::vector<Value> line;
  int unitsMode;  // the unit 0001's mode
  const char* script;  // portions typed ("" when none is asked), then reason digit
  bool gift;
  int64_t annul, tend, adjAmount, adjMoney;  // on the source line and the new line
  int added;                                 // lines appended
};

// Amount 6 with deal 2 is 3 portions at 10.00 plus 2.00 of tastes each: 3 x 12.00 = 36.00.
// Cancelling 2 portions gives amount -4 and money -(2 x 10.00 + 2 x 2.00) = -24.00. With unit mode
// 1 the tastes are priced once (30.00 + 2.00 = 32.00), and the cancellation takes 20.00 + 2.00 =
// 22.00.
TEST_F(RvwItemsTest, CancelAndGiftAppendOneAdjustmentLineAndKeepTheFileEqual) {
  const std::vector<Adjust> cases = {
      {"2 of 3 portions, deal 2, tastes per portion",
       {{"amount", 6}, {"deal", 2}, {"price", 1000}, {"money", 3600}, {"feel_money", 200}, {"feel_rate", 100}},
       0, "2", false, -4, 0, -4, -2400, 1},
      {"the same by a unit whose tastes are priced once",
       {{"amount", 6}, {"deal", 2}, {"price", 1000}, {"money", 3200}, {"feel_money", 200}, {"feel_rate", 100}},
       1, "2", false, -4, 0, -4, -2200, 1},
      {"one portion left: nothing asked", {{"amount", 1}, {"price", 6800}, {"money", 6800}}, 0, "", false, -1, 0,
       -1, -6800, 1},
      {"a gift of 1 of 2", {{"amount", 2}, {"price", 6800}, {"money", 13600}}, 0, "1", true, 0, -1, -1, -6800, 1},
      {"nothing open: nothing changes", {{"amount", 2}, {"annul", -2}, {"money", 0}}, 0, "", false, -2, 0, 0, 0, 0},
      {"not yet sent: nothing changes", {{"sent", 1}}, 0, "", false, 0, 0, 0, 0, 0},
  };
  for (const Adjust& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing before Replace leaves nothing of the previous case's lines.
    images.cur_food.Clear();
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    std::vector<Value> v = c.line;
    v.push_back({"kind_no", "01"});
    v.push_back({"rate", 100});
    const int line = Line(v);
    SetUnitsMode(c.unitsMode);
    SaveRoomFiles();
    // Keys are queued only for cases that expect an adjustment line. The refused cases end before
    // any prompt.
    if (c.added > 0) {
      if (c.script[0]) Type(c.script);
      h::Key('1');  // the first reason
    }
    CRvw view;
    view.set_selected_line(line);
    c.gift ? view.GiftItem() : view.CancelItem();
    EXPECT_EQ(view.closed(), c.added > 0);
    // One appended line on success, none when the command is refused.
    EXPECT_EQ(FoodCount(), line + c.added);
    EXPECT_EQ(FoodMoney(line, "annul"), c.annul);
    EXPECT_EQ(FoodMoney(line, "tend"), c.tend);
    if (c.added > 0) {
      EXPECT_EQ(FoodMoney(line + 1, "amount"), c.adjAmount);
      // The adjustment line holds the negated portion count in annul for a cancel or in tend for a
      // gift: amount -4 comes with annul 4.
      EXPECT_EQ(FoodMoney(line + 1, c.gift ? "tend" : "annul"), -c.adjAmount);
      EXPECT_EQ(FoodMoney(line + 1, "money"), c.adjMoney);
      CMemDbf t;
      t.Attach(&images.cur_food);
      t.Go(line + 1);
      // The '1' queued above chose the reason, and its number must be stored on the appended line.
      EXPECT_FALSE(t.GetString("reason_no").empty());
    }
    EXPECT_EQ(Mismatch(images.cur_food, RoomFoodPath(), true), "");
  }
}

// One quantity or price rewrite: the unit mode, the line, the typed answer, and the amount and
// money the line must hold afterwards.
struct Rewrite {
  const char* name;
  bool price;  // ChangePrice, else ChangeQuantity
  int unitsMode;
  std::vector<Value> line;
  const char* typed;
  int64_t amount, money;
};

// 10000 x 123.45 = 123450000, plus 10000 x 3.00 of tastes = 126450000. With tastes priced once,
// the 3.00 is added a single time. Typing 1 below the 2 portions already cancelled is refused and
// leaves amount 3. A cancellation's own line keeps its -1. Priced at 50 over 2 portions with
// tastes once gives 10000 + 300.
TEST_F(RvwItemsTest, QuantityAndPriceRewriteTheLineBy64BitLineMoney) {
  // 10000 portions of 123.45 at 100 %: the product passes 32 bits on the way.
  const std::vector<Rewrite> cases = {
      {"10000 portions, tastes per portion", false, 0,
       {{"price", 12345}, {"feel_money", 300}, {"feel_rate", 100}}, "10000", 10000, 123450000 + 3000000},
      {"10000 portions, tastes once", false, 1,
       {{"price", 12345}, {"feel_money", 300}, {"feel_rate", 100}}, "10000", 10000, 123450000 + 300},
      {"below the portions already cancelled: refused", false, 0,
       {{"amount", 3}, {"annul", -2}, {"money", 6800}}, "1", 3, 6800},
      {"a cancellation's line keeps its count", false, 0,
       {{"amount", -1}, {"annul", 1}, {"money", -6800}}, "3", -1, -6800},
      {"priced at 123.45 over 10000 portions", true, 0,
       {{"amount", 10000}, {"feel_money", 0}}, "123.45", 10000, int64_t{12345} * 10000},
      {"priced with tastes once", true, 1,
       {{"amount", 2}, {"feel_money", 300}, {"feel_rate", 100}}, "50", 2, 10000 + 300},
  };
  for (const Rewrite& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    std::vector<Value> v = c.line;
    v.push_back({"rate", 100});
    const int line = Line(v);
    SetUnitsMode(c.unitsMode);
    {
      CMemDbf menu;
      menu.Attach(&images.food);
      menu.GoTop();
      ASSERT_EQ(menu.Locate("food_no", '=', "0102"), 0);
      menu.SetInt("rehow", 1);
      // Both flags on dish 0102 are set to 1 in the menu image before the files are saved. The
      // stale-menu test shows rehow 0 bars the quantity change.
      menu.SetInt("current", 1);
    }
    SaveRoomFiles();
    Type(c.typed);
    CRvw view;
    view.set_selected_line(line);
    c.price ? view.ChangePrice() : view.ChangeQuantity();
    EXPECT_EQ(FoodMoney(line, "amount"), c.amount);
    EXPECT_EQ(FoodMoney(line, "money"), c.money);
    // Compared with the entry stamps included, so the rewritten line must match in every byte.
    EXPECT_EQ(Mismatch(images.cur_food, RoomFoodPath()), "");
  }
}

TEST_F(RvwItemsTest, AFoodFileHeldByAnotherStationLeavesImageAndFileAsTheyWere) {
  const int line = Line({{"kind_no", "01"}, {"amount", 1}, {"money", 6800}});
  SaveRoomFiles();
  const std::string before = images.cur_food.Bytes();
  // A different holder type from ExclusiveHolder. Holding must be true before the command runs, or
  // the case proves nothing.
  TableLockHolder other(RoomFoodPath());
  ASSERT_TRUE(other.Holding());
  std::vector<std::string> shown;
  // Each look queues a call that records every USER caption on the top prompt at that moment. Two
  // are queued after the reason key, and the last one recorded must name the food file.
  auto look = [&] {
    h::Call([&] {
      auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
      if (d == nullptr) return;
      for (int i = 0; i < d->key_count; ++i)
        if (d->keys[i].code == "USER") shown.push_back(d->keys[i].caption);
    });
  };
  h::Key('1');
  look();
  look();
  h::Key(VK_RETURN);
  CRvw view;
  view.set_selected_line(line);
  view.CancelItem();
  EXPECT_FALSE(view.closed());
  // A cancel whose food file cannot be written leaves nothing in the image.
  EXPECT_EQ(images.cur_food.Bytes(), before);
  other.Release();
  // Once the file is released, it must still match the untouched image.
  EXPECT_EQ(Mismatch(images.cur_food, RoomFoodPath()), "");
  // The file error is up once the reason list has gone.
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().find(RoomFoodName()), std::string::npos) << shown.back();
}

TEST_F(RvwItemsTest, BillAdjustmentsWriteTheBillRecordBack) {
  struct Case {
    const char* name;
    std::function<void(CRvw&)> op;
    std::vector<Value> bill;
    const char* typed;  // nullptr: nothing asked
    const char* field;
    int64_t want;
    bool closes;
  };
  // The limit is the fixture's oper.agio_bamt of 3000. 50.00 is held to 30.00 and 0 clears the
  // amount. A granted 5000 above the limit is kept, and the view stays open on the typed 10.
  const std::vector<Case> cases = {
      {"charge off", [](CRvw& v) { v.ToggleServiceCharge(); }, {{"charge", 1}}, nullptr, "charge", 0, true},
      {"charge 2 back on as 1", [](CRvw& v) { v.ToggleServiceCharge(); }, {{"charge", 0}}, nullptr, "charge", 1,
       true},
      {"50.00 against a limit of 30.00", [](CRvw& v) { v.DiscountAmount(); }, {{"agio_bamt", 0}}, "50",
       "agio_bamt", 3000, true},
      {"0 removes the amount", [](CRvw& v) { v.DiscountAmount(); }, {{"agio_bamt", 1000}}, "0", "agio_bamt", 0,
       true},
      {"granted above the limit stays", [](CRvw& v) { v.DiscountAmount(); }, {{"agio_bamt", 5000}}, "10",
       "agio_bamt", 5000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bill(c.bill);
    SaveRoomFiles();
    if (c.typed) Type(c.typed);
    CRvw view;
    c.op(view);
    EXPECT_EQ(BillMoney(c.field), c.want);
    EXPECT_EQ(view.closed(), c.closes);
    EXPECT_EQ(Mismatch(images.cur_bill, RoomBillPath()), "");
  }
}

TEST_F(RvwItemsTest, DiscountsEstimateTheBillAndMarkTheLines) {
  oper.agio_level = 9;
  struct Case {
    const char* name;
    int single;
    const char* keys;  // the kind (single only), then the type
    int64_t ramt;      // the bill's agio_ramt, or the line's agio_sfood for a dish
    bool dish;
  };
  // The first order line holds 123.45 with 2 of 4 portions cancelled; the second is 100.00 in
  // food_mode 1. Rate 10 over 12345 is expected as 1234, the half cent dropped. Type 03 at 12 %
  // over the 10000 line gives 1200.
  const std::vector<Case> cases = {
      {"rate 10 over 123.45 discountable", 0, "2", 1234, false},
      // Type 03 (12 %) covers categories 02 and 03: the 100.00 line only.
      {"a type with a range", 0, "3", 1200, false},
      {"the selected dish at 10 %", 1, "22", 1034, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.single = c.single;
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    Bill({{"agio_rate", 0}, {"agio_bamt", 0}, {"charge", 0}});
    const int first = Line({{"kind_no", "01"}, {"amount", 4}, {"annul", -2}, {"price", 1000}, {"money", 12345},
                            {"agio_no", 0}});
    Line({{"kind_no", "02"}, {"amount", 1}, {"price", 10000}, {"money", 10000}, {"agio_no", 0},
          {"food_mode", 1}});
    SaveRoomFiles();
    for (char k : std::string(c.keys)) h::Key(static_cast<UINT>(k));
    CRvw view;
    view.set_selected_line(first);
    view.Discount();
    EXPECT_TRUE(view.closed());
    if (c.dish) EXPECT_EQ(FoodMoney(first, "agio_sfood"), c.ramt);  // (12345 - 2000) x 10 %
    else EXPECT_EQ(BillMoney("agio_ramt"), c.ramt);
    EXPECT_EQ(Mismatch(images.cur_food, RoomFoodPath()), "");
    EXPECT_EQ(Mismatch(images.cur_bill, RoomBillPath()), "");
  }
  // This test sets both globals itself, so it resets them before the next test.
  feature.single = 0;
  oper.agio_level = 0;
}

TEST_F(RvwItemsTest, MemberDiscountFromTheReaderOrTheSwipe) {
  struct Case {
    const char* name;
    int rf10;
    bool readerAnswers;
    const char* swiped;  // nullptr with the reader
    bool changes;
  };
  const std::vector<Case> cases = {
      {"reader: the fixed member type whatever the member's", 1, true, nullptr, true},
      {"reader left", 1, false, nullptr, false},
      {"a card nobody holds", 0, false, "99999999", false},
      {"swipe cancelled", 0, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.rf10 = c.rf10;
    // The hook hands back member 8001 padded with spaces and answers as the case says. It captures
    // c by reference, which is used only within this iteration.
    CRvw::SetMemberCardReader([&](std::string* no, std::string* name) {
      *no = "8001  ";
      *name = "李四";
      return c.readerAnswers;
    });
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    Bill({{"agio_no", ""}, {"agio_rate", 0}, {"agior", ""}});
    const int line = Line({{"agio_no", 3}, {"money", 12345}});
    Line({{"agio_no", 8}, {"money", 5000}});
    SaveRoomFiles();
    const std::string foodBefore = images.cur_food.Bytes(), billBefore = images.cur_bill.Bytes();
    if (c.swiped) {
      for (char k : std::string(c.swiped)) h::Key(static_cast<UINT>(k));
      // An empty swipe is sent as Escape, cancelling the prompt.
      h::Key(c.swiped[0] ? VK_RETURN : VK_ESCAPE);
    }
    CRvw view;
    view.MemberDiscount();
    EXPECT_EQ(view.closed(), c.changes);
    if (c.changes) {
      CMemDbf bill;
      bill.Attach(&images.cur_bill);
      bill.GoTop();
      // With rf10 the bill takes member type 1 at rate 10 and level 6, the trimmed member number,
      // and 10 % of 12345 = 1234. The level-8 line stays at rate 0.
      EXPECT_EQ(bill.GetString("agio_no"), "1");
      EXPECT_EQ(bill.GetString("agio_nm"), "会员折扣");
      EXPECT_EQ(bill.GetMoney("agio_rate"), 10);
      EXPECT_EQ(bill.GetMoney("agio_level"), 6);
      EXPECT_EQ(bill.GetString("agior"), "8001");
      EXPECT_EQ(bill.GetMoney("agio_ramt"), 1234);
      EXPECT_EQ(FoodMoney(line, "agio_rate"), 10);
      EXPECT_EQ(FoodMoney(line + 1, "agio_rate"), 0);
    } else {
      EXPECT_EQ(images.cur_food.Bytes(), foodBefore);
      EXPECT_EQ(images.cur_bill.Bytes(), billBefore);
    }
    EXPECT_EQ(Mismatch(images.cur_food, RoomFoodPath()), "");
    EXPECT_EQ(Mismatch(images.cur_bill, RoomBillPath()), "");
    if (c.changes) {
      // Computed again the bill keeps its discount: the stored type is one of the shop's.
      CProc proc;
      ASSERT_EQ(proc.ComputeBill(false), 0);
      CMemDbf bill;
      bill.Attach(&images.cur_bill);
      bill.GoTop();
      EXPECT_EQ(bill.GetMoney("agio_ramt"), 1234);
    }
  }
  feature.rf10 = 0;
  // Clearing the hook keeps this reader from answering in any later test.
  CRvw::SetMemberCardReader(nullptr);
}

// A set of 2 at 100.00 has two members of 2 portions each at 15.00. Cancelling one set portion
// drops each member's grp_num from 2 to 1 and annuls one of its portions. It appends -15.00 per
// member and -100.00 of bill_money for the set.
TEST_F(RvwItemsTest, CancellingASetMealTakesItsMembersAlong) {
  const int set = Line({{"kind_no", "01"}, {"food_no", "0901"}, {"food_mode", 2}, {"amount", 2}, {"price", 10000},
                        {"money", 20000}, {"bill_money", 20000}});
  for (int i = 0; i < 2; ++i)
    Line({{"kind_no", "01"}, {"food_grp", "0901"}, {"amount", 2}, {"grp_num", 2}, {"price", 1500}, {"rate", 100}, {"money", 3000}});
  const int count = FoodCount();
  SaveRoomFiles();
  Type("1");
  h::Key('1');
  CRvw view;
  view.set_selected_line(set);
  view.CancelItem();
  EXPECT_TRUE(view.closed());
  ASSERT_EQ(FoodCount(), count + 3);  // one adjustment line per member and one for the set
  for (int member : {set + 1, set + 2}) {
    EXPECT_EQ(FoodMoney(member, "grp_num"), 1);
    EXPECT_EQ(FoodMoney(member, "annul"), -1);
    EXPECT_EQ(FoodMoney(member, "money"), 3000);  // recomputed from what was ordered
  }
  // The first appended line belongs to the first member: one portion at 15.00.
  EXPECT_EQ(FoodMoney(count + 1, "money"), -1500);
  // The set's own adjustment line comes last, after both members' lines.
  EXPECT_EQ(FoodMoney(count + 3, "bill_money"), -10000);
  EXPECT_EQ(FoodMoney(set, "annul"), -1);
  EXPECT_EQ(Mismatch(images.cur_food, RoomFoodPath(), true), "");
}

TEST_F(RvwItemsTest, GuestsGoToTheBillAndTheRoomList) {
  struct Case {
    const char* typed;
    int poll;
    bool closes;
  };
  // 0 guests is refused and leaves the 4 that Bill set.
  for (const Case& c : {Case{"6", 6, true}, Case{"0", 4, false}}) {
    SCOPED_TRACE(c.typed);
    Bill({{"poll", 4}});
    SaveRoomFiles();
    Type(c.typed);
    CRvw view;
    view.ChangeGuests();
    EXPECT_EQ(view.closed(), c.closes);
    EXPECT_EQ(BillMoney("poll"), c.poll);
    CDbf rooms;
    ASSERT_EQ(rooms.Open("Y:\\zovur\\run\\readroom.KUV"), 0);
    rooms.GoTop();
    ASSERT_EQ(rooms.Locate("room_no", '=', "A01"), 0);
    // The room list is checked only when the count changed.
    if (c.closes) {
      EXPECT_EQ(rooms.GetInt("poll"), c.poll);
    }
  }
}

// Screenshots of the portions prompt, the reason list and the reopened view are queued between the
// answers. Cancelling 2 of 3 portions at 68.00 gives -136.00 on the appended line.
TEST_F(RvwItemsTest, PromptsAndTheReopenedViewPictures) {
  const int line = Line({{"kind_no", "01"}, {"amount", 3}, {"rate", 100}, {"price", 6800}, {"money", 20400}});
  SaveRoomFiles();
  h::Call([] { h::SaveScreen(BinaryDir() + "/rvw_items_portions.png"); });
  Type("2");
  h::Call([] { h::SaveScreen(BinaryDir() + "/rvw_items_reasons.png"); });
  h::Key('1');
  CRvw view;
  view.set_selected_line(line);
  view.CancelItem();
  ASSERT_TRUE(view.closed());
  CRvw reopened;
  h::Advance(2000);
  h::Call([] { h::SaveScreen(BinaryDir() + "/rvw_items_after_cancel.png"); });
  Run(reopened);
  EXPECT_EQ(FoodMoney(line + 1, "money"), -13600);
}

// The cancel tickets of one cancellation: how many job files each printer folder holds,
// and whether each carries the reason.
std::map<std::string, int> CancelJobs(const ShopInstallation& shop, const std::string& reason) {
  std::map<std::string, int> jobs;
  const std::filesystem::path root = shop.Local("Y:\\zovur\\print");
  // No print folder means no job was written, so the result is an empty map.
  if (!std::filesystem::exists(root)) return jobs;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    // Only .KUV files count as jobs; anything else in the folders is passed over.
    if (!e.is_regular_file() || e.path().extension() != ".KUV") continue;
    const std::string bytes = ReadTextFile(e.path().string());
    EXPECT_NE(bytes.find(reason), std::string::npos) << e.path();
    // Jobs are counted under their folder's name, which the cases use as the printer number.
    ++jobs[e.path().parent_path().filename().string()];
  }
  return jobs;
}

TEST_F(RvwItemsTest, OneCancelTicketPerAdjustmentLineOnItsRoutedPrinter) {
  for (auto [image, file] : {std::pair{&images.printgrp, "work\\printgrp.KUV"}, std::pair{&images.units, "food\\units.KUV"}})
    ASSERT_EQ(CProc::LoadFileImage(image, std::string("Y:\\zovur\\") + file, 0), 0) << file;
  images.ticket_buffer.Replace(DemoTableBytes("work/printinf.csv"));
  images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
  // Both globals are set for this test and cleared at its end.
  feature.printone = 1;
  prn_path = "Y:\\zovur\\print";
  {
    // No summary printers for the category: only the lines' own tickets.
    CMemDbf kinds;
    kinds.Attach(&images.foodkind);
    kinds.GoTop();
    ASSERT_EQ(kinds.Locate("kind_no", '=', "01"), 0);
    kinds.SetString("prt_sum", "");
  }
  struct Case {
    const char* name;
    const char* floor;
    std::function<int()> lines;  // the selected line
    const char* typed;           // the portions ("" when none is asked)
    std::map<std::string, int> jobs;
    std::vector<std::pair<int, int64_t>> annul;  // line, annul after
  };
  // In the group dish, lines entered at 12:30:00 with portions still open are cancelled. The third
  // line, already fully annulled, keeps -2 and prints nothing. The 12:31:00 line is untouched.
  const std::vector<Case> cases = {
      {"a plain line", "01", [] { return Line({{"kind_no", "01"}, {"print_no", "02"}}); }, "1", {{"02", 1}},
       {{1, -1}}},
      {"the dim-sum printer on floor 03 goes to the cashier's", "03",
       [] { return Line({{"kind_no", "01"}, {"print_no", "03"}, {"amount", 1}, {"money", 6800}}); }, "", {{"05", 1}},
       {{1, -1}}},
      {"a set meal: its members and itself", "01",
       [] {
         const int set = Line({{"kind_no", "01"}, {"food_no", "0801"}, {"food_mode", 2}, {"print_no", "03"},
                               {"price", 8800}, {"money", 17600}, {"bill_money", 17600}});
         Line({{"kind_no", "01"}, {"food_grp", "0801"}, {"print_no", "01"}, {"rate", 0}, {"money", 0}});
         Line({{"kind_no", "01"}, {"food_grp", "0801"}, {"print_no", "02"}, {"rate", 0}, {"money", 0}});
         return set;
       },
       "1", {{"01", 1}, {"02", 1}, {"03", 1}}, {{1, -1}, {2, -1}, {3, -1}}},
      {"a group dish: the open lines entered with it", "01",
       [] {
         const int first = Line({{"kind_no", "01"}, {"food_mode", 1}, {"print_no", "01"}, {"enter_time", "12:30:00"}});
         Line({{"kind_no", "01"}, {"food_mode", 1}, {"print_no", "02"}, {"enter_time", "12:30:00"}});
         Line({{"kind_no", "01"}, {"food_mode", 1}, {"print_no", "04"}, {"enter_time", "12:30:00"}, {"annul", -2}});
         Line({{"kind_no", "01"}, {"food_mode", 1}, {"print_no", "04"}, {"enter_time", "12:31:00"}});
         return first;
       },
       "1", {{"01", 1}, {"02", 1}}, {{1, -1}, {2, -1}, {3, -2}, {4, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The print folder is removed on each case, so only this cancellation's jobs are counted.
    std::filesystem::remove_all(shop.Local("Y:\\zovur\\print"));
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    cur_floor_no = c.floor;
    const int line = c.lines();
    const int count = FoodCount();
    SaveRoomFiles();
    if (c.typed[0]) Type(c.typed);
    h::Key('1');  // 点错菜
    CRvw view;
    view.set_selected_line(line);
    view.CancelItem();
    EXPECT_TRUE(view.closed());
    int tickets = 0;
    // One ticket per appended adjustment line, so the expected job counts also give the expected
    // number of new lines.
    for (const auto& [printer, n] : c.jobs) tickets += n;
    EXPECT_EQ(FoodCount(), count + tickets);
    EXPECT_EQ(CancelJobs(shop, "(点错菜)"), c.jobs);
    for (auto [n, annul] : c.annul) EXPECT_EQ(FoodMoney(n, "annul"), annul) << "line " << n;
    EXPECT_EQ(FilesDiffer(), "");
  }
  cur_floor_no = "";
  prn_path = "";
}

TEST_F(RvwItemsTest, SingleItemDiscountsFollowCancelAndGift) {
  struct Case {
    const char* name;
    int single;
    bool gift;
    int64_t sourceSfood, adjustSfood;
  };
  // Two portions at 68.00 with a single-item discount of 10 %: 13.60.
  const std::vector<Case> cases = {
      {"cancel, single-item discounts in use", 1, false, 680, 11111},
      {"gift, single-item discounts in use", 1, true, 680, 11111},
      {"cancel without them: the amounts stay as copied", 0, false, 1360, 1360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.single = c.single;
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    // Two portions at 68.00 with a 10 % single-item discount of 13.60. With single on, cancelling
    // one leaves the source 6.80 for its remaining portion, and the adjustment line gets 11111, as
    // a line marked by a rate-0 type does. Without it, both keep the copied 1360.
    const int line = Line({{"kind_no", "01"}, {"rate", 100}, {"agio_rate", 10}, {"agio_sfood", 1360}});
    SaveRoomFiles();
    Type("1");
    h::Key('1');
    CRvw view;
    view.set_selected_line(line);
    c.gift ? view.GiftItem() : view.CancelItem();
    EXPECT_TRUE(view.closed());
    EXPECT_EQ(FoodMoney(line, "agio_sfood"), c.sourceSfood);
    EXPECT_EQ(FoodMoney(line + 1, "agio_sfood"), c.adjustSfood);
    EXPECT_EQ(FilesDiffer(), "");
  }
  feature.single = 0;
}

TEST_F(RvwItemsTest, AGroupGiftGoesToTheLineOfTheGroupItself) {
  struct Case {
    const char* name;
    bool header;  // the group's own line is on the bill
  };
  for (const Case& c : {Case{"the group's line takes it", true}, Case{"no line of the group: nothing", false}}) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    // The group's own line, 91010001, carries 1.00 of tastes at 12:30:00. It gets the gift, as the
    // checks below show.
    if (c.header)
      Line({{"no", "91010001"}, {"food_no", "9101"}, {"food_mode", 1}, {"price", 0}, {"money", 0},
            {"feel_money", 100}, {"enter_time", "12:30:00"}});
    Line({{"no", "91010002"}, {"food_no", "9101"}, {"food_mode", 1}, {"enter_time", "12:31:00"}});
    const int member = Line({{"no", "91010003"}, {"food_mode", 1}, {"rate", 100}, {"enter_time", "12:30:00"}});
    const int count = FoodCount();
    SaveRoomFiles();
    const std::string before = images.cur_food.Bytes();
    Type("1");
    h::Key('1');  // 菜品质量
    CRvw view;
    view.set_selected_line(member);
    view.GiftItem();
    EXPECT_EQ(view.closed(), c.header);
    if (c.header) {
      // The gift lands on the group's line, as tend -1, not on the selected member. The member's
      // tend stays 0.
      EXPECT_EQ(FoodMoney(1, "tend"), -1);
      EXPECT_EQ(FoodMoney(member, "tend"), 0);
      ASSERT_EQ(FoodCount(), count + 1);
      EXPECT_EQ(FoodText(count + 1, "no"), "91010001");
      EXPECT_EQ(FoodMoney(count + 1, "tend"), 1);
      // Priced as the selected line prices one portion; the taste money is the group line's.
      EXPECT_EQ(FoodMoney(count + 1, "money"), -6800);
      EXPECT_EQ(FoodMoney(count + 1, "feel_money"), -100);
    } else {
      // With no line of the group to take the gift, the command is refused and the image keeps
      // every byte.
      EXPECT_EQ(images.cur_food.Bytes(), before);
    }
    EXPECT_EQ(FilesDiffer(), "");
  }
}

TEST_F(RvwItemsTest, AStaleMenuOrCategoryTableIsReloadedWhenAnnounced) {
  // Level 5 is below the stale category level of 9 set below. The file's level of 1 is within it.
  oper.undo_level = 5;
  struct Case {
    const char* name;
    bool category;  // the category table is stale, else the menu
    bool announced;
    const char* typed;  // "" when the command ends before asking
  };
  const std::vector<Case> cases = {
      {"category raised to 9 here, announced: the file's 1 holds", true, true, "1"},
      {"category raised to 9 here, not announced", true, false, ""},
      {"quantity barred here, announced: the file allows it", false, true, "3"},
      {"quantity barred here, not announced", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc::LoadFileImage(&images.foodkind, "Y:\\zovur\\food\\foodkind.KUV", 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.food, "Y:\\zovur\\food\\food.KUV", 0), 0);
    CMemDbf stale;
    stale.Attach(c.category ? &images.foodkind : &images.food);
    stale.GoTop();
    ASSERT_EQ(stale.Locate(c.category ? "kind_no" : "food_no", '=', c.category ? "01" : "0102"), 0);
    stale.SetInt(c.category ? "kind_level" : "rehow", c.category ? 9 : 0);
    // Setting the count announces the change, so the command reloads that table from its file
    // before checking.
    change_count[c.category ? watchFoodkind : watchFood] = c.announced ? 1 : 0;
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    const int line = Line({{"kind_no", "01"}, {"rate", 100}});
    SaveRoomFiles();
    if (c.typed[0]) Type(c.typed);
    // A cancel that goes ahead also needs the reason key after the portions.
    if (c.typed[0] && c.category) h::Key('1');
    CRvw view;
    view.set_selected_line(line);
    c.category ? view.CancelItem() : view.ChangeQuantity();
    EXPECT_EQ(view.closed(), c.announced);
    // The count is 0 afterwards in every case, so an announcement is taken once.
    EXPECT_EQ(change_count[c.category ? watchFoodkind : watchFood].load(), 0);
    EXPECT_EQ(FilesDiffer(), "");
  }
}

TEST_F(RvwItemsTest, AWriteThatFailsAnywhereLeavesImagesAndFilesAlike) {
  oper.agio_level = 9;
  struct Case {
    const char* name;
    std::function<void()> answers;
    std::function<void(CRvw&)> run;
  };
  const std::vector<Case> cases = {
      {"cancelling a set meal", [] { Type("1"), h::Key('1'); }, [](CRvw& v) { v.CancelItem(); }},
      {"a whole-bill discount over single-item discounts", [] { h::Key('1'), h::Key('2'); },
       [](CRvw& v) { v.Discount(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.single = 1;
    bool done = false;
    // Fails the at-th write with a full disk, one more on each attempt. An attempt whose view
    // closes means the failure lay past every write the command made, which ends the loop.
    for (uint64_t at = 1; at <= 40 && !done; ++at) {
      SCOPED_TRACE("change " + std::to_string(at) + " fails");
      h::Use();
      images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
      const int set = Line({{"kind_no", "01"}, {"food_no", "0801"}, {"food_mode", 2}, {"bill_money", 13600},
                            {"agio_rate", 10}, {"agio_sfood", 1360}});
      for (int i = 0; i < 2; ++i) Line({{"kind_no", "01"}, {"food_grp", "0801"}, {"rate", 100}, {"agio_sfood", 680}});
      SaveRoomFiles();
      const std::string food = images.cur_food.Bytes(), bill = images.cur_bill.Bytes();
      c.answers();
      std::string message;
      ReadAndClose(&message);
      writehook::Reset();
      // The write count is reset just before the command, so `at` counts only the command's own
      // writes.
      writehook::FailAt(at, sysDiskFull);
      CRvw view;
      view.set_selected_line(set);
      c.run(view);
      // Reset right after the command, so nothing later in the attempt fails.
      writehook::Reset();
      EXPECT_EQ(FilesDiffer(), "");
      if (view.closed()) {
        // Every change went through.
        EXPECT_GT(at, 1u);
        done = true;
        continue;
      }
      // Each failed attempt must roll both images back to their saved bytes and report a .KUV file
      // in its message.
      EXPECT_EQ(images.cur_food.Bytes(), food);
      EXPECT_EQ(images.cur_bill.Bytes(), bill);
      EXPECT_NE(message.find(".KUV"), std::string::npos) << GbkToUtf8(message);
    }
    // Forty attempts must be enough to pass every write the command makes.
    EXPECT_TRUE(done);
  }
  feature.single = 0;
  oper.agio_level = 0;
}

}  // namespace
}  // namespace rvwtest
