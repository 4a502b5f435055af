// The room status in readroom.KUV, written with the rule that keeps a room in use.
#include "frontend/billing/DayLogs.h"
#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "storage/FieldText.h"

int CProc::SetRoomStatus(const std::string& room, int status) {
  CDbf table;
  // Waited out for a few seconds only; a table that stays held is told, not waited on.
  if (int cause = daylogs::OpenShared(table, run_path + "\\readroom.KUV"); cause != 0) {
    LastErrorCode() = cause;
    ShowMessage(daylogs::FailureText("readroom.KUV", cause));
    LastErrorCode() = cause;
    return -1;
  }
  if (!rooms::FindRoom(table, room)) {
    table.Close();
    return -1;
  }
  // The status the room has afterwards; -1 when a write did not happen (the cause is
  // left in the last-error code), so nobody takes a room for freed that is not.
  const int now = rooms::WriteRoomStatus(table, status);
  const bool written = now >= 0;
  const int cause = LastErrorCode();
  table.Close();
  if (!written) {
    // Said where it happens, as a failed open is: the room keeps its status until the
    // next one who meets it frees it.
    LastErrorCode() = cause;
    ShowMessage(daylogs::FailureText("readroom.KUV", FailureCause()));
    LastErrorCode() = cause;
    return -1;
  }
  return now;
}
