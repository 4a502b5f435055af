// Settling a room: the order of the writes, what a killed or stopped settlement leaves
// and how the next claim of the room finishes it, two stations at once, a log held by
// another station, rooms without lines and bills without a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/billing/Rvw.h"
#include "common/core/StationIdentity.h"
#include "frontend/core/Session.h"
#include "frontend/service/Rms.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/frontend/billing/SettleFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace settletest;

class SettleTest : public ::testing::Test {
 protected:
  SettleShop s;
};

TEST_F(SettleTest, BillLogsOnceAndRoomIsFreedSettled) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
  s.Settle();
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  EXPECT_EQ(menu_level.load(), 1);
  EXPECT_EQ(room_lock_handle.load(), -1);

  CDbf bill;
  ASSERT_EQ(bill.Open(Log("bill_log")), 0);
  bill.GoTop();
  EXPECT_EQ(bill.GetString("room_no"), "A01");
  EXPECT_EQ(bill.GetInt("remark"), 0);
  EXPECT_EQ(bill.GetString("checker"), "0000100002");
  EXPECT_EQ(bill.GetString("check_name"), "王小二");
  const int64_t total = bill.GetMoney("bill_sum");
  EXPECT_EQ(total, 8500);  // 8200 food + 820 service - 500 discount, rounded
  // Without a line discount on the bill, every line's is cleared.
  for (const std::string& v : Values(Log("food_log"), "agio_ramt")) EXPECT_EQ(v, "0");
  EXPECT_EQ(ReadroomField("A01", "bill_amt"), "8500");
  EXPECT_EQ(ReadroomField("A01", "bill_sum"), "8500");
  EXPECT_EQ(ReadroomField("A01", "poll_sum"), "4");
  EXPECT_EQ(ReadroomField("A01", "bill_name"), "王小二");
  EXPECT_EQ(ReadroomField("A01", "bill_time"), "19:05:33");

  // A second bill of the day: its remark is the count of food_log before its lines.
  ASSERT_TRUE(s.OpenRoom("A02", 2, {StandardLines()[4]}, {}));
  s.Settle();
  EXPECT_EQ(Outcome("A02", 1, 0), "2 bills logged");
  EXPECT_EQ(Values(Log("bill_log"), "bill_no"), (std::vector<std::string>{"00001", "00002"}));
  EXPECT_EQ(Values(Log("bill_log"), "remark"), (std::vector<std::string>{"0", "5"}));
  EXPECT_EQ(Values(Log("food_log"), "bill_no").back(), "00002");
  EXPECT_TRUE(s.messages().empty()) << ShowBytes(s.messages()[0]);
}

TEST_F(SettleTest, RoomWithoutLinesIsFreedWithoutANumber) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, {}, {}));
  const std::string counter = AccountsCounter();
  s.Settle();
  EXPECT_EQ(ReadroomField("A01", "status"), "1");
  EXPECT_EQ(ReadroomField("A01", "bill_amt"), "");
  EXPECT_EQ(ReadroomField("A01", "poll"), "0");
  EXPECT_EQ(AccountsCounter(), counter);
  EXPECT_EQ(Count(Log("bill_log")), 0);
  EXPECT_EQ(Count(Log("food_log")), 0);
  EXPECT_EQ(menu_level.load(), 1);
  EXPECT_EQ(room_lock_handle.load(), -1);
}

TEST_F(SettleTest, NoNumberToBeHadChangesNothing) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
  menu_level = 2;
  CDbf accounts;  // another station holds the counter
  ASSERT_EQ(accounts.Open(run_path + "\\accounts.KUV", true), 0);
  LastErrorCode() = 0;
  s.Settle();
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_NE(s.messages()[0].find("帐单号"), std::string::npos);
  EXPECT_EQ(Outcome("A01", 5, 1), "open");
  EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_no"), std::vector<std::string>{""});
  EXPECT_EQ(menu_level.load(), 2);

  // An error code an earlier step left does not stop a settlement that has its number.
  accounts.Close();
  s.messages().clear();
  LastErrorCode() = 5;
  s.Settle();
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
}

