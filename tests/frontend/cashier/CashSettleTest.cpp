// Settlement at the cashier point and clearing, through the screen's keys, read back
// from the day logs, the job file of the slip and readroom.KUV.
#include <unistd.h>

#include <filesystem>
#include <set>

#include "common/core/Clock.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/Ports.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/cashier/CashFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/LocalTime.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tools/kuvtab/KuvTable.h"
#include "tools/printer/StandIn.h"

namespace cashtest {
namespace {

// Key, card number (empty for none, never null since its first byte is read) and amount in whole
// units, empty to take the proposed amount.
struct Entry {
  UINT key;
  const char* card;
  const char* amount;
};

class CashSettleTest : public CashTest {
 public:
  // Settlements here print through the print folder; period 2 and station 0001 are what the
  // expected records show as period and work_no. Any message raised through the prompt hook fails
  // the test, so a case expecting one replaces the hook or reads PromptText.
  void SetUp() override {
    CashTest::SetUp();
    prn_path = "Y:\\zovur\\print";
    feature.print = 1;
    period_no = 2;
    station_no = "0001";
    printing::Prompts().message = [](CProc&, const std::string& text) { ADD_FAILURE() << GbkToUtf8(text); };
  }
  // Restores the default prompt hooks and lowers the room hold so neither leaks into the next
  // test.
  void TearDown() override {
    hold_held = 0;
    printing::Prompts() = printing::DefaultPrompts();
    CashTest::TearDown();
  }
  static void TakeUp() {
    h::Key('1');
    h::Call([] { hold_held = 1; });
  }
  // Like the payment page's Enter but without recording the proposal; an empty amount confirms the
  // proposed one.
  static void Enter(const Entry& e) {
    h::Key(e.key);
    if (e.card[0] != 0) {
      TypeKeys(e.card);
      h::Key(VK_RETURN);
    }
    TypeKeys(e.amount);
    h::Key(VK_RETURN);
  }
  // Pays the selected bill with the entries and settles it with ".".
  static void PayAndSettle(const std::vector<Entry>& entries) {
    TakeUp();
    for (const Entry& e : entries) Enter(e);
    // Settlement is asked for with F3 once every entry is in.
    h::Key(VK_F3);
  }
  // The bill's record in bill_log.KUV: "pay_sum tips work_no casher cash_name period".
  static std::string BillRecord(const std::string& billNo) {
    CDbf t;
    if (t.Open(kBillLog) != 0) return "<not opened>";
    for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
      if (t.GetString("bill_no") == billNo)
        return std::to_string(t.GetMoney("pay_sum")) + " " + std::to_string(t.GetMoney("tips")) + " " +
               t.GetString("work_no") + " " + t.GetString("casher") + " " + GbkToUtf8(t.GetString("cash_name")) + " " +
               std::to_string(t.GetInt("period"));
    return "<none>";
  }
  // Rows of the bill in pay_log.KUV: live ones "pay_mode pay_no pay_sum pay_money", replaced
  // ones "old pay_old".
  static std::vector<std::string> PayRows(const std::string& billNo, int64_t* live = nullptr) {
    std::vector<std::string> out;
    CDbf t;
    if (t.Open(kPayLog) != 0) return {"<not opened>"};
    if (live) *live = 0;
    for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) {
      if (t.GetString("bill_no") != billNo) continue;
      if (t.GetMoney("pay_sum") == 0) {
        out.push_back("old " + std::to_string(t.GetMoney("pay_old")));
        continue;
      }
      if (live) *live += t.GetMoney("pay_money");
      out.push_back(t.GetString("pay_mode") + " " + t.GetString("pay_no") + " " + std::to_string(t.GetMoney("pay_sum")) +
                    " " + std::to_string(t.GetMoney("pay_money")));
    }
    return out;
  }
  // The records of the job files of printer PT, "size color text" each, in name order.
  std::vector<std::vector<std::string>> Jobs() {
    std::vector<std::string> names;
    const std::string folder = shop.Local("Y:\\zovur\\print\\PT");
    if (std::filesystem::is_directory(folder))
      for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.' &&
            e.path().filename().string() != "count.no")
          names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::vector<std::vector<std::string>> jobs;
    for (const std::string& n : names) {
      TableImage image;
      CProc::LoadFileImage(&image, n, 0);
      CMemDbf t;
      t.Attach(&image);
      std::vector<std::string> lines;
      for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) lines.push_back(GbkToUtf8(t.ReadRecords(1)));
      for (std::string& l : lines)
        while (!l.empty() && l.back() == ' ') l.pop_back();
      jobs.push_back(lines);
    }
    return jobs;
  }
};

