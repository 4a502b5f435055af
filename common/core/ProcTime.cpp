// CProc construction, dates, times and weekdays.
#include <cstdio>

#include "common/core/Clock.h"
#include "common/core/Globals.h"
#include "common/core/Proc.h"

CProc::CProc() = default;
CProc::~CProc() = default;

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts years from March, so January and February belong to the previous year and a leap day
  // falls at the year's end; for 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  // Subtracting 399 before dividing makes era round toward negative infinity, so years before 0
  // land in the right 400-year cycle.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year; March 1 gives 0 and February's last day gives 364 or 365.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long* y, unsigned* m, unsigned* d) {
  z += 719468;
  // The inverse of DaysFromCivil, using the same eras, so day 0 gives back 1970, 1 and 1.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Undoes the leap-day counting inside the 400-year cycle to get the March-based year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<long long>(yoe) + era * 400 + (*m <= 2);
}

bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(long long y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must lie in 1..12; DateAdd checks this before calling, and an unchecked month would index
  // past the table.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The caller must keep from + n within s; with at most 4 digits v cannot overflow.
bool Digits(const std::string& s, size_t from, size_t n, int* value) {
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

std::string FormatDate(long long y, unsigned m, unsigned d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4lld.%02u.%02u", y, m, d);
  return buf;
}

std::string DateText(const std::tm& t) {
  // tm_year counts from 1900 and tm_mon from 0.
  return FormatDate(t.tm_year + 1900LL, static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday));
}

std::string TimeText(const std::tm& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

const char* const kWeekdayNames[] = {"星期日", "星期一", "星期二", "星期三",
                                     "星期四", "星期五", "星期六"};

}  // namespace

std::string CProc::GetDateString() {
  // Each getter refreshes the shared now and publishes its text in the shared text fields for
  // other readers.
  now = ClockNow();
  std::string text = DateText(LocalTimeOf(now));
  date_text.Set(text);
  return text;
}

std::string CProc::GetTimeString() {
  now = ClockNow();
  std::string text = TimeText(LocalTimeOf(now));
  time_text.Set(text);
  return text;
}

void CProc::GetDateAndTime(std::string* date, std::string* time) {
  now = ClockNow();
  // One local-time conversion feeds both texts, so date and time agree even across midnight.
  const std::tm t = LocalTimeOf(now);
  *date = DateText(t);
  *time = TimeText(t);
  date_text.Set(*date);
  time_text.Set(*time);
}

std::string CProc::GetWeekdayString() {
  now = ClockNow();
  const std::tm t = LocalTimeOf(now);
  // A weekday outside 0..6 falls back to Sunday, and weekday is stored 1-based, so Sunday is 1.
  const int day = (t.tm_wday >= 0 && t.tm_wday <= 6) ? t.tm_wday : 0;
  weekday = day + 1;
  std::string text = kWeekdayNames[day];
  week_text.Set(text);
  return text;
}

std::string CProc::DateAdd(const std::string& date, int days) {
  // Stored dates are "YYYY.MM.DD", possibly followed by a field's blank padding.
  size_t len = date.size();
  while (len > 10 && date[len - 1] == ' ') --len;
  if (len != 10 || date[4] != '.' || date[7] != '.') return "";
  int year = 0, month = 0, day = 0;
  if (!Digits(date, 0, 4, &year) || !Digits(date, 5, 2, &month) || !Digits(date, 8, 2, &day))
    return "";
  // Rejects impossible days: 2023.02.29 fails because February 2023 has 28 days.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month)))
    return "";

  long long y = year;
  unsigned m = static_cast<unsigned>(month), d = static_cast<unsigned>(day);
  if (days >= 1) {
    // For example 2024.02.28 plus 2 days gives 2024.03.01.
    CivilFromDays(DaysFromCivil(y, m, d) + days, &y, &m, &d);
  } else if (days == -1) {
    // a monthly period: the first day of the next month
    d = 1;
    // 2024.12.15 with -1 gives 2025.01.01.
    if (++m > 12) {
      m = 1;
      ++y;
    }
  } else {
    // a yearly period: the same day of the next calendar year (29 February: the 28th)
    ++y;
    // This branch takes 0 and every value below -1, so 2024.02.29 gives 2025.02.28.
    if (d > DaysInMonth(y, m)) d = DaysInMonth(y, m);
  }
  // Keeps the result at four year digits.
  if (y > 9999) return "";
  return FormatDate(y, m, d);
}
