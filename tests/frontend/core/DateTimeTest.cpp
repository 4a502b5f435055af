// Dates, times and weekdays of the business object.
#include <gtest/gtest.h>

#include <ctime>

#include "common/core/Clock.h"
#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "tests/support/LocalTime.h"

namespace {

// An empty expected text means the date is refused.
struct DateAddCase {
  const char* date;
  int days;
  const char* expected;
};

class DateAddTest : public ::testing::TestWithParam<DateAddCase> {};

TEST_P(DateAddTest, MovesTheDate) {
  const DateAddCase& c = GetParam();
  EXPECT_EQ(CProc::DateAdd(c.date, c.days), c.expected) << c.date << " by " << c.days;
}

// A positive count adds days, as with "2005.01.31" plus 30 giving "2005.03.02" across a 28-day
// February; -1 gives the first of the next month; 0 and other negative counts give the same day a
// year later, with 29 February moving to 28 February.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateAddTest,
    ::testing::Values(
        // by days
        DateAddCase{"2005.12.31", 1, "2006.01.01"}, DateAddCase{"2005.01.31", 30, "2005.03.02"},
        DateAddCase{"2004.02.28", 1, "2004.02.29"}, DateAddCase{"2005.02.28", 1, "2005.03.01"},
        DateAddCase{"2000.02.28", 1, "2000.02.29"}, DateAddCase{"1900.02.28", 1, "1900.03.01"},
        DateAddCase{"2005.06.15", 7, "2005.06.22"}, DateAddCase{"2005.01.01", 365, "2006.01.01"},
        // monthly: the first of the next month
        DateAddCase{"2005.01.31", -1, "2005.02.01"}, DateAddCase{"2005.12.15", -1, "2006.01.01"},
        DateAddCase{"2005.02.01", -1, "2005.03.01"}, DateAddCase{"2004.02.29", -1, "2004.03.01"},
        // yearly: the same day a calendar year later, also across 29 February
        DateAddCase{"2004.02.01", 0, "2005.02.01"}, DateAddCase{"2004.02.01", -2, "2005.02.01"},
        DateAddCase{"2003.03.01", 0, "2004.03.01"}, DateAddCase{"2004.02.29", 0, "2005.02.28"},
        DateAddCase{"2005.12.31", -100, "2006.12.31"},
        // stored with a field's blank padding
        DateAddCase{"2005.12.31  ", 1, "2006.01.01"},
        // refused: not the YYYY.MM.DD layout, or an impossible date, or beyond 9999
        DateAddCase{"", 1, ""}, DateAddCase{"2005-12-31", 1, ""}, DateAddCase{"2005.1.31", 1, ""},
        DateAddCase{"05.12.31", 1, ""}, DateAddCase{"2005.13.01", -1, ""},
        DateAddCase{"2005.00.10", 0, ""}, DateAddCase{"2005.02.29", 1, ""},
        DateAddCase{"2005.04.31", 1, ""}, DateAddCase{"2005.12.00", 1, ""},
        DateAddCase{"abcd.ef.gh", -1, ""}, DateAddCase{"2005.12.31x", 1, ""},
        DateAddCase{"9999.12.31", 1, ""}, DateAddCase{"9999.12.31", 0, ""},
        DateAddCase{"2005.01.01", 2147483647, ""}));

// A fixed moment in local time for the clock.
std::time_t g_fixed = 0;
// Each test sets g_fixed before calling, so every clock read sees exactly that moment.
std::time_t FixedClock() { return g_fixed; }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClockSource(&FixedClock); }
  // Restores the default clock and empties the shared texts, which other tests also read.
  void TearDown() override {
    SetClockSource(nullptr);
    date_text = "";
    time_text = "";
    week_text = "";
  }
};

TEST_F(ClockTest, TimeStringIsTwentyFourHour) {
  struct {
    int h, m, s;
    const char* text;
  } cases[] = {{9, 5, 7, "09:05:07"}, {21, 5, 7, "21:05:07"}, {0, 0, 0, "00:00:00"}, {23, 59, 59, "23:59:59"}};
  CProc proc;
  for (const auto& c : cases) {
    g_fixed = LocalMoment(2006, 1, 5, c.h, c.m, c.s);
    EXPECT_EQ(proc.GetTimeString(), c.text);
    EXPECT_EQ(time_text.Get(), c.text);
    EXPECT_EQ(proc.now, g_fixed);
  }
}

// Two CProc objects write the same shared date text, so the later call's value is the one left.
TEST_F(ClockTest, DateStringAndTheLaterHolderWins) {
  CProc first, second;
  g_fixed = LocalMoment(2006, 1, 5, 12, 0, 0);
  EXPECT_EQ(first.GetDateString(), "2006.01.05");
  g_fixed = LocalMoment(2006, 1, 6, 0, 0, 1);
  EXPECT_EQ(second.GetDateString(), "2006.01.06");
  EXPECT_EQ(date_text.Get(), "2006.01.06");
}

// Date and time must come from one clock reading; around midnight, two readings could pair the old
// date with the new time.
TEST_F(ClockTest, DateAndTimeOfOneMoment) {
  CProc proc;
  for (int s : {59, 0}) {
    g_fixed = s == 59 ? LocalMoment(2006, 1, 5, 23, 59, 59) : LocalMoment(2006, 1, 6, 0, 0, 0);
    std::string date, time;
    proc.GetDateAndTime(&date, &time);
    EXPECT_EQ(date + " " + time, s == 59 ? "2006.01.05 23:59:59" : "2006.01.06 00:00:00");
    EXPECT_EQ(date_text.Get(), date);
    EXPECT_EQ(time_text.Get(), time);
    EXPECT_EQ(proc.now, g_fixed);
  }
}

TEST_F(ClockTest, WeekdayNamesFromSundayToSaturday) {
  // 2006.01.01 was a Sunday.
  const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
  CProc proc;
  for (int i = 0; i < 7; ++i) {
    g_fixed = LocalMoment(2006, 1, 1 + i, 10, 0, 0);
    EXPECT_EQ(proc.GetWeekdayString(), names[i]);
    // The weekday number runs from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(proc.weekday, i + 1);
    EXPECT_EQ(week_text.Get(), names[i]);
  }
  EXPECT_EQ(std::string(names[0]).size(), 6u);  // GBK: two bytes a character
}

TEST(ProcConstruction, StartsWithClosedSlotsAndEmptyTexts) {
  CProc proc;
  EXPECT_EQ(proc.room_files_open, 0);
  EXPECT_TRUE(proc.scratch.empty());
  EXPECT_TRUE(proc.messages.empty());
  for (const CDbf& d : proc.dbf) EXPECT_FALSE(d.IsOpen());
  for (const CMemDbf& m : proc.mem) EXPECT_FALSE(m.IsAttached());
}

}  // namespace
