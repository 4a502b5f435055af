// The payment page: a bill taken up for payment and its refusals, the payment keys and
// their lines balanced against the bill, and the panel that shows them.
#include "frontend/service/Rooms.h"
#include "tests/frontend/cashier/CashFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace cashtest {
namespace {

class CashPayTest : public CashTest {
 public:
  void TearDown() override {
    hold_held = 0;
    CashTest::TearDown();
  }
  // The lines of the current-room pay image: "pay_no pay_sum pay_money[ card]".
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    CMemDbf pay;
    pay.Attach(&images.cur_pay);
    // GetCount() is tested before IsEof(), so an empty pay image yields an empty vector; each
    // record becomes one space-joined line, e.g. pay_no 1001, pay_sum 12000 and pay_money 10000
    // give "1001 12000 10000".
    for (pay.GoTop(); pay.GetCount() > 0 && !pay.IsEof(); pay.Skip(1)) {
      std::string line = pay.GetString("pay_no") + " " + std::to_string(pay.GetMoney("pay_sum")) + " " +
                         std::to_string(pay.GetMoney("pay_money"));
      // The card number is appended only when pay_id is set, so cash lines keep three fields and
      // card lines four.
      if (!pay.GetString("pay_id").empty()) line += " " + pay.GetString("pay_id");
      out.push_back(line);
    }
    return out;
  }
  // Reads a money field of the first record of the current-bill image; the tests call it for
  // pay_sum and tips while the payment page is still open.
  static int64_t BillField(const char* field) {
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    bill.GoTop();
    return bill.GetMoney(field);
  }
  // Overwrites pay_rate of one payment type in the payment image; the panel test's line of sum
  // 3700 at rate 15000 showing 55.50 reads this as a rate of 1.5000. The ASSERT, when the type is
  // missing, ends only this helper, not the test.
  static void SetRate(const char* payNo, int rate) {
    CMemDbf m;
    m.Attach(&images.payment);
    ASSERT_EQ(m.LocateFirst("pay_no", '=', payNo), 0);
    m.SetMoney("pay_rate", rate);
  }
  // Takes up the selected bill with the 1 key; the table-lock thread's hold raised.
  static void TakeUp() {
    h::Key('1');
    // Raised inside h::Call so it happens in queue order after the take-up key; until then payment
    // keys do nothing, as PaymentKeysWaitForTheRoomHold shows.
    h::Call([] { hold_held = 1; });
  }
};

// One payment entry: the key, the card number (none when empty), the amount in whole
// units ("" takes the proposed amount).
struct Entry {
  UINT key;
  // Must point to a string, empty for no card, never null: Enter reads its first byte.
  const char* card;
  const char* amount;
};

// Presses the payment key, types and confirms a card number when one is given, records the amount
// the prompt proposes, then types the amount; an empty amount sends Return alone and so takes the
// proposal.
void Enter(const Entry& e, std::vector<std::string>* proposed) {
  h::Key(e.key);
  if (e.card[0] != 0) {
    TypeKeys(e.card);
    h::Key(VK_RETURN);
  }
  // The prompt's page shows the proposed amount in its first caption.
  h::Call([proposed] {
    // The proposal is the text after the first "|||" up to the next '|', trimmed; text without the
    // marker is recorded whole. With no closing '|', find gives npos and substr takes the rest of
    // the text.
    const std::string text = PromptText();
    const size_t at = text.find("|||");
    proposed->push_back(at == std::string::npos ? text : fieldtext::Trim(text.substr(at + 3, text.find('|', at + 3) - at - 3)));
  });
  TypeKeys(e.amount);
  h::Key(VK_RETURN);
}

