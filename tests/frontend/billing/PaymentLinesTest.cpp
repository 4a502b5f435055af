// Payment lines of the bill view: balancing against the bill, and the entry of a line
// through the prompts on the headless screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/billing/Payments.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/shell/Login.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/billing/RvwFixture.h"

namespace rvwtest {
namespace {

// A line to put in images.cur_pay: tips is written to have_tips, and a non-empty card sets
// have_card to 1 and goes to pay_id.
struct PayLine {
  std::string pay_no;
  int tips;  // have_tips
  int64_t rate, sum, money;
  std::string card;
  PayLine(std::string no, int t, int64_t r, int64_t s, int64_t m, std::string c = "")
      : pay_no(std::move(no)), tips(t), rate(r), sum(s), money(m), card(std::move(c)) {}
};

// The lines as pay_no:pay_sum/pay_money[#card].
std::vector<std::string> PayLines() {
  // Walks cur_pay in record order and renders each line as pay_no:pay_sum/pay_money, for example
  // "4001:4000/4000#6222"; the "#card" suffix is added only when pay_id is not empty.
  std::vector<std::string> out;
  CMemDbf t;
  t.Attach(&images.cur_pay);
  // The GetCount guard lets an empty table yield an empty vector without reading any record.
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) {
    std::string s = t.GetString("pay_no") + ":" + std::to_string(t.GetMoney("pay_sum")) + "/" +
                    std::to_string(t.GetMoney("pay_money"));
    if (!t.GetString("pay_id").empty()) s += "#" + t.GetString("pay_id");
    out.push_back(s);
  }
  return out;
}

// Reads the field from the first record of cur_bill; each test writes a single bill through
// Bill().
int64_t BillMoney(const char* field) {
  CMemDbf t;
  t.Attach(&images.cur_bill);
  t.GoTop();
  return t.GetMoney(field);
}

class PaymentLinesTest : public RvwTest {
 protected:
  // Every line is tied to bill 00042, the bill_no each test writes with Bill(), and pay_namc
  // simply repeats the pay_no.
  static void Add(const PayLine& l) {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    t.AppendBlank();
    Put(t, {{"bill_no", "00042"}, {"pay_no", l.pay_no}, {"pay_namc", l.pay_no}, {"pay_rate", l.rate},
            {"pay_sum", l.sum}, {"pay_money", l.money}, {"have_tips", l.tips},
            {"have_card", l.card.empty() ? 0 : 1}, {"pay_id", l.card}});
  }
  // A method of payment.KUV put in the screen's image.
  static void Method(const char* no, const char* namc, int64_t rate, int card, int cardLen, int tips) {
    // Appends a method to images.payment with pay_name equal to pay_namc; rate is in
    // ten-thousandths, so 8000 is 0.80 and 10000 is par.
    CMemDbf t;
    t.Attach(&images.payment);
    t.AppendBlank();
    Put(t, {{"pay_no", no}, {"pay_namc", namc}, {"pay_name", namc}, {"pay_rate", rate}, {"have_card", card},
            {"card_len", cardLen}, {"have_tips", tips}});
  }
};

// One step of a prompt script: typed keys, then Enter or Esc.
void Type(const std::string& keys, bool enter = true) {
  // The keys are queued before Enter or Esc and play out when the next prompt opens.
  for (char k : keys) h::Key(static_cast<UINT>(k));
  h::Key(enter ? VK_RETURN : VK_ESCAPE);
}

// The prompts that opened, as mode:limit (the limit is the default of the amount).
void Watch(std::vector<std::string>* seen) {
  // Runs when its turn comes on the screen and records the topmost CLogin as "mode:limit", for
  // example "5:10000"; if the top window is not a CLogin, nothing is pushed.
  h::Call([seen] {
    if (auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top()))
      seen->push_back(std::to_string(d->prompt_mode) + ":" + std::to_string(d->input_limit));
  });
}

