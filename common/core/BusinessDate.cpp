/*
 * Checks and advances "YYYY.MM.DD" dates through the C time functions. The fields are read into a
 * local-noon std::tm and handed to mktime, which normalises them. A date counts as valid only when
 * normalising left its year, month and day unchanged. The next day is found by adding one day of
 * seconds to that noon.
 */
#include "common/core/BusinessDate.h"

#include <cstdio>
#include <ctime>

#include "common/core/Clock.h"

namespace dayclose {
namespace {

// Reads the n characters from position at. The caller must make sure at + n is within the string;
// ValidDate does this by checking the size is 10 first.
bool Digits(const std::string& s, size_t at, size_t n) {
  for (size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Reads fixed positions and does no checking of its own, so the text must already have the
// validated shape. Noon, with tm_isdst -1 so mktime decides daylight saving, keeps a 23- or
// 25-hour day from moving the result into a neighbouring date.
std::tm Noon(const std::string& date) {
  std::tm t{};
  t.tm_year = std::stoi(date.substr(0, 4)) - 1900;
  t.tm_mon = std::stoi(date.substr(5, 2)) - 1;
  t.tm_mday = std::stoi(date.substr(8, 2));
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return t;
}

}  // namespace

bool ValidDate(const std::string& date) {
  if (date.size() != 10 || date[4] != '.' || date[7] != '.') return false;
  if (!Digits(date, 0, 4) || !Digits(date, 5, 2) || !Digits(date, 8, 2)) return false;
  std::tm t = Noon(date);
  const std::tm asked = t;
  if (std::mktime(&t) == static_cast<std::time_t>(-1)) return false;
  // mktime rolls an impossible day forward. For example, a 30th of February becomes a day in
  // March, so the month differs from the one asked for and the date is rejected.
  return t.tm_year == asked.tm_year && t.tm_mon == asked.tm_mon && t.tm_mday == asked.tm_mday;
}

std::string NextDay(const std::string& date) {
  std::tm t = Noon(date);
  // Noon plus 86400 seconds is noon of the next day, or 11 or 13 o'clock across a daylight-saving
  // change, which is still the next date.
  const std::tm next = LocalTimeOf(std::mktime(&t) + 86400);
  char text[32];
  std::snprintf(text, sizeof text, "%4d.%02d.%02d", next.tm_year + 1900, next.tm_mon + 1, next.tm_mday);
  return text;
}

}  // namespace dayclose
