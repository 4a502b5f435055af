// A settled bill paid in cash with change from the room map, and a payment taken back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "platform/ui/Headless.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "frontend/printing/PrintBuffers.h"
#include "storage/Dbf.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using namespace settletest;
namespace h = ui::headless;

class CashChangeTest : public ::testing::Test {
 protected:
  // Every test starts from room A01 opened and settled into bill 00001. The messages are cleared
  // so that each check sees only what its own calls show. area_list is emptied so no floor filter
  // left over from elsewhere refuses the bill.
  void SetUp() override {
    ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
    s.Settle();
    ASSERT_EQ(Outcome("A01", 5, 1), "settled 00001");
    s.messages().clear();
    area_list = "";
  }
  // area_list is a global that outlives the fixture, so it is emptied again for the tests that
  // follow.
  void TearDown() override { area_list = ""; }
  // Reads the first bill_log record. SetUp leaves exactly one bill there, so this is bill 00001's
  // pay_sum.
  static int64_t BillPaid() {
    CDbf bill;
    bill.Open(Log("bill_log"));
    bill.GoTop();
    return bill.GetMoney("pay_sum");
  }
  // The messages shown, without the bill printer's (there is none here).
  std::vector<std::string> Refusals() {
    std::vector<std::string> out;
    // A message counts as a refusal unless it contains "印机"; only those from the absent bill
    // printer are dropped.
    for (const std::string& m : s.messages())
      if (m.find("印机") == std::string::npos) out.push_back(m);
    return out;
  }
  // What the files say about bill 00001: pay_sum/casher/work_no, its pay lines, room.
  static std::string Files() {
    std::string out = std::to_string(BillPaid()) + "/" + Values(Log("bill_log"), "casher")[0] + "/" +
                      Values(Log("bill_log"), "work_no")[0] + " lines";
    for (const std::string& v : Values(Log("pay_log"), "pay_sum")) out += " " + v;
    return out + " room " + ReadroomField("A01", "status");
  }
  SettleShop s;
};

