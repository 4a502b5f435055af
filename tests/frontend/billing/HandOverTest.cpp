// A settled bill taken up again from the day logs and handed over at the cash point:
// its lines back, the logs written, the receipt, the refusals, and a second station.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frontend/billing/PaymentClearing.h"
#include "frontend/billing/Payments.h"
#include "common/core/Clock.h"
#include "common/core/CodeList.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/shell/Login.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "tests/frontend/billing/RvwFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/LocalTime.h"
#include "tests/support/Process.h"

namespace rvwtest {
namespace {

// SetClockSource installs this moment in SetUp, so dates written into logs and receipts do not
// depend on when the tests run.
std::time_t FixedNow() { return LocalMoment(2026, 5, 20, 21, 7, 30); }

// These day logs are written directly by the tests to build settled bills. They are read back by
// FileRows.
const char* const kBillLog = "Y:\\zovur\\day\\bill_log.KUV";
const char* const kPayLog = "Y:\\zovur\\day\\pay_log.KUV";
const char* const kFoodLog = "Y:\\zovur\\day\\food_log.KUV";
const char* const kFeelLog = "Y:\\zovur\\day\\feel_log.KUV";

// Appends a record to a table file, fields as the fixture's values.
bool Append(const std::string& path, const std::vector<Value>& values) {
  // A Value with a number goes through SetMoney, otherwise through SetString. The first failing
  // set returns false and leaves the appended record as far as it got.
  CDbf t;
  if (t.Open(path) != 0) return false;
  t.AppendBlank();
  for (const Value& v : values)
    if (v.number ? !t.SetMoney(v.field, v.n) : !t.SetString(v.field, v.text)) return false;
  return true;
}

// Every record of a table file as field values joined by "/".
std::vector<std::string> FileRows(const std::string& path, const std::vector<std::string>& fields) {
  std::vector<std::string> out;
  CDbf t;
  // An unopenable file gives a single "<not opened>" row, so a comparison with an expected list
  // fails visibly instead of passing as empty. RecordCount is checked so that an empty table ends
  // the loop before IsEof is asked.
  if (t.Open(path) != 0) return {"<not opened>"};
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) {
    std::string row;
    for (const std::string& f : fields) row += (row.empty() ? "" : "/") + t.GetString(f);
    out.push_back(row);
  }
  return out;
}

// The prompts shown: mode and every caption of the page.
struct Prompt {
  int mode;
  std::string text;
};
void Watch(std::vector<Prompt>* seen) {
  // The look is queued on the headless script and runs only when a prompt takes it. If the window
  // on top is not a CLogin, the dynamic_cast yields null and nothing is recorded.
  h::Call([seen] {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return;
    Prompt p{d->prompt_mode, d->message_text + "|" + d->message_fill};
    // The text joins message_text, message_fill and every key caption with "|", so Showed can find
    // a value wherever the page put it.
    for (int i = 0; i < d->key_count; ++i) p.text += "|" + d->keys[i].caption;
    seen->push_back(p);
  });
}
bool Showed(const std::vector<Prompt>& seen, const std::string& text) {
  // A text matches when it is a substring of any recorded prompt, so a station number or a file
  // name is found inside longer captions.
  for (const Prompt& p : seen)
    if (p.text.find(text) != std::string::npos) return true;
  return false;
}

// The records of the bill print buffer, trailing blanks cut.
std::vector<std::string> Receipt() {
  std::vector<std::string> out;
  CMemDbf t;
  t.Attach(&printline::BillPrintBuffer());
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) {
    std::string r = t.ReadRecords(1);
    while (!r.empty() && r.back() == ' ') r.pop_back();
    out.push_back(r);
  }
  return out;
}

