// The room status in readroom.KUV, written with the rule that keeps a room in use.
#include <thread>

#include "frontend/core/Globals.h"
#include "frontend/core/Proc.h"
#include "storage/FieldText.h"

namespace {

// A station that holds readroom.KUV lets go of it in time, so those refusals are waited
// out; a file or folder that is not there (or may not be opened at all) does not come
// back by waiting, and the operator learns of it from the map's message line instead of
// a screen that never answers again.
constexpr int kMissingTries = 20;

bool WaitedOut(int cause) { return cause == causeSharingViolation || cause == causeLockViolation; }

}  // namespace

int CProc::SetRoomStatus(const std::string& room, int status) {
  CDbf table;
  for (int missing = 0;;) {
    const int cause = table.Open(run_path + "\\readroom.KUV");
    if (cause == 0) break;
    if (!WaitedOut(cause) && ++missing >= kMissingTries) {
      LastErrorCode() = cause;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string want = fieldtext::Trim(room);
  bool found = false;
  for (table.GoTop(); table.RecordCount() > 0 && !table.IsEof(); table.Skip(1))
    if (fieldtext::Trim(table.GetString("room_no", false)) == want) {
      found = true;
      break;
    }
  if (!found) {
    table.Close();
    return -1;
  }
  // The status the room has afterwards; -1 when a write did not happen (the cause is
  // left in the last-error code), so nobody takes a room for freed that is not.
  int now = status;
  bool written = true;
  if (status > 1) {
    written = table.SetInt("status", status);
  } else {
    // Freeing only takes effect on a settled room; a room in use keeps its status.
    const int stored = table.GetInt("status");
    if (stored >= 5) written = table.SetInt("status", status);
    else now = stored;
    written = written && table.SetString("bill_amt", " ");
  }
  const int cause = LastErrorCode();
  table.Close();
  if (!written) {
    LastErrorCode() = cause;
    return -1;
  }
  return now;
}