// A log held by another station stops the settlement before it takes a number; a log
// write that fails leaves the number in the room, and settling again goes on with it.
TEST_F(SettleTest, LogHeldByAnotherStationStopsAndSettlingAgainKeepsTheNumber) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
  menu_level = 2;
  {
    // Another station's day close holds the log exclusively.
    ProcessSignal held, release;
    ChildProcess closing([&] {
      CDbf log;
      if (log.Open(Log("feel_log"), true) != 0) return 2;
      held.Send();
      return release.Wait(60000) ? 0 : 3;
    });
    ASSERT_TRUE(held.Wait());
    s.Settle();
    release.Send();
    EXPECT_EQ(closing.Wait(), 0);
  }
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_NE(s.messages()[0].find("feel_log.KUV"), std::string::npos) << s.messages()[0];
  EXPECT_EQ(Outcome("A01", 5, 1), "open");
  EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_no"), std::vector<std::string>{""});
  EXPECT_EQ(AccountsCounter(), "00000") << "no number taken";
  EXPECT_EQ(menu_level.load(), 2);

  // The feel_log write fails: the lines stay in the room with the number; food_log
  // already has them.
  s.messages().clear();
  {
    FailedAppend feelLog(2);
    s.Settle();
  }
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_NE(s.messages()[0].find("feel_log.KUV"), std::string::npos) << s.messages()[0];
  EXPECT_EQ(Count(RoomFile("food", "A01")), 5);
  EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_no"), std::vector<std::string>{"00001"});
  EXPECT_EQ(Count(Log("food_log")), 5);
  EXPECT_EQ(Count(Log("bill_log")), 0);
  EXPECT_NE(ReadroomField("A01", "status"), "5");
  EXPECT_EQ(menu_level.load(), 2);

  s.messages().clear();
  s.Settle();
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  EXPECT_EQ(AccountsCounter(), "00001");
  EXPECT_TRUE(s.messages().empty());
}

TEST_F(SettleTest, StoppedSettlementIsFinishedByTheNextClaim) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
  {
    FailedAppend billLog(3);
    s.Settle();
  }
  ASSERT_EQ(Count(Log("food_log")), 5);
  s.proc.UnlockRoom();
  s.messages().clear();
  ASSERT_TRUE(s.Claim("A01"));
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_NE(s.messages()[0].find("00001"), std::string::npos);
  EXPECT_EQ(s.proc.LoadRoomInfo("A01"), 5);
  // Nothing left to finish: a further claim says nothing.
  s.messages().clear();
  ASSERT_TRUE(s.Claim("A01"));
  EXPECT_TRUE(s.messages().empty());
}