// Each case pays and settles bill 00001 in one or more rounds, with bill 00002 beside it that must
// stay untouched. Worked case: card 50 and cash 120 hand over 170.00, so pay_sum is 17000, tips
// 7000, and the live pay_money sums 5000 + 12000 - 7000 = 10000.
TEST_F(CashSettleTest, SettledThroughTheKeys) {
  struct Case {
    const char* name;
    int64_t bill_sum;
    std::vector<std::vector<Entry>> rounds;  // each paid and settled; a clearing between rounds
    std::string record;
    std::vector<std::string> rows;
  };
  // A typed line keeps its entry mark "0" in pay_log.KUV; the lines the system made, "1".
  const std::vector<Case> cases = {
      {"cash exact", 10000, {{{'1', "", "100"}}}, "10000 0 0001 0000100002 刘收银 2", {"0 1001 10000 10000"}},
      {"cash with change", 10000, {{{'1', "", "150"}}}, "10000 0 0001 0000100002 刘收银 2", {"0 1001 15000 10000"}},
      {"card and cash with change", 10000, {{{'4', "8800000001", "50"}, {'1', "", "120"}}},
       "17000 7000 0001 0000100002 刘收银 2", {"0 2001 5000 5000", "0 1001 12000 12000", "1 1001 -7000 -7000"}},
      {"a card short of the bill, the rest added", 10000, {{{'6', "111", "30"}}},
       "10000 0 0001 0000100002 刘收银 2", {"0 4001 3000 3000", "1 1001 7000 7000"}},
      {"an unpaid bill settled as cash", 10000, {{}}, "10000 0 0001 0000100002 刘收银 2", {"1 1001 10000 10000"}},
      {"a foreign currency", 10000, {{{'2', "", ""}}}, "10000 0 0001 0000100002 刘收银 2",
       {"0 1002 10800 9940", "1 1001 60 60"}},
      {"two cards", 10000, {{{'6', "111", "30"}, {'6', "222", "70"}}}, "10000 0 0001 0000100002 刘收银 2",
       {"0 4001 3000 3000", "0 4001 7000 7000"}},
      {"settled, cleared and settled again", 10000, {{{'1', "", "100"}}, {{'6', "111", "100"}}},
       "10000 0 0001 0000100002 刘收银 2", {"old 10000", "0 4001 10000 10000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, {{"bill_sum", c.bill_sum}});
    AddBill(2, {{"room_no", "A02"}, {"bill_sum", 5000}});
    CCash cash;
    int page = 0;
    h::Use();
    for (size_t r = 0; r < c.rounds.size(); ++r) {
      if (r > 0) {
        // Between rounds the bill is cleared with '4', the confirmation accepted, and the clock
        // moved a second before paying again; the cleared cash line then remains only as "old
        // 10000".
        h::Key('4');           // clear
        h::Key(VK_RETURN);     // confirmed
        h::Advance(1000);
      }
      PayAndSettle(c.rounds[r]);
    }
    h::Call([&] { page = cash.page(); });
    Run(cash);
    hold_held = 0;
    EXPECT_EQ(page, CCash::kListPage);
    EXPECT_EQ(BillRecord("00001"), GbkToUtf8(c.record));
    int64_t live = 0;
    EXPECT_EQ(PayRows("00001", &live), c.rows);
    // In every case the live pay_money adds up to the bill, whatever was handed over.
    EXPECT_EQ(live, c.bill_sum);
    EXPECT_EQ(PayRows("00002"), std::vector<std::string>{});
    // Bill 00002 keeps zero sums and empty settlement fields, so only the selected bill is
    // written.
    EXPECT_EQ(BillRecord("00002"), "0 0    0");
    EXPECT_EQ(ReadroomField("A01", "status"), "1");
  }
}

// A fixed clock at 12:05, which the slips print as their time and clearing writes as old_time.
std::time_t Noon() { return LocalMoment(2024, 6, 1, 12, 5, 0); }

// Both cases settle the same payments: card 30.00, 80.00 foreign at 0.92 making 73.60, and cash
// 50.00, together 153.60 against 100.00, so the change line is -53.60. The plain slip starts with
// the bill number and one more line before the body; the second case drops those and adds the
// invoice.
TEST_F(CashSettleTest, SlipAsAJobFile) {
  struct Case {
    const char* name;
    std::function<void()> flags;
    std::vector<std::string> lines;
  };
  const std::string rule = " 8 1" + std::string(41, '-');
  const std::vector<std::string> payments = {
      " 16 0会员卡  :       30.00", " 16 0     8800000001", " 16 0港币    :       80.00", " 16 1x     0.92=     73.60",
      " 16 0人民币  :       50.00", " 16 0找    赎:      -53.60"};
  // Builds a slip from a head, the six payment lines, a rule and the tail lines; head is taken by
  // value, so plain and body stay as they were.
  auto slip = [&](std::vector<std::string> head, std::vector<std::string> tail) {
    for (const std::string& p : payments) head.push_back(p);
    head.push_back(rule);
    for (const std::string& t : tail) head.push_back(t);
    return head;
  };
  const std::vector<std::string> body = {" 32 0大厅1号", " 24 0A01 埋脚单 06.01", rule, " 16 012:05       刘收银", rule,
                                         " 16 0帐单金额:      100.00"};
  std::vector<std::string> plain = {" 16 000001", "  1-110"};
  plain.insert(plain.end(), body.begin(), body.end());
  const std::vector<Case> cases = {
      {"card, foreign currency and change", [] {}, slip(plain, {" -1-115"})},
      {"no bill number, an invoice and more space; sqn leaves the job as it is",
       [] {
         feature.nobillno = 1;
         feature.invoice = 1;
         feature.addspace = 1;
         feature.sqn = 1;
       },
       slip(body, {" 16 0发票:       50.00", rule, " -1-125"})},
  };
  SetClockSource(&Noon);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The print folder is removed for each case, so Jobs sees only this case's job.
    std::filesystem::remove_all(shop.Local("Y:\\zovur\\print\\PT"));
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, {{"bill_sum", 10000}, {"invoice", 5000}});
    c.flags();
    CCash cash;
    h::Use();
    PayAndSettle({{'4', "8800000001", "30"}, {'2', "", "80"}, {'1', "", "50"}});
    Run(cash);
    // Reset after Run and before the checks, so a failing case leaves them clear for the next.
    feature.nobillno = feature.invoice = feature.addspace = feature.sqn = 0;
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    std::vector<std::string> want;
    for (const std::string& l : c.lines) want.push_back(GbkToUtf8(l));
    EXPECT_EQ(jobs[0], want);
  }
  SetClockSource(nullptr);
}