// Every case checks each line, pay_sum and tips; in every case the lines add up to the
// bill and pay_sum less tips is the bill.
TEST_F(PaymentLinesTest, BalancingGivesChangeOrFillsTheRest) {
  // Rates are in ten-thousandths, so 10000 is 1.00, and have_tips 1 marks a tender whose
  // over-payment may become tips.
  const PayLine cash15000{"1001", 1, 10000, 15000, 15000};
  struct Case {
    const char* name;
    int64_t bill;
    std::vector<PayLine> lines;
    std::vector<std::string> after;
    int64_t pay_sum, tips;
  } cases[] = {
      {"cash over the bill is cut", 10000, {cash15000}, {"1001:15000/10000"}, 10000, 0},
      {"card and cash short of the bill merge", 10000, {{"4001", 0, 10000, 5000, 5000}, {"1001", 1, 10000, 8000, 8000}},
       {"4001:5000/5000", "1001:8000/8000", "1001:-3000/-3000"}, 13000, 3000},
      {"card and cash over the bill alone", 10000, {{"4001", 0, 10000, 6000, 6000}, {"1001", 1, 10000, 20000, 20000}},
       {"4001:6000/6000", "1001:20000/20000", "1001:-16000/-16000"}, 26000, 16000},
      {"card alone short: the rest in cash", 10000, {{"4001", 0, 10000, 4000, 4000}},
       {"4001:4000/4000", "1001:6000/6000"}, 10000, 0},
      {"cash alone short: the rest in cash", 10000, {{"1001", 1, 10000, 6000, 6000}},
       {"1001:6000/6000", "1001:4000/4000"}, 10000, 0},
      {"a cut line is whole again", 10000, {{"1001", 1, 10000, 6000, 1000}, {"4001", 0, 10000, 2000, 2000}},
       {"1001:6000/6000", "4001:2000/2000", "1001:2000/2000"}, 10000, 0},
      {"two cash lines over: the first cut", 10000, {{"1001", 1, 10000, 4000, 4000}, {"1002", 1, 10000, 9000, 9000}},
       {"1001:4000/1000", "1002:9000/9000"}, 10000, 0},
      {"two cash lines over: the first removed", 10000,
       {{"1001", 1, 10000, 1000, 1000}, {"1002", 1, 10000, 12000, 12000}}, {"1002:12000/10000"}, 10000, 0},
      {"foreign change-giving money", 10000, {{"1002", 1, 9200, 12000, 1}}, {"1002:12000/10000"}, 10000, 0},
      {"a rate above par", 10000, {{"1003", 1, 71000, 2000, 1}}, {"1003:2000/10000"}, 10000, 0},
      {"a line of 0 is zeroed", 10000, {{"4001", 0, 10000, 300, 0}, {"4002", 0, 10000, 10000, 10000}},
       {"4001:0/0", "4002:10000/10000"}, 10000, 0},
      {"a negative line is zeroed", 10000, {{"1001", 0, 10000, -3000, -3000}, {"4001", 0, 10000, 10000, 10000}},
       {"1001:0/0", "4001:10000/10000"}, 10000, 0},
      {"mixed under the bill", 10000, {{"4001", 0, 10000, 3000, 3000}, {"1002", 1, 9200, 5000, 4600}},
       {"4001:3000/3000", "1002:5000/4600", "1001:2400/2400"}, 10000, 0},
      {"mixed over the bill", 10000, {{"4001", 0, 10000, 3000, 3000}, {"1001", 1, 10000, 12000, 12000}},
       {"4001:3000/3000", "1001:12000/12000", "1001:-5000/-5000"}, 15000, 5000},
      {"nothing paid", 10000, {}, {"1001:10000/10000"}, 10000, 0},
      {"exactly paid in cash", 10000, {{"1001", 1, 10000, 10000, 10000}}, {"1001:10000/10000"}, 10000, 0},
      {"products beyond 32 bits", 6000000000, {{"1003", 1, 71000, 900000000, 1}},
       {"1003:900000000/6000000000"}, 6000000000, 0},
  };
  // Worked case "card and cash short of the bill merge": 5000 + 8000 = 13000 against a bill of
  // 10000, so a -3000 cash line is appended, pay_sum is 13000 and tips is 3000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemDbf pay;
    pay.Attach(&images.cur_pay);
    // Each case starts from an empty cur_pay and a freshly written bill, so lines from the
    // previous case cannot leak in.
    pay.Zap();
    Bill({{"bill_no", "00042"}, {"bill_sum", c.bill}, {"pay_sum", 0}, {"tips", 0}});
    for (const PayLine& l : c.lines) Add(l);
    CRvw view;
    view.BalancePayments();
    EXPECT_EQ(PayLines(), c.after);
    EXPECT_EQ(BillMoney("pay_sum"), c.pay_sum);
    EXPECT_EQ(BillMoney("tips"), c.tips);
    int64_t total = 0;
    // Refreshed after the balancing so the walk below covers the lines BalancePayments appended.
    pay.Refresh();
    // The money column must add up to the bill; for "mixed over the bill" that is 3000 + 12000 -
    // 5000 = 10000.
    for (pay.GoTop(); !pay.IsEof(); pay.Skip(1)) total += pay.GetMoney("pay_money");
    EXPECT_EQ(total, c.bill);
    // pay_sum less tips is the bill, for example 15000 - 5000 in the mixed over-payment case.
    EXPECT_EQ(BillMoney("pay_sum") - BillMoney("tips"), c.bill);
  }
}

