#pragma once
// Program-wide values of the table service, and the part of a transfer that runs after
// the operator has named and confirmed the target.
#include <atomic>
#include <string>

class CProc;

namespace rooms {
// The file the last CProc::LockRoom failed on (readroom.KUV, the lock file or its
// folder); empty when it succeeded or found the room held by another station.
const std::string& LockFailureFile();
}  // namespace rooms

// The guest count last given by CProc::SetGuestsAndWaiter.
extern std::atomic<int> cur_guests;

// Steps of a transfer after the prompts: claims the target, moves the bill, order,
// taste and payment lines, swaps the room statuses and makes the target current.
// Results as CProc::TransferTable. *sourceName receives the source's shown name.
int MoveTableTo(CProc& proc, const std::string& target, std::string* sourceName);