// Another station changing a field of the bill's record in bill_log.KUV.
std::function<void()> OnDisk(const char* field, const char* value) {
  // Edits the first record of bill_log.KUV on disk as another station would; its ASSERT ends only
  // the closure.
  return [=] {
    CDbf t;
    ASSERT_EQ(t.Open(kBillLog), 0);
    t.GoTop();
    t.SetString(field, value);
  };
}

// Each case takes up bill 00001, lets something change, then pays 100 and asks to settle; the
// message must name the reason, and nothing may reach pay_log.KUV or the print folder.
TEST_F(CashSettleTest, Refusals) {
  struct Case {
    const char* name;
    std::vector<Value> bill;
    const char* areas;
    std::function<void()> meanwhile;  // after the bill was taken up
    const char* message;
  };
  const std::vector<Case> cases = {
      {"another cashier point", {{"work_no", "0002"}, {"pay_sum", 10000}}, "", [] {}, "0002收银点已收款!"},
      {"a floor outside the area list", {{"floor_no", "10"}}, "0102", [] {}, "非指定区域内的帐单,不能埋脚!"},
      {"voided on disk after it was taken up", {}, "", OnDisk("bill_mode", "1"), "消单或补单不能埋脚!"},
      {"a replacement bill on disk after it was taken up", {}, "", OnDisk("void_bill", "00007"),
       "消单或补单不能埋脚!"},
      {"gone from bill_log.KUV after it was taken up", {}, "", OnDisk("bill_no", "00009"),
       "00001帐单已不在帐单日志中,不能埋脚!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, c.bill);
    // Empty while the bill is taken up and set to the case's list only afterwards, together with
    // the on-disk change, so the check that refuses is the one made at settlement.
    area_list = "";
    CCash cash;
    std::string message;
    h::Use();
    TakeUp();
    h::Call([&] { area_list = c.areas; c.meanwhile(); });
    Enter({'1', "", "100"});
    h::Key(VK_F3);
    h::Call([&] { message = PromptText(); });
    h::Key(VK_RETURN);
    Run(cash);
    hold_held = 0;
    EXPECT_NE(message.find(c.message), std::string::npos) << GbkToUtf8(message);
    EXPECT_EQ(PayRows("00001"), std::vector<std::string>{});
    EXPECT_TRUE(Jobs().empty());
  }
}

// A child holds pay_log.KUV open, so the first settle fails and names the file; the page, the one
// pay line and the room hold must all survive that failure. The child is released inside the
// session and a second F3 settles once: one pay row and one job file.
TEST_F(CashSettleTest, PayLogHeldElsewhereKeepsThePageAndTheRetrySettlesOnce) {
  AddBill(1, {});
  ProcessSignal held, release;
  ChildProcess other([&] {
    CDbf t;
    if (t.Open(kPayLog, true) != 0) return 1;
    held.Send();
    release.Wait(20000);
    return 0;
  });
  ASSERT_TRUE(held.Wait());
  CCash cash;
  std::string message;
  int pageAfterFailure = 0, linesAfterFailure = 0, holdAfterFailure = 0, pageAfterRetry = 0;
  h::Use();
  PayAndSettle({{'1', "", "100"}});
  h::Call([&] { message = PromptText(); });
  h::Key(VK_RETURN);
  h::Call([&] {
    pageAfterFailure = cash.page();
    CMemDbf pay;
    pay.Attach(&images.cur_pay);
    linesAfterFailure = pay.GetCount();
    // A positive room_lock_handle means the room lock taken at take-up is still held.
    holdAfterFailure = room_lock_handle.load() > 0 ? 1 : 0;
    release.Send();
    EXPECT_EQ(other.Wait(), 0);
  });
  h::Key(VK_F3);
  h::Call([&] { pageAfterRetry = cash.page(); });
  Run(cash);
  EXPECT_NE(message.find("pay_log.KUV"), std::string::npos) << GbkToUtf8(message);
  EXPECT_EQ(pageAfterFailure, CCash::kPayPage);
  EXPECT_EQ(linesAfterFailure, 1);
  EXPECT_EQ(holdAfterFailure, 1);
  EXPECT_EQ(pageAfterRetry, CCash::kListPage);
  EXPECT_EQ(PayRows("00001"), std::vector<std::string>{"0 1001 10000 10000"});
  EXPECT_EQ(Jobs().size(), 1u);
}

// Each case starts from a settled bill of 120.00 with 20.00 change, two live cash lines and one
// line replaced earlier at 10:00:00, then sets the room's status in readroom.KUV and the
// operator's rights before pressing '4'.
TEST_F(CashSettleTest, Clearing) {
  struct Case {
    const char* name;
    std::vector<Value> bill;
    int systemer, nocash, status;
    bool confirm;
    const char* message;  // "" none
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"cleared", {}, 0, 1, 1, true, "", true},
      {"confirmation declined", {}, 0, 1, 1, false, "", false},
      {"without the right", {}, 0, 0, 1, true, "", false},
      {"handed over with its shift", {{"no", 2}}, 0, 1, 1, true, "已转更,不能清脚!", false},
      {"handed over, cleared by the system user", {{"no", 2}}, 7, 0, 1, true, "", true},
      {"room opened again (3)", {}, 0, 1, 3, true, "A01 房台号已翻台,\n暂时不能清脚!", false},
      {"room opened again (4)", {}, 0, 1, 4, true, "A01 房台号已翻台,\n暂时不能清脚!", false},
      {"nothing paid", {{"pay_sum", 0}}, 0, 1, 1, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    std::vector<Value> bill = {{"pay_sum", 12000}, {"tips", 2000}, {"casher", "0000100002"}, {"cash_name", "刘收银"},
                               {"work_no", "0001"}, {"invoice", 5000}};
    bill.insert(bill.end(), c.bill.begin(), c.bill.end());
    AddBill(1, bill);
    AddPayLine("00001", "1001", "人民币", 10000, 12000, 12000);
    AddPayLine("00001", "1001", "人民币", 10000, -2000, -2000);
    AppendTo(kPayLog, {{"bill_no", "00001"}, {"pay_no", "2001"}, {"pay_old", 3000}, {"old_time", "10:00:00"}});
    {
      CDbf t;
      ASSERT_EQ(t.Open(run_path + "\\readroom.KUV"), 0);
      ASSERT_EQ(t.LocateFirst("room_no", '=', "A01"), 0);
      t.SetInt("status", c.status);
    }
    oper.systemer = c.systemer;
    oper.nocash = c.nocash;
    CCash cash;
    std::string message, confirmation;
    h::Use();
    h::Key('4');
    h::Call([&] {
      // Prompt mode 6 is the confirmation: its text goes to confirmation, any other prompt's text
      // to message.
      message = PromptMode() == 6 ? "" : PromptText();
      confirmation = PromptMode() == 6 ? PromptText() : "";
    });
    // Return accepts the confirmation, Escape declines it.
    h::Key(c.confirm ? VK_RETURN : VK_ESCAPE);
    // The clock is fixed only for the run, so the cleared lines get old_time 12:05:00.
    SetClockSource(&Noon);
    Run(cash);
    SetClockSource(nullptr);
    if (c.message[0] == 0) {
      EXPECT_EQ(GbkToUtf8(message), "");
    } else {
      EXPECT_NE(message.find(c.message), std::string::npos) << GbkToUtf8(message);
    }
    if (c.cleared) {
      // A cleared bill loses its sums and settlement fields, every line becomes replaced (old
      // 12000, old -2000, old 3000), and the room gets status 5 with bill_amt 10000 and the bill
      // number.
      EXPECT_EQ(BillRecord("00001"), "0 0    0");
      EXPECT_EQ(PayRows("00001"), (std::vector<std::string>{"old 12000", "old -2000", "old 3000"}));
      EXPECT_EQ(ReadroomField("A01", "status"), "5");
      EXPECT_EQ(ReadroomField("A01", "bill_amt"), "10000");
      EXPECT_EQ(ReadroomField("A01", "bill_no"), "00001");
      CDbf t;
      ASSERT_EQ(t.Open(kBillLog), 0);
      t.GoTop();
      EXPECT_EQ(t.GetMoney("invoice"), 5000) << "the cashier keeps the invoice";
      // The bill's fields as stored go into the question; the cleared lines carry the
      // time and who cleared them, the line replaced before keeps its marks.
      EXPECT_NE(confirmation.find("|ROOM|:A01 |RMNM|:大厅1号|BILL|:00001|CHER|:刘收银              |TIME|:11:30:00"
                                  "|BAMT|:100.00|PAMT|:120.00|ZAMT|:已处理!|"),
                std::string::npos)
          << GbkToUtf8(confirmation);
      // Only the two lines cleared now get the clearing time and work_no, cash_name and casher in
      // pay_id; the line replaced earlier keeps 10:00:00 and an empty pay_id.
      EXPECT_EQ(Column(kPayLog, "old_time"), (std::vector<std::string>{"12:05:00", "12:05:00", "10:00:00"}));
      EXPECT_EQ(Column(kPayLog, "pay_id"), (std::vector<std::string>{"0001刘收银0000100002", "0001刘收银0000100002", ""}));
    } else {
      // Not cleared: all three rows remain and the first is still live with entry mark 1.
      EXPECT_EQ(PayRows("00001").size(), 3u);
      EXPECT_EQ(PayRows("00001")[0], "1 1001 12000 12000");
    }
  }
}

// The room is renamed in readroom.KUV after '4' and before the confirmation, so the clearing finds
// no A01; the message names the room, and neither the pay line nor the bill's 10000 is touched.
TEST_F(CashSettleTest, ClearingARoomMissingFromReadroomWritesNothing) {
  AddBill(1, {{"room_no", "A01"}, {"pay_sum", 10000}, {"work_no", "0001"}});
  AddPayLine("00001", "1001", "人民币", 10000, 10000, 10000);
  // The room goes from readroom.KUV after the lock was taken.
  CCash cash;
  std::string message;
  h::Use();
  h::Key('4');
  h::Call([&] {
    CDbf t;
    ASSERT_EQ(t.Open(run_path + "\\readroom.KUV"), 0);
    ASSERT_EQ(t.LocateFirst("room_no", '=', "A01"), 0);
    t.SetString("room_no", "X01");
  });
  h::Key(VK_RETURN);
  h::Call([&] { message = PromptText(); });
  h::Key(VK_RETURN);
  Run(cash);
  EXPECT_NE(message.find("A01房台号不存在,不能清脚!"), std::string::npos) << GbkToUtf8(message);
  EXPECT_EQ(PayRows("00001"), std::vector<std::string>{"1 1001 10000 10000"});
  EXPECT_EQ(BillRecord("00001").substr(0, 5), "10000");
}

// readroom.KUV held by another station once the clearing was confirmed: after the
// bounded wait the file is named and nothing is written.
TEST_F(CashSettleTest, ClearingWithTheRoomTableHeldWritesNothing) {
  AddBill(1, {{"pay_sum", 10000}, {"work_no", "0001"}, {"casher", "0000100002"}});
  AddPayLine("00001", "1001", "人民币", 10000, 10000, 10000);
  ProcessSignal take, held, release;
  // The child opens readroom.KUV only after take is sent, once '4' has been pressed, and holds it
  // until released or for 30 s.
  ChildProcess other([&] {
    if (!take.Wait()) return 2;
    CDbf t;
    if (t.Open(run_path + "\\readroom.KUV", true) != 0) return 1;
    held.Send();
    release.Wait(30000);
    return 0;
  });
  CCash cash;
  std::string message;
  h::Use();
  h::Key('4');
  h::Call([&] {
    take.Send();
    EXPECT_TRUE(held.Wait());
  });
  h::Key(VK_RETURN);
  h::Call([&] {
    message = PromptText();
    release.Send();
    EXPECT_EQ(other.Wait(), 0);
  });
  h::Key(VK_RETURN);
  Run(cash);
  EXPECT_NE(message.find("readroom.KUV"), std::string::npos) << GbkToUtf8(message);
  EXPECT_EQ(PayRows("00001"), std::vector<std::string>{"1 1001 10000 10000"});
  // The empty cash_name leaves two blanks before period 0; the sums and casher stay as stored.
  EXPECT_EQ(BillRecord("00001"), "10000 0 0001 0000100002  0");
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
}

}  // namespace
}  // namespace cashtest