// A number left in a room by a settlement whose log write failed belongs to its
// business day: once the day has moved on, settling the table again, or the next claim
// of its room, gives it a new number of the new day and says so.
TEST(SettleDay, NumberLeftFromADayClosedSinceIsReplaced) {
  for (const bool claimed : {false, true}) {
    SCOPED_TRACE(claimed ? "finished by the claim" : "settled again");
    SettleShop s;
    ASSERT_TRUE(SetRow(run_path + "\\accounts.KUV", 1, {{"today", "2026.12.11"}}));
    ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
    {
      FailedAppend foodLog(1);
      s.Settle();
    }
    ASSERT_EQ(Values(RoomFile("bill", "A01"), "bill_no"), std::vector<std::string>{"00001"});
    ASSERT_EQ(Count(Log("food_log")), 0);
    // The day moves on (the logs were empty), and another station settles the new day's
    // first bill.
    ASSERT_EQ(s.proc.AdvanceBusinessDay(), 0);
    ASSERT_TRUE(AddRow(Log("bill_log"), {{"bill_no", "00001"}, {"room_no", "A02"}, {"bill_sum", "600"}}));
    ASSERT_TRUE(AddRow(Log("food_log"), {{"bill_no", "00001"}, {"room_no", "A02"}, {"food_no", "0403"}}));
    ASSERT_TRUE(SetRow(run_path + "\\accounts.KUV", 1, {{"bill_no", "00001"}}));
    s.messages().clear();
    if (claimed) {
      s.proc.UnlockRoom();
      ASSERT_TRUE(s.Claim("A01"));
    } else {
      s.Settle();
    }
    EXPECT_EQ(Values(Log("bill_log"), "bill_no"), (std::vector<std::string>{"00001", "00002"}));
    EXPECT_EQ(Values(Log("bill_log"), "room_no"), (std::vector<std::string>{"A02", "A01"}));
    EXPECT_EQ(Count(Log("food_log")), 6);
    EXPECT_EQ(ReadroomField("A01", "bill_no"), "00002");
    EXPECT_EQ(Count(RoomFile("food", "A01")), 0);
    ASSERT_FALSE(s.messages().empty());
    EXPECT_NE(s.messages()[0].find("00002"), std::string::npos) << s.messages()[0];
    EXPECT_NE(s.messages()[0].find("2026.12.11"), std::string::npos) << s.messages()[0];
    s.proc.UnlockRoom();
  }
}

// food_log.KUV with a header that disagrees with the file: the settlement is refused with
// the log's name and the file-error text, and every earlier line stays byte for byte.
// Once the header is put right the same bill is settled, with the number it was given.
TEST_F(SettleTest, DamagedFoodLogIsRefusedAndEveryEarlierLineStays) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
  s.Settle();
  ASSERT_EQ(Outcome("A01", 5, 1), "settled 00001");
  std::string sound;
  ASSERT_TRUE(ReadWholeFile(Log("food_log"), &sound));
  auto put16 = [](std::string& b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  auto get16 = [](const std::string& b, size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  };
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"record length too large by 1", [&](std::string& b) { put16(b, 10, get16(b, 10) + 1); }},
      {"record length 65535", [&](std::string& b) { put16(b, 10, 65535); }},
      {"header length off", [&](std::string& b) { put16(b, 8, get16(b, 8) + 32); }},
      {"count past the end", [](std::string& b) { b[4] = 8; }},
      {"count short", [](std::string& b) { b[4] = 4; }},
  };
  ASSERT_TRUE(s.OpenRoom("A02", 2, {StandardLines()[4]}, {}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = sound;
    c.damage(damaged);
    ASSERT_TRUE(WriteWholeFile(Log("food_log"), damaged));
    s.messages().clear();
    s.Settle();
    ASSERT_EQ(s.messages().size(), 1u);
    EXPECT_NE(s.messages()[0].find("food_log.KUV\n无效文件!"), std::string::npos) << s.messages()[0];
    std::string after;
    ASSERT_TRUE(ReadWholeFile(Log("food_log"), &after));
    EXPECT_EQ(after, damaged);
    EXPECT_EQ(Count(Log("bill_log")), 1);
    EXPECT_EQ(Count(RoomFile("food", "A02")), 1);
  }
  ASSERT_TRUE(WriteWholeFile(Log("food_log"), sound));
  s.messages().clear();
  s.Settle();
  EXPECT_TRUE(s.messages().empty());
  EXPECT_EQ(Values(Log("bill_log"), "bill_no"), (std::vector<std::string>{"00001", "00002"}));
  std::string after;
  ASSERT_TRUE(ReadWholeFile(Log("food_log"), &after));
  // Past the count, the header and the earlier lines as they were (the end marker gave way).
  EXPECT_EQ(after.substr(8, sound.size() - 9), sound.substr(8, sound.size() - 9));
  EXPECT_EQ(Count(Log("food_log")), 6);
}