// Each case starts from a fresh payment image and bill log, takes up bill 00001, makes its entries
// and snapshots the pay lines and bill fields while the page is open. Worked case: card 50 and
// cash 120 against 100.00 hand over 170.00, so pay_sum is 17000 and the 7000 over becomes a -7000
// cash line and tips 7000.
TEST_F(CashPayTest, EntriesAndBalancing) {
  struct Case {
    const char* name;
    int64_t bill_sum;
    std::vector<Entry> entries;
    std::vector<std::string> proposed;  // the amount each entry proposes
    std::vector<std::string> lines;
    int64_t pay_sum, tips;
    // Defaults to doing nothing; only the foreign-card cases set a rate, after the image reload
    // and before the bill is made.
    std::function<void()> setup = [] {};
  };
  // In the foreign cases the closing cash line is what pay_money falls short of the bill: 10000 -
  // 9940 = 60, 10000 - 9900 = 100 and 300000 - 299620 = 380; at rate 15000, a pay_sum of 6600
  // converts to 9900.
  const std::vector<Case> cases = {
      {"cash over the bill is cut to it", 10000, {{'1', "", "120"}}, {"100.00"}, {"1001 12000 10000"}, 10000, 0},
      {"card 50 and cash 120: change, and pay_sum keeps what was handed over",
       10000, {{'4', "8800000001", "50"}, {'1', "", "120"}}, {"100.00", "50.00"},
       {"2001 5000 5000 8800000001", "1001 12000 12000", "1001 -7000 -7000"}, 17000, 7000},
      {"a short card payment gets the rest in cash", 10000, {{'8', "", "30"}}, {"100.00"},
       {"5001 3000 3000", "1001 7000 7000"}, 10000, 0},
      {"short cash alone credits what it is, the rest in cash", 10000, {{'1', "", "60"}}, {"100.00"},
       {"1001 6000 6000", "1001 4000 4000"}, 10000, 0},
      {"short cash then a card offered the rest", 10000, {{'1', "", "60"}, {'6', "111", ""}}, {"100.00", "40.00"},
       {"1001 6000 6000", "4001 4000 4000 111"}, 10000, 0},
      {"a second cash entry replaces the first; the rest line never counts as paid",
       10000, {{'8', "", "30"}, {'1', "", "50"}, {'1', "", "80"}}, {"100.00", "70.00", "70.00"},
       {"5001 3000 3000", "1001 8000 8000", "1001 -1000 -1000"}, 11000, 1000},
      {"the same card replaces its line, another card adds one",
       10000, {{'6', "111", "30"}, {'6', "111", "40"}, {'6', "222", "20"}}, {"100.00", "100.00", "60.00"},
       {"4001 4000 4000 111", "4001 2000 2000 222", "1001 4000 4000"}, 10000, 0},
      {"a foreign rate proposes a truncated amount; what it falls short is paid in cash", 10000, {{'2', "", ""}},
       {"108.69"}, {"1002 10800 9940", "1001 60 60"}, 10000, 0},
      {"a foreign card without the tail", 10000, {{'6', "333", ""}}, {"66.66"},
       {"4001 6600 9900 333", "1001 100 100"}, 10000, 0, [] { SetRate("4001", 15000); }},
      {"a foreign card with the tail", 10000, {{'7', "444", ""}}, {"66.86"},
       {"4002 6600 9900 444", "1001 100 100"}, 10000, 0, [] { SetRate("4002", 15000); }},
      {"3,000.00 in US dollars", 300000, {{'3', "", ""}}, {"422.53"}, {"1003 42200 299620", "1001 380 380"}, 300000,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The payment image is reloaded from payment.KUV for each case, so a rate that SetRate changed
    // in one case does not reach the next.
    ASSERT_EQ(CProc::LoadFileImage(&images.payment, "Y:\\zovur\\work\\payment.KUV", 0), 0);
    c.setup();
    EmptyLog(kBillLog);
    // Each bill carries a tail of 30; at the same rate of 15000, key '7' proposes 66.86 where key
    // '6' proposes 66.66.
    AddBill(1, {{"bill_sum", c.bill_sum}, {"tail", 30}});
    CCash cash;
    std::vector<std::string> proposed, lines;
    int64_t paySum = -1, tips = -1;
    int page = 0;
    h::Use();
    TakeUp();
    for (const Entry& e : c.entries) Enter(e, &proposed);
    // Read before Escape, so the values are those of the open payment page.
    h::Call([&] {
      page = cash.page();
      lines = Lines();
      paySum = BillField("pay_sum");
      tips = BillField("tips");
    });
    h::Key(VK_ESCAPE);
    Run(cash);
    // Lowered between cases as well, since TearDown runs only once, after the whole loop.
    hold_held = 0;
    EXPECT_EQ(page, CCash::kPayPage);
    EXPECT_EQ(proposed, c.proposed);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(paySum, c.pay_sum);
    EXPECT_EQ(tips, c.tips);
  }
}

// The first '1' takes up the bill; the second, with no hold, opens no prompt, so the recorded text
// is empty; once the hold is raised the same key opens prompt mode 5.
TEST_F(CashPayTest, PaymentKeysWaitForTheRoomHold) {
  AddBill(1, {});
  CCash cash;
  std::vector<std::string> prompts;
  h::Use();
  h::Key('1');
  h::Key('1');  // no hold yet: nothing
  h::Call([&] { prompts.push_back(GbkToUtf8(PromptText())); });
  h::Call([] { hold_held = 1; });
  h::Key('1');
  h::Call([&] { prompts.push_back(std::to_string(PromptMode())); });
  h::Key(VK_ESCAPE);
  h::Key(VK_ESCAPE);
  Run(cash);
  EXPECT_EQ(prompts, (std::vector<std::string>{"", "5"}));
}

TEST_F(CashPayTest, TakingUpABillIsRefused) {
  struct Case {
    const char* name;
    std::vector<Value> bill;
    int systemer;
    const char* message;  // "" when the payment page opens
  };
  const std::vector<Case> cases = {
      {"voided", {{"bill_mode", "1"}}, 0, "消单或补单不能付款!"},
      {"reversing entry", {{"bill_mode", "2"}}, 0, "消单或补单不能付款!"},
      {"ordinary with a void partner", {{"void_bill", "00002"}}, 0, "消单或补单不能付款!"},
      {"handed over with its shift", {{"no", 3}}, 0, "已转更不能付款!"},
      {"handed over, paid by the system user", {{"no", 3}}, 7, ""},
      {"ordinary", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLog(kBillLog);
    AddBill(1, c.bill);
    // A systemer of 7 lets a bill handed over with its shift be paid; the value is set afresh in
    // every case.
    oper.systemer = c.systemer;
    CCash cash;
    std::string message;
    int page = 0;
    h::Use();
    h::Key('1');
    h::Call([&] {
      message = PromptText();
      page = cash.page();
    });
    h::Key(VK_ESCAPE);
    Run(cash);
    EXPECT_NE(message.find(c.message), std::string::npos) << GbkToUtf8(message);
    // An empty message is found at position 0 by find, so for the cases that open the page only
    // the page check decides.
    EXPECT_EQ(page, c.message[0] ? CCash::kListPage : CCash::kPayPage);
  }
  // A bill with no record at the selection.
  EmptyLog(kBillLog);
  CCash cash;
  std::string message;
  h::Use();
  h::Key('1');
  h::Call([&] { message = PromptText(); });
  h::Key(VK_ESCAPE);
  Run(cash);
  EXPECT_NE(message.find("消单或补单不能付款!"), std::string::npos);
}

// A child process locks room A01 and holds it until told; the cashier is built only after
// held.Wait, so the lock is in place when '1' is pressed. The holder prompt appears, the page
// stays on the list and the current-bill image stays empty; Return dismisses the prompt.
TEST_F(CashPayTest, ARoomHeldElsewhereShowsItsHolderAndLoadsNothing) {
  AddBill(1, {});
  ProcessSignal held, done;
  ChildProcess other([&] {
    CProc p;
    if (p.LockRoom("A01") != 0) return 1;
    held.Send();
    done.Wait(20000);
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  CCash cash;
  int mode = 0, page = 0, billRecords = -1;
  h::Use();
  h::Key('1');
  h::Call([&] {
    mode = PromptMode();
    page = cash.page();
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    billRecords = bill.GetCount();
  });
  h::Key(VK_RETURN);
  Run(cash);
  // Released only after Run, so the lock lasts through the whole session; Wait then returns the
  // child's exit code.
  done.Send();
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(mode, 1);  // the holder prompt
  EXPECT_EQ(page, CCash::kListPage);
  EXPECT_EQ(billRecords, 0);
}

// The stored bill is taken up without entries. The paid amount 17050 is 55.00 + 55.50 + 60.00, the
// positive lines, and the -12.00 change line equals the tips of 1200; the line with zero sums
// counts as replaced and is not shown.
TEST_F(CashPayTest, PanelShowsHeadCardRateAndChangeLines) {
  feature.invoice = 1;
  AddBill(1, {{"bill_sum", 10000}, {"pay_sum", 17050}, {"tips", 1200}, {"invoice", 0}});
  AddPayLine("00001", "4001", "银联卡", 10000, 5500, 5500, "6222020000001234");
  AddPayLine("00001", "1002", "港币", 15000, 3700, 5550);
  AddPayLine("00001", "1001", "人民币", 10000, 6000, 6000);
  AddPayLine("00001", "1001", "人民币", 10000, -1200, -1200);
  AddPayLine("00001", "1001", "人民币", 10000, 0, 0);  // replaced earlier: not taken up
  CCash cash;
  std::vector<std::string> captions, cards;
  int64_t billAmount = 0, paid = 0;
  h::Use();
  h::Key('1');
  h::Call([&] {
    // Only areas coded CASH with a caption are collected, and cards is filled in step, so the card
    // number sits at index 3 beside the card line.
    for (int n = CCash::kCaption; n < CCash::kAreas; ++n) {
      if (cash.pay_area(n).code != "CASH" || cash.pay_area(n).caption.empty()) continue;
      captions.push_back(GbkToUtf8(cash.pay_area(n).caption));
      cards.push_back(cash.card_text(n));
    }
    billAmount = cash.bill_amount();
    paid = cash.paid_amount();
    h::SaveScreen(BinaryDir() + "/cash_payment_page.png");
  });
  h::Key(VK_ESCAPE);
  Run(cash);
  // Reset after Run rather than in TearDown, so it stays set for the whole session.
  feature.invoice = 0;
  const std::vector<std::string> want = {
      GbkToUtf8(" 单号:00001     房号:大厅1号             "),
      GbkToUtf8(" 帐单金额:     100.00 发票:      0.00"),
      GbkToUtf8(" 结帐员工:刘收银                  结帐时间:11:30:00"),
      GbkToUtf8(" 银联卡   :      55.00"),
      GbkToUtf8(" 港币     :      37.00*1.5000=55.50"),
      GbkToUtf8(" 人民币   :      60.00"),
      GbkToUtf8(" 找赎     :     -12.00"),
  };
  EXPECT_EQ(captions, want);
  EXPECT_EQ(cards, (std::vector<std::string>{"", "", "", "6222020000001234", "", "", ""}));
  EXPECT_EQ(billAmount, 10000);
  EXPECT_EQ(paid, 17050);
}

// Cash of 100 for a bill of 60.00: the line credits 60.00 and shows the change due
// beside it; no change line, tips 0.
TEST_F(CashPayTest, PanelShowsTheChangeDueBesideACutCashLine) {
  EmptyLog(kBillLog);
  AddBill(1, {{"bill_sum", 6000}});
  CCash cash;
  std::vector<std::string> proposed, captions, cards;
  int64_t tips = -1;
  h::Use();
  TakeUp();
  Enter({'1', "", "100"}, &proposed);
  h::Call([&] {
    for (int n = 53; n < CCash::kAreas; ++n) {
      if (cash.pay_area(n).code != "CASH" || cash.pay_area(n).caption.empty()) continue;
      captions.push_back(GbkToUtf8(cash.pay_area(n).caption));
      cards.push_back(GbkToUtf8(cash.card_text(n)));
    }
    tips = BillField("tips");
    h::SaveScreen(BinaryDir() + "/cash_payment_change.png");
  });
  h::Key(VK_ESCAPE);
  Run(cash);
  // Lowered before the checks, as between the cases of EntriesAndBalancing.
  hold_held = 0;
  EXPECT_EQ(captions, std::vector<std::string>{GbkToUtf8(" 人民币   :      60.00")});
  EXPECT_EQ(cards, std::vector<std::string>{GbkToUtf8("找零 40.00")});
  EXPECT_EQ(tips, 0);
}

}  // namespace
}  // namespace cashtest