namespace cashtest {
namespace {

// A station killed at each of its writes while it settles; the bill is then paid and
// settled again here: one bill record and exactly one live set of its lines.
TEST_F(CashSettleTest, KilledAtEachWriteThenSettledAgain) {
  // One settle is a fresh cashier that pays, settles and runs to the end, with the hold lowered
  // afterwards.
  auto settle = [](const std::vector<Entry>& entries) {
    CCash cash;
    h::Use();
    PayAndSettle(entries);
    Run(cash);
    hold_held = 0;
  };
  auto reset = [] {
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, {});
  };
  reset();
  // The number of writes a full settlement with card 50 and cash 80 makes; SpreadOver picks from
  // it the write numbers before which a station is killed.
  const uint64_t total = CountWrites([&] {
    settle({{'4', "8800000001", "50"}, {'1', "", "80"}});
    return 0;
  });
  ASSERT_GT(total, 0u);
  for (uint64_t n : SpreadOver(total, 12)) {
    SCOPED_TRACE("killed before write " + std::to_string(n));
    reset();
    const StationEnd end = RunKilledAt(n, [&] {
      settle({{'4', "8800000001", "50"}, {'1', "", "80"}});
      return 0;
    });
    // The station either died at its write or, past its last write, finished normally.
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    // Taking the bill up claims its room, which finishes a hand-over left half done
    // and says so; nothing else is told.
    std::vector<std::string> told;
    // Only the hand-over message may be told during the second settle; the hook goes back to
    // failing the test right after it.
    printing::Prompts().message = [&](CProc&, const std::string& text) { told.push_back(text); };
    settle({{'1', "", "100"}});
    printing::Prompts().message = [](CProc&, const std::string& text) { ADD_FAILURE() << GbkToUtf8(text); };
    for (const std::string& t : told) EXPECT_NE(t.find("已补埋脚帐单 00001"), std::string::npos) << GbkToUtf8(t);
    EXPECT_EQ(Column(kBillLog, "bill_no"), std::vector<std::string>{"00001"});
    int64_t live = 0;
    const std::vector<std::string> rows = PayRows("00001", &live);
    EXPECT_EQ(live, 10000);
    // The lines a killed station stored are taken up and replaced, never added to.
    std::vector<std::string> liveRows;
    for (const std::string& r : rows)
      if (r.rfind("old", 0) != 0) liveRows.push_back(r);
    // Equal sizes of set and vector mean no live row appears twice.
    EXPECT_EQ(std::set<std::string>(liveRows.begin(), liveRows.end()).size(), liveRows.size());
    // The record must not start with 0, so pay_sum is not zero after settling again.
    EXPECT_EQ(BillRecord("00001").substr(0, 1) == "0", false);
  }
}

// Two cashier stations settling different bills at the same moment: every line once.
TEST_F(CashSettleTest, TwoStationsAtOnce) {
  AddBill(1, {});
  AddBill(2, {{"room_no", "A02"}, {"bill_sum", 5000}});
  ProcessSignal ready, go;
  // The child selects row 2, takes up bill 00002, pays 50 and waits for go; the parent pays 100 on
  // bill 00001, waits for ready and sends go, so both press F3 at nearly the same time. Each bill
  // must end with exactly one live line.
  ChildProcess other([&] {
    CCash cash;
    h::Use();
    h::Call([&] { cash.set_selected_row(2); });
    TakeUp();
    Enter({'1', "", "50"});
    h::Call([&] {
      ready.Send();
      go.Wait(20000);
    });
    h::Key(VK_F3);
    Run(cash);
    return 0;
  });
  CCash cash;
  h::Use();
  TakeUp();
  Enter({'1', "", "100"});
  h::Call([&] {
    EXPECT_TRUE(ready.Wait());
    go.Send();
  });
  h::Key(VK_F3);
  Run(cash);
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(PayRows("00001"), std::vector<std::string>{"0 1001 10000 10000"});
  EXPECT_EQ(PayRows("00002"), std::vector<std::string>{"0 1001 5000 5000"});
}

}  // namespace
}  // namespace cashtest