// A settlement killed before each of its writes, then the room claimed again: either
// the bill is settled once everywhere, or the room keeps its lines and nobody knows the
// bill. Settling the open room afterwards never gives a number twice.
TEST(SettleKill, KilledAtEachWriteThenClaimed) {
  const auto settleInChild = SettleInChild;
  auto prepared = [](SettleShop& s) {
    feature.print = 1;  // the document becomes a job file: one more write to be killed at
    const bool ok = s.OpenRoom("A01", 4, StandardLines(), StandardTastes());
    s.proc.UnlockRoom();
    return ok;
  };
  uint64_t total = 0;
  {
    SettleShop s;
    ASSERT_TRUE(prepared(s));
    total = CountWrites(settleInChild("A01"));
    std::printf("a settlement makes %llu writes\n", static_cast<unsigned long long>(total));
    ASSERT_GT(total, 10u);
    EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  }
  std::set<std::string> outcomes;
  for (uint64_t n : SpreadOver(total, 60)) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
    SettleShop s;
    ASSERT_TRUE(prepared(s));
    const StationEnd end = RunKilledAt(n, settleInChild("A01"));
    // A run that made fewer writes than counted ends by itself, settled.
    ASSERT_TRUE(end.killed || end.exitCode == 0) << end.writes << " " << end.exitCode;
    ASSERT_TRUE(s.Claim("A01"));
    const std::string after = Outcome("A01", 5, 1);
    ASSERT_TRUE(after == "open" || after == "settled 00001") << after;
    outcomes.insert(after);
    if (after == "open") {
      // The number the killed station may have taken is never given again.
      const std::string taken = AccountsCounter();
      char next[16];
      std::snprintf(next, sizeof next, "%05d", (taken.empty() ? 0 : std::stoi(taken)) + 1);
      s.Settle();
      EXPECT_EQ(Outcome("A01", 5, 1), "settled " + std::string(next));
    }
    s.proc.UnlockRoom();
  }
  EXPECT_EQ(outcomes.size(), 2u);
}

// A01 made ready by prepared, then settled in a child killed before each of the writes
// spread over a settlement's run; after(shop) looks at what each kill left.
void EachKilledSettlement(const std::function<bool(SettleShop&)>& prepared, int inner,
                          const std::function<void(SettleShop&)>& after) {
  uint64_t total = 0;
  {
    SettleShop s;
    ASSERT_TRUE(prepared(s));
    total = CountWrites(SettleInChild("A01"));
    ASSERT_GT(total, 10u);
  }
  for (uint64_t n : SpreadOver(total, inner)) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
    SettleShop s;
    ASSERT_TRUE(prepared(s));
    const StationEnd end = RunKilledAt(n, SettleInChild("A01"));
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    after(s);
  }
}

bool ReadyToSettle(SettleShop& s) {
  const bool ok = s.OpenRoom("A01", 4, StandardLines(), StandardTastes());
  s.proc.UnlockRoom();
  return ok;
}

// The room's row still carries bill number 00001 from a bill of a day closed since
// (numbers start again each day) while its new table is settled as 00001, killed before
// each write, then claimed again: the row ends settled with the bill, never left in use
// with the room's files emptied (which the day close refuses as a table not settled).
TEST(SettleKill, ARowCarryingTheSameNumberFromAnEarlierDayIsSettledToo) {
  auto prepared = [](SettleShop& s) {
    CDbf t;
    return ReadyToSettle(s) && t.Open(run_path + "\\readroom.KUV") == 0 && rooms::FindRoom(t, "A01") &&
           t.SetString("bill_no", "00001");
  };
  int logged = 0;
  EachKilledSettlement(prepared, 60, [&](SettleShop& s) {
    ASSERT_TRUE(s.Claim("A01"));
    s.proc.UnlockRoom();
    if (Count(Log("bill_log")) == 0) return;
    ++logged;
    EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  });
  EXPECT_GT(logged, 0);
}