// The cases run in order against the same bill. Each refused case must leave it unpaid, and "paid
// again" depends on the case before it having paid. The typed text is the bill number's five
// digits followed by the cash: "00001100" is bill 00001 with cash 100, which covers its 8500 sum.
// "0000184" has cash 84, which falls below it.
TEST_F(CashChangeTest, CashWithChangeRefusalsAndPayment) {
  const std::string unpaid = "0//" + std::string(" lines room 5");
  struct Case {
    const char* name;
    std::string typed, areas;
    bool confirm;
    std::string files, message;
    const char* png = nullptr;
  } cases[] = {
      {"cash below the bill", "0000184", "", true, unpaid, ""},
      {"no such bill", "00009100", "", true, unpaid, ""},
      {"short number", "000190", "", true, unpaid, ""},
      {"floor outside the areas", "00001100", "11 12", true, unpaid, "非指定区域内的帐单,不能处理!"},
      {"not digits", "000011x0", "", true, unpaid, "收款金额不对!"},
      {"too large for 64 bits", "00001" + std::string(20, '9'), "", true, unpaid, "收款金额不对!"},
      {"declined", "00001100", "", false, unpaid, ""},
      {"paid with change", "00001100", "01 02", true, "8500/0000100002/" + station_no.Get() + " lines 8500 room 1",
       "", "cash_change_confirm.png"},
      {"paid again", "00001100", "", true, "8500/0000100002/" + station_no.Get() + " lines 8500 room 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty list takes any floor. "01 02" still lets A01's bill be paid, while "11 12" refuses
    // it with the area message.
    area_list = c.areas;
    s.messages().clear();
    h::Use();
    // A screenshot is queued only for cases that name a png. A queued call runs only if a prompt
    // takes the script, so saved stays false when no prompt opens.
    bool saved = c.png == nullptr;
    if (c.png) h::Call([&] { saved = h::SaveScreen(BinaryDir() + "/" + c.png); });
    // The key is queued before the call. The confirm prompt that PrintChangeReceipt opens consumes
    // it: Enter accepts and Escape declines.
    if (c.confirm) h::Key(VK_RETURN);
    else h::Key(VK_ESCAPE);
    s.proc.PrintChangeReceipt(c.typed);
    EXPECT_TRUE(saved);
    EXPECT_EQ(Files(), c.files);
    EXPECT_EQ(Refusals(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // Whatever the outcome, refused or paid, the receipt path must leave no room lock held.
    EXPECT_EQ(room_lock_handle.load(), -1);
  }
}

// The bill is paid 8500 first, then cleared case by case. The cases build on each other: after the
// clearing case, the last one finds nothing paid and stays cleared without a message.
TEST_F(CashChangeTest, ClearingTakesThePaymentBack) {
  h::Use();
  h::Key(VK_RETURN);
  s.proc.PrintChangeReceipt("00001100");
  ASSERT_EQ(Values(Log("bill_log"), "pay_sum")[0], "8500");
  struct Case {
    const char* name;
    std::string typed;
    int handedOver, systemer;
    bool confirm;
    bool cleared;
    std::string message;
    const char* png = nullptr;
  } cases[] = {
      {"handed over, not the system user", "1", 1, 0, true, false, "已转更,不能清脚!"},
      {"declined", "1", 0, 0, false, false, ""},
      {"handed over, a typed 1 clears 00001 for the system user", "1", 1, 1, true, true, "",
       "clear_payment_confirm.png"},
      {"cleared again: nothing paid", "1", 0, 0, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CDbf t;
      ASSERT_EQ(t.Open(Log("bill_log")), 0);
      t.GoTop();
      // The cases treat a bill_log "no" of 1 as handed over. Clearing such a bill is refused
      // unless oper.systemer is set.
      t.SetInt("no", c.handedOver);
    }
    oper.systemer = c.systemer;
    s.messages().clear();
    h::Use();
    // The bill number is typed as keys ("1") and ended with Enter. ClearBillPayment receives ""
    // and reads the number from the screen. The key after that answers the confirm prompt.
    for (char k : c.typed) h::Key(static_cast<UINT>(k));
    h::Key(VK_RETURN);
    bool saved = c.png == nullptr;
    if (c.png) h::Call([&] { saved = h::SaveScreen(BinaryDir() + "/" + c.png); });
    h::Key(c.confirm ? VK_RETURN : VK_ESCAPE);
    s.proc.ClearBillPayment("");
    const bool cleared = c.cleared;
    EXPECT_TRUE(saved);
    s.proc.UnlockRoom();
    // A clear moves the 8500 into pay_old and zeroes pay_sum in both logs, and the room returns to
    // status 5. A refused or declined clear leaves pay_old empty and the room at 1.
    EXPECT_EQ(Values(Log("pay_log"), "pay_old"), std::vector<std::string>{cleared ? "8500" : ""});
    EXPECT_EQ(Refusals(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(BillPaid(), cleared ? 0 : 8500);
    EXPECT_EQ(Values(Log("pay_log"), "pay_sum")[0], cleared ? "0" : "8500");
    EXPECT_EQ(ReadroomField("A01", "status"), cleared ? "5" : "1");
  }
  // oper.systemer is global; it is reset so other tests run as an ordinary user.
  oper.systemer = 0;
}

// A bill whose room is no longer in readroom.KUV: told, and nothing cleared.
TEST_F(CashChangeTest, ClearingABillOfAMissingRoom) {
  h::Use();
  h::Key(VK_RETURN);
  s.proc.PrintChangeReceipt("00001100");
  ASSERT_EQ(BillPaid(), 8500);
  // The bill now points to room Z9, which readroom.KUV does not hold.
  ASSERT_TRUE(SetRow(Log("bill_log"), 1, {{"room_no", "Z9"}}));
  // The snapshot is taken after the edit, so any byte written by the clear attempt shows up as a
  // difference.
  const std::string before = ReadTextFile(s.shop().Local(Log("bill_log"))) + ReadTextFile(s.shop().Local(Log("pay_log")));
  s.messages().clear();
  h::Use();
  h::Key('1');
  h::Key(VK_RETURN);
  h::Key(VK_RETURN);
  s.proc.ClearBillPayment("");
  s.proc.UnlockRoom();
  EXPECT_EQ(Refusals(), std::vector<std::string>{"Z9房台号不存在,不能清脚!"});
  EXPECT_EQ(ReadTextFile(s.shop().Local(Log("bill_log"))) + ReadTextFile(s.shop().Local(Log("pay_log"))), before);
  // A01 keeps its paid status because the refused clear touched no room.
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
}

// The 埋脚单 with and without the bill number.
TEST_F(CashChangeTest, ChangeReceiptDocument) {
  // Each pass first sets bill 00001 back to unpaid with SetRow, since the pass before paid it.
  for (const char* flags : {"", "nobillno"}) {
    SCOPED_TRACE(flags);
    feature.nobillno = flags[0] != 0 ? 1 : 0;
    ASSERT_TRUE(SetRow(Log("bill_log"), 1, {{"pay_sum", "0"}, {"casher", ""}, {"cash_name", ""}, {"work_no", ""}}));
    h::Use();
    h::Key(VK_RETURN);
    s.proc.PrintChangeReceipt("00001100");
    ASSERT_EQ(BillPaid(), 8500);
    // The records in the bill print buffer are compared with one golden file per flag setting,
    // "change-receipt.txt" or "change-receipt-nobillno.txt".
    const std::string got = Records(printline::BillPrintBuffer());
    EXPECT_TRUE(MatchesGolden(std::string("frontend/billing/golden/change-receipt") + (flags[0] ? "-" : "") + flags +
                                  ".txt",
                              got))
        << got;
  }
  // feature.nobillno is a global flag and is cleared for later tests.
  feature.nobillno = 0;
}

// Two stations take cash for the one bill at the same moment: one payment line, the
// bill paid once.
TEST_F(CashChangeTest, TwoStationsPayingOneBillAtOnce) {
  // Each child process queues its Enter and then waits on go. It returns 2 if the signal never
  // arrives. go is sent twice, once per child, so both start paying together.
  ProcessSignal go;
  auto station = [&] {
    h::Use();
    h::Key(VK_RETURN);
    if (!go.Wait()) return 2;
    s.proc.PrintChangeReceipt("00001100");
    s.proc.UnlockRoom();
    return 0;
  };
  ChildProcess first(station), second(station);
  go.Send();
  go.Send();
  EXPECT_EQ(first.Wait(60000), 0);
  EXPECT_EQ(second.Wait(60000), 0);
  // Whichever order the two finish in, the logs must hold one pay line and one 8500 bill, and the
  // room must be paid.
  EXPECT_EQ(Values(Log("pay_log"), "pay_sum"), std::vector<std::string>{"8500"});
  EXPECT_EQ(BillPaid(), 8500);
  EXPECT_EQ(Values(Log("bill_log"), "bill_sum"), std::vector<std::string>{"8500"});
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
}

}  // namespace