namespace cashtest {
namespace {

// The direct variant: the slip goes to the bill printer; a printer that does not answer
// is given up, which leaves the document in the bill print buffer to be read here.
TEST_F(CashSettleTest, SlipOnTheBillPrinter) {
  // With feature.print 0 the slip goes to the bill port COM9; the error hook returns 0, and each
  // printer message is counted. The four pay rows (card, foreign, cash, change) show the logs were
  // written although printing failed.
  struct Case {
    const char* name;
    int sqn;
    std::vector<std::string> payments;
  };
  const std::vector<Case> cases = {
      {"one line a payment", 0,
       {" 17 1会员卡  :       30.00", " 17 1     8800000001", " 17 1港币    :       80.00",
        " 17 1x     0.92=     73.60", " 17 1人民币  :       50.00", " 17 1找    赎:      -53.60"}},
      {"sqn: names and amounts apart", 1,
       {" 51 1会员卡  :", " 51 1     30.00", " 17 1     8800000001", " 51 1港币    :", " 51 1     80.00",
        " 17 1x     0.92=     73.60", " 51 1人民币  :", " 51 1     50.00", " 51 1找    赎:", " 51 1    -53.60"}},
  };
  SetClockSource(&Noon);
  feature.print = 0;
  billport = "COM9";  // no device: the printer never answers
  printing::Prompts().printer_error = [](CProc&) { return 0; };
  int printerMessages = 0;
  printing::Prompts().message = [&](CProc&, const std::string&) { ++printerMessages; };
  const std::string rule = "  0 1" + std::string(41, '-');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feature.sqn = c.sqn;
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, {{"bill_sum", 10000}});
    // Refilled from the demo table for each case, so the lines read after Run are this settle's.
    images.bill_buffer.Replace(DemoTableBytes("work/printinf.csv"));
    CCash cash;
    h::Use();
    PayAndSettle({{'4', "8800000001", "30"}, {'2', "", "80"}, {'1', "", "50"}});
    Run(cash);
    std::vector<std::string> lines;
    CMemDbf t;
    t.Attach(&images.bill_buffer);
    for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1)) {
      std::string l = t.ReadRecords(1);
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines.push_back(GbkToUtf8(l));
    }
    std::vector<std::string> want = {" 17 100001", "  1-110", " 51 1大厅1号", " 17 1A01 埋脚单     06.01", rule,
                                     " 17 112:05       刘收银", rule, " 17 1帐单金额:      100.00"};
    want.insert(want.end(), c.payments.begin(), c.payments.end());
    want.push_back(rule);
    want.push_back(" -1-115");
    for (std::string& w : want) w = GbkToUtf8(w);
    EXPECT_EQ(lines, want);
    EXPECT_EQ(PayRows("00001").size(), 4u) << "the logs come first";
  }
  feature.sqn = 0;
  SetClockSource(nullptr);
  // Two means one message for each case.
  EXPECT_EQ(printerMessages, 2) << "the printer that never answered is named each time";
}

}  // namespace
}  // namespace cashtest