// A settlement killed before each of its writes, then the room touched on another
// station's map by a cashier whose map still shows it as it was: the claim finishes a
// settlement whose bill was logged, and the map then hands that bill to the bill view to
// be paid (never the question that closes a settled table), the room staying settled.
TEST(SettleKill, KilledAfterLoggingTheMapOpensTheBillForPayment) {
  int logged = 0;
  EachKilledSettlement(ReadyToSettle, 20, [&](SettleShop& s) {
    if (Count(Log("bill_log")) == 0) return;
    ++logged;
    CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
    oper.cash = 1;
    menu_level = 1;
    ui::headless::Use();
    ui::headless::Key(VK_ESCAPE);  // answers a question that must not come
    cur_room_no = "A01";
    CRms map;
    ASSERT_EQ(s.proc.LockRoom("A01"), 0);
    map.OpenOrViewRoom();
    EXPECT_EQ(menu_level.load(), 2);
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    bill.GoTop();
    EXPECT_EQ(bill.GetString("bill_no"), "00001");
    EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
    s.proc.UnlockRoom();
    oper.cash = 0;
    menu_level = 1;
  });
  EXPECT_GT(logged, 0);
}

// Every record of food_log field by field, one text a record.
std::vector<std::string> FoodLogFields() {
  CDbf t;
  if (t.Open(Log("food_log")) != 0) return {"<not opened>"};
  std::vector<std::string> out;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1)) {
    std::string text;
    for (int i = 1; i <= t.FieldCount(); ++i) text += t.FieldName(i) + "=" + t.GetString(t.FieldName(i), false) + "|";
    out.push_back(text);
  }
  return out;
}

// A settlement whose lines carry discounts that only the computation wrote (rates by
// category, or one rate by level) or a single-item discount alone, killed at each of its
// writes and finished by the next claim: food_log holds the very lines an uninterrupted
// settlement logs.
TEST(SettleKill, FinishedSettlementLogsTheComputedLines) {
  const std::function<int()> settleInChild = SettleInChild("A01");
  struct Case {
    const char* what;
    const char* agio;
    bool single;  // a single-item discount of 10% on the rice, the bill's only one
  };
  const Case cases[] = {{"rates by category", "06", false},
                        {"one rate by level", "02", false},
                        {"a single-item discount alone", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto prepared = [&c](SettleShop& s) {
      CProc::LoadFileImage(&images.agiotype, work_path + "\\agiotype.KUV", 1);
      CProc::LoadFileImage(&images.foodagio, food_path + "\\foodagio.KUV", 1);
      std::vector<Row> lines = StandardLines();
      if (c.single)
        lines.back().insert(lines.back().end(), {{"agio_rate", "10"}, {"agio_ramt", "60"}, {"agio_sfood", "60"}});
      feature.single = c.single ? 1 : 0;
      const bool ok = s.OpenRoom("A01", 4, lines, StandardTastes(),
                                 {{"agio_no", c.agio}, {"agio_level", "3"}, {"agio_bamt", "500"}});
      s.proc.UnlockRoom();
      return ok;
    };
    uint64_t total = 0;
    std::vector<std::string> uninterrupted;
    {
      SettleShop s;
      ASSERT_TRUE(prepared(s));
      total = CountWrites(settleInChild);
      ASSERT_EQ(Outcome("A01", 5, 1), "settled 00001");
      uninterrupted = FoodLogFields();
      const std::vector<std::string> discounts = Values(Log("food_log"), "agio_ramt");
      ASSERT_NE(std::count(discounts.begin(), discounts.end(), "0"), 5) << "no line discount computed";
      // A line with a single-item discount keeps the rate the computation counts it by.
      if (c.single) {
        EXPECT_EQ(Values(Log("food_log"), "agio_rate").back(), "10");
      }
    }
    int finished = 0;
    for (uint64_t n : SpreadOver(total, 20)) {
      SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(total));
      SettleShop s;
      ASSERT_TRUE(prepared(s));
      const StationEnd end = RunKilledAt(n, settleInChild);
      ASSERT_TRUE(end.killed || end.exitCode == 0);
      ASSERT_TRUE(s.Claim("A01"));
      const std::string after = Outcome("A01", 5, 1);
      ASSERT_TRUE(after == "open" || after == "settled 00001") << after;
      if (after == "open") continue;
      ++finished;
      EXPECT_EQ(FoodLogFields(), uninterrupted);
      s.proc.UnlockRoom();
      if (HasFailure()) break;
    }
    EXPECT_GT(finished, 3);
  }
}

