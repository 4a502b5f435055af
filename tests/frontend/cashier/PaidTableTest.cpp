// A payment taken by each of its three ways (the bill view, the cashier screen, cash with
// change from the map) while the station is killed at each write, or while another
// process refuses the room's status write: the next station that meets the room (its
// map, its claim, the cashier) finishes the hand-over and frees the paid table, and the
// day closes with every bill paid once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/billing/HandOverJournal.h"
#include "frontend/billing/Rvw.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/service/Rms.h"
#include "common/core/RoomFiles.h"
#include "platform/file/WriteHook.h"
#include "tests/frontend/cashier/CashFixture.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"

namespace cashtest {
namespace {

const std::string kReadroom = "Y:\\zovur\\run\\readroom.KUV";
const std::string kAccounts = "Y:\\zovur\\run\\accounts.KUV";

// What the logs say of bill 00001: its paid amount less change, whether a cash point
// stamped it, and its live lines' sum.
struct Paid {
  int64_t net = 0;
  bool stamped = false;
  int64_t live = 0;
};
Paid PaidNow() {
  Paid p;
  CDbf bill, pay;
  if (bill.Open(kBillLog) == 0 && bill.LocateFirst("bill_no", '=', "00001") == 0) {
    p.net = bill.GetMoney("pay_sum") - bill.GetMoney("tips");
    p.stamped = !bill.GetString("work_no").empty();
  }
  if (pay.Open(kPayLog) == 0)
    for (pay.GoTop(); pay.RecordCount() > 0 && !pay.IsEof(); pay.Skip(1))
      if (pay.GetString("bill_no") == "00001") p.live += pay.GetMoney("pay_money");
  return p;
}

int LogCount(const std::string& path) {
  CDbf t;
  return t.Open(path) == 0 ? static_cast<int>(t.RecordCount()) : -1;
}

class PaidTableTest : public CashTest {
 public:
  void SetUp() override {
    CashTest::SetUp();
    prn_path = "Y:\\zovur\\print";
    his_path = "Y:\\zovur\\history";
    feature.print = 1;
    feature.demo = 1;
    period_no = 2;
    station_no = "0001";
    printing::Prompts().message = [this](CProc&, const std::string& text) { told.push_back(text); };
    CProc p;
    ASSERT_EQ(p.CreateRoomFiles("A01"), 0);
    // Every other table free, so the close has only this bill to mind.
    CDbf t;
    ASSERT_EQ(t.Open(kReadroom), 0);
    for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) t.SetString("status", "1");
  }
  void TearDown() override {
    hold_held = 0;
    feature.demo = 0;
    his_path = "";
    writehook::Reset();
    printing::Prompts() = printing::DefaultPrompts();
    CashTest::TearDown();
  }

  // Bill 00001 of room A01 settled and unpaid; the room settled with it.
  static void Reset() {
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, {});
    handover::RemoveJournal("A01");
    CDbf t;
    ASSERT_EQ(t.Open(kReadroom), 0);
    ASSERT_TRUE(rooms::FindRoom(t, "A01"));
    PutDisk(t, {{"status", "5"}, {"bill_no", "00001"}, {"bill_amt", "10000"}});
  }

  // The three ways of paying 100.00 in cash; `claimed` runs once the room is claimed.
  static int ByBillView(const std::function<void()>& claimed) {
    CProc p;
    menu_level = 1;
    p.OpenSettledBill("00001");
    if (menu_level.load() != 2) return 3;
    CMemDbf pay;
    pay.Attach(&images.cur_pay);
    pay.Zap();
    pay.AppendBlank();
    rvwtest::Put(pay, {{"bill_no", "00001"}, {"room_no", "A01"}, {"pay_no", "1001"}, {"pay_namc", "人民币"},
                       {"pay_mode", "0"}, {"pay_rate", 10000}, {"pay_sum", 10000}, {"pay_money", 10000},
                       {"have_tips", 1}});
    CRvw view;
    view.BalancePayments();
    if (claimed) claimed();
    view.SettleAtCashPoint();
    return menu_level.load() == 1 ? 0 : 4;
  }
  static int ByCashier(const std::function<void()>& claimed) {
    CCash cash;
    h::Use();
    h::Key('1');
    h::Call([] { hold_held = 1; });
    h::Key('1');
    TypeKeys("100");
    h::Key(VK_RETURN);
    if (claimed) h::Call(claimed);
    h::Key(VK_F3);
    Run(cash);
    hold_held = 0;
    return 0;
  }
  static int ByChange(const std::function<void()>& confirmed) {
    CProc p;
    h::Use();
    h::Key(VK_RETURN);
    if (confirmed) confirmed();
    p.PrintChangeReceipt("00001100");
    return 0;
  }

