// The room status in readroom.KUV, written with the rule that keeps a room in use.
#include <thread>

#include "frontend/core/Globals.h"
#include "frontend/core/Proc.h"
#include "storage/FieldText.h"

namespace {

// A station that holds readroom.KUV lets go of it in time; one that keeps it (or a file
// that is not there) is given up after about three seconds and the operator told, so the
// screen never stops answering.
constexpr int kOpenAttempts = 60;
constexpr int kOpenWaitMs = 50;

}  // namespace

int CProc::SetRoomStatus(const std::string& room, int status) {
  CDbf table;
  int cause = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    cause = table.Open(run_path + "\\readroom.KUV");
    if (cause == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kOpenWaitMs));
  }
  if (cause != 0) {
    LastErrorCode() = cause;
    ShowMessage("readroom.KUV\n" + GetFileErrorText(cause));
    return -1;
  }
  const std::string want = fieldtext::Trim(room);
  bool found = false;
  for (table.GoTop(); table.RecordCount() > 0 && !table.IsEof(); table.Skip(1))
    if (fieldtext::Trim(table.GetString("room_no", false)) == want) {
      found = true;
      break;
    }
  if (found) {
    if (status > 1) {
      table.SetInt("status", status);
    } else {
      // Freeing only takes effect on a settled room; a room in use keeps its status.
      if (table.GetInt("status") >= 5) table.SetInt("status", status);
      table.SetString("bill_amt", " ");
    }
  }
  table.Close();
  return status;
}