// The counter of accounts.KUV as a table of cases, on a day whose bill_log has 00001 to
// 00003. A counter that is not a number is refused; blanks (the counter of a day that
// has no bill yet) and five nines give the number after them only when the day has not
// used it. A refusal names accounts.KUV and leaves the counter and the table as they
// were; no number is given twice.
TEST(SettleCounter, CounterThatGivesNoFreshNumberIsRefused) {
  struct Case {
    const char* counter;
    const char* settled;  // the number given, "" when refused
  };
  const Case cases[] = {{"ab#$%", ""}, {"12a45", ""}, {"-1", ""},        {"     ", ""},
                        {"00002", ""}, {"99999", "00000"}, {"00003", "00004"}, {" 7", "00008"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("counter \"") + c.counter + "\"");
    SettleShop s;
    for (const char* no : {"00001", "00002", "00003"})
      ASSERT_TRUE(AddRow(Log("bill_log"), {{"bill_no", no}, {"room_no", "A09"}, {"bill_sum", "100"}}));
    ASSERT_TRUE(SetRow(run_path + "\\accounts.KUV", 1, {{"bill_no", c.counter}}));
    ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
    s.Settle();
    const std::vector<std::string> bills = Values(Log("bill_log"), "bill_no");
    EXPECT_EQ(std::set<std::string>(bills.begin(), bills.end()).size(), bills.size()) << "a number given twice";
    if (*c.settled == 0) {
      ASSERT_EQ(s.messages().size(), 1u);
      EXPECT_NE(s.messages()[0].find("accounts.KUV"), std::string::npos) << s.messages()[0];
      EXPECT_EQ(Values(run_path + "\\accounts.KUV", "bill_no")[0], fieldtext::Trim(c.counter));
      EXPECT_EQ(bills.size(), 3u);
      EXPECT_EQ(Count(RoomFile("food", "A01")), 5);
      EXPECT_EQ(Values(RoomFile("bill", "A01"), "bill_no"), std::vector<std::string>{""});
    } else {
      EXPECT_TRUE(s.messages().empty()) << s.messages()[0];
      EXPECT_EQ(bills.size(), 4u);
      EXPECT_EQ(bills.back(), c.settled);
      EXPECT_EQ(AccountsCounter(), c.settled);
    }
  }
}

// Two stations settle two rooms at the same moment: distinct numbers, each bill's lines
// lying together in food_log, each remark pointing at its bill's first line.
TEST(SettleStations, TwoAtOnce) {
  SettleShop s;
  std::vector<Row> many;
  for (int i = 0; i < 40; ++i) {
    Row line = StandardLines()[4];
    line[0].second = "000000" + std::to_string(10 + i);
    many.push_back(line);
  }
  for (const char* room : {"A01", "A02"}) {
    ASSERT_TRUE(s.OpenRoom(room, 2, many, {}));
    s.proc.UnlockRoom();
  }
  ProcessSignal go;
  std::vector<std::unique_ptr<ChildProcess>> stations;
  for (const char* room : {"A01", "A02"}) {
    stations.push_back(std::make_unique<ChildProcess>([&go, room] {
      CProc proc;
      cur_room_no = room;
      if (proc.LockRoom(room) != 0 || proc.LoadRoomInfo(room) < 0 || proc.LoadRoomFiles(room) != 0) return 3;
      if (!go.Wait()) return 4;
      ui::headless::Key(VK_RETURN);
      proc.SettleAndPrintBill();
      return 0;
    }));
  }
  go.Send();
  go.Send();
  for (auto& st : stations) EXPECT_EQ(st->Wait(), 0);

  const std::vector<std::string> bills = Values(Log("bill_log"), "bill_no");
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_NE(bills[0], bills[1]);
  const std::vector<std::string> lines = Values(Log("food_log"), "bill_no");
  ASSERT_EQ(lines.size(), 80u);
  const std::vector<std::string> remarks = Values(Log("bill_log"), "remark");
  for (size_t b = 0; b < 2; ++b) {
    const size_t first = static_cast<size_t>(std::stoi(remarks[b]));
    ASSERT_LE(first + 40, lines.size());
    for (size_t i = first; i < first + 40; ++i) EXPECT_EQ(lines[i], bills[b]) << i;
  }
}