// Payments entered through the keys' prompts as the payment page runs them (system lines
// dropped, the line entered, the lines balanced): each line credits what its tender is
// worth, the rest stands on a default cash line the next method replaces, change due on a
// cut line is printed beside it, and the receipt tells what was handed over.
TEST_F(PaymentLinesTest, EachLineCreditsWhatItsTenderIsWorth) {
  struct Entry {
    const char* method;
    const char* card;  // typed at the card prompt of a card key ("" for a plain method)
    const char* amount;
  };
  struct Case {
    const char* name;
    int64_t bill;
    std::vector<Entry> entries;
    // Each proposal is the default of the amount prompt as "mode:limit"; for the 1002 case, 1980 /
    // 0.92 ≈ 2152.
    std::vector<std::string> proposals;  // the amount prompts' defaults
    std::vector<std::string> after;
    std::vector<std::string> receipt;    // the payment part of the 埋脚单
  } cases[] = {
      {"cash short alone", 10000, {{"1001", "", "60"}}, {"5:10000"}, {"1001:6000/6000", "1001:4000/4000"},
       {" 17 1人民币  :       60.00", " 17 1人民币  :       40.00"}},
      {"cash short then a card for the rest", 10000, {{"1001", "", "60"}, {"4001", "6222", ""}},
       {"5:10000", "5:4000"}, {"1001:6000/6000", "4001:4000/4000#6222"},
       {" 17 1人民币  :       60.00", " 17 1银联卡  :       40.00", " 17 1        6222"}},
      {"a foreign change-giving amount short", 1980, {{"1002", "", "21"}}, {"5:2152"},
       {"1002:2100/1932", "1001:48/48"},
       {" 17 1港币    :       21.00", " 17 1x     0.92=     19.32", " 17 1人民币  :        0.48"}},
      {"over-payment is cut and its change shown", 6000, {{"1001", "", "100"}}, {"5:6000"}, {"1001:10000/6000"},
       {" 17 1人民币  :      100.00", " 17 1x     1.00=     60.00", " 17 1找    零:       40.00"}},
      {"nothing typed", 10000, {{"1001", "", "0"}}, {"5:10000"}, {"1001:10000/10000"},
       {" 17 1人民币  :      100.00"}},
  };
  // Loads the demo print layout into the bill buffer so the receipt rows take the demo's format.
  images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
  // The rounding unit and the add are saved here, then set to 1 and 0 so amounts stay exact to the
  // cent; they are restored after the loop.
  const int unit = round_amt.load(), add = round_add.load();
  round_amt = 1;
  round_add = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMemDbf pay;
    pay.Attach(&images.cur_pay);
    pay.Zap();
    Bill({{"bill_no", "00042"}, {"bill_sum", c.bill}, {"pay_sum", 0}, {"tips", 0}, {"tail", 0}});
    std::vector<std::string> proposals;
    CRvw view;
    for (const Entry& e : c.entries) {
      h::Use();
      // A non-empty card string marks a card key, so the card is typed first and Watch then
      // records the amount prompt that follows it.
      const bool card = e.card[0] != 0;
      if (card) Type(e.card);
      Watch(&proposals);
      Type(e.amount);
      CMemDbf lines;
      lines.Attach(&images.cur_pay);
      // System lines are dropped before each entry, as the payment page does; for example, the
      // default 1001:4000 line left by a 60.00 cash payment is removed, so the card that follows
      // gets 4000 as its proposal and takes its place.
      payments::DropSystemLines(lines);
      // Card entries go through AddPayment and plain ones through AddPaymentByChoice, and every
      // entry is balanced right after it is added.
      if (card) view.AddPayment(e.method);
      else view.AddPaymentByChoice(e.method);
      view.BalancePayments();
    }
    EXPECT_EQ(proposals, c.proposals);
    EXPECT_EQ(PayLines(), c.after);
    EXPECT_EQ(BillMoney("pay_sum"), c.bill);
    EXPECT_EQ(BillMoney("tips"), 0);

    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    pay.Refresh();
    CProc proc;
    // Writes the receipt into the bill print buffer, which is read back below.
    payments::BuildReceipt(proc, bill, pay, printline::BillPrintBuffer());
    std::vector<std::string> lines;
    bool within = false;
    CMemDbf printed;
    printed.Attach(&printline::BillPrintBuffer());
    // Only the rows after the one holding 帐单金额 are kept, up to the next dashed row, with trailing
    // spaces trimmed; for the 1002 case the rows show 21.00 × 0.92 = 19.32 plus 0.48 in cash,
    // which makes the bill of 19.80.
    for (printed.GoTop(); printed.GetCount() > 0 && !printed.IsEof(); printed.Skip(1)) {
      std::string r = printed.ReadRecords(1);
      while (!r.empty() && r.back() == ' ') r.pop_back();
      if (r.find("帐单金额") != std::string::npos) within = true;
      else if (r.find("-----") != std::string::npos) within = false;
      else if (within) lines.push_back(r);
    }
    EXPECT_EQ(lines, c.receipt);
  }
  // Puts back the rounding settings so later tests see the values they had before.
  round_amt = unit;
  round_add = add;
}