  // Another station opens its map.
  static void OpenMap() {
    CRms map;
    h::Use();
    map.LoadLayout();
    map.OpenReadroom();
    map.DoModal();
    map.CloseReadroom();
  }

  // The bill taken up at the cashier: paid in cash when it is not, else left.
  static void TakeUpAtTheCashier(bool pay) {
    CCash cash;
    h::Use();
    h::Key('1');
    h::Call([] { hold_held = 1; });
    if (pay) {
      h::Key('1');
      TypeKeys("100");
      h::Key(VK_RETURN);
      h::Key(VK_F3);
    } else {
      h::Key(VK_ESCAPE);
    }
    Run(cash);
    hold_held = 0;
  }

  // The day close, its question answered yes; true when the day moved on.
  bool CloseTheDay() {
    std::string before;
    {
      CDbf a;
      if (a.Open(kAccounts) != 0) return false;
      a.GoTop();
      before = a.GetString("today");
    }
    CProc p;
    h::Use();
    h::Key(VK_RETURN);
    for (int i = 0; i < 4; ++i) NoteNextPrompt();
    p.EndOfDay();
    h::Use();
    CDbf a;
    if (a.Open(kAccounts) != 0) return false;
    a.GoTop();
    return a.GetString("today") != before && !shop.Exists(handover::JournalPath("A01"));
  }

  // Notes the prompt the next script step finds, and closes it.
  void NoteNextPrompt() {
    h::Call([this] { shown.push_back(PromptText()); });
    h::Key(VK_RETURN);
  }

  std::vector<std::string> told;   // messages through the printing prompts
  std::vector<std::string> shown;  // message prompts
};

struct Way {
  const char* name;
  std::function<int(const std::function<void()>&)> pay;
};

const Way kWays[] = {{"bill view", PaidTableTest::ByBillView},
                     {"cashier", PaidTableTest::ByCashier},
                     {"cash with change", PaidTableTest::ByChange}};

// Killed at each write: the map of another station frees the table of a bill the logs
// show paid (finishing a hand-over left half done first); taken up at the cashier and
// paid where it is not, the bill is paid once and the day closes.
TEST_F(PaidTableTest, KilledAtEachWriteTheMapFreesThePaidTableAndTheDayCloses) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    auto pay = [&] { return way.pay(nullptr); };
    Reset();
    const uint64_t total = CountWrites(pay);
    ASSERT_GT(total, 3u);
    for (uint64_t n : SpreadOver(total, 8)) {
      SCOPED_TRACE("killed before write " + std::to_string(n));
      Reset();
      const StationEnd end = RunKilledAt(n, pay);
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      told.clear();
      OpenMap();
      const Paid p = PaidNow();
      EXPECT_FALSE(shop.Exists(handover::JournalPath("A01")));
      if (p.stamped) {
        EXPECT_EQ(p.net, 10000);
        EXPECT_EQ(p.live, 10000);
        EXPECT_EQ(ReadroomField("A01", "status"), "1");
      } else {
        EXPECT_EQ(p.live, 0);
        EXPECT_EQ(ReadroomField("A01", "status"), "5");
      }
      TakeUpAtTheCashier(!p.stamped);
      const Paid after = PaidNow();
      EXPECT_EQ(after.net, 10000);
      EXPECT_EQ(after.live, 10000);
      EXPECT_EQ(ReadroomField("A01", "status"), "1");
      EXPECT_TRUE(CloseTheDay());
      for (const std::string& t : told) EXPECT_EQ(t.find("未结帐"), std::string::npos) << GbkToUtf8(t);
    }
  }
}