// Leaving the bill view gives the never-sent portions back to the day's quota.
TEST_F(SettleTest, UnsentPortionsGoBackToTheQuota) {
  const std::vector<Row> lines = {
      {{"no", "00000001"}, {"food_no", "0207"}, {"amount", "3"}, {"sent", "0"}},
      {{"no", "00000002"}, {"food_no", "0303"}, {"amount", "1"}, {"sent", "0"}},
      {{"no", "00000003"}, {"food_no", "0403"}, {"amount", "2"}, {"sent", "3"}},
      {{"no", "00000004"}, {"food_no", "0403"}, {"amount", "4"}, {"sent", "1"}},
  };
  ASSERT_TRUE(s.OpenRoom("A01", 2, lines, {}));
  const std::string quota = food_path + "\\foodnum.KUV";
  ASSERT_EQ(Values(quota, "food_num"), (std::vector<std::string>{"20", "30", "10"}));
  CRvw view;
  view.ReturnUnsentQuota();
  EXPECT_EQ(Values(quota, "food_num"), (std::vector<std::string>{"23", "31", "10"}));
}

TEST_F(SettleTest, BillPrinterNotReadyStopsBeforeTheNumber) {
  ASSERT_TRUE(s.OpenRoom("A01", 4, StandardLines(), StandardTastes()));
  feature.demo = 0;
  billport = "COM9";  // no such port on this station
  const std::string counter = AccountsCounter();
  s.Settle();
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_EQ(s.messages()[0], "印机有问题，不能结帐!");
  EXPECT_EQ(Outcome("A01", 5, 1), "open");
  EXPECT_EQ(AccountsCounter(), counter);
}

// The claim that finishes a stopped settlement is itself killed at each of its writes;
// the next claim still logs the bill once.
TEST(SettleKill, FinishingClaimKilledAtEachWrite) {
  auto stopped = [](SettleShop& s) {
    // A settlement stopped by a failed bill_log write: number in the room, food and feel
    // logged.
    if (!s.OpenRoom("A01", 4, StandardLines(), StandardTastes())) return false;
    {
      FailedAppend billLog(3);
      s.Settle();
    }
    s.proc.UnlockRoom();
    return Count(Log("food_log")) == 5 && Count(Log("bill_log")) == 0;
  };
  auto claimInChild = [] {
    CProc proc;
    return proc.LockRoom("A01") == 0 ? 0 : 3;
  };
  // The stopped state is made once and put back before each run.
  SettleShop s;
  ASSERT_TRUE(stopped(s));
  TempDir saved;
  const auto restore = [&] {
    fs::remove_all(s.shop().root());
    fs::copy(saved.path(), s.shop().root(), fs::copy_options::recursive);
  };
  fs::copy(s.shop().root(), saved.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const uint64_t total = CountWrites(claimInChild);
  EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
  ASSERT_GT(total, 3u);
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("claim killed before write " + std::to_string(n) + " of " + std::to_string(total));
    restore();
    const StationEnd end = RunKilledAt(n, claimInChild);
    ASSERT_TRUE(end.killed || end.exitCode == 0);
    ASSERT_TRUE(s.Claim("A01"));
    EXPECT_EQ(Outcome("A01", 5, 1), "settled 00001");
    s.proc.UnlockRoom();
  }
}

}  // namespace
