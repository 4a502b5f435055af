// Opening a table: the room working set made from the templates, bill record 1, and
// the operations that open, load and close the room's files.
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

using namespace rooms;

namespace {

// The data files of a working set, in slot order (the hold file "room" comes first
// when a table is opened).
const char* const kDataKinds[] = {"bill", "food", "feel", "pay", "work"};

bool IsPlainFile(const std::string& path) {
  const long attributes = GetFileAttributes(path);
  return attributes != kNoFile && (attributes & attrDirectory) == 0;
}

int MakeFiles(const std::string& room, bool withHoldFile) {
  if (!PlainRoomName(room)) return 1;
  const std::string tmp = tmp_path.Get();
  for (const char* kind : {"room", "bill", "food", "feel", "pay", "work"}) {
    if (!withHoldFile && std::string(kind) == "room") continue;
    if (!EnsureFolder(tmp + "\\" + kind)) return 1;
  }
  // The hold file is not copied while the table-lock thread holds it open. The thread
  // may take an existing one between the test and the copy; no field of it is read, so
  // an existing hold file that cannot be written then serves as it is.
  if (withHoldFile && hold_held.load() == 0 &&
      !CopyFile(RoomTemplate("room"), RoomFile("room", room), false) &&
      !IsPlainFile(RoomFile("room", room)))
    return 2;
  for (const char* kind : kDataKinds)
    if (!CopyFile(RoomTemplate(kind), RoomFile(kind, room), false)) return 2;
  return 0;
}

// A field of bill record 1 with its value: a text, or a number when `number` is set.
struct BillField {
  const char* name;
  std::string text;
  bool number = false;
  int value = 0;
};

std::vector<BillField> OpenerFields(CProc& proc) {
  return {{"opener", user_no.Get()},
          {"open_name", disp_name.Get()},
          {"open_date", proc.GetDateString()},
          {"open_time", proc.GetTimeString()}};
}

// Writes the fields into bill record 1. An empty bill file gets the record whole in one
// append, so a station killed meanwhile leaves no blank bill; otherwise each field is
// written in place. False when an append or write failed: the bill is closed and the
// cause (1-14) is left in the last-error code.
bool WriteBillRecord(CDbf& bill, const std::vector<BillField>& fields) {
  bool written = true;
  try {
    if (bill.LiveCount() == 0) {
      std::string record = bill.BlankRecord();
      for (const BillField& f : fields)
        f.number ? bill.FillInt(&record, f.name, f.value) : bill.FillString(&record, f.name, f.text);
      bill.AppendRecords(record, 1);
    } else {
      bill.GoTop();
      for (const BillField& f : fields)
        if (!(f.number ? bill.SetInt(f.name, f.value) : bill.SetString(f.name, f.text))) {
          written = false;
          break;
        }
    }
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause;
    written = false;
  }
  if (written) return true;
  const int cause = FailureCause();
  bill.Close();
  LastErrorCode() = cause;
  return false;
}

// Opens the five data files into slots 0-4; on a failure closes what it opened.
int OpenFive(CProc& proc, const std::string& room) {
  if (!PlainRoomName(room)) {
    LastErrorCode() = causeBadPath;
    return 1;
  }
  for (int slot = 0; slot < 5; ++slot) {
    const int cause = proc.dbf[slot].Open(RoomFile(kDataKinds[slot], room));
    if (cause != 0) {
      LastErrorCode() = cause;
      for (int s = 0; s < slot; ++s) proc.dbf[s].Close();
      return 1;
    }
  }
  return 0;
}

}  // namespace

int CProc::CreateRoomFiles(const std::string& room) { return MakeFiles(room, false); }

int CProc::OpenTable(const std::string& roomIn) {
  const int lock = room_lock_handle.load();
  if (lock == 0 || lock == -1) return 9;
  if (!oper.logged_in.load()) return 8;
  if (!oper.room_open.load() && !oper.removebill.load()) return 7;
  const std::string room = fieldtext::Trim(roomIn);
  const int made = MakeFiles(room, true);
  if (made != 0) return made;

  LoadServiceCharge();
  CDbf bill;
  const int cause = bill.Open(RoomFile("bill", room));
  if (cause != 0) {
    LastErrorCode() = cause;
    return 3;
  }
  // An append or write that cannot be made (disk full, a lock held elsewhere) fails the
  // opening like a bill file that cannot be opened.
  std::vector<BillField> fields = {{"charge", "", true, cover},
                                   {"chargerate", "", true, cover_rate},
                                   {"bill_mode", "0"},
                                   {"room_no", cur_room_no.Get()},
                                   {"room_name", cur_room_disp.Get()},
                                   {"floor_no", cur_floor_no.Get()},
                                   {"style_no", cur_style_no.Get()}};
  for (BillField& f : OpenerFields(*this)) fields.push_back(std::move(f));
  if (!WriteBillRecord(bill, fields)) return 3;
  bill.Close();
  LastErrorCode() = 0;
  return 0;
}

int CProc::SetGuestsAndWaiter(const std::string& roomIn, int guests) {
  const std::string room = fieldtext::Trim(roomIn);
  if (!PlainRoomName(room)) {
    LastErrorCode() = causeBadPath;
    return 1;
  }
  CDbf bill;
  const int cause = bill.Open(RoomFile("bill", room));
  if (cause != 0) {
    LastErrorCode() = cause;
    return 1;
  }
  // A bill without record 1 gets the opener's fields with the guests.
  std::vector<BillField> fields;
  if (bill.LiveCount() == 0) fields = OpenerFields(*this);
  fields.push_back({"poll", "", true, guests});
  fields.push_back({"waiter", user_no.Get()});
  fields.push_back({"wait_name", disp_name.Get()});
  if (!WriteBillRecord(bill, fields)) return 1;
  bill.Close();
  cur_guests.store(guests);
  return 0;
}

int CProc::OpenRoomTables(const std::string& roomIn) {
  const std::string room = fieldtext::Trim(roomIn);
  LastErrorCode() = 0;
  if (OpenFive(*this, room) != 0) return 1;
  for (int slot = 0; slot < 5; ++slot) dbf[slot].Close();
  return 0;
}

int CProc::OpenRoomTablesIfLocked(const std::string& roomIn) {
  // A hold asked for a moment ago is waited for, not taken for another station's.
  if (hold_held.load() == 0 && !WaitForRoomHold()) return 2;
  const std::string room = fieldtext::Trim(roomIn);
  LastErrorCode() = 0;
  if (OpenFive(*this, room) != 0) return 1;
  room_files_open = 1;
  return 0;
}

void CProc::CloseRoomTables() {
  if (!room_files_open) return;
  for (int slot = 0; slot < 5; ++slot) dbf[slot].Close();
}

int CProc::LoadRoomFiles(const std::string& roomIn) {
  const std::string room = fieldtext::Trim(roomIn);
  LastErrorCode() = 0;
  if (!PlainRoomName(room)) {
    LastErrorCode() = causeBadPath;
    return causeBadPath;
  }
  TableImage* targets[] = {&images.cur_bill, &images.cur_food, &images.cur_feel, &images.cur_pay,
                           &images.cur_work};
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += LoadFileImage(targets[i], RoomFile(kDataKinds[i], room), 0);
  LastErrorCode() = sum;
  return sum;
}