// The change line is stamped as a line of the default cash method by this station.
TEST_F(PaymentLinesTest, TheChangeLineCarriesTheCashMethodAndTheStamp) {
  // The station number is expected to appear as the work_no of the change line.
  station_no = "0007";
  Bill({{"bill_no", "00042"}, {"bill_sum", 10000}});
  // A card of 12000 against a bill of 10000 makes the balancing append a change line, which
  // GoBottom then reads.
  Add({"4001", 0, 10000, 12000, 12000});
  CRvw view;
  view.BalancePayments();
  CMemDbf t;
  t.Attach(&images.cur_pay);
  t.GoBottom();
  EXPECT_EQ(t.GetString("pay_namc"), "人民币");
  EXPECT_EQ(t.GetString("pay_name"), "RMB");
  EXPECT_EQ(t.GetString("pay_mode"), "1");
  EXPECT_EQ(t.GetMoney("pay_rate"), 10000);
  EXPECT_EQ(t.GetString("bill_no"), "00042");
  EXPECT_EQ(t.GetString("room_no"), "A01");
  EXPECT_EQ(t.GetString("work_no"), "0007");
  EXPECT_EQ(t.GetString("user_no"), "0000100001");
  // Only the length of the stamp is checked, since its value changes with the clock.
  EXPECT_EQ(t.GetString("pay_time").size(), 8u);
}