class HandOverTest : public RvwTest {
 protected:
  // The clock is fixed, period_no is 2 and operator 0000100002 刘收银 is logged in; these appear
  // later as the period, casher and cash_name in bill_log. Every printing flag is cleared so each
  // test turns on only its own. The bill buffer gets the printinf.csv layout. Room A01 gets its
  // files and status 5, which a hand-over turns into 1.
  void SetUp() override {
    RvwTest::SetUp();
    SetClockSource(FixedNow);
    prn_path = "Y:\\zovur\\print";
    area_list = "";
    period_no = 2;
    LogInOperator("0000100002", "刘收银");
    for (auto* f : {&feature.print, &feature.nobillno, &feature.sqn, &feature.invoice, &feature.addspace,
                    &feature.faster})
      *f = 0;
    payments::SetReopenedMark("");
    images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    CProc proc;
    ASSERT_EQ(proc.CreateRoomFiles("A01"), 0);
    ASSERT_EQ(proc.SetRoomStatus("A01", 5), 5);
  }
  void TearDown() override {
    // nullptr hands the clock back to its normal source. The flags are globals and are cleared
    // again here.
    SetClockSource(nullptr);
    for (auto* f : {&feature.print, &feature.nobillno, &feature.sqn, &feature.invoice, &feature.addspace,
                    &feature.faster})
      *f = 0;
    RvwTest::TearDown();
  }

  // A settled bill of room A01 in the logs: two order lines (after lines of another
  // bill when others > 0), one taste, remark as given.
  static void Settled(const std::string& no, int64_t sum, int remark, int others = 0,
                      const std::vector<Value>& extra = {}) {
    // When others > 0, that many lines of bill 00001 come first. With others 2, bill 00042's lines
    // are then records 3 and 4, which is what a remark of 2 points to. A line of bill 00099
    // follows them, so a reader must stop at the bill's own lines.
    for (int i = 0; i < others; ++i) ASSERT_TRUE(Append(kFoodLog, {{"bill_no", "00001"}, {"no", "X"}}));
    std::vector<Value> bill = {{"bill_no", no}, {"bill_mode", "0"}, {"room_no", "A01"}, {"room_name", "大厅1号"},
                               {"floor_no", "01"}, {"bill_date", "2026.05.20"}, {"bill_sum", sum},
                               {"remark", remark}};
    bill.insert(bill.end(), extra.begin(), extra.end());
    ASSERT_TRUE(Append(kBillLog, bill));
    ASSERT_TRUE(Append(kFoodLog, {{"bill_no", no}, {"no", "00000001"}, {"food_namc", "白切鸡"}}));
    ASSERT_TRUE(Append(kFoodLog, {{"bill_no", no}, {"no", "00000002"}, {"food_namc", "炒时蔬"}}));
    ASSERT_TRUE(Append(kFoodLog, {{"bill_no", "00099"}, {"no", "Y"}}));
    ASSERT_TRUE(Append(kFeelLog, {{"bill_no", no}, {"no", "00000001"}, {"feel_namc", "少辣"}}));
  }
  static void PayRow(const std::string& no, const char* payNo, int64_t sum) {
    // pay_rate 10000 is par, and pay_sum equals pay_money. These rows stand for what an earlier
    // hand-over wrote.
    ASSERT_TRUE(Append(kPayLog, {{"bill_no", no}, {"room_no", "A01"}, {"pay_no", payNo}, {"pay_rate", 10000},
                                 {"pay_sum", sum}, {"pay_money", sum}, {"pay_mode", "1"}}));
  }
  static std::vector<std::string> Column(TableImage& image, const char* field) {
    std::vector<std::string> out;
    CMemDbf t;
    t.Attach(&image);
    for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) out.push_back(t.GetString(field));
    return out;
  }
  // A line in the current-room payment image.
  static void Line(const char* payNo, const char* namc, int64_t rate, int64_t sum, int64_t money, int tips,
                   const char* card = "") {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    t.AppendBlank();
    // have_card is 1 only when a card number is given, and that number becomes pay_id. The rate
    // turns pay_sum into pay_money: in ReceiptsByTheStationsFlags, 12500 at rate 8000 gives 10000.
    Put(t, {{"bill_no", "00042"}, {"room_no", "A01"}, {"pay_no", payNo}, {"pay_namc", namc}, {"pay_name", namc},
            {"pay_rate", rate}, {"pay_sum", sum}, {"pay_money", money}, {"have_tips", tips},
            {"have_card", card[0] ? 1 : 0}, {"pay_id", card}});
  }
  static void ClearLines() {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    // Zap empties cur_pay, so only the lines the test adds are handed over.
    t.Zap();
  }
  // Takes the bill up and hands it over with the lines given, balanced first.
  void PayAndHandOver(const std::string& no, const std::function<void()>& lines, std::vector<Prompt>* seen = nullptr) {
    // menu_level is set to 1 first, so the assert to 2 proves the bill was taken up.
    // BalancePayments runs before SettleAtCashPoint. The prompt watch is queued last, so it sees
    // the hand-over's prompt.
    menu_level = 1;
    proc.OpenSettledBill(no);
    ASSERT_EQ(menu_level.load(), 2);
    ClearLines();
    lines();
    CRvw view;
    view.BalancePayments();
    if (seen) Watch(seen);
    view.SettleAtCashPoint();
  }
  CProc proc;
};

