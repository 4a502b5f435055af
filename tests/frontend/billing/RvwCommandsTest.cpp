// The bill view's commands: which operation each soft key, key and swipe reaches under
// the operator's rights and the bill's state, and what the screen does afterwards.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/billing/Payments.h"
#include "frontend/billing/RoomFileSync.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/frontend/service/RmsFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"

namespace rvwtest {
namespace {

using Names = std::vector<std::string>;

// The rights SetUp grants and TearDown takes back. agio_bamt is among them but holds a limit, so
// it is set to 3000 after each loop that sets it to 1.
std::atomic<int>* const kRights[] = {
    &oper.cash,       &oper.cashed,     &oper.check_bill, &oper.removebill, &oper.prn_bill,  &oper.room_serv,
    &oper.split_bill, &oper.temp_bill,  &oper.repoll,     &oper.rehow,      &oper.reprice,   &oper.no_charge,
    &oper.undo_level, &oper.gift_level, &oper.agio_level, &oper.agio_bamt,
};

// What a command did: the operations it started, the menu afterwards, the screen.
struct Outcome {
  // Operation names in the order the watch saw them, whether they ran or were only noted.
  Names ran;
  int level = 0, step = 0;
  bool closed = false;
  std::string message;
};

// Compares field by field so a failure names the part that differs.
void ExpectSame(const Outcome& got, const Outcome& want) {
  EXPECT_EQ(got.ran, want.ran);
  EXPECT_EQ(got.level, want.level);
  EXPECT_EQ(got.step, want.step);
  EXPECT_EQ(got.closed, want.closed);
  EXPECT_EQ(got.message, want.message);
}

class RvwCommandsTest : public RvwTest {
 public:
  void SetUp() override {
    RvwTest::SetUp();
    shop_grp = "00001";
    prompt_hooks() = DefaultPromptHooks();
    for (auto* r : kRights) *r = 1;
    oper.agio_bamt = 3000;
    feature.invoice = 0;
    // Bills whose work_no is 0009 count as another station's against this station number.
    station_no = "0001";
    h::Use();
  }
  void TearDown() override {
    // Unhooks the watch first, so operations run for real in whatever follows.
    CRvw::SetOperationWatch(nullptr);
    for (auto* r : kRights) *r = 0;
    feature.invoice = 0;
    hold_held = 0;
    RvwTest::TearDown();
  }

  // The first page area with that code (and command, when given), or -1.
  static int SlotOf(const CRvw& view, const std::string& code, int action = -1) {
    // Codes are compared trimmed; an action of -1 matches any command, so the first slot with the
    // code wins.
    for (int slot = 0; slot < CRvw::kPageSlots; ++slot)
      if (fieldtext::Trim(view.area(slot).code) == code && (action < 0 || view.area(slot).action == action)) return slot;
    return -1;
  }

  // Runs the view and lets `act` work on it; operations are only noted (standing in
  // for them) unless `real` names them.
  static Outcome Drive(const std::function<void(CRvw&)>& act, const Names& real = {},
                       const std::function<void(const std::string&)>& seen = {}) {
    Outcome o;
    // Every name is recorded and handed to seen; the watch returns true only for names listed in
    // real.
    CRvw::SetOperationWatch([&](const std::string& name) {
      o.ran.push_back(name);
      if (seen) seen(name);
      for (const std::string& r : real)
        if (r == name) return true;
      return false;
    });
    CRvw view;
    // closed and the message are read while the view still runs; a view the action left open is
    // cancelled so Run can return.
    h::Call([&] {
      act(view);
      o.closed = view.closed();
      o.message = view.message_text();
      if (!view.closed()) view.EndDialog(IDCANCEL);
    });
    Run(view);
    CRvw::SetOperationWatch(nullptr);
    // Read after Run, so they hold what leaving the view set.
    o.level = menu_level.load();
    o.step = menu_step.load();
    return o;
  }
  static void Press(CRvw& view, const std::string& code, int action = -1) {
    const int slot = SlotOf(view, code, action);
    // A missing key fails the case without stopping the test, and nothing is pressed.
    if (slot < 0) {
      ADD_FAILURE() << "no key " << code << " on page " << view.page();
      return;
    }
    // Down and up on the same centre point, so the release lands on the key.
    const CPoint p = Centre(view.area(slot));
    view.OnLButtonDown(0, p);
    view.OnLButtonUp(0, p);
  }
  static Outcome PressKey(const std::string& code, int action = -1, const Names& real = {}) {
    return Drive([&](CRvw& view) { Press(view, code, action); }, real);
  }

