#pragma once
// A hand-over at a cash point under way, and the end of one that a killed station left.
// Its journal, written before the first write to the day logs, holds the payment lines
// and the bill's new field values, so every step can be made again: the bill's earlier
// rows zeroed and the lines appended (both skipped once the lines are in pay_log.KUV),
// then the bill's fields. Whoever next claims the room finishes it; a settled room whose
// bill is then paid in full is freed, as the hand-over would have freed it.
#include <string>
#include <utility>
#include <vector>

#include "common/core/Proc.h"
#include "storage/Dbf.h"

namespace handover {

struct Journal {
  std::string bill;   // the bill number, trimmed
  std::string room;   // its room, trimmed
  std::string lines;  // the payment lines as they go into pay_log.KUV, raw
  int count = 0;
  std::vector<std::pair<std::string, std::string>> fields;  // the bill's new values
};

// tmp_path\pay\pay<room>.jnl
std::string JournalPath(const std::string& room);
bool WriteJournal(const Journal& j);
// false when the room has none (or it cannot be read whole).
bool ReadJournal(const std::string& room, Journal* j);
bool RemoveJournal(const std::string& room);

// The row under the cursor of pay_log.KUV zeroed in one write, its pay_sum kept in
// pay_old; oldTime and mark (when not empty) go into old_time and pay_id.
bool RetireRow(CDbf& payLog, const std::string& oldTime = "", const std::string& mark = "");

// The journal's steps on the open logs, the bill at billRecord of billLog: 0, or the
// cause with *failed naming the log.
int Apply(const Journal& j, CDbf& billLog, CDbf& payLog, int billRecord, std::string* failed);
// Opens the logs, applies the journal and removes it (*done then true): what to tell.
std::string Finish(const Journal& j, bool* done);

// For the claim of a room (held by the caller): a hand-over left in its journal is
// finished, then a settled room whose bill is paid in full is freed. 0 nothing left,
// 1 a hand-over still unfinished (the operator told).
int FinishRoom(CProc& proc, const std::string& room);

// The rooms of readroom.KUV that a hand-over left unfinished (with allRooms every room,
// else the settled ones) or settled with their bill paid in full: each one no station
// holds is claimed for a moment and finished as above. The number finished; what to tell
// about the first hand-over that could not be finished goes to *left.
int FinishRooms(CProc& proc, bool allRooms, std::string* left = nullptr);

}  // namespace handover
