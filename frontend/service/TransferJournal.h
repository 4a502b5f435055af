#pragma once
// A table transfer under way between two rooms. Its journal, written before the first
// write to the target's files, holds every record the transfer appends and the target
// tables' record counts before, so each step can be repeated: the target's appends (bill
// of a free target, order lines, tastes, payments), each skipped when the target already
// has it; then the statuses (target open, source free). Whoever next claims either room
// finishes it, so the table stands open in one room only.
#include <cstdint>
#include <string>

#include "frontend/service/SplitJournal.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "storage/Dbf.h"

namespace transfer {

struct Journal : split::MoveHead {
  std::string bill;            // the free target's bill record ("" for none)
  rooms::Records food, feel, pay;
  uint32_t before[4] = {};  // the target's bill, food, feel and pay record counts before
};

// tmp_path\move\move<source>.jnl
std::string JournalPath(const std::string& source);
bool WriteJournal(const Journal& j);
bool RemoveJournal(const Journal& j);

// The target's four files; "" or the name of the one not opened (the cause in the
// last-error code).
struct TargetFiles {
  CDbf bill, food, feel, pay;
};
std::string OpenTarget(const std::string& target, TargetFiles* files);

// The target's appends, each skipped when made: "" or the file that failed.
std::string TargetSteps(const Journal& j, TargetFiles& files);
// The statuses: the target open (a free one), the source free. "" or "readroom.KUV".
std::string StatusSteps(const Journal& j);

// Finishes the transfers whose journals name the room (held by the caller) as source or
// target; 0 none left, 1 one still unfinished. The operator is told either way.
int FinishTransfers(CProc& proc, const std::string& room);

}  // namespace transfer