TEST_F(PaymentLinesTest, EntryThroughThePrompts) {
  // 9001 pays at 0.80, so typing 125 credits 12500 × 0.80 = 10000, while 9002 has a rate of 0 and
  // must be refused with a message prompt (mode 91).
  Method("9001", "外币", 8000, 0, 0, 1);
  Method("9002", "坏汇率", 0, 0, 0, 1);
  struct Case {
    const char* name;
    int64_t bill, tail;
    std::vector<PayLine> before;
    bool byChoice;  // AddPaymentByChoice, else AddPayment
    const char* method;
    std::function<void(std::vector<std::string>*)> script;
    std::vector<std::string> prompts;
    std::vector<std::string> after;
  } cases[] = {
      {"at par, Enter on an empty entry", 12345, 0, {}, true, "1001", [](auto* s) { Watch(s); Type(""); },
       {"5:12345"}, {"1001:12300/" + std::to_string(CProc::RoundAmount(12300))}},
      {"a rate of 0.80", 10000, 0, {}, true, "9001", [](auto* s) { Watch(s); Type("125"); },
       {"5:12500"}, {"9001:12500/" + std::to_string(CProc::RoundAmount(10000))}},
      {"off par the tail is due too", 10000, 40, {}, true, "1002", [](auto* s) { Watch(s); Type("", false); },
       {"5:10913"}, {}},
      {"the card key adds no tail", 10000, 40, {}, false, "1002",
       [](auto* s) { Type("88"); Watch(s); Type("", false); }, {"5:10869"}, {}},
      {"the same method again replaces its line", 10000, 0, {{"1001", 1, 10000, 5000, 5000}}, true, "1001",
       [](auto*) { Type("30"); }, {}, {"1001:3000/3000"}},
      {"the same card replaces its line", 10000, 0, {{"4001", 0, 10000, 5000, 5000, "6222"}}, true, "4001",
       [](auto* s) { Watch(s); Type("6222"); Type("50"); }, {"14:16"}, {"4001:5000/5000#6222"}},
      {"another card adds a line", 10000, 0, {{"4001", 0, 10000, 5000, 5000, "6222"}}, true, "4001",
       [](auto*) { Type("6333"); Type("20"); }, {}, {"4001:5000/5000#6222", "4001:2000/2000#6333"}},
      {"the card key asks a card of a method without one", 10000, 0, {{"1002", 1, 9200, 1000, 920}}, false, "1002",
       [](auto* s) { Watch(s); Type("77"); Type("10"); }, {"14:0"},
       {"1002:1000/920", "1002:1000/" + std::to_string(CProc::RoundAmount(920)) + "#77"}},
      {"a cancelled card adds and removes nothing", 10000, 0, {{"4001", 0, 10000, 5000, 5000, "6222"}}, false,
       "4001", [](auto*) { Type("6222", false); }, {}, {"4001:5000/5000#6222"}},
      {"an amount of 0 adds nothing but the removal stays", 10000, 0, {{"1001", 1, 10000, 5000, 5000}}, true,
       "1001", [](auto*) { Type("0"); }, {}, {}},
      {"no method chosen adds nothing", 10000, 0, {}, true, "", [](auto*) {}, {}, {}},
      {"a method not in payment.KUV adds nothing", 10000, 0, {}, true, "7777", [](auto*) {}, {}, {}},
      {"a rate of 0 is refused with a message", 10000, 0, {}, true, "9002",
       [](auto* s) { Watch(s); Type(""); }, {"91:0"}, {}},
  };
  // Each case gets a fresh headless screen, an empty cur_pay, the bill with its tail and the lines
  // that stood before the entry.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    CMemDbf pay;
    pay.Attach(&images.cur_pay);
    pay.Zap();
    Bill({{"bill_no", "00042"}, {"bill_sum", c.bill}, {"tail", c.tail}});
    for (const PayLine& l : c.before) Add(l);
    std::vector<std::string> prompts;
    // The script queues keys and looks before the add call runs, and they play out as its prompts
    // open.
    c.script(&prompts);
    CRvw view;
    if (c.byChoice) view.AddPaymentByChoice(c.method);
    else view.AddPayment(c.method);
    // Cases that replace or add lines without a Watch expect no recorded prompts.
    EXPECT_EQ(prompts, c.prompts);
    EXPECT_EQ(PayLines(), c.after);
  }
}

// The typed amount is stored in cents, so "12.5" becomes 1250; Esc leaves the invoice as it stood.
TEST_F(PaymentLinesTest, TheInvoiceAmountIsKeptOrLeft) {
  struct Case {
    const char* keys;
    bool enter;
    int64_t invoice;
  } cases[] = {{"12.5", true, 1250}, {"0", true, 0}, {"99", false, 777}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    h::Use();
    // The invoice starts at 777 so the case that presses Esc shows the old value is kept.
    Bill({{"invoice", 777}});
    Type(c.keys, c.enter);
    CRvw view;
    view.EnterInvoiceAmount();
    EXPECT_EQ(BillMoney("invoice"), c.invoice);
  }
}

}  // namespace
}  // namespace rvwtest
