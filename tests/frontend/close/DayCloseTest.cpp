// The day close over a settled day: the refusals, the archive, the emptied logs and
// counters, the next business date, the printed documents, other stations at work,
// and a close killed at each of its writes and run again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "frontend/close/DayClose.h"
#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/Login.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/frontend/close/PrinterCapture.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"

namespace {

using namespace settletest;
namespace h = ui::headless;
namespace fs = std::filesystem;

const char* const kLogNames[] = {"bill_log", "food_log", "feel_log", "work_log", "pay_log"};
const std::string kAccounts = "Y:\\zovur\\run\\accounts.KUV";
const std::string kReadroom = "Y:\\zovur\\run\\readroom.KUV";

Row Bill(const std::string& no, const std::string& mode, const std::string& room, int64_t sum, int64_t paid,
         Row more = {}) {
  Row r = {{"bill_no", no},        {"bill_mode", mode}, {"room_no", room},          {"bill_date", "2026.12.11"},
           {"bill_time", "12:00:00"}, {"work_no", "0001"}, {"bill_sum", std::to_string(sum)},
           {"pay_sum", std::to_string(paid)}, {"book_amt", std::to_string(sum)}, {"poll", "2"}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

Row Line(const std::string& bill, const std::string& food, const std::string& name, int amount, int64_t money,
         const std::string& mode = "0", Row more = {}) {
  Row r = {{"bill_no", bill}, {"food_no", food},  {"food_namc", name}, {"food_name", name}, {"kind_no", food.substr(0, 2)},
           {"amount", std::to_string(amount)}, {"money", std::to_string(money)}, {"bill_mode", mode}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// Every record of a log as its bill_no, in order; the work log's, which has no bill
// number, as its work_no.
std::vector<std::string> BillNos(const std::string& path) {
  CDbf t;
  if (t.Open(path) != 0) return {"<not opened>"};
  const char* field = path.find("work_log") == std::string::npos ? "bill_no" : "work_no";
  std::vector<std::string> out;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) out.push_back(t.GetString(field));
  return out;
}

std::string Field(const std::string& path, const std::string& field) {
  const std::vector<std::string> v = Values(path, field);
  return v.empty() ? "<none>" : v[0];
}

// Keeps the texts of the prompt open at this point of the script.
void WatchPrompt(std::vector<std::string>* shown) {
  h::Call([shown] {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return;
    std::string text = d->message_text + "|" + d->message_fill;
    for (int k = 0; k < d->key_count; ++k) text += "|" + d->keys[k].caption;
    shown->push_back(text);
  });
}

// One station's shop with a day to close.
class ClosingDay {
 public:
  ClosingDay() {
    his_path = "Y:\\zovur\\history";
    EXPECT_TRUE(SetRow(kAccounts, 1, {{"today", "2026.12.11"}, {"bill_no", "00005"}}));
    CProc::LoadFileImage(&images.food, food_path + "\\food.KUV", 1);
    CProc::LoadFileImage(&images.foodgrp, food_path + "\\foodgrp.KUV", 1);
    CProc::LoadFileImage(&images.foodkind, food_path + "\\foodkind.KUV", 1);
    CProc::LoadFileImage(&images.payment, work_path + "\\payment.KUV", 1);
    printing::Prompts().message = [this](CProc&, const std::string& text) { printed.push_back(text); };
  }
  ~ClosingDay() { his_path = ""; }

  // A day of three ordinary bills and a void pair; the voided bill's first line stands
  // before the lines of a higher bill number.
  void FillDay() {
    const std::vector<Row> bills = {
        Bill("00001", "0", "A01", 15000, 15000),
        Bill("00002", "1", "A02", 6000, 6000, {{"void_bill", "00004"}}),
        Bill("00003", "0", "A03", 3600, 3700),
        Bill("00004", "2", "A02", -6000, -6000, {{"void_bill", "00002"}}),
        Bill("00005", "0", "A04", 1800, 1800),
    };
    for (const Row& r : bills) EXPECT_TRUE(AddRow(Log("bill_log"), r));
    const std::vector<Row> lines = {
        Line("00002", "0207", "宫保鸡丁", 1, 3800),  // not yet marked by the void
        Line("00001", "0207", "宫保鸡丁", 2, 7600),
        Line("00001", "0303", "清蒸鲈鱼", 1, 9800, "0", {{"tend", "1"}}),
        Line("00002", "0303", "清蒸鲈鱼", 1, 2200, "1"),
        Line("00003", "0403", "米饭", 18, 3600),
        Line("00004", "0207", "宫保鸡丁", -1, -3800, "2"),
        Line("00005", "0101", "凉拌黄瓜", 1, 1800),
    };
    for (const Row& r : lines) EXPECT_TRUE(AddRow(Log("food_log"), r));
    EXPECT_TRUE(AddRow(Log("feel_log"), {{"bill_no", "00001"}, {"no", "1"}, {"feel_namc", "微辣"}}));
    EXPECT_TRUE(AddRow(Log("work_log"), {{"work_no", "0001"}, {"memo", "清机前"}}));
    for (const char* no : {"00001", "00002", "00003", "00004", "00005"})
      EXPECT_TRUE(AddRow(Log("pay_log"), {{"bill_no", no}, {"pay_no", "1001"}, {"pay_sum", "100"}, {"pay_money", "100"}}));
    EXPECT_TRUE(SetRow(kReadroom, 1, {{"status", "5"}, {"bill_sum", "15000"}, {"poll_sum", "4"}}));
  }

  // The close with the question answered as given; the message prompts' texts are kept.
  void Close(bool yes = true) {
    h::Key(yes ? VK_RETURN : VK_ESCAPE);
    for (int i = 0; i < 4; ++i) {
      WatchPrompt(&shown);
      h::Key(VK_RETURN);
    }
    s.proc.EndOfDay();
    h::Use();  // drops what the close did not ask for
  }

  std::string History(const std::string& tail = "") { return "Y:\\zovur\\history\\2026\\12\\11" + tail; }

  std::vector<std::string> LogNos(int i) { return BillNos(Log(kLogNames[i])); }
  bool Exists(const std::string& path) { return s.shop().Exists(path); }

  SettleShop s;
  std::vector<std::string> shown;    // message prompts
  std::vector<std::string> printed;  // bill printer's complaints (no printer here)
};

// A whole close: the day in the history folder, the logs empty, the counters reset,
// the next business day, the journal gone, the void's lines marked wherever they lie.
TEST(DayClose, ClosesTheDay) {
  ClosingDay d;
  d.FillDay();
  std::vector<std::string> before[5];
  for (int i = 0; i < 5; ++i) before[i] = d.LogNos(i);
  ASSERT_TRUE(SetRow(food_path + "\\foodnum.KUV", 1, {{"food_num", "3"}}));
  EXPECT_TRUE(AddRow(run_path + "\\workroom.KUV", {{"work_no", "0002"}, {"no", "4"}}));
  d.Close();
  EXPECT_TRUE(d.shown.empty()) << (d.shown.empty() ? "" : GbkToUtf8(d.shown[0]));

  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(BillNos(d.History(std::string("\\") + kLogNames[i] + ".KUV")), before[i]) << kLogNames[i];
    EXPECT_EQ(Count(Log(kLogNames[i])), 0) << kLogNames[i];
  }
  EXPECT_FALSE(d.Exists(d.History(".1")));
  EXPECT_EQ(Field(kAccounts, "today"), "2026.12.12");
  EXPECT_EQ(Field(kAccounts, "bill_no"), "0");
  EXPECT_EQ(Field(kAccounts, "start_day"), "2024.06.01");
  EXPECT_FALSE(d.Exists(dayclose::JournalPath()));
  EXPECT_EQ(Values(food_path + "\\foodnum.KUV", "food_num")[0], "20");  // 0207's food_max
  for (const std::string& no : Values(run_path + "\\workroom.KUV", "no")) EXPECT_EQ(no, "");
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
  EXPECT_EQ(ReadroomField("A01", "bill_sum"), "0");
  EXPECT_EQ(ReadroomField("A01", "poll_sum"), "0");
  // The voided bill's first line lay before bill 00001's lines: marked all the same.
  CMemDbf food;
  food.Attach(&images.cur_food);
  food.Go(1);
  EXPECT_EQ(food.GetInt("bill_mode"), 1);
  // No bill log is left held.
  CDbf again;
  EXPECT_EQ(again.Open(Log("bill_log"), true), 0);
}

// Each refusal leaves the day as it was: nothing archived, nothing emptied, the date
// where it was, no log held.
TEST(DayClose, Refusals) {
  struct Case {
    const char* what;
    std::function<void(ClosingDay&)> arrange;
    std::string message;  // "" for none (answered no)
  };
  const Case cases[] = {
      {"answered no", [](ClosingDay&) {}, ""},
      {"no bill", [](ClosingDay&) {}, "没有结帐资料!"},
      {"one cent unpaid",
       [](ClosingDay& t) { t.FillDay(); ASSERT_TRUE(SetRow(Log("bill_log"), 5, {{"pay_sum", "1799"}})); },
       "A04 未结帐,帐单号:00005."},
      {"a table in use",
       [](ClosingDay& t) { t.FillDay(); ASSERT_TRUE(SetRow(kReadroom, 2, {{"status", "3"}})); }, "A02 未结帐!"},
      {"bill printer not ready (no demo)", [](ClosingDay& t) { t.FillDay(); feature.demo = 0; },
       "印机未准备好,不能清机!"},
      {"invalid business date",
       [](ClosingDay& t) { t.FillDay(); ASSERT_TRUE(SetRow(kAccounts, 1, {{"today", "2026.02.30"}})); },
       dayclose::InvalidDateText("2026.02.30")},
      {"a missing work_log.KUV",
       [](ClosingDay& t) { t.FillDay(); ASSERT_EQ(::unlink(t.s.shop().Local(Log("work_log")).c_str()), 0); },
       "work_log.KUV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClosingDay t;
    c.arrange(t);
    const std::vector<std::string> bills = t.LogNos(0);
    const std::string today = Field(kAccounts, "today");
    t.Close(std::string(c.what) != "answered no");
    if (std::string(c.what) == "answered no") {
      EXPECT_TRUE(t.shown.empty());
      EXPECT_TRUE(Values(run_path + "\\workroom.KUV", "status").empty());  // not even status 9
    } else {
      ASSERT_FALSE(t.shown.empty());
      EXPECT_NE(t.shown[0].find(c.message), std::string::npos) << GbkToUtf8(t.shown[0]) << " of " << t.shown.size();
      EXPECT_EQ(Values(run_path + "\\workroom.KUV", "status"), std::vector<std::string>{"9"});
    }
    EXPECT_FALSE(t.Exists("Y:\\zovur\\history\\2026")) << "archived";
    EXPECT_FALSE(t.Exists(dayclose::JournalPath()));
    EXPECT_EQ(t.LogNos(0), bills);
    EXPECT_EQ(Field(kAccounts, "today"), today);
    for (int slot = CProc::kBillLog; slot <= CProc::kWorkLog; ++slot) EXPECT_FALSE(t.s.proc.dbf[slot].IsOpen());
  }
}
// The history folders of a date: a first close, closes again, a folder without a bill
// log, a read-only bill log, a missing log.
TEST(DayArchive, Folders) {
  ClosingDay d;
  d.FillDay();
  const std::string day = "Y:\\zovur\\history\\2008\\03\\07";
  auto bills = [&](const std::string& folder) { return BillNos(folder + "\\bill_log.KUV"); };

  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.07"), 0);
  for (const char* log : kLogNames) EXPECT_TRUE(d.Exists(day + "\\" + log + ".KUV")) << log;
  EXPECT_EQ(bills(day).size(), 5u);

  EXPECT_TRUE(AddRow(Log("bill_log"), Bill("00006", "0", "A05", 100, 100)));
  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.07"), 0);
  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.07"), 0);
  EXPECT_EQ(bills(day).size(), 5u) << "an earlier archive is never overwritten";
  EXPECT_EQ(bills(day + ".1").size(), 6u);
  EXPECT_EQ(bills(day + ".2").size(), 6u);

  // A day folder left without its bill log is used as it is.
  const std::string other = "Y:\\zovur\\history\\2008\\03\\08";
  ASSERT_TRUE(CreateDirectory(other));
  ASSERT_TRUE(WriteWholeFile(other + "\\food_log.KUV", "left over"));
  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.08"), 0);
  EXPECT_EQ(bills(other).size(), 6u);
  EXPECT_EQ(Count(other + "\\food_log.KUV"), 7);

  // A read-only bill log still marks its folder taken.
  const std::string third = "Y:\\zovur\\history\\2008\\03\\09";
  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.09"), 0);
  ASSERT_EQ(::chmod(d.s.shop().Local(third + "\\bill_log.KUV").c_str(), 0444), 0);
  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.09"), 0);
  EXPECT_EQ(bills(third + ".1").size(), 6u);

  // A missing log fails alone.
  ASSERT_EQ(::unlink(d.s.shop().Local(Log("work_log")).c_str()), 0);
  EXPECT_EQ(d.s.proc.ArchiveDay("2008.03.10"), 1);
  const std::string fourth = "Y:\\zovur\\history\\2008\\03\\10";
  EXPECT_FALSE(d.Exists(fourth + "\\work_log.KUV"));
  EXPECT_EQ(bills(fourth).size(), 6u);
}

// The business date moves by one calendar day from its stored value.
TEST(BusinessDate, Advance) {
  struct Case {
    const char* tz;
    const char* today;
    const char* want;  // today afterwards
    int result;
  };
  const Case cases[] = {
      {"UTC", "2005.12.31", "2006.01.01", 0},
      {"UTC", "2004.02.28", "2004.02.29", 0},
      {"UTC", "2006.02.28", "2006.03.01", 0},
      {"Europe/Berlin", "2026.03.29", "2026.03.30", 0},  // 23 hours
      {"Europe/Berlin", "2026.10.25", "2026.10.26", 0},  // 25 hours
      {"America/Sao_Paulo", "2018.11.04", "2018.11.05", 0},  // the clock skipped midnight
      {"UTC", "", "2026.12.13", 0},  // first the station's date (2026.12.12)
      {"UTC", "2026.02.30", "2026.02.30", 3},
      {"UTC", "2026.13.01", "2026.13.01", 3},
      {"UTC", "26.12.11", "26.12.11", 3},
  };
  const char* oldTz = std::getenv("TZ");
  const std::string savedTz = oldTz ? oldTz : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.today);
    ::setenv("TZ", c.tz, 1);
    ::tzset();
    ClosingDay d;
    ASSERT_TRUE(SetRow(kAccounts, 1, {{"today", c.today}, {"bill_no", "00042"}}));
    WatchPrompt(&d.shown);
    h::Key(VK_RETURN);
    EXPECT_EQ(d.s.proc.AdvanceBusinessDay(), c.result);
    h::Use();
    EXPECT_EQ(Field(kAccounts, "today"), c.want);
    EXPECT_EQ(Field(kAccounts, "bill_no"), c.result == 0 ? "0" : "00042");
    EXPECT_EQ(Field(kAccounts, "start_day"), *c.today == 0 ? "2026.12.12" : "2024.06.01");
    EXPECT_EQ(Field(kAccounts, "wheel_day"), *c.today == 0 ? "1" : "0");
    EXPECT_EQ(d.shown.empty(), c.result == 0);
    if (c.result == 3 && !d.shown.empty()) {
      EXPECT_NE(d.shown[0].find(c.today), std::string::npos);
    }
  }
  if (oldTz) {
    ::setenv("TZ", savedTz.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();

  // A close run again moves the date only while it still reads the journal's date.
  ClosingDay d;
  const std::string stale = "2026.12.10";
  EXPECT_EQ(d.s.proc.AdvanceBusinessDay(&stale), 1);
  EXPECT_EQ(Field(kAccounts, "today"), "2026.12.11");
}

// Settles a table of one dish (the room opened, ordered and settled on this station).
void SettleTable(ClosingDay& d, const std::string& room) {
  ASSERT_TRUE(d.s.OpenRoom(room, 2, {StandardLines()[4]}, {})) << room;
  d.s.Settle();
}

// Every bill number of a bill log, each once; the numbers seen twice otherwise.
std::string NumbersTwice(const std::vector<std::string>& numbers) {
  std::set<std::string> seen;
  std::string twice;
  for (const std::string& no : numbers)
    if (!seen.insert(no).second) twice += no + " ";
  return twice;
}

// After a close and the next day's first bills: no number twice in the history folder
// nor in the next day's logs, `bills` bills in both together, the room's once.
void ExpectEachNumberOnce(ClosingDay& d, const std::string& room, size_t bills) {
  const std::vector<std::string> history = BillNos(d.History("\\bill_log.KUV"));
  const std::vector<std::string> next = d.LogNos(0);
  EXPECT_EQ(NumbersTwice(history), "");
  EXPECT_EQ(NumbersTwice(next), "");
  EXPECT_EQ(history.size() + next.size(), bills);
  std::vector<std::string> rooms = Values(d.History("\\bill_log.KUV"), "room_no");
  for (const std::string& r : Values(Log("bill_log"), "room_no")) rooms.push_back(r);
  EXPECT_EQ(std::count(rooms.begin(), rooms.end(), room), 1) << room << "'s bill once";
}

// What a finished close leaves, whatever happened on the way.
void ExpectClosed(ClosingDay& d, const std::vector<std::string> (&before)[5]) {
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(BillNos(d.History(std::string("\\") + kLogNames[i] + ".KUV")), before[i]) << kLogNames[i];
    EXPECT_EQ(Count(Log(kLogNames[i])), 0) << kLogNames[i];
  }
  EXPECT_FALSE(d.Exists(d.History(".1"))) << "archived twice";
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
  EXPECT_EQ(ReadroomField("A01", "bill_sum"), "0");
  EXPECT_EQ(Values(food_path + "\\foodnum.KUV", "food_num")[0], "20");
  EXPECT_EQ(Field(kAccounts, "today"), "2026.12.12");
  EXPECT_EQ(Field(kAccounts, "bill_no"), "0");
  EXPECT_FALSE(d.Exists(dayclose::JournalPath()));
}

// Killed before each of its writes and closed again: every record archived once, the
// logs empty, the counters reset, the date one day on.
TEST(DayClose, KilledAtEachWriteAndRunAgain) {
  auto closeInChild = [](ClosingDay* d) {
    return [d] {
      h::Key(VK_RETURN);
      d->s.proc.EndOfDay();
      return 0;
    };
  };
  std::vector<std::string> before[5];
  uint64_t total = 0;
  {
    ClosingDay d;
    d.FillDay();
    ASSERT_TRUE(SetRow(food_path + "\\foodnum.KUV", 1, {{"food_num", "3"}}));
    for (int i = 0; i < 5; ++i) before[i] = d.LogNos(i);
    total = CountWrites(closeInChild(&d));
  }
  ASSERT_GT(total, 10u);
  std::set<int> resumed;  // the journal states the kills left behind
  for (uint64_t n : SpreadOver(total, 30)) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
    ClosingDay d;
    d.FillDay();
    ASSERT_TRUE(SetRow(food_path + "\\foodnum.KUV", 1, {{"food_num", "3"}}));
    const StationEnd end = RunKilledAt(n, closeInChild(&d));
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    dayclose::Journal journal;
    if (dayclose::ReadJournal(&journal)) resumed.insert(journal.state);
    d.Close();
    ExpectClosed(d, before);
    if (HasFailure()) break;
  }
  EXPECT_EQ(resumed.size(), 3u) << "a close resumed from each of its steps";
}

// A close killed at each of its writes; before it is run again a table is settled and
// paid and a dish of a quota is sold, and after it six more tables are settled. No
// number is two bills' in the history folder nor in the next day's logs, the table's
// bill lies in one of them, and the quota is reset only where the killed close had not
// reset it yet: the dish sold since stays sold.
TEST(DayClose, KilledThenATableSettledBeforeItRunsAgain) {
  auto closeInChild = [](ClosingDay* d) {
    return [d] {
      h::Key(VK_RETURN);
      d->s.proc.EndOfDay();
      return 0;
    };
  };
  uint64_t total = 0;
  {
    ClosingDay d;
    d.FillDay();
    total = CountWrites(closeInChild(&d));
  }
  ASSERT_GT(total, 10u);
  int soldAfterReset = 0;  // kills that left the quota reset and the close unfinished
  for (uint64_t n : SpreadOver(total, 30)) {
    SCOPED_TRACE("close killed before write " + std::to_string(n) + " of " + std::to_string(total));
    ClosingDay d;
    d.FillDay();
    const std::string quota = food_path + "\\foodnum.KUV";
    ASSERT_TRUE(SetRow(quota, 1, {{"food_num", "3"}}));
    const StationEnd end = RunKilledAt(n, closeInChild(&d));
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    // The quota counts as reset once the killed close noted it so (or finished).
    dayclose::Journal journal;
    const bool unfinished = dayclose::ReadJournal(&journal);
    const bool quotaReset = !unfinished ? Field(kAccounts, "today") == "2026.12.12"
                                        : journal.state == dayclose::Journal::kEmptied ||
                                              codelist::Has(journal.reset, "foodnum");
    if (quotaReset) {
      EXPECT_EQ(Values(quota, "food_num")[0], "20");
    }
    if (unfinished && quotaReset) ++soldAfterReset;

    SettleTable(d, "A07");
    const std::vector<std::string> sums = Values(Log("bill_log"), "bill_sum");
    ASSERT_FALSE(sums.empty());
    ASSERT_TRUE(SetRow(Log("bill_log"), static_cast<int>(sums.size()), {{"pay_sum", sums.back()}}));
    ASSERT_EQ(d.s.proc.DeductFoodStock("0207", 2, 0), 0);
    d.shown.clear();
    if (unfinished || !quotaReset) d.Close();
    ASSERT_EQ(Field(kAccounts, "today"), "2026.12.12") << (d.shown.empty() ? "" : GbkToUtf8(d.shown[0]));
    EXPECT_FALSE(d.Exists(dayclose::JournalPath()));
    EXPECT_EQ(Values(quota, "food_num")[0], quotaReset ? "18" : "20");
    for (const char* room : {"A08", "A09", "A10", "A11", "A03", "A04"}) SettleTable(d, room);

    ExpectEachNumberOnce(d, "A07", 12);
    EXPECT_FALSE(d.Exists(d.History(".1"))) << "archived twice";
    if (HasFailure()) break;
  }
  EXPECT_GT(soldAfterReset, 0);
}

// Another process holds a day log: the close waits a bounded time, then says so, with
// nothing archived and no log left held.
TEST(DayClose, LogHeldElsewhere) {
  ClosingDay d;
  OtherStation other;
  d.FillDay();
  ASSERT_TRUE(other.Hold(Log("food_log")));
  d.Close();
  other.Release();
  ASSERT_FALSE(d.shown.empty());
  EXPECT_NE(d.shown[0].find("系统正在使用,锁定数据库不成功!"), std::string::npos);
  EXPECT_FALSE(d.Exists("Y:\\zovur\\history\\2026"));
  EXPECT_EQ(Count(Log("bill_log")), 5);
  for (int slot = CProc::kBillLog; slot <= CProc::kWorkLog; ++slot) EXPECT_FALSE(d.s.proc.dbf[slot].IsOpen());
}

// A table opened and settled while the close runs: the settlement cannot reach the held
// logs and says so before it takes a number, the table stays open through the reset with
// its files, and settles into the next day's logs afterwards with the next day's
// number. Six more tables later every number of the day is still one bill's.
TEST(DayClose, TableOpenedAndSettledDuringTheClose) {
  ClosingDay d;
  d.FillDay();
  std::string during;
  bool once = false;
  printing::Prompts().message = [&](CProc&, const std::string&) {
    if (once) return;
    once = true;
    if (!d.s.OpenRoom("A02", 2, StandardLines(), StandardTastes())) return;
    d.s.Settle();
    during = Outcome("A02", 5, 1);
  };
  d.Close();
  EXPECT_EQ(during, "open");
  EXPECT_EQ(Count(Log("bill_log")), 0);
  EXPECT_EQ(ReadroomField("A02", "status"), "3");
  EXPECT_EQ(Count(RoomFile("food", "A02")), 5);
  EXPECT_EQ(Field(kAccounts, "today"), "2026.12.12");
  d.s.Settle();
  EXPECT_EQ(Outcome("A02", 5, 1), "settled 00001");
  for (const char* room : {"A03", "A04", "A05", "A06", "A07", "A08"}) SettleTable(d, room);
  const std::vector<std::string> bills = d.LogNos(0);
  EXPECT_EQ(bills.size(), 7u);
  EXPECT_EQ(NumbersTwice(bills), "");
}

// A settlement killed at each of its writes, the day closed (once the room is claimed
// when the close names it), the room claimed, six more tables settled: the killed
// table's bill lies once in the history folder and the next day's logs, and no number
// is two bills' in either.
TEST(DayClose, SettlementKilledBeforeTheClose) {
  const std::function<int()> settleInChild = SettleInChild("A06");
  auto prepared = [](ClosingDay& d) {
    d.FillDay();
    const bool ok = d.s.OpenRoom("A06", 4, StandardLines(), StandardTastes());
    d.s.proc.UnlockRoom();
    return ok;
  };
  uint64_t total = 0;
  {
    ClosingDay d;
    ASSERT_TRUE(prepared(d));
    total = CountWrites(settleInChild);
  }
  ASSERT_GT(total, 10u);
  std::set<bool> closed;  // whether the day closed before the room was claimed
  for (uint64_t n : SpreadOver(total, 24)) {
    SCOPED_TRACE("settlement killed before write " + std::to_string(n) + " of " + std::to_string(total));
    ClosingDay d;
    ASSERT_TRUE(prepared(d));
    const StationEnd end = RunKilledAt(n, settleInChild);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    // The day paid and closed; a table the close names is claimed and settled first.
    auto payAll = [] {
      const std::vector<std::string> sums = Values(Log("bill_log"), "bill_sum");
      for (size_t r = 0; r < sums.size(); ++r)
        if (!SetRow(Log("bill_log"), static_cast<int>(r + 1), {{"pay_sum", sums[r]}})) return false;
      return true;
    };
    ASSERT_TRUE(payAll());
    d.Close();
    const bool closedFirst = Field(kAccounts, "today") == "2026.12.12";
    ASSERT_TRUE(d.s.Claim("A06"));
    if (Count(RoomFile("food", "A06")) > 0) d.s.Settle();
    d.s.proc.UnlockRoom();
    if (!closedFirst) {
      ASSERT_TRUE(payAll());
      d.shown.clear();
      d.Close();
      ASSERT_EQ(Field(kAccounts, "today"), "2026.12.12") << (d.shown.empty() ? "" : GbkToUtf8(d.shown[0]));
    }
    closed.insert(closedFirst);
    for (const char* room : {"A07", "A08", "A09", "A10", "A11", "A03"}) SettleTable(d, room);
    ExpectEachNumberOnce(d, "A06", 12);
    EXPECT_EQ(Count(RoomFile("food", "A06")), 0);
    if (HasFailure()) break;
  }
}

// Sets fields of the dish's record in the food.KUV image.
void SetDish(const std::string& no, const Row& fields) {
  CMemDbf food;
  food.Attach(&images.food);
  ASSERT_EQ(food.Locate("food_no", '=', no), 0) << no;
  for (const auto& [field, value] : fields) food.SetString(field, value);
}

// The close report and the close food list as the bill printer gets them: a group dish
// with nothing sold, one whose name comes from foodname.KUV through a stale link, plain
// dishes sold, given, voided or not sold. Without a dish to list, no food list.
TEST(DayClose, PrintedDocuments) {
  {
    ClosingDay d;
    d.FillDay();
    BillPrinterCapture printer(d.s.shop().root());
    ASSERT_TRUE(printer.ok());
    feature.demo = 1;  // the stand-in's modem lines are not tested
    feature.oldsys = 1;
    user_namc = "刘收银";
    ASSERT_EQ(CProc::LoadFileImage(&images.foodname, food_path + "\\foodname.KUV", 1), 0);
    for (const char* dish : {"0207", "0303", "0102", "0403"}) SetDish(dish, {{"print", "1"}});
    SetDish("0801", {{"print", "1"}, {"food_mode", "1"}});
    SetDish("0802", {{"print", "1"}, {"food_mode", "1"}, {"no", "1"}});  // points at 0101's name
    CMemDbf grp;
    grp.Attach(&images.foodgrp);
    grp.AppendBlank();
    grp.SetString("grp_no", "0802");
    grp.SetString("food_no", "0403");
    d.Close();
    feature.oldsys = 0;
    EXPECT_TRUE(d.shown.empty());
    EXPECT_TRUE(MatchesGolden("frontend/close/golden/dayclose-bytes.txt", ShowBytes(printer.Printed())));
    // Both images linked again to each other.
    CMemDbf food, names;
    food.Attach(&images.food);
    names.Attach(&images.foodname);
    ASSERT_EQ(food.Locate("food_no", '=', "0802"), 0);
    names.Go(food.GetInt("no"));
    EXPECT_EQ(names.GetString("food_no"), "0802");
    EXPECT_EQ(names.GetInt("no"), food.GetRecNo());
  }
  {
    ClosingDay d;
    d.FillDay();
    BillPrinterCapture printer(d.s.shop().root());
    feature.demo = 1;
    CMemDbf food;
    food.Attach(&images.food);
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) food.SetString("print", "0");
    d.Close();
    const std::string printed = ShowBytes(printer.Printed());
    EXPECT_NE(printed.find(GbkToUtf8("清  机  报  表")), std::string::npos);
    EXPECT_EQ(printed.find(GbkToUtf8("清机列印食品")), std::string::npos);
  }
}

// The demo's own day closes from 刘收银's station once its two bills awaiting payment
// are paid.
TEST(DayClose, DemoDay) {
  ClosingDay d;
  for (const char* log : kLogNames)
    ASSERT_TRUE(WriteWholeFile(Log(log), DemoTableBytes(std::string("day/") + log + ".csv"))) << log;
  ASSERT_TRUE(SetRow(kAccounts, 1, {{"today", "2024.06.01"}}));
  LogInOperator("0000100002", "刘收银");
  d.Close();
  ASSERT_FALSE(d.shown.empty());
  EXPECT_NE(d.shown[0].find("301 未结帐,帐单号:00006."), std::string::npos);
  for (int record : {6, 7}) ASSERT_TRUE(SetRow(Log("bill_log"), record, {{"pay_sum", Values(Log("bill_log"), "bill_sum")[static_cast<size_t>(record - 1)]}}));
  d.shown.clear();
  d.Close();
  EXPECT_TRUE(d.shown.empty()) << GbkToUtf8(d.shown[0]);
  EXPECT_EQ(BillNos("Y:\\zovur\\history\\2024\\06\\01\\bill_log.KUV").size(), 9u);
  EXPECT_EQ(Count(Log("food_log")), 0);
  EXPECT_EQ(Field(kAccounts, "today"), "2024.06.02");
  EXPECT_EQ(Values(run_path + "\\workroom.KUV", "user_no").back(), "0000100002");
}

}  // namespace