  // Trimmed field of each cur_pay record in order; the count guard gives an empty list for an
  // empty image.
  static std::vector<std::string> PayColumn(const char* field) {
    std::vector<std::string> out;
    CMemDbf t;
    t.Attach(&images.cur_pay);
    for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) out.push_back(fieldtext::Trim(t.GetString(field, false)));
    return out;
  }
  // Room A01's payment file, where leaving the payment page writes the lines.
  static std::string PayFile() { return "Y:\\zovur\\tmp\\pay\\payA01.KUV"; }
};

// ---- the bill pages ----

enum Lines { kAllSent, kTwoUnsent, kSetMealLine, kMemberLine, kSettled };

struct BillCase {
  const char* name;
  const char* code;
  std::atomic<int>* withoutRight;  // the right taken away, or null
  Lines lines;
  Names ran;
  int level, step;
  bool closed;
  const char* message = "";
};

TEST_F(RvwCommandsTest, BillPageKeysRunTheirOperationUnderRightsAndState) {
  const char* const kUnsent = "存在未送单食品,不能结帐!";
  // In this table a key with its right and all lines sent reaches its operation; taking the right
  // away or leaving lines unsent stops most keys with nothing noted, and only the settle key shows
  // a message for it.
  const std::vector<BillCase> cases = {
      {"guests", "POLL", nullptr, kAllSent, {"guests"}, 2, 1, false},
      {"guests without repoll", "POLL", &oper.repoll, kAllSent, {}, 2, 1, false},
      {"guests with lines unsent", "POLL", nullptr, kTwoUnsent, {"guests"}, 2, 1, false},
      {"settle", "CHCK", nullptr, kAllSent, {"settle"}, 2, 1, false},
      {"settle with lines unsent", "CHCK", nullptr, kTwoUnsent, {}, 2, 1, false, kUnsent},
      {"settle without check_bill", "CHCK", &oper.check_bill, kAllSent, {}, 2, 1, false},
      {"cancel", "UNDO", nullptr, kAllSent, {"cancel"}, 2, 1, false},
      {"cancel without undo_level", "UNDO", &oper.undo_level, kAllSent, {}, 2, 1, false},
      {"cancel with lines unsent", "UNDO", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"cancel of a set-meal line", "UNDO", nullptr, kSetMealLine, {"cancel"}, 2, 1, false},
      {"gift", "GIFT", nullptr, kAllSent, {"gift"}, 2, 1, false},
      {"gift without gift_level", "GIFT", &oper.gift_level, kAllSent, {}, 2, 1, false},
      {"gift with lines unsent", "GIFT", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"gift of a set-meal line", "GIFT", nullptr, kSetMealLine, {}, 2, 1, false},
      {"gift of a member line", "GIFT", nullptr, kMemberLine, {}, 2, 1, false},
      {"quantity", "REHW", nullptr, kAllSent, {"quantity"}, 2, 1, false},
      {"quantity without rehow", "REHW", &oper.rehow, kAllSent, {}, 2, 1, false},
      {"quantity of a member line", "REHW", nullptr, kMemberLine, {}, 2, 1, false},
      {"price: the operation asks for reprice", "PRIC", &oper.reprice, kAllSent, {"price"}, 2, 1, false},
      {"price with lines unsent", "PRIC", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"price of a set-meal line", "PRIC", nullptr, kSetMealLine, {}, 2, 1, false},
      {"discount", "AGIO", nullptr, kAllSent, {"discount"}, 2, 1, false},
      {"discount without agio_level", "AGIO", &oper.agio_level, kAllSent, {}, 2, 1, false},
      {"discount with lines unsent", "AGIO", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"discount amount", "AMNT", nullptr, kAllSent, {"discount amount"}, 2, 1, false},
      {"discount amount without a limit", "AMNT", &oper.agio_bamt, kAllSent, {}, 2, 1, false},
      {"service charge", "SERV", nullptr, kTwoUnsent, {"service charge"}, 2, 1, false},
      {"service charge without no_charge", "SERV", &oper.no_charge, kAllSent, {}, 2, 1, false},
      {"member discount needs no right", "MEMB", &oper.agio_level, kTwoUnsent, {"member discount"}, 2, 1, false},
      {"temporary bill", "TEMP", nullptr, kAllSent, {"temporary bill"}, 2, 1, false},
      {"temporary bill without temp_bill", "TEMP", &oper.temp_bill, kAllSent, {}, 2, 1, false},
      {"temporary bill with lines unsent", "TEMP", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"split closes", "SPLT", nullptr, kAllSent, {"split"}, 2, 1, true},
      {"split without split_bill", "SPLT", &oper.split_bill, kAllSent, {}, 2, 1, false},
      {"split with lines unsent", "SPLT", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"transfer", "MOVE", nullptr, kAllSent, {"transfer"}, 2, 1, false},
      {"transfer without split_bill", "MOVE", &oper.split_bill, kAllSent, {}, 2, 1, false},
      {"transfer with lines unsent", "MOVE", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"kitchen call", "CALL", nullptr, kAllSent, {"kitchen call"}, 2, 1, false},
      {"kitchen call without room_serv", "CALL", &oper.room_serv, kAllSent, {}, 2, 1, false},
      {"kitchen call with lines unsent", "CALL", nullptr, kTwoUnsent, {}, 2, 1, false},
      {"previous line", "UP", nullptr, kTwoUnsent, {"previous line"}, 2, 1, false},
      {"next line", "DOWN", &oper.cash, kAllSent, {"next line"}, 2, 1, false},
      {"send", "SEND", nullptr, kTwoUnsent, {"send"}, 2, 1, false},
      {"remark", "MEMO", nullptr, kTwoUnsent, {"remark"}, 2, 1, false},
      {"void", "VOID", nullptr, kSettled, {"void"}, 1, 1, true},
      {"void without removebill", "VOID", &oper.removebill, kSettled, {}, 2, 1, false},
      {"reprint", "REPR", nullptr, kSettled, {"reprint"}, 1, 1, true},
      {"reprint without prn_bill", "REPR", &oper.prn_bill, kSettled, {}, 2, 1, false},
      {"ordering: the next level", "ORDR", nullptr, kTwoUnsent, {}, 3, 1, true},
      {"back to the map", "BACK", nullptr, kAllSent, {}, 1, 1, true},
  };
  for (const BillCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The food image is rebuilt from the demo table each case, so earlier cases' lines do not pile
    // up; only settled bills get bill number 00012.
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    Bill({{"bill_no", c.lines == kSettled ? "00012" : ""}, {"work_no", ""}});
    switch (c.lines) {
      // kTwoUnsent puts one standard line before lines with sent 0 and sent 1; kSetMealLine's two
      // lines have food_mode 2 and 3.
      case kAllSent: Lines(2); break;
      case kTwoUnsent: Lines(1), Line({{"sent", 0}}), Line({{"sent", 1}}); break;
      case kSetMealLine: Line({{"food_mode", 2}}), Line({{"food_mode", 3}}); break;
      case kMemberLine: Line({{"food_grp", "01"}}), Line(); break;
      case kSettled: Line({{"bill_no", "00012"}}); break;
    }
    // Rights come back each case, as the previous case may have taken one away.
    for (auto* r : kRights) *r = 1;
    oper.agio_bamt = 3000;
    if (c.withoutRight) *c.withoutRight = 0;
    // Every press starts on the bill pages at level 2, step 1.
    menu_level = 2;
    menu_step = 1;
    const Outcome o = PressKey(c.code);
    ExpectSame(o, {c.ran, c.level, c.step, c.closed, c.message});
  }
}

// Another station's bill, handed over at its cash point, is still worked on from the
// bill pages.
TEST_F(RvwCommandsTest, AnotherStationsBillStillTakesBillCommands) {
  // A work_no other than SetUp's station 0001 makes the bill another station's.
  Lines(2);
  Bill({{"work_no", "0009"}});
  EXPECT_EQ(PressKey("UNDO").ran, Names{"cancel"});
}

// With account.bat the settle key shows the account view; order rows cannot be chosen
// there until the view is left with the bill key (5/4).
TEST_F(RvwCommandsTest, AccountViewReplacesSettleUntilReloaded) {
  Lines(3);
  feature.account = 1;
  std::vector<int> selected;
  // Both operations run for real, so the account view really shows and is left again.
  const Outcome o = Drive(
      [&](CRvw& view) {
        Press(view, "CHCK");
        // selected collects account_shown after the settle key, the selected line after a click on
        // the third row, and account_shown after the bill key with command 4.
        selected.push_back(view.account_shown());
        const int row = Rows(view)[2];
        const CPoint p = Centre(view.area(row));
        view.OnLButtonDown(0, p);
        view.OnLButtonUp(0, p);
        selected.push_back(view.selected_line());
        view.set_account_flags(1, 0);
        Press(view, "BILL", 4);
        selected.push_back(view.account_shown());
      },
      {"account view", "reload"});
  EXPECT_EQ(o.ran, (Names{"account view", "reload"}));
  // The line stays 1 although the third row was clicked, and the account view is off (0) after the
  // bill key.
  EXPECT_EQ(selected, (std::vector<int>{1, 1, 0}));
  EXPECT_FALSE(o.closed);
}

// Without anybody logged in, a key of a lower level still leads away; a bill key asks
// for a log-in first and, declined, does nothing.
TEST_F(RvwCommandsTest, NobodyLoggedIn) {
  Lines(1);
  oper.logged_in = 0;
  oper.cash_mode = 0;
  // Logged out, BACK still reaches level 1; the menu is then put back on the bill pages.
  EXPECT_EQ(PressKey("BACK").level, 1);
  menu_level = 2;
  menu_step = 1;
  std::vector<int> prompts;
  const Outcome o = Drive([&](CRvw& view) {
    // Given before the press, this reads the top dialog as a CLogin, records its prompt mode (0
    // when there is none) and cancels it.
    h::Call([&] {
      auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
      prompts.push_back(d ? d->prompt_mode : 0);
      if (d) d->EndDialog(IDCANCEL);
    });
    Press(view, "POLL");
  });
  // Exactly one prompt, in mode 3; declined, nothing is noted and the menu stays at level 2.
  EXPECT_EQ(prompts, std::vector<int>{3});
  EXPECT_TRUE(o.ran.empty());
  EXPECT_EQ(o.level, 2);
}

// ---- presses ----

TEST_F(RvwCommandsTest, FasterActsOnThePressAndAReleaseElsewhereDoesNothing) {
  Lines(2);
  struct Case {
    const char* name;
    int faster;
    bool releaseOutside;
    Names ran;
  } cases[] = {
      {"press and release", 0, false, {"guests"}},
      {"released outside the key", 0, true, {}},
      {"faster: at the press, not again at the release", 1, false, {"guests"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.faster = c.faster;
    Names atPress, seen;
    const Outcome o = Drive(
        [&](CRvw& view) {
      const SoftKey& key = view.area(SlotOf(view, "POLL"));
      const CPoint p = Centre(key);
      view.OnLButtonDown(0, p);
      // What the watch saw between the press and the release.
      atPress = seen;
      // Five pixels right of the key's right edge, so the release falls outside the key.
      view.OnLButtonUp(0, c.releaseOutside ? CPoint(key.right + 5, p.y) : p);
        },
        {}, [&](const std::string& name) { seen.push_back(name); });
    EXPECT_EQ(o.ran, c.ran);
    // With faster the operation is noted at the press already, and o.ran holding it once shows the
    // release did not repeat it.
    EXPECT_EQ(atPress, c.faster ? c.ran : Names{});
  }
}

// ---- the payment page ----

struct PayCase {
  const char* name;
  const char* code;
  int action;
  std::atomic<int>* withoutRight;
  // Gives the bill work_no 0009 instead of this station's 0001.
  bool otherStation;
  int invoice;
  Names ran;
  int level, step;
  bool closed;
};

TEST_F(RvwCommandsTest, PaymentPageKeysRunTheirOperationUnderRightsAndState) {
  // Payment keys are matched by command as well as code. A method or a card is followed by
  // balance, and another station's bill takes neither a method nor a hand-over.
  const std::vector<PayCase> cases = {
      {"a method", "1001", 3, nullptr, false, 0, {"method", "balance"}, 2, 1, false},
      {"a method without cash", "1001", 3, &oper.cash, false, 0, {}, 2, 1, false},
      {"a method on another station's bill", "1001", 3, nullptr, true, 0, {}, 2, 1, false},
      {"a card", "2001", 4, nullptr, false, 0, {"card", "balance"}, 2, 1, false},
      {"a chosen method", "1001", 7, nullptr, false, 0, {"choose method", "balance"}, 2, 1, false},
      {"not a payment method", "UP", 21, nullptr, false, 0, {}, 2, 1, false},
      {"invoice with invoice.bat", "INVC", 8, nullptr, false, 1, {"invoice"}, 2, 1, false},
      {"invoice without invoice.bat", "INVC", 8, nullptr, false, 0, {}, 2, 1, false},
      {"hand-over", "CSHP", 2, nullptr, false, 0, {"handover"}, 2, 1, false},
      {"hand-over without cashed", "CSHP", 2, &oper.cashed, false, 0, {}, 2, 1, false},
      {"hand-over with cashed alone", "CSHP", 2, &oper.cash, false, 0, {"handover"}, 2, 1, false},
      {"hand-over of another station's bill", "CSHP", 2, nullptr, true, 0, {}, 2, 1, false},
      {"ordering: the next level", "ORDR", 1, &oper.cash, false, 0, {}, 3, 1, true},
      {"back to the map", "BACK", 1, &oper.cash, false, 0, {}, 1, 1, true},
  };
  for (const PayCase& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    Lines(1);
    // A settled bill 00012 of 13600, on this station or another.
    Bill({{"bill_no", "00012"}, {"bill_sum", 13600}, {"work_no", c.otherStation ? "0009" : "0001"}});
    for (auto* r : kRights) *r = 1;
    if (c.withoutRight) *c.withoutRight = 0;
    feature.invoice = c.invoice;
    // cash_mode 1 brings up the payment page.
    oper.cash_mode = 1;
    menu_level = 2;
    menu_step = 1;
    const Outcome o = PressKey(c.code, c.action);
    ExpectSame(o, {c.ran, c.level, c.step, c.closed, ""});
  }
}

// Before a new payment the change line, lines of nothing and the default cash lines
// that balancing wrote go, whatever their amount; a cash payment typed in stays.
TEST_F(RvwCommandsTest, NewPaymentDropsTheSystemLinesFirst) {
  Lines(1);
  Bill({{"bill_no", "00012"}, {"bill_sum", 13600}, {"work_no", ""}});
  Payment("2001", "会员卡", 10000, 5000, 5000, "8800000001");
  Payment("1001", "人民币", 10000, 9000, 9000);  // the rest, as balancing wrote it
  Payment("1001", "人民币", 10000, -400, -400);  // change
  Payment("1002", "港币", 9200, 0, 0);
  Payment("1001", "人民币", 10000, 2000, 2000);  // typed in by the cashier
  {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    // pay_mode 1 marks the first four lines as written by the system, 0 the line the cashier
    // typed.
    for (int n = 1; n <= 4; ++n) t.Go(n), t.SetString("pay_mode", "1");
    t.Go(5);
    t.SetString("pay_mode", "0");
  }
  oper.cash_mode = 1;
  Names atBalance;
  // The card is pressed with no operation run for real, so the lines seen at balance show what was
  // dropped before it.
  const Outcome o = Drive([&](CRvw& view) { Press(view, "2001", 4); }, {},
                          [&](const std::string& name) {
                            if (name == "balance") atBalance = PayColumn("pay_sum");
                          });
  EXPECT_EQ(o.ran, (Names{"card", "balance"}));
  // Left are the card's 5000 and the typed 2000; the 9000 rest, the -400 change and the zero 1002
  // line are gone.
  EXPECT_EQ(atBalance, (Names{"5000", "2000"}));
  EXPECT_EQ(PayColumn("pay_no"), (Names{"2001", "1001"}));
}

// The key path moves to any level of a matching key; a press only to the next level
// with command 1. Leaving writes the payment lines into the room's file.
TEST_F(RvwCommandsTest, PaymentKeysLeaveForAnyLevelPressesOnlyForTheNext) {
  {
    CMemDbf layout;
    layout.Attach(&images.showuser);
    layout.AppendBlank();
    // A payment-page key RPRT on 'R' whose sys_func is 4 and sys_proc 2.
    Put(layout, {{"soft_no", "RPRT"}, {"soft_namc", "报表"}, {"soft_x0", 600}, {"soft_y0", 460}, {"soft_x1", 700},
                 {"soft_y1", 500}, {"soft_key", 'R'}, {"soft_level", 61}, {"soft_show", 1}, {"soft_hide", 5},
                 {"sys_func", 4}, {"sys_proc", 2}});
  }
  CProc files;
  // Creates the room's files so leaving the page has a payment file to write.
  ASSERT_EQ(files.CreateRoomFiles("A01"), 0);
  struct Case {
    const char* name;
    bool byKey;
    int level, step;
    bool closed;
  } cases[] = {
      {"the press", false, 2, 1, false},
      {"the key", true, 4, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines(1);
    Bill({{"bill_no", "00012"}, {"bill_sum", 13600}, {"work_no", ""}});
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    Payment("2001", "会员卡", 10000, 13600, 13600, "8800000001");
    oper.cash_mode = 1;
    menu_level = 2;
    menu_step = 1;
    const Outcome o = Drive([&](CRvw& view) {
      if (c.byKey) view.HandleKey('R', FALSE);
      else Press(view, "RPRT");
    });
    // By key the menu ends at level 4, step 2, the key's sys_func and sys_proc; the press leaves
    // the menu where it was.
    EXPECT_EQ(o.level, c.level);
    EXPECT_EQ(o.step, c.step);
    EXPECT_EQ(o.closed, c.closed);
    // The file holds the card line only when the page was left.
    EXPECT_EQ(Column(PayFile(), "pay_no"), c.closed ? Names{"2001"} : Names{});
  }
}

// The payment lines go into the room's file when the page is left; a file another
// holder keeps open shows its error, and the page stays with its lines.
TEST_F(RvwCommandsTest, LeavingThePaymentPageKeepsTheLinesInTheRoomsFile) {
  CProc files;
  ASSERT_EQ(files.CreateRoomFiles("A01"), 0);
  Lines(1);
  Bill({{"bill_no", "00012"}, {"bill_sum", 13600}, {"work_no", ""}});
  Payment("2001", "会员卡", 10000, 5000, 5000, "8800000001");
  Payment("1001", "人民币", 10000, 8600, 8600);
  oper.cash_mode = 1;
  {
    // Another holder keeps the room's payment file locked while ORDR is pressed.
    TableLockHolder other(PayFile());
    ASSERT_TRUE(other.Holding());
    const Outcome o = PressKey("ORDR");
    EXPECT_FALSE(o.closed);
    EXPECT_EQ(o.level, 2);
    // The message is the file error text for code 11; the page stays at level 2 with both lines in
    // the image.
    EXPECT_EQ(o.message, CProc::GetFileErrorText(11));
    EXPECT_EQ(PayColumn("pay_no"), (Names{"2001", "1001"}));
    other.Release();
  }
  const Outcome o = PressKey("ORDR");
  EXPECT_TRUE(o.closed);
  EXPECT_EQ(o.level, 3);
  // Loaded again, as the next screen does.
  const std::string before = images.cur_pay.Bytes();
  images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
  ASSERT_EQ(CProc::LoadFileImage(&images.cur_pay, PayFile(), 1), 0);
  EXPECT_EQ(images.cur_pay.Bytes(), before);
}

// Every way off the payment page keeps the lines keyed there in the room's file: each
// key of the demo's payment page that leads to another level, pressed and by a key of
// its own, and the idle limit.
TEST_F(RvwCommandsTest, EveryWayOffThePaymentPageKeepsTheLines) {
  CProc files;
  ASSERT_EQ(files.CreateRoomFiles("A01"), 0);
  struct Way {
    std::string name, code;
    int level, step;
  };
  std::vector<Way> ways;
  {
    CMemDbf layout;
    layout.Attach(&images.showuser);
    for (layout.GoTop(); layout.GetCount() > 0 && !layout.IsEof(); layout.Skip(1)) {
      const int page = layout.GetInt("soft_level");
      // Keys of the payment page or its group, except those whose sys_func is 2.
      if ((page != CRvw::kPaymentPage && page != CRvw::kPaymentGroup) || layout.GetInt("sys_func") == 2) continue;
      const std::string code = layout.GetString("soft_no", true);
      // Its own key, for the key path.
      layout.SetInt("soft_key", 'A' + static_cast<int>(ways.size()) / 2);
      for (const char* how : {"pressed", "by its key"})
        ways.push_back({code + " " + how, code, layout.GetInt("sys_func"), layout.GetInt("sys_proc")});
    }
  }
  // Two keys, each pressed and by its letter, make four ways.
  ASSERT_EQ(ways.size(), 4u) << "the demo's back and order keys";
  ways.push_back({"the idle limit", "", 1, 1});
  // The idle way advances 4000, past the limit escatime sets, and must end at level 1, step 1.
  escatime = 2;
  for (size_t w = 0; w < ways.size(); ++w) {
    const Way& way = ways[w];
    SCOPED_TRACE(way.name);
    // The room's payment file is reset to the demo table each way, so an earlier way's save cannot
    // satisfy the checks.
    ASSERT_TRUE(WriteWholeFile(PayFile(), DemoTableBytes("day/pay_tmp.csv")));
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    Lines(1);
    Bill({{"bill_no", "00012"}, {"bill_sum", 13600}, {"work_no", ""}});
    Payment("2001", "会员卡", 10000, 5000, 5000, "8800000001");
    oper.cash_mode = 1;
    menu_level = 2;
    menu_step = 1;
    CRvw view;
    // 60 in cash keyed on the page; balancing puts the rest on a default cash line.
    h::Call([&] { Press(view, "1001", 3); });
    for (char k : std::string("60")) h::Key(static_cast<UINT>(k));
    h::Key(VK_RETURN);
    std::string keyed;
    // The image after keying, checked against what the file loads back after leaving.
    h::Call([&] { keyed = images.cur_pay.Bytes(); });
    if (way.code.empty()) {
      h::Advance(4000);
    } else if (w % 2 == 0) {
      h::Call([&] { Press(view, way.code); });
    } else {
      h::Call([&] { view.HandleKey('A' + static_cast<UINT>(w) / 2, FALSE); });
    }
    EXPECT_EQ(Run(view), IDOK);
    EXPECT_EQ(menu_level.load(), way.level);
    EXPECT_EQ(menu_step.load(), way.step);
    EXPECT_EQ(Column(PayFile(), "pay_no"), (Names{"2001", "1001", "1001"}));
    EXPECT_EQ(Column(PayFile(), "pay_money"), (Names{"5000", "6000", "2600"}));
    images.cur_pay.Replace(DemoTableBytes("day/pay_tmp.csv"));
    ASSERT_EQ(CProc::LoadFileImage(&images.cur_pay, PayFile(), 1), 0);
    EXPECT_EQ(images.cur_pay.Bytes(), keyed);
  }
}

// A station killed while it writes the payment lines leaves the old lines or the new
// ones in the room's file, never none.
TEST_F(RvwCommandsTest, AKillWhileSavingLeavesTheOldOrTheNewLines) {
  CProc files;
  ASSERT_EQ(files.CreateRoomFiles("A01"), 0);
  Bill({{"bill_no", "00012"}, {"work_no", ""}});
  Payment("2001", "会员卡", 10000, 5000, 5000, "8800000001");
  ASSERT_EQ(CProc::SaveFileImage(&images.cur_pay, PayFile()), 0);
  // oldSet is the card line alone, saved to the file before two more lines are added.
  const Names oldSet = Column(PayFile(), "pay_no");
  Payment("1001", "人民币", 10000, 8600, 8600);
  Payment("4001", "银联卡", 10000, 100, 100, "6222000011112222");
  const Names newSet = {"2001", "1001", "4001"};
  const std::string oldBytes = ReadTextFile(shop.Local(PayFile()));
  // 0 when SavePaymentLines succeeds, 1 when it fails.
  const auto save = [] {
    CRvw view;
    return view.SavePaymentLines() ? 0 : 1;
  };
  // A run without a kill first counts the writes the save makes and leaves the new set in the
  // file.
  const uint64_t writes = CountWrites(save);
  ASSERT_GT(writes, 0u);
  EXPECT_EQ(Column(PayFile(), "pay_no"), newSet);
  // For each write SpreadOver picks, the file is reset to the old bytes and the save is killed at
  // that write; the file must then read as the old set or the new one.
  for (uint64_t n : SpreadOver(writes)) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(WriteWholeFile(PayFile(), oldBytes));
    const StationEnd end = RunKilledAt(n, save);
    EXPECT_TRUE(end.killed);
    const Names got = Column(PayFile(), "pay_no");
    EXPECT_TRUE(got == oldSet || got == newSet) << got.size();
  }
}

// ---- keys ----

struct KeyCase {
  const char* name;
  bool paying;
  std::vector<std::pair<UINT, bool>> keys;  // code, from the keyboard
  Names ran;
  // The view's text after the keys, which holds the typed digits.
  std::string message;
  int level, step;
  bool closed;
  std::atomic<int>* withoutRight = nullptr;
};

TEST_F(RvwCommandsTest, KeysByPaymentMode) {
  // 97 and 105 are the Windows keypad 1 and 9 codes and 53 the '5' key, so the keypad digits type
  // "159"; codes not from the keyboard are characters such as 13 Enter, 27 Esc, 43 '+' and 46 '.'.
  const std::vector<KeyCase> cases = {
      {"keypad digits", false, {{97, true}, {53, true}, {105, true}}, {}, "159", 2, 1, false},
      {"127 takes the last digit back", false, {{49, true}, {50, true}, {127, false}}, {}, "1", 2, 1, false},
      {"10 empties the typed text", false, {{49, true}, {10, false}}, {}, "", 2, 1, false},
      {"'+' shows the typed text", false, {{49, true}, {43, false}}, {}, "1", 2, 1, false},
      {"Delete settles", false, {{VK_DELETE, true}}, {"settle"}, "", 2, 1, false},
      {"'.' by 109 settles", false, {{109, true}}, {"settle"}, "", 2, 1, false},
      {"'.' without check_bill", false, {{VK_DELETE, true}}, {}, "", 2, 1, false, &oper.check_bill},
      {"Enter closes", false, {{13, false}}, {}, "", 2, 1, true},
      {"'/' closes", false, {{111, true}}, {}, "", 2, 1, true},
      {"Esc leaves for the map", false, {{27, false}}, {}, "", 1, 0, true},
      {"F1: no help text", false, {{49, true}, {28, false}}, {}, "", 2, 1, false},
      {"Delete hands over when paying", true, {{VK_DELETE, true}}, {"handover"}, "", 2, 1, false},
      {"'.' without cashed when paying", true, {{46, false}}, {}, "", 2, 1, false, &oper.cashed},
      {"digits do nothing when paying", true, {{49, true}}, {}, "", 2, 1, false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    Lines(2);
    Bill({{"bill_no", c.paying ? "00012" : ""}, {"work_no", ""}});
    for (auto* r : kRights) *r = 1;
    if (c.withoutRight) *c.withoutRight = 0;
    // cash_mode follows paying, and paying bills carry bill number 00012.
    oper.cash_mode = c.paying ? 1 : 0;
    menu_level = 2;
    menu_step = 1;
    const Outcome o = Drive([&](CRvw& view) {
      for (auto [key, keyboard] : c.keys) view.HandleKey(key, keyboard ? TRUE : FALSE);
    });
    ExpectSame(o, {c.ran, c.level, c.step, c.closed, c.message});
  }
}

TEST_F(RvwCommandsTest, UnsentLinesStopTheSettleKey) {
  // A single unsent line is enough to stop the settle key.
  Line({{"sent", 0}});
  const Outcome o = Drive([](CRvw& view) { view.HandleKey(VK_DELETE, TRUE); });
  EXPECT_TRUE(o.ran.empty());
  // The same message the settle soft key shows for unsent lines.
  EXPECT_EQ(o.message, "存在未送单食品,不能结帐!");
}

// ---- swipes ----

TEST_F(RvwCommandsTest, SwipesLogTheCardsOperatorIn) {
  struct Case {
    const char* name;
    std::string keys;
    bool loggedIn;
  } cases[] = {
      {"';', digits and an end", "9000000004", true},
      {"no digits in the first 30", std::string(30, 'A') + "9000000004", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines(1);
    // Logged out with no user number, on the bill pages.
    oper.logged_in = 0;
    user_no = "";
    menu_level = 2;
    menu_step = 1;
    CRvw view;
    // The card's characters are fed before Run, for the running view to read.
    rmstest::SwipeCard(c.keys);
    Run(view);
    const bool closed = view.closed();
    // A swipe that logs its operator in also closes the view and leaves cash_mode at 0.
    EXPECT_EQ(closed, c.loggedIn);
    EXPECT_EQ(oper.logged_in.load(), c.loggedIn ? 1 : 0);
    EXPECT_EQ(user_no.Get(), c.loggedIn ? "0000100004" : "");
    EXPECT_EQ(oper.cash_mode.load(), 0);
  }
}

// ---- kitchen remarks ----

TEST_F(RvwCommandsTest, KitchenRemarksMarkTheSelectedOrEveryUnsentLine) {
  struct Case {
    int choice;
    const char* no;
    const char* name;
  } cases[] = {
      {1, "1", "叫起"}, {2, "1", "叫起"}, {3, "", ""},     {4, "", ""},     {5, "4", "加辣分两席"},
      {6, "4", "加辣分两席"}, {7, "3", "免做"}, {8, "3", "免做"}, {9, "5", "多席"}, {10, "5", "多席"},
      {11, "7", "加辣"}, {0, "7", "加辣"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    // The leading blank is trimmed when read back, so the remark compares as "加辣".
    const std::vector<Value> memo = {{"memo_no", "7"}, {"memo_nm", " 加辣"}};
    Line(memo);  // sent
    std::vector<Value> unsent = memo;
    unsent.push_back({"sent", 0});
    const int selected = Line(unsent);
    Line(unsent);
    CRvw view;
    view.set_selected_line(selected);
    view.ApplyRemark(c.choice);
    const bool every = c.choice >= 1 && c.choice <= 10 && c.choice % 2 == 0;
    const bool one = c.choice >= 1 && c.choice <= 10;
    CMemDbf t;
    t.Attach(&images.cur_food);
    const auto at = [&](int n, const char* f) {
      t.Go(n);
      return fieldtext::Trim(t.GetString(f, false));
    };
    // The sent line keeps its remark for every choice.
    EXPECT_EQ(at(1, "memo_no"), "7");
    EXPECT_EQ(at(1, "memo_nm"), "加辣");
    EXPECT_EQ(at(2, "memo_no"), one ? c.no : "7");
    EXPECT_EQ(at(2, "memo_nm"), one ? c.name : "加辣");
    EXPECT_EQ(at(3, "memo_no"), every ? c.no : "7");
    EXPECT_EQ(at(3, "memo_nm"), every ? c.name : "加辣");
  }
}

// The remark key asks on its numbered page; the choice typed there marks the lines.
TEST_F(RvwCommandsTest, RemarkKeyAsksAndMarksEveryUnsentLine) {
  Line();
  Line({{"sent", 0}});
  Line({{"sent", 0}});
  CRvw view;
  int mode = 0;
  // The press opens the numbered prompt; the next call reads its mode while it is on top, 0 when
  // none is.
  h::Call([&] { Press(view, "MEMO"); });
  h::Call([&] {
    if (auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top())) mode = d->prompt_mode;
  });
  // Choice 2, an even one, marks every unsent line.
  h::Key('2');
  h::Call([&] { view.EndDialog(IDCANCEL); });
  Run(view);
  EXPECT_EQ(mode, 26);
  CMemDbf t;
  t.Attach(&images.cur_food);
  Names names;
  for (t.GoTop(); !t.IsEof(); t.Skip(1)) names.push_back(fieldtext::Trim(t.GetString("memo_nm", false)));
  // The first line was sent and keeps its empty remark.
  EXPECT_EQ(names, (Names{"", "叫起", "叫起"}));
}

// The kitchen calls change the room's order file; the view then shows the file's lines.
TEST_F(RvwCommandsTest, KitchenCallReadsTheOrderLinesAgain) {
  CProc files;
  ASSERT_EQ(files.CreateRoomFiles("A01"), 0);
  Lines(2);
  // Seeds the room's food file with the image so the hook has a record to change.
  ASSERT_EQ(CProc::SaveFileImage(&images.cur_food, RoomFoodPath()), 0);
  // The kitchen call is only noted; the hook stands in for it by writing sent 4 into the file's
  // first record.
  Drive([](CRvw& view) { Press(view, "CALL"); }, {},
        [&](const std::string& name) {
          if (name != "kitchen call") return;
          CDbf file;  // what a hold on the line does to the room's file
          ASSERT_EQ(file.Open(RoomFoodPath()), 0);
          file.GoTop();
          file.Go(1);
          file.SetInt("sent", 4);
          file.Close();
        });
  CMemDbf t;
  t.Attach(&images.cur_food);
  t.GoTop();
  // The image shows 4, so the view read the lines back from the file after the call.
  EXPECT_EQ(t.GetInt("sent"), 4);
}

// "分两席" after a remark that fills the field is cut without half a character.
TEST_F(RvwCommandsTest, TwoSittingsRemarkIsCutOnACharacter) {
  CMemDbf t;
  t.Attach(&images.cur_food);
  const int line = Line({{"sent", 0}});
  t.Go(line);
  t.FindField("memo_nm");
  const size_t width = static_cast<size_t>(t.FieldLength());
  // One byte short of the field, in double-byte characters and a blank.
  std::string long_text;
  while (long_text.size() + 2 <= width - 1) long_text += "辣";
  if (long_text.size() < width - 1) long_text += " ";
  long_text = "x" + long_text.substr(0, width - 2);
  t.SetString("memo_nm", long_text);
  CRvw view;
  view.set_selected_line(line);
  view.ApplyRemark(5);
  t.Go(line);
  const std::string got = t.GetString("memo_nm", false);
  size_t at = 0;
  while (at < got.size()) at += fieldtext::IsGbkLead(static_cast<unsigned char>(got[at])) ? 2 : 1;
  EXPECT_EQ(at, got.size()) << "half a character at the end";
  // The cut text still fills the field to its full width.
  EXPECT_EQ(got.size(), width);
}

// ---- sending ----

TEST_F(RvwCommandsTest, SendPrintsTheOrderAndLeavesForTheMap) {
  {
    CProc catalogue;
    // Loads the tables through a CProc that lives only in this block.
    catalogue.LoadAllTables();
  }
  CProc files;
  ASSERT_EQ(files.CreateRoomFiles("A01"), 0);
  prn_path = "Y:\\zovur\\print";
  std::string printed;
  // Counts the .KUV files under the print path, skipping names that start with '.', and gathers
  // their text into printed.
  const auto jobs = [&] {
    int n = 0;
    printed.clear();
    const std::string root = shop.Local(prn_path.Get());
    if (!std::filesystem::exists(root)) return 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".KUV" && e.path().filename().string()[0] != '.') {
        ++n;
        printed += ReadTextFile(e.path().string());
      }
    return n;
  };
  // Counted before any send, to compare with the count after the last case.
  const int jobsBefore = jobs();
  images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
  // One unsent line with print and kind numbers; the bill's reason note has blanks around it.
  Line({{"sent", 0}, {"no", "00000001"}, {"print_no", "01"}, {"kind_no", "01"}});
  Bill({{"reasonname", "  生日宴  "}});
  struct Case {
    const char* name;
    int held;
    bool feelFile;
    int level, step;
    bool closed;
    const char* message;
  } cases[] = {
      {"without the hold", 0, true, 2, 1, false, "文件没有锁定!"},
      {"a room file missing", 1, false, 2, 1, false, "打开文件失败!"},
      {"with the hold", 1, true, 1, 1, true, ""},
  };
  const std::string feelFile = shop.Local("Y:\\zovur\\tmp\\feel\\feelA01.KUV");
  // Kept so the feel file can be written back after the case that removes it.
  const std::string feelBytes = ReadTextFile(feelFile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the hold the send reports the file as not locked; without the feel file it fails to
    // open; with both it leaves for level 1.
    hold_held = c.held;
    if (c.feelFile) WriteTextFile(feelFile, feelBytes);
    else std::filesystem::remove(feelFile);
    menu_level = 2;
    menu_step = 1;
    // Send runs for real, not only noted.
    const Outcome o = PressKey("SEND", -1, {"send"});
    EXPECT_EQ(o.level, c.level);
    EXPECT_EQ(o.step, c.step);
    EXPECT_EQ(o.closed, c.closed);
    EXPECT_EQ(o.message, c.message);
  }
  CMemDbf t;
  t.Attach(&images.cur_food);
  t.GoTop();
  // After the successful send the line's sent is 3 in the image and in the room's file, and a new
  // print job carries the bill's note.
  EXPECT_EQ(t.GetInt("sent"), 3);
  EXPECT_EQ(Column(RoomFoodPath(), "sent"), Names{"3"});
  EXPECT_GT(jobs(), jobsBefore);
  EXPECT_NE(printed.find("生日宴"), std::string::npos) << "the bill's note on the order ticket";
}

}  // namespace
}  // namespace rvwtest
