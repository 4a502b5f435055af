// The business date rules and the journal of a close under way.
#include <cctype>
#include <cstdio>
#include <ctime>

#include "frontend/close/DayClose.h"
#include "common/core/Clock.h"
#include "common/core/Globals.h"
#include "common/core/Journal.h"
#include "platform/file/FileSystem.h"

namespace dayclose {
namespace {

constexpr const char* kStates[] = {"archiving", "emptying", "emptied"};

bool Digits(const std::string& s, size_t at, size_t n) {
  for (size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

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

std::string CodeKey(std::string code) {
  while (!code.empty() && code.back() == ' ') code.pop_back();
  const size_t first = code.find_first_not_of(' ');
  code.erase(0, first == std::string::npos ? code.size() : first);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

bool ValidDate(const std::string& date) {
  if (date.size() != 10 || date[4] != '.' || date[7] != '.') return false;
  if (!Digits(date, 0, 4) || !Digits(date, 5, 2) || !Digits(date, 8, 2)) return false;
  std::tm t = Noon(date);
  const std::tm asked = t;
  if (std::mktime(&t) == static_cast<std::time_t>(-1)) return false;
  return t.tm_year == asked.tm_year && t.tm_mon == asked.tm_mon && t.tm_mday == asked.tm_mday;
}

std::string NextDay(const std::string& date) {
  std::tm t = Noon(date);
  const std::tm next = LocalTimeOf(std::mktime(&t) + 86400);
  char text[32];
  std::snprintf(text, sizeof text, "%4d.%02d.%02d", next.tm_year + 1900, next.tm_mon + 1, next.tm_mday);
  return text;
}

std::string InvalidDateText(const std::string& today) { return "营业日期不正确:\"" + today + "\",日期没有推进!"; }

std::string JournalPath() { return day_path.Get() + "\\dayclose.jnl"; }

bool ReadJournal(Journal* journal) {
  journal::Entries e;
  if (!journal::Read(JournalPath(), &e)) return false;
  journal->date = e.Get("date");
  journal->today = e.Get("today");
  journal->folder = e.Get("folder");
  journal->reset = e.Get("reset");
  const std::string state = e.Get("state");
  int found = -1;
  for (int i = 0; i < 3; ++i)
    if (state == kStates[i]) found = i;
  // A journal is written whole, so one without its state was never ours.
  if (found < 0 || !ValidDate(journal->date) || journal->folder.empty()) return false;
  journal->state = static_cast<Journal::State>(found);
  return true;
}

bool WriteJournal(const Journal& journal) {
  journal::Entries e;
  e.Set("date", journal.date);
  e.Set("today", journal.today);
  e.Set("folder", journal.folder);
  e.Set("state", kStates[journal.state]);
  e.Set("reset", journal.reset);
  return journal::Write(JournalPath(), e);
}

bool RemoveJournal() { return journal::Remove(JournalPath()); }

}  // namespace dayclose