TEST_F(HandOverTest, TheBillsLinesComeBackWhereverTheRemarkPoints) {
  struct Case {
    const char* name;
    int remark, others;
  } cases[] = {{"remark right", 2, 2}, {"remark 0", 0, 2}, {"remark on another bill", 0, 3}};
  // All three cases must bring back the same two food lines and one taste. That holds whether
  // remark points at them (2), at the first record (0), or at a line of another bill (0 with three
  // others).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* log : {kBillLog, kFoodLog, kFeelLog, kPayLog}) {
      CDbf t;
      ASSERT_EQ(t.Open(log), 0);
      t.Zap();
    }
    Settled("00042", 10000, c.remark, c.others);
    PayRow("00042", "4001", 3000);
    // A pay row with pay_sum 0 does not come back; only 4001 appears in cur_pay.
    PayRow("00042", "1001", 0);
    menu_level = 1;
    proc.OpenSettledBill("00042");
    EXPECT_EQ(menu_level.load(), 2);
    EXPECT_EQ(menu_step.load(), 1);
    // The room number comes back padded to the field's width, as "A01 ".
    EXPECT_EQ(cur_room_no.Get(), "A01 ");
    EXPECT_EQ(Column(images.cur_bill, "bill_no"), std::vector<std::string>{"00042"});
    EXPECT_EQ(Column(images.cur_food, "no"), (std::vector<std::string>{"00000001", "00000002"}));
    EXPECT_EQ(Column(images.cur_feel, "feel_namc"), std::vector<std::string>{"少辣"});
    EXPECT_EQ(Column(images.cur_pay, "pay_no"), std::vector<std::string>{"4001"});
    // Taking a bill up leaves the room's status at 5; only the hand-over changes it.
    EXPECT_EQ(ReadroomField("A01", "status"), "5");
    proc.UnlockRoom();
  }
}

TEST_F(HandOverTest, AnUnknownBillChangesNothing) {
  Settled("00042", 10000, 0);
  menu_level = 1;
  proc.OpenSettledBill("00043");
  // menu_level still 1 means nothing was taken up for a bill number absent from the log.
  EXPECT_EQ(menu_level.load(), 1);
}

// Handed over twice: the first rows stay with pay_sum 0 and their amount in pay_old,
// and taking the bill up again brings back only the second lines.
TEST_F(HandOverTest, ASecondHandOverReplacesTheFirstLines) {
  Settled("00042", 10000, 0);
  // A 6000 card payment on a 10000 bill. Balancing adds a 1001 cash row of 4000 with pay_mode 1,
  // while the typed card row keeps an empty pay_mode.
  PayAndHandOver("00042", [] { Line("4001", "银联卡", 10000, 6000, 6000, 0, "6222000011112222"); });
  EXPECT_EQ(menu_level.load(), 1);
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
  EXPECT_EQ(FileRows(kPayLog, {"pay_no", "pay_sum", "pay_money", "pay_old", "pay_mode"}),
            (std::vector<std::string>{"4001/6000/6000//", "1001/4000/4000//1"}));
  EXPECT_EQ(FileRows(kBillLog, {"bill_no", "pay_sum", "tips", "casher", "work_no", "cash_name", "period", "room_name"}),
            std::vector<std::string>{"00042/10000/0/0000100002/0001/刘收银/2/大厅1号"});

  std::vector<Prompt> seen;
  // 15000 in cash for the same 10000 bill is stored with pay_money 10000. The two earlier rows
  // stay in the log with zero sums and their amounts in pay_old.
  PayAndHandOver("00042", [] { Line("1001", "人民币", 10000, 15000, 15000, 1); }, &seen);
  EXPECT_EQ(FileRows(kPayLog, {"pay_no", "pay_sum", "pay_money", "pay_old"}),
            (std::vector<std::string>{"4001/0/0/6000", "1001/0/0/4000", "1001/15000/10000/"}));
  EXPECT_EQ(FileRows(kBillLog, {"bill_no", "pay_sum", "tips"}), std::vector<std::string>{"00042/10000/0"});

  // Only the live row, pay_sum 15000, is loaded into cur_pay again.
  proc.OpenSettledBill("00042");
  EXPECT_EQ(Column(images.cur_pay, "pay_sum"), std::vector<std::string>{"15000"});
  proc.UnlockRoom();
}

