// The business date rules and the journal of a close under way.
#include <cctype>

#include "frontend/close/DayClose.h"
#include "common/core/Globals.h"
#include "common/core/Journal.h"
#include "platform/file/FileSystem.h"

namespace dayclose {
namespace {

// Indexed by Journal::State, so its order must match the enum: WriteJournal stores the name and
// ReadJournal maps it back by position.
constexpr const char* kStates[] = {"archiving", "emptying", "emptied"};

}  // namespace

// Trailing blanks go first, then leading ones; an all-blank code has no first non-blank, so it
// becomes "". For example, " ab1 " becomes "AB1".
std::string CodeKey(std::string code) {
  while (!code.empty() && code.back() == ' ') code.pop_back();
  const size_t first = code.find_first_not_of(' ');
  code.erase(0, first == std::string::npos ? code.size() : first);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

std::string InvalidDateText(const std::string& today) { return "营业日期不正确:\"" + today + "\",日期没有推进!"; }

std::string JournalPath() { return day_path.Get() + "\\" + kJournalFile; }

bool ReadJournal(Journal* journal) {
  journal::Entries e;
  // On any false return the fields read so far stay filled in, so callers must rely only on the
  // result.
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

// Every field is written each time, so the steps ResetDay adds to reset persist with the state.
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
