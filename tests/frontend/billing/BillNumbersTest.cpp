// Bill numbers from the shop's one counter: the sequence and its wrap, empty and blank
// tables, a counter held by another station, and four stations taking numbers at once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"

namespace {

const char kAccounts[] = "Y:\\zovur\\run\\accounts.KUV";
constexpr int kChildLimitMs = 60000;

class BillNumbersTest : public ::testing::Test {
 protected:
  // The counter as stored (untrimmed); "<none>" without a record.
  static std::string Counter() {
    const std::vector<std::string> values = Column(kAccounts, "bill_no", false);
    return values.empty() ? "<none>" : values.front();
  }
  static void SetCounter(const std::string& value) {
    CDbf t;
    ASSERT_EQ(t.Open(kAccounts), 0);
    t.GoTop();
    t.SetString("bill_no", value);
  }
  static int Records() {
    CDbf t;
    return t.Open(kAccounts) == 0 ? static_cast<int>(t.RecordCount()) : -1;
  }

  ShopInstallation shop;
  CProc proc;
};

TEST_F(BillNumbersTest, NextNumberAfterEachCounter) {
  struct Case {
    const char* stored;
    const char* next;
  };
  const Case cases[] = {{"00000", "00001"}, {"", "00001"},      {"00041", "00042"},
                        {"09999", "10000"}, {"99998", "99999"}, {"99999", "00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SetCounter(c.stored);
    LastErrorCode() = 7;
    std::string out = "old";
    proc.NextBillNo(out);
    EXPECT_EQ(out, c.next);
    EXPECT_EQ(Counter(), c.next) << "given out only as written";
    EXPECT_EQ(LastErrorCode(), 7) << "success leaves the code alone";
  }
}

// A counter that is not a number gives no number and stays as it is: read as 0 it would
// give 00001 again beside the day's first bill.
TEST_F(BillNumbersTest, CounterThatIsNotANumberGivesNone) {
  for (const char* stored : {"ab#$%", "12a45", "-1", "1.5", "+3"}) {
    SCOPED_TRACE(stored);
    SetCounter(stored);
    LastErrorCode() = 0;
    std::string out = "old";
    proc.NextBillNo(out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(LastErrorCode(), 1);
    EXPECT_EQ(Counter().substr(0, std::string(stored).size()), stored);
  }
}

TEST_F(BillNumbersTest, WrapsThroughFiveZerosToOne) {
  SetCounter("99998");
  std::vector<std::string> numbers;
  for (int i = 0; i < 4; ++i) {
    std::string out;
    proc.NextBillNo(out);
    numbers.push_back(out);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"99999", "00000", "00001", "00002"}));
}

TEST_F(BillNumbersTest, EmptyOrDeletedTableGetsABlankRecordFirst) {
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "only a deleted record" : "no record");
    DbfImage table({{"BILL_NO", 'C', 5}, {"TODAY", 'C', 10}, {"START_DAY", 'C', 10}, {"WHEEL_DAY", 'N', 3}});
    if (deleted) table.Add({"00500", "2024.06.01", "2024.06.01", "0"}, true);
    table.WriteTo(shop.Local(kAccounts));
    std::string out;
    proc.NextBillNo(out);
    EXPECT_EQ(out, "00001");
    EXPECT_EQ(Records(), deleted ? 2 : 1);
    proc.NextBillNo(out);
    EXPECT_EQ(out, "00002") << "the appended record carries the counter on";
  }
}

// Another station holding the counter: a short hold is waited out, a hold of 2 s is not.
TEST_F(BillNumbersTest, HeldCounter) {
  SetCounter("00041");
  ProcessSignal opened, release;
  ChildProcess holder([&] {
    CDbf t;
    if (t.Open(kAccounts, true) != 0) return 2;
    opened.Send();
    release.Wait(2000);  // held 2 s unless released earlier
    t.Close();
    return 0;
  });
  ASSERT_TRUE(opened.Wait());
  LastErrorCode() = 0;
  std::string out = "old";
  proc.NextBillNo(out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(LastErrorCode(), 1);
  EXPECT_EQ(holder.Wait(kChildLimitMs), 0);
  EXPECT_EQ(Counter(), "00041") << "a failed call never advances the counter";

  ProcessSignal opened2, release2;
  ChildProcess shortHolder([&] {
    CDbf t;
    if (t.Open(kAccounts, true) != 0) return 2;
    opened2.Send();
    release2.Wait(20000);
    t.Close();
    return 0;
  });
  ASSERT_TRUE(opened2.Wait());
  // Let go well inside the call's retries (the caller tries for about 1.1 s).
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    release2.Send();
  });
  proc.NextBillNo(out);
  letGo.join();
  EXPECT_EQ(out, "00042");
  EXPECT_EQ(shortHolder.Wait(kChildLimitMs), 0);
}

// Four stations take numbers as fast as they can: no number is given out twice, and
// the counter ends at the count of numbers given out.
TEST_F(BillNumbersTest, FourStationsNeverShareANumber) {
  constexpr int kStations = 4;
  constexpr int kCalls = 40;
  std::vector<std::unique_ptr<ChildProcess>> stations;
  for (int s = 0; s < kStations; ++s) {
    const std::string file = shop.root() + "/numbers" + std::to_string(s);
    stations.push_back(std::make_unique<ChildProcess>([file] {
      CProc station;
      std::ofstream taken(file);
      for (int i = 0; i < kCalls; ++i) {
        std::string out;
        station.NextBillNo(out);
        if (!out.empty()) taken << out << "\n";
      }
      taken.flush();
      return taken ? 0 : 3;
    }));
  }
  for (auto& s : stations) EXPECT_EQ(s->Wait(kChildLimitMs), 0);

  std::set<std::string> numbers;
  int given = 0;
  for (int s = 0; s < kStations; ++s) {
    std::ifstream taken(shop.root() + "/numbers" + std::to_string(s));
    for (std::string line; std::getline(taken, line);) {
      ++given;
      EXPECT_TRUE(numbers.insert(line).second) << line << " given out twice";
    }
  }
  EXPECT_GT(given, 0);
  char expected[8];
  std::snprintf(expected, sizeof expected, "%05d", given);
  EXPECT_EQ(Counter(), expected);
  if (!numbers.empty()) {
    EXPECT_EQ(*numbers.rbegin(), expected) << "numbers run from 00001 without a gap";
  }
}

}  // namespace