TEST_F(HandOverTest, AnUnpaidBillIsPaidInCash) {
  Settled("00042", 12345, 0);
  menu_level = 1;
  // No payment lines are added, so the hand-over pays the whole 12345 as a single 1001 cash row.
  proc.OpenSettledBill("00042");
  CRvw view;
  view.SettleAtCashPoint();
  EXPECT_EQ(FileRows(kPayLog, {"pay_no", "pay_namc", "pay_sum", "pay_money"}),
            std::vector<std::string>{"1001/人民币/12345/12345"});
  EXPECT_EQ(FileRows(kBillLog, {"pay_sum"}), std::vector<std::string>{"12345"});
  const std::vector<std::string> receipt = Receipt();
  // On the receipt, 12345 prints as 123.45 on the cash line.
  EXPECT_NE(std::find(receipt.begin(), receipt.end(), " 17 1人民币  :      123.45"), receipt.end());
}

// Every refused case leaves menu_level at 2 and bill_log as it stood after "meanwhile". It also
// leaves no row in pay_log. Only the hand-over at another station is refused without a prompt.
TEST_F(HandOverTest, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::vector<Value> bill;
    std::string areas;
    std::function<void()> meanwhile;
    std::string message;  // "" for none
  } cases[] = {
      {"handed over at another station", {{"work_no", "0009"}}, "", nullptr, ""},
      {"floor outside the areas", {}, "02 03", nullptr, "非指定区域内的帐单,不能埋脚!"},
      {"a floor code inside another one", {{"floor_no", "11"}}, "0110", nullptr, "非指定区域内的帐单,不能埋脚!"},
      {"voided", {{"bill_mode", "1"}, {"void_bill", "00050"}}, "", nullptr, "消单或补单不能埋脚!"},
      {"paid meanwhile from the map", {}, "",
       [] {
         CDbf t;
         t.Open(kBillLog);
         t.GoTop();
         t.SetMoney("pay_sum", 10000);
         t.SetString("work_no", "0003");
       },
       "0003收银点已收款!"},
      {"pay_log.KUV gone", {}, "", [] { DeleteFile(kPayLog); }, "pay_log.KUV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* log : {kBillLog, kFoodLog, kFeelLog}) {
      CDbf t;
      ASSERT_EQ(t.Open(log), 0);
      t.Zap();
    }
    // The last case deletes pay_log.KUV, so it is copied back from pay_tmp.KUV whenever it is
    // missing.
    if (!shop.Exists(kPayLog)) {
      ASSERT_TRUE(CopyFile("Y:\\zovur\\day\\pay_tmp.KUV", kPayLog, false));
    }
    {
      CDbf t;
      ASSERT_EQ(t.Open(kPayLog), 0);
      t.Zap();
    }
    Settled("00042", 10000, 0, 0, c.bill);
    area_list = c.areas;
    h::Use();
    menu_level = 1;
    proc.OpenSettledBill("00042");
    ASSERT_EQ(menu_level.load(), 2);
    if (c.meanwhile) c.meanwhile();
    // The snapshot follows "meanwhile", so the check is that SettleAtCashPoint itself writes
    // nothing more to the bill.
    const std::vector<std::string> billMeanwhile = FileRows(kBillLog, {"pay_sum", "casher", "work_no", "period"});
    std::vector<Prompt> seen;
    Watch(&seen);
    CRvw view;
    view.SettleAtCashPoint();
    if (c.message.empty()) EXPECT_TRUE(seen.empty());
    else EXPECT_TRUE(Showed(seen, c.message)) << c.message;
    EXPECT_EQ(menu_level.load(), 2);
    EXPECT_EQ(FileRows(kBillLog, {"pay_sum", "casher", "work_no", "period"}), billMeanwhile);
    // When the file was deleted there is nothing to read, and only the message is checked.
    if (shop.Exists(kPayLog)) {
      EXPECT_EQ(FileRows(kPayLog, {"pay_no"}), std::vector<std::string>{});
    }
    proc.UnlockRoom();
  }
  area_list = "";
}