// The room's status write refused by another process's lock: the payment is stored, the
// refusal is said with the file-error text, and the next claim of the room frees it.
TEST_F(PaidTableTest, ARefusedStatusWriteIsSaidAndTheNextClaimFreesTheTable) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    Reset();
    shown.clear();
    std::unique_ptr<TableLockHolder> other;
    if (std::string(way.name) == "cash with change") {
      // Claimed and paid inside one call: the status write, the last write before the
      // slip, is refused as a held lock refuses it.
      const uint64_t total = CountWrites([&] { return way.pay(nullptr); });
      for (uint64_t n = total; n > 0; --n) {
        Reset();
        shown.clear();
        writehook::Reset();
        writehook::FailAt(n, sysLockViolation);
        way.pay([&] { NoteNextPrompt(); });
        writehook::Reset();
        if (PaidNow().stamped && ReadroomField("A01", "status") == "5") break;
      }
    } else {
      way.pay([&] {
        other = std::make_unique<TableLockHolder>(kReadroom);
        EXPECT_TRUE(other->Holding());
        NoteNextPrompt();
      });
      ASSERT_TRUE(other);
      EXPECT_EQ(other->Release(), 0);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("readroom.KUV"), std::string::npos) << GbkToUtf8(shown[0]);
    EXPECT_TRUE(PaidNow().stamped);
    EXPECT_EQ(ReadroomField("A01", "status"), "5");
    CProc next;
    ASSERT_EQ(next.LockRoom("A01"), 0);
    next.UnlockRoom();
    EXPECT_EQ(ReadroomField("A01", "status"), "1");
    EXPECT_EQ(PaidNow().live, 10000);
  }
}

// A bill paid in full whose table was left settled: the cashier list frees the table as
// it loads; a bill not yet paid keeps its table settled.
TEST_F(PaidTableTest, TheCashierListFreesTheTableOfAPaidBill) {
  struct Case {
    const char* name;
    std::vector<Value> bill;
    const char* status;
  } cases[] = {
      {"paid in full", {{"pay_sum", 10000}, {"work_no", "0001"}}, "1"},
      {"paid with change", {{"pay_sum", 15000}, {"tips", 5000}, {"work_no", "0003"}}, "1"},
      {"not paid", {}, "5"},
      {"cleared", {{"pay_sum", 0}, {"work_no", ""}}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    {
      CDbf t;
      ASSERT_EQ(t.Open(kBillLog), 0);
      t.GoTop();
      PutDisk(t, c.bill);
    }
    CCash cash;
    h::Use();
    Run(cash);
    EXPECT_EQ(ReadroomField("A01", "status"), c.status);
  }
}

// A hand-over left half done meets the day close: while another station holds its room
// the close names the bill and says what to do; once the room is free the close
// finishes it, says so, and closes the day with the bill paid once.
TEST_F(PaidTableTest, TheCloseFinishesAHandOverLeftHalfDone) {
  auto pay = [] { return ByCashier(nullptr); };
  Reset();
  const uint64_t total = CountWrites(pay);
  uint64_t at = 0;
  for (uint64_t n = 1; n <= total && at == 0; ++n) {
    Reset();
    RunKilledAt(n, pay);
    if (shop.Exists(handover::JournalPath("A01"))) at = n;
  }
  ASSERT_NE(at, 0u) << "no kill left a hand-over half done";
  ASSERT_FALSE(PaidNow().stamped);

  ProcessSignal held, done;
  ChildProcess other([&] {
    // Held as a station in the middle of its work holds it, before any finishing.
    rooms::RoomClaim claim;
    if (rooms::ClaimRoom("A01", &claim) != 0) return 1;
    held.Send();
    done.Wait(20000);
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  shown.clear();
  EXPECT_FALSE(CloseTheDay());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find("帐单 00001 上次埋脚未完成"), std::string::npos) << GbkToUtf8(shown[0]);
  EXPECT_NE(shown[0].find("A01"), std::string::npos) << GbkToUtf8(shown[0]);
  EXPECT_EQ(LogCount(kBillLog), 1) << "nothing archived or emptied";
  done.Send();
  EXPECT_EQ(other.Wait(), 0);

  told.clear();
  shown.clear();
  const Paid before = PaidNow();
  EXPECT_FALSE(before.stamped);
  EXPECT_TRUE(CloseTheDay());
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told[0].find("已补埋脚帐单 00001"), std::string::npos) << GbkToUtf8(told[0]);
  for (const std::string& t : shown) EXPECT_EQ(t.find("未结帐"), std::string::npos) << GbkToUtf8(t);
  EXPECT_EQ(LogCount(kBillLog), 0);
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
}

}  // namespace
}  // namespace cashtest