namespace cashtest {
namespace {

// The direct variant as the bill printer receives it: the stand-in on the bill port keeps
// the bytes and draws the cut slip in the build folder.
TEST_F(CashSettleTest, SlipBytesAtThePrinter) {
  struct Case {
    const char* golden;
    std::vector<std::atomic<int>*> flags;
  };
  const std::vector<Case> cases = {
      {"slip-direct", {}},
      {"slip-direct-sqn", {&feature.sqn}},
      {"slip-direct-nobillno-invoice-addspace", {&feature.nobillno, &feature.invoice, &feature.addspace}},
  };
  SetClockSource(&Noon);
  feature.print = 0;
  feature.demo = 0;
  const std::string device = shop.root() + "/COM1";
  StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM1 = " + device + "\n");
  billport = "COM1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    port_handles[kBillPortSlot].Close();
    printer::StandIn stand(device, 19200);
    ASSERT_TRUE(stand.ok());
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    AddBill(1, {{"bill_sum", 10000}, {"invoice", 5000}});
    // Set only for this case's settle and cleared right after Run.
    for (std::atomic<int>* f : c.flags) *f = 1;
    CCash cash;
    h::Use();
    PayAndSettle({{'4', "8800000001", "30"}, {'2', "", "80"}, {'1', "", "50"}});
    Run(cash);
    for (std::atomic<int>* f : c.flags) *f = 0;
    // Polls up to 500 times 10 ms, about 5 s, for a cut piece to arrive.
    for (int i = 0; i < 500 && stand.Pieces() < 1; ++i) ::usleep(10 * 1000);
    port_handles[kBillPortSlot].Close();
    EXPECT_EQ(stand.Pieces(), 1) << "one slip, cut";
    stand.SavePieces(BinaryDir() + "/" + c.golden + "-");
    const std::string got = ShowBytes(stand.Bytes());
    EXPECT_TRUE(MatchesGolden(std::string("frontend/cashier/golden/") + c.golden + ".txt", got)) << got;
    EXPECT_EQ(PayRows("00001").size(), 4u);
  }
  SetClockSource(nullptr);
}

}  // namespace
}  // namespace cashtest