// The receipt of a bill paid at par, in a foreign currency, by card and with change.
TEST_F(HandOverTest, ReceiptsByTheStationsFlags) {
  struct Case {
    const char* golden;
    // The flags are std::atomic<int> globals. Each case sets its own to 1 and clears them after
    // its check.
    std::vector<std::atomic<int>*> flags;
  } cases[] = {
      {"handover-bill-printer", {}},
      {"handover-print", {&feature.print}},
      {"handover-sqn-invoice", {&feature.sqn, &feature.invoice, &feature.nobillno, &feature.addspace}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    for (std::atomic<int>* f : c.flags) *f = 1;
    Bill({{"bill_no", "00042"}, {"room_no", "A01"}, {"room_name", "大厅1号"}, {"bill_date", "2026.05.20"},
          {"bill_sum", 30000}, {"invoice", 25000}, {"cash_name", "刘收银"}});
    ClearLines();
    // Cash at par, Hong Kong dollars at rate 8000 (sum 12500, money 10000), a card, and -2000 cash
    // as change.
    Line("1001", "人民币", 10000, 10000, 10000, 1);
    Line("1002", "港币", 8000, 12500, 10000, 1);
    Line("4001", "银联卡", 10000, 10000, 10000, 0, "6222000011112222");
    Line("1001", "人民币", 10000, -2000, -2000, 0);
    CMemDbf bill, pay;
    bill.Attach(&images.cur_bill);
    pay.Attach(&images.cur_pay);
    // BuildReceipt is called directly on the images, without taking a bill up, so only the receipt
    // layout is under test.
    payments::BuildReceipt(proc, bill, pay, images.bill_buffer);
    std::string got;
    for (const std::string& r : Receipt()) got += ShowBytes(r) + "\n";
    EXPECT_TRUE(MatchesGolden(std::string("frontend/billing/golden/") + c.golden + ".txt", got)) << got;
    for (std::atomic<int>* f : c.flags) *f = 0;
  }
}

// Another station holds the room: this one is shown who, and nothing is taken up.
TEST_F(HandOverTest, TwoStationsTakingUpOneBill) {
  Settled("00042", 10000, 0);
  ProcessSignal held, done;
  // The child logs in as another operator at station 0002 and locks A01. It signals held and keeps
  // the lock until done or until its wait runs out. It returns 1 if the lock fails.
  ChildProcess other([&] {
    LogInOperator("0000100009", "王收银");
    station_no = "0002";
    CProc p;
    if (p.LockRoom("A01") != 0) return 1;
    held.Send();
    done.Wait(20000);
    p.UnlockRoom();
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  std::vector<Prompt> seen;
  Watch(&seen);
  menu_level = 1;
  // The bill is refused while the room is held. Exactly one prompt names the holder and the
  // holder's station.
  proc.OpenSettledBill("00042");
  EXPECT_EQ(menu_level.load(), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(Showed(seen, "王收银"));
  EXPECT_TRUE(Showed(seen, "0002"));
  done.Send();
  EXPECT_EQ(other.Wait(20000), 0);

  // Once the child has unlocked and ended, the same call takes the bill up.
  proc.OpenSettledBill("00042");
  EXPECT_EQ(menu_level.load(), 2);
  proc.UnlockRoom();
}

// readroom.KUV kept by another process: the status write gives up, says so and returns.
TEST_F(HandOverTest, AHeldRoomTableIsGivenUpWithAMessage) {
  ProcessSignal held, done;
  ChildProcess other([&] {
    CDbf t;
    // The child keeps readroom.KUV open, with Open's second argument true, until done is sent.
    if (t.Open("Y:\\zovur\\run\\readroom.KUV", true) != 0) return 1;
    held.Send();
    done.Wait(20000);
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  std::vector<Prompt> seen;
  Watch(&seen);
  // SetRoomStatus returns -1 and leaves an error code. The prompt names the table, and the room's
  // status remains 5.
  EXPECT_EQ(proc.SetRoomStatus("A01", 1), -1);
  EXPECT_NE(LastErrorCode(), 0);
  EXPECT_TRUE(Showed(seen, "readroom.KUV"));
  done.Send();
  EXPECT_EQ(other.Wait(20000), 0);
  EXPECT_EQ(ReadroomField("A01", "status"), "5");
}

// A station killed at any write of the hand-over never leaves a paid bill without its
// lines; handed over again, the logs hold one bill and one live set of its lines.
TEST_F(HandOverTest, KilledAtEachWriteTheBillIsNeverPaidWithoutItsLines) {
  // reset rebuilds the same unpaid bill and room status 5 before each kill point, so every run
  // starts alike.
  auto reset = [&] {
    for (const char* log : {kBillLog, kFoodLog, kFeelLog, kPayLog}) {
      CDbf t;
      if (t.Open(log) == 0) t.Zap();
    }
    CProc().SetRoomStatus("A01", 5);
    Settled("00042", 10000, 0);
  };
  auto lines = [] {
    Line("4001", "银联卡", 10000, 6000, 6000, 0, "6222000011112222");
    Line("1001", "人民币", 10000, 20000, 20000, 1);
  };
  // Returns 0 for a completed hand-over, 3 when the bill could not be taken up and 4 when the
  // hand-over did not finish.
  auto handOver = [&] {
    CProc p;
    menu_level = 1;
    p.OpenSettledBill("00042");
    if (menu_level.load() != 2) return 3;
    ClearLines();
    lines();
    CRvw view;
    view.BalancePayments();
    view.SettleAtCashPoint();
    return menu_level.load() == 1 ? 0 : 4;
  };
  // Live rows of the bill: count and the sum of their pay_money.
  auto live = [] {
    int n = 0;
    int64_t sum = 0;
    CDbf t;
    // An unopenable pay_log gives (-1, -1), which no expectation accepts.
    if (t.Open(kPayLog) != 0) return std::make_pair(-1, int64_t{-1});
    for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
      if (t.GetString("bill_no") == "00042" && t.GetMoney("pay_sum") != 0) {
        ++n;
        sum += t.GetMoney("pay_money");
      }
    return std::make_pair(n, sum);
  };
  reset();
  // A full run counts the writes. SpreadOver picks the points at which RunKilledAt stops a station
  // before that write.
  const uint64_t total = CountWrites(handOver);
  ASSERT_GE(total, 4u);
  for (uint64_t at : SpreadOver(total)) {
    SCOPED_TRACE("killed before write " + std::to_string(at));
    reset();
    StationEnd end = RunKilledAt(at, handOver);
    // The last numbers may lie past the writes of a run that needed fewer.
    if (!end.killed) {
      EXPECT_EQ(end.exitCode, 0);
    }
    const std::vector<std::string> bill = FileRows(kBillLog, {"bill_no", "casher"});
    ASSERT_EQ(bill.size(), 1u);
    // A non-empty casher means the bill was already marked paid. Its three live rows must then
    // already exist and add up to the bill's 10000.
    if (bill[0] != "00042/") {
      EXPECT_EQ(live(), std::make_pair(3, int64_t{10000})) << bill[0];
    }
    // Handed over again after any kill, 6000 by card and 20000 in cash, the bill ends with pay_sum
    // 26000 and tips 16000. Its three live rows still add up to 10000.
    PayAndHandOver("00042", lines);
    EXPECT_EQ(menu_level.load(), 1);
    EXPECT_EQ(FileRows(kBillLog, {"bill_no", "pay_sum", "tips"}), std::vector<std::string>{"00042/26000/16000"});
    EXPECT_EQ(live(), std::make_pair(3, int64_t{10000}));
  }
}

// A typed cash line keeps its entry mark through the hand-over and the bill taken up
// again: a payment added afterwards stands beside it instead of replacing it.
TEST_F(HandOverTest, AReopenedBillKeepsItsTypedCashLineWhenAMethodIsAdded) {
  Settled("00042", 10000, 0);
  // pay_mode "0" marks the last line as typed.
  auto typed = [] {
    CMemDbf t;
    t.Attach(&images.cur_pay);
    t.GoBottom();
    t.SetString("pay_mode", "0");
  };
  PayAndHandOver("00042", [&] {
    Line("1001", "人民币", 10000, 4000, 4000, 1);
    typed();
    Line("4001", "银联卡", 10000, 6000, 6000, 0, "6222000011112222");
    typed();
  });
  // 4000 plus 6000 covers the 10000 bill. No balancing row is added, and both rows keep pay_mode 0
  // through the hand-over.
  ASSERT_EQ(menu_level.load(), 1);
  EXPECT_EQ(FileRows(kPayLog, {"pay_no", "pay_sum", "pay_mode"}),
            (std::vector<std::string>{"1001/4000/0", "4001/6000/0"}));

  proc.OpenSettledBill("00042");
  ASSERT_EQ(menu_level.load(), 2);
  // A second card, as the payment key enters it: the system's lines go first, then the
  // card number and the amount are asked.
  CMemDbf bill, pay, methods;
  bill.Attach(&images.cur_bill);
  pay.Attach(&images.cur_pay);
  methods.Attach(&images.payment);
  // Only the system's lines are dropped, so the two typed rows stay in cur_pay.
  payments::DropSystemLines(pay);
  h::Use();
  rmstest::TypeKeys("6222000033334444");
  h::Key(VK_RETURN);
  // The amount "10" becomes a pay_sum of 1000 on the added card line.
  rmstest::TypeKeys("10");
  h::Key(VK_RETURN);
  EXPECT_EQ(payments::AddLine(proc, methods, bill, pay, "4001", {true, false}, payments::CurrentStamp(proc)),
            payments::Entry::kAdded);
  payments::Balance(bill, pay, payments::CurrentStamp(proc));
  const std::vector<std::string> sums = Column(images.cur_pay, "pay_sum");
  const std::vector<std::string> nos = Column(images.cur_pay, "pay_no");
  ASSERT_GE(nos.size(), 3u);
  // The new 4001 row stands after the existing 4001 row instead of replacing it.
  EXPECT_EQ(std::vector<std::string>(nos.begin(), nos.begin() + 3), (std::vector<std::string>{"1001", "4001", "4001"}));
  EXPECT_EQ(std::vector<std::string>(sums.begin(), sums.begin() + 3),
            (std::vector<std::string>{"4000", "6000", "1000"}));
  proc.UnlockRoom();
}

// Clearing a payment killed at each write: every pay_log.KUV row of the bill is as it
// was or zeroed whole (amount kept in pay_old, who and when noted), never half.
TEST_F(HandOverTest, ClearingKilledAtEachWriteLeavesEveryRowOldOrZeroedWhole) {
  const std::vector<std::string> fields = {"pay_sum", "pay_money", "pay_old", "old_time", "pay_id"};
  // The bill is already paid 10000 and handed over by station 0001, with three pay rows to clear.
  auto reset = [&] {
    for (const char* log : {kBillLog, kFoodLog, kFeelLog, kPayLog}) {
      CDbf t;
      if (t.Open(log) == 0) t.Zap();
    }
    Settled("00042", 10000, 0, 0, {{"pay_sum", 10000}, {"work_no", "0001"}, {"casher", "0000100002"}});
    PayRow("00042", "4001", 6000);
    PayRow("00042", "1001", 4000);
    PayRow("00042", "1002", 2500);
  };
  auto clear = [] {
    CProc p;
    // Only kCleared exits with 0, so a run that is not killed and ends otherwise fails the
    // exit-code check.
    return payments::ClearPayment(p, "00042", true).result == payments::ClearResult::kCleared ? 0 : 5;
  };
  reset();
  const std::vector<std::string> before = FileRows(kPayLog, fields);
  const uint64_t total = CountWrites(clear);
  ASSERT_GE(total, 3u);
  // Read after the counting run has cleared the bill, these rows are the fully zeroed form that
  // each row is compared with.
  const std::vector<std::string> zeroed = FileRows(kPayLog, fields);
  ASSERT_EQ(zeroed.size(), before.size());
  for (uint64_t at : SpreadOver(total)) {
    SCOPED_TRACE("killed before write " + std::to_string(at));
    reset();
    const StationEnd end = RunKilledAt(at, clear);
    if (!end.killed) {
      EXPECT_EQ(end.exitCode, 0);
    }
    const std::vector<std::string> now = FileRows(kPayLog, fields);
    ASSERT_EQ(now.size(), before.size());
    // Rows are judged one by one: some may be zeroed and others not, but no single row may mix the
    // two.
    for (size_t i = 0; i < now.size(); ++i)
      EXPECT_TRUE(now[i] == before[i] || now[i] == zeroed[i]) << now[i];
  }
}

}  // namespace
}  // namespace rvwtest
