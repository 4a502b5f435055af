// The bill view's commands on one small bill whose images are also the room's files:
// after each, the files read back equal the images, and the bill computed from the files
// comes to the expected totals; held files and cancelled prompts change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"
#include "tests/frontend/billing/RvwItemsFixture.h"
#include "tests/support/TempDir.h"

namespace rvwtest {
namespace {

// Adds the member tables and operator settings the bill commands use, plus helpers that build the
// two-dish bill and drive the keyboard. Every test queues its key answers first and then calls the
// view command, which reads them as its prompts come up.
class RvwItemsBillTest : public RvwItemsTest {
 public:
  void SetUp() override {
    RvwItemsTest::SetUp();
    // The member and member-group images are loaded because the swipe cases look cards up in them.
    // A file that fails to load stops the setup rather than the test.
    ASSERT_EQ(CProc::LoadFileImage(&images.leaguer, "Y:\\zovur\\work\\leaguer.KUV", 0), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.leagrp, "Y:\\zovur\\work\\leagrp.KUV", 0), 0);
    // These operator fields and the feature flag are shared state that outlives the fixture
    // object, so TearDown puts each one back.
    oper.agio_level = 9;
    oper.repoll = 1;
    CMemDbf menu;
    menu.Attach(&images.food);
    menu.GoTop();
    ASSERT_EQ(menu.Locate("food_no", '=', "0102"), 0);
    // The stale-menu test in RvwItemsTest shows that rehow 0 on dish 0102 bars ChangeQuantity, so
    // the "3 白切鸡" case depends on this 1.
    menu.SetInt("rehow", 1);
  }
  void TearDown() override {
    oper.agio_level = 0;
    oper.repoll = 0;
    // Several tests turn feature.single on without resetting it, so it is cleared here for
    // whichever test ran.
    feature.single = 0;
    RvwItemsTest::TearDown();
  }
  // Two dishes of the demo's levels 3: 白切鸡 (cold, 2 x 68.00) and the market-price
  // 清蒸石斑鱼 (hot, 1 x 100.00), both with service charge.
  static void TwoDishes() {
    // The order lines restart from the demo table's bytes, so lines appended in an earlier loop
    // case do not carry over.
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    // No amount or price is given, so the first line takes the fixture's defaults. The expected
    // book of 23600 = 13600 + 10000 shows it counts 136.00.
    Line({{"kind_no", "01"}, {"agio_no", 3}, {"rate", 100}});
    Line({{"kind_no", "02"}, {"food_no", "0301"}, {"units", "0003"}, {"amount", 1}, {"price", 10000},
          {"money", 10000}, {"rate", 100}, {"agio_no", 3}});
  }
  // The totals the room's bill file holds.
  static Totals FileTotals() {
    // Reads the room's bill file straight from disk rather than the image, so the totals are what
    // the reopened view actually wrote.
    CDbf file;
    EXPECT_EQ(file.Open(RoomBillPath()), 0);
    file.GoTop();
    return {file.GetMoney("book_amt"), file.GetMoney("charge_amt"), file.GetMoney("agio_amt"), file.GetMoney("bill_sum")};
  }
  static void Keys(const std::string& keys) {
    // Unlike the fixture's Type, no Enter follows, so one keystroke picks a list entry.
    for (char c : keys) h::Key(static_cast<UINT>(c));
  }
  // A card through the keyboard-wedge reader (';', the digits, '?', Enter), then the
  // member's panel confirmed when one is shown.
  static void Swipe(const std::string& card, bool panel = true) {
    h::Key(VK_OEM_1);
    for (char c : card) h::Key(static_cast<unsigned char>(c));
    h::KeyDown(VK_SHIFT);
    h::Key(VK_OEM_2);
    h::KeyUp(VK_SHIFT);
    h::Key(VK_RETURN);
    // An unknown card brings up no member panel, so callers pass false to keep an extra Enter out
    // of the queue.
    if (panel) h::Key(VK_RETURN);
  }
};

// One row of the command table: answers are queued first, then run gets a fresh view with the
// first order line selected.
struct Command {
  const char* name;
  std::function<void()> answers;  // queued before the command
  std::function<void(CRvw&)> run;
  RvwItemsTest::Totals totals;  // computed from the reloaded files
};

TEST_F(RvwItemsBillTest, EveryCommandComputesFromTheReloadedFiles) {
  // Book 23600 plus a 10 % charge of 2360 gives 25960, which is expected as 26000. Every expected
  // sum below is book plus charge minus discount, brought to whole hundreds the same way: for the
  // member card, 23600 + 2360 - 4220 = 21740 becomes 21700.
  const Totals before{23600, 2360, 0, 26000};
  // Cancel and gift each take one 68.00 portion away: 6800 + 10000 = 16800, charged 1680. The fish
  // at 88.00 gives 13600 + 8800 = 22400. The 50.00 is held to the 3000 the base fixture puts in
  // oper.agio_bamt. The member discount is 20 % of 13600 = 2720 plus 15 % of 10000 = 1500.
  const std::vector<Command> cases = {
      {"cancel 1 of 2 白切鸡", [] { Type("1"), h::Key('1'); }, [](CRvw& v) { v.CancelItem(); },
       {16800, 1680, 0, 18500}},
      {"give 1 of 2 白切鸡", [] { Type("1"), h::Key('1'); }, [](CRvw& v) { v.GiftItem(); }, {16800, 1680, 0, 18500}},
      {"3 白切鸡", [] { Type("3"); }, [](CRvw& v) { v.ChangeQuantity(); }, {30400, 3040, 0, 33400}},
      {"the fish at 88.00", [] { Type("88"); }, [](CRvw& v) { v.set_selected_line(2), v.ChangePrice(); },
       {22400, 2240, 0, 24600}},
      {"6 guests", [] { Type("6"); }, [](CRvw& v) { v.ChangeGuests(); }, before},
      {"九折 on the whole bill", [] { Keys("2"); }, [](CRvw& v) { v.Discount(); }, {23600, 2360, 2360, 23600}},
      {"50.00 off, held to 30.00", [] { Type("50"); }, [](CRvw& v) { v.DiscountAmount(); },
       {23600, 2360, 3000, 23000}},
      {"no service charge", [] {}, [](CRvw& v) { v.ToggleServiceCharge(); }, {23600, 0, 0, 23600}},
      // The gold card's 会员折扣 takes 20 % off cold dishes and 15 % off hot ones.
      {"陈建国's card", [] { Swipe("3405691582"); }, [](CRvw& v) { v.MemberDiscount(); },
       {23600, 2360, 2720 + 1500, 21700}},
  };
  for (const Command& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds both lines and the bill record with 4 guests, a 10 % charge and no
    // discount, so no case sees another's changes.
    TwoDishes();
    Bill({{"poll", 4}, {"charge", 1}, {"chargerate", 10}, {"agio_no", ""}, {"agio_level", 0}, {"agio_rate", 0},
          {"agio_bamt", 0}});
    SaveRoomFiles();
    // The view computes the bill as it opens; the files keep what they held.
    ASSERT_EQ(ComputedFromFiles(), before);
    // ComputedFromFiles left the computed totals in the images only. Saving again makes the files
    // equal those images, so FilesDiffer afterwards measures just what the command wrote.
    SaveRoomFiles();
    c.answers();
    CRvw view;
    view.set_selected_line(1);
    c.run(view);
    // A closed view means the command took effect. A refused command would leave it open.
    EXPECT_TRUE(view.closed());
    EXPECT_EQ(FilesDiffer(), "");
    // ComputedFromFiles reloads both room files into the images before computing, so the totals
    // come from what was written, not from the images the view left.
    const Totals got = ComputedFromFiles();
    EXPECT_EQ(got, c.totals) << got.book << " " << got.charge << " " << got.discount << " " << got.sum;
    // Opened again, as the main window reopens it, the view puts the totals it shows into
    // the room's bill file as into readroom.KUV.
    CRvw again;
    ASSERT_TRUE(again.LoadBill());
    EXPECT_EQ(again.bill_total(), c.totals.sum);
    EXPECT_EQ(FileTotals(), c.totals);
    // bill_amt is compared as trimmed text, so the sum must appear as its plain integer, e.g.
    // "18500".
    EXPECT_EQ(fieldtext::Trim(ReadroomField("A01", "bill_amt")), std::to_string(c.totals.sum));
  }
  // Checked once, on the last case's bill as reloaded from the files. That case still has the 4
  // guests every case sets.
  EXPECT_EQ(BillMoney("poll"), 4);
}

// Both lines start with single-item amounts: 27.20 at 20 % on the first, and 11111 at rate 0 on
// the second. The whole-bill discount must replace both in the image and in the file.
TEST_F(RvwItemsBillTest, AWholeBillDiscountEndsTheSingleItemDiscountsInTheFileToo) {
  feature.single = 1;
  TwoDishes();
  CMemDbf lines;
  lines.Attach(&images.cur_food);
  lines.Go(1);
  Put(lines, {{"agio_rate", 20}, {"agio_sfood", 2720}});
  lines.Go(2);
  Put(lines, {{"agio_rate", 0}, {"agio_sfood", 11111}});
  Bill({{"charge", 1}, {"agio_no", ""}, {"agio_level", 0}, {"agio_rate", 0}, {"agio_bamt", 0}});
  SaveRoomFiles();
  Keys("12");  // 全单折扣, 九折
  CRvw view;
  view.set_selected_line(1);
  view.Discount();
  ASSERT_TRUE(view.closed());
  // Whatever each line held before, both must end with no single-item amount and the whole-bill
  // rate of 10.
  for (int n : {1, 2}) {
    EXPECT_EQ(FoodMoney(n, "agio_sfood"), 0) << n;
    EXPECT_EQ(FoodMoney(n, "agio_rate"), 10) << n;
  }
  EXPECT_EQ(FilesDiffer(), "");
  // Reloaded, the lines count in the whole-bill discount, not as single items.
  EXPECT_EQ(ComputedFromFiles(), (Totals{23600, 2360, 2360, 23600}));
}

// The bill starts with charge 2. A fresh view on each press turns it to 0, then to 1, so the
// second press does not bring back the 2.
TEST_F(RvwItemsBillTest, TheServiceChargePressedTwiceIsOn) {
  Bill({{"charge", 2}});
  SaveRoomFiles();
  for (int want : {0, 1}) {
    CRvw view;
    view.ToggleServiceCharge();
    EXPECT_TRUE(view.closed());
    EXPECT_EQ(BillMoney("charge"), want);
    EXPECT_EQ(FilesDiffer(), "");
  }
}

// Each case gives type 03 a range and applies it. agio_book is the base the type covers, and
// agio_ramt is 12 % of it: 10000 x 12 / 100 = 1200.
TEST_F(RvwItemsBillTest, ARangeTakesCategoriesAsTheBillComputationDoes) {
  struct Case {
    const char* range;
    int64_t base;  // agio_book
  };
  // 八八折 (12 %, level 5) over 白切鸡 (01, 136.00), 清蒸石斑鱼 (02, 100.00) and a
  // level-6 dish of 03 (50.00).
  const std::vector<Case> cases = {
      {"|02|03|", 10000},
      {"02|03", 10000},  // the first entry counts like any other
      {"0203", 0},       // one entry, neither 02 nor 03
      {"|01|02|", 23600},
      {"", 23600},  // by level alone: the level-6 dish stays out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    TwoDishes();
    // This third dish, in category 03 at level 6, is above the type's level 5. The expected bases
    // show that no range brings it in.
    Line({{"kind_no", "03"}, {"amount", 1}, {"price", 5000}, {"money", 5000}, {"agio_no", 6}});
    Bill({{"charge", 0}, {"agio_no", ""}, {"agio_rate", 0}, {"agio_bamt", 0}});
    {
      CMemDbf types;
      types.Attach(&images.agiotype);
      types.GoTop();
      ASSERT_EQ(types.Locate("agio_no", '=', "03"), 0);
      // An empty range leaves the level as the only test, so both lower-level dishes count: 13600
      // + 10000 = 23600.
      types.SetString("agio_range", c.range);
    }
    SaveRoomFiles();
    Keys("3");
    CRvw view;
    view.Discount();
    ASSERT_TRUE(view.closed());
    EXPECT_EQ(BillMoney("agio_book"), c.base);
    EXPECT_EQ(BillMoney("agio_ramt"), c.base * 12 / 100);
    EXPECT_EQ(FilesDiffer(), "");
    ComputedFromFiles();
    // The full recompute from the files must give the same agio_book the view wrote, so the view
    // and the bill computation treat the range alike.
    EXPECT_EQ(BillMoney("agio_book"), c.base);
  }
}

TEST_F(RvwItemsBillTest, TheSelectedDishDiscountCountsWhatIsStillOrdered) {
  feature.single = 1;
  {
    // A type of rate 0 as the first of the list.
    CMemDbf types;
    types.Attach(&images.agiotype);
    types.GoTop();
    // Only the first type's rate becomes 0. Typing "1" after the kind selects it in the "rate 0"
    // case.
    types.SetMoney("agio_rate", 0);
  }
  struct Case {
    const char* name;
    std::vector<Value> line;
    const char* type;  // the key of the type
    bool closes;
    int64_t sfood, ramt;
    std::optional<Totals> totals;  // from the files, when the change stands
  };
  // 4 ordered, 2 cancelled at 10.00: 20.00 still ordered of 40.00 money.
  const std::vector<Value> half = {{"amount", 4}, {"annul", -2}, {"price", 1000}, {"money", 4000}, {"agio_no", 1}};
  auto with = [&](std::vector<Value> v, Value extra) {
    v.push_back(extra);
    return v;
  };
  // 九折 on the half line takes 10 % of the 2000 still ordered into agio_sfood (200) and 10 % of its
  // 4000 money into agio_ramt (400). A rate-0 type stores 11111 and discounts nothing. A dish
  // above the type's level gets no agio_sfood but still the 400.
  const std::vector<Case> cases = {
      {"九折", half, "2", true, 200, 400, Totals{4000, 0, 200, 3800}},
      {"rate 0 marks the line", half, "1", true, 11111, 0, Totals{4000, 0, 0, 4000}},
      {"a dish above the type's level", with(half, {"agio_no", 5}), "2", true, 0, 400, Totals{4000, 0, 0, 4000}},
      {"an adjustment line is left alone", {{"amount", -2}, {"annul", 2}, {"money", -2000}}, "2", false, 0, 0,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    // Line returns the new line's number, which the view then selects.
    const int line = Line(with(c.line, {"kind_no", "01"}));
    Bill({{"charge", 0}, {"agio_no", ""}, {"agio_level", 0}});
    SaveRoomFiles();
    const std::string bill = images.cur_bill.Bytes();
    Keys(std::string("2") + c.type);  // 单项食品折扣, then the type
    CRvw view;
    view.set_selected_line(line);
    view.Discount();
    EXPECT_EQ(view.closed(), c.closes);
    EXPECT_EQ(FoodMoney(line, "agio_sfood"), c.sfood);
    EXPECT_EQ(FoodMoney(line, "agio_ramt"), c.ramt);
    // The selected-dish discount writes only to the line: the bill image must keep every byte.
    EXPECT_EQ(images.cur_bill.Bytes(), bill);
    EXPECT_EQ(FilesDiffer(), "");
    // The adjustment-line case is refused, so there are no totals to recompute.
    if (!c.totals) continue;
    const Totals got = ComputedFromFiles();
    EXPECT_EQ(got, *c.totals) << got.book << " " << got.charge << " " << got.discount << " " << got.sum;
  }
}

TEST_F(RvwItemsBillTest, MemberDiscountBySwipe) {
  struct Case {
    const char* name;
    const char* card;
    bool changes;
    const char* agioNo;
    int64_t lineRates[2];  // of the level-3 and the level-8 dish
    int64_t base;
    // What the office wrote to leaguer.KUV and published before the swipe.
    std::function<void()> office = nullptr;
  };
  // The office's change of one member's field on disk, published to this station.
  const auto published = [](const char* no, const char* field, const char* value) {
    // Rewrites the field in every leaguer.KUV record with that member number, then raises the
    // leaguer change count. This is how the station learns of the office's change before the
    // swipe.
    return [=] {
      CDbf t;
      ASSERT_EQ(t.Open(work_path + "\\leaguer.KUV"), 0);
      for (t.GoTop(); !t.IsEof(); t.Skip(1))
        if (t.GetString("leag_no") == no) t.SetString(field, value);
      t.Close();
      change_count[watchLeaguer] = 1;
    };
  };
  const std::vector<Case> cases = {
      {"gold: 会员折扣 up to level 9", "3405691582", true, "06", {10, 10}, 23600},
      {"silver: 九折 up to level 5", "2864434397", true, "02", {10, 0}, 13600},
      {"a card nobody holds", "1111111111", false, "", {0, 0}, 0},
      {"a card of a type not in use", "2222222222", false, "", {0, 0}, 0},
      {"a card number changed and published in the office is found", "5555555555", true, "02", {10, 0}, 13600,
       published("8800000002", "leag_icno", "5555555555")},
      {"a card reported lost and published is refused", "3405691582", false, "", {0, 0}, 0,
       published("8800000001", "lossed", "T")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The office's change lands on disk before the images are rebuilt and before the swipe is
    // queued.
    if (c.office) c.office();
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    Line({{"kind_no", "01"}, {"agio_no", 3}});
    Line({{"kind_no", "02"}, {"agio_no", 8}, {"amount", 1}, {"price", 10000}, {"money", 10000}});
    Bill({{"charge", 0}, {"agio_no", ""}, {"agio_rate", 0}, {"agior", ""}, {"agio_name", ""}});
    SaveRoomFiles();
    const std::string food = images.cur_food.Bytes(), bill = images.cur_bill.Bytes();
    // The card nobody holds brings up no member panel, so no second Enter is queued for it.
    Swipe(c.card, c.card != std::string("1111111111"));
    CRvw view;
    view.MemberDiscount();
    EXPECT_EQ(view.closed(), c.changes);
    if (c.changes) {
      EXPECT_EQ(BillText("agio_no"), c.agioNo);
      EXPECT_EQ(BillMoney("agio_book"), c.base);
      // agior holds the member number the card belongs to, not the card number. The renumbered
      // card 5555555555 must give 8800000002.
      EXPECT_EQ(BillText("agior"), c.card == std::string("3405691582") ? "8800000001" : "8800000002");
      EXPECT_EQ(FoodMoney(1, "agio_rate"), c.lineRates[0]);
      EXPECT_EQ(FoodMoney(2, "agio_rate"), c.lineRates[1]);
    } else {
      // A refused swipe leaves both images byte for byte as they were saved.
      EXPECT_EQ(images.cur_food.Bytes(), food);
      EXPECT_EQ(images.cur_bill.Bytes(), bill);
    }
    EXPECT_EQ(FilesDiffer(), "");
  }
  EXPECT_EQ(BillText("agio_name"), "");
}

// A child process holds the named room file exclusively. Each command must show an error naming
// that file, stay open, and leave images and files untouched.
TEST_F(RvwItemsBillTest, AFileHeldByAnotherStationChangesNothing) {
  struct Case {
    const char* name;
    bool foodFile;  // the food file is held, else the bill file
    std::function<void()> answers;
    std::function<void(CRvw&)> run;
  };
  const std::vector<Case> cases = {
      {"cancel", true, [] { Type("1"), h::Key('1'); }, [](CRvw& v) { v.CancelItem(); }},
      {"quantity", true, [] { Type("3"); }, [](CRvw& v) { v.ChangeQuantity(); }},
      {"the whole-bill discount, food file", true, [] { Keys("2"); }, [](CRvw& v) { v.Discount(); }},
      {"the whole-bill discount, bill file", false, [] { Keys("2"); }, [](CRvw& v) { v.Discount(); }},
      {"member discount", false, [] { Swipe("3405691582"); }, [](CRvw& v) { v.MemberDiscount(); }},
      {"service charge", false, [] {}, [](CRvw& v) { v.ToggleServiceCharge(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoDishes();
    Bill({{"charge", 1}, {"agio_no", ""}, {"agio_rate", 0}});
    SaveRoomFiles();
    const std::string food = images.cur_food.Bytes(), bill = images.cur_bill.Bytes();
    // The holder is built before any key or call is queued, as the fixture requires it to be made
    // before the test starts a thread.
    ExclusiveHolder other(c.foodFile ? RoomFoodPath() : RoomBillPath());
    ASSERT_TRUE(other.Holding());
    c.answers();
    std::string message;
    // Queued after the command's own answers, this reads the error prompt's caption and closes it
    // with Enter.
    ReadAndClose(&message);
    CRvw view;
    view.set_selected_line(1);
    c.run(view);
    EXPECT_FALSE(view.closed());
    const std::string name = c.foodFile ? RoomFoodName() : RoomBillName();
    EXPECT_NE(message.find(name), std::string::npos) << GbkToUtf8(message);
    EXPECT_EQ(images.cur_food.Bytes(), food);
    EXPECT_EQ(images.cur_bill.Bytes(), bill);
    // Release returns the child's exit code. That code is 0 only if the child opened the file and
    // was told to let go within its wait.
    EXPECT_EQ(other.Release(), 0);
    EXPECT_EQ(FilesDiffer(), "");
  }
}

TEST_F(RvwItemsBillTest, GuestsReachTheBillAndTheRoomListOrNeither) {
  struct Case {
    const char* name;
    const char* typed;
    const char* held;  // a file another station holds, or nullptr
    int poll;          // the bill's guests after
    const char* message;
  };
  const std::vector<Case> cases = {
      {"6 guests", "6", nullptr, 6, ""},
      {"0 guests: nothing", "0", nullptr, 4, ""},
      {"20000: the prompt clears it, nothing", "20000", nullptr, 4, ""},
      {"the room's bill file held", "6", "bill", 4, "billA01.KUV"},
      {"the room list held", "6", "readroom", 4, "readroom.KUV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bill({{"poll", 4}});
    SaveRoomFiles();
    // The room list's guest text before the command. A refused change must leave it reading this.
    const std::string listed = fieldtext::Trim(ReadroomField("A01", "poll"));
    std::unique_ptr<ExclusiveHolder> other;
    if (c.held) {
      // "bill" holds the room's own bill file; any other value holds readroom.KUV under run_path.
      other = std::make_unique<ExclusiveHolder>(std::string(c.held) == "bill" ? RoomBillPath()
                                                                              : run_path.Get() + "\\readroom.KUV");
      ASSERT_TRUE(other->Holding());
    }
    Type(c.typed);
    std::string message;
    // When no message is expected nothing reads the prompt and message stays empty. find("") then
    // returns 0, so the check below still passes.
    if (c.message[0]) ReadAndClose(&message);
    CRvw view;
    view.ChangeGuests();
    if (other) {
      EXPECT_EQ(other->Release(), 0);
    }
    // Every case that keeps the 4 guests is one the view refuses, and every change closes it.
    EXPECT_EQ(view.closed(), c.poll != 4);
    EXPECT_NE(message.find(c.message), std::string::npos) << GbkToUtf8(message);
    EXPECT_EQ(BillMoney("poll"), c.poll);
    EXPECT_EQ(FilesDiffer(), "");
    // Trimmed, so the padded field text compares with to_string of the new count.
    EXPECT_EQ(fieldtext::Trim(ReadroomField("A01", "poll")), c.poll != 4 ? std::to_string(c.poll) : listed);
  }
}

TEST_F(RvwItemsBillTest, DiscountKindAndSwipePictures) {
  feature.single = 1;
  TwoDishes();
  SaveRoomFiles();
  std::string kinds, swipe;
  // The queued call runs while the kind prompt is up, taking its caption and a screenshot. Escape
  // then cancels the prompt, and the view stays open.
  h::Call([&] {
    kinds = TopPromptText();
    h::SaveScreen(BinaryDir() + "/rvw_items_discount_kinds.png");
  });
  h::Key(VK_ESCAPE);
  CRvw view;
  view.set_selected_line(1);
  view.Discount();
  EXPECT_FALSE(view.closed());
  EXPECT_EQ(GbkToUtf8(kinds), GbkToUtf8("选择折扣种类"));

  // The same for the swipe prompt, on the same view, after the discount was cancelled.
  h::Call([&] {
    swipe = TopPromptText();
    h::SaveScreen(BinaryDir() + "/rvw_items_member_swipe.png");
  });
  h::Key(VK_ESCAPE);
  view.MemberDiscount();
  EXPECT_FALSE(view.closed());
  EXPECT_EQ(GbkToUtf8(swipe), GbkToUtf8("请刷会员卡!"));
}

}  // namespace
}  // namespace rvwtest
