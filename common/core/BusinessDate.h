#pragma once
// The business date rules both programs keep: the day close advances by them and the
// back office refuses a working date that breaks them.
#include <string>

namespace dayclose {

// "YYYY.MM.DD" naming a real calendar day.
bool ValidDate(const std::string& date);
// The next calendar day of a valid date, counted from its local noon.
std::string NextDay(const std::string& date);
// The journal a close under way keeps in the day folder: while it is there the day
// is not closed and its date must not move.
inline constexpr const char* kJournalFile = "dayclose.jnl";

}  // namespace dayclose
