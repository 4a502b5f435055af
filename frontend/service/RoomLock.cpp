// Claiming a room: the lock file held with sharing refused, the hold file handed to
// the table-lock thread, the holder mark and the current room's identity.
#include <thread>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/core/RoomFiles.h"
#include "frontend/service/Rooms.h"
#include "frontend/service/TransferJournal.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace rooms {
namespace {

// This station's room lock file; the user-interface thread alone opens and closes it.
std::unique_ptr<CFile>& LockHandle() {
  static std::unique_ptr<CFile> file;
  return file;
}

// A record marked deleted in a room's working file is a removal a station stopped
// before its pack (a split, a transfer, a line taken off): the screens load the files
// whole, so it would be counted again. The claim packs it away before anyone reads the
// room; a file without such a record is left unwritten.
void PackLeftRemovals(const std::string& room) {
  const int before = LastErrorCode();
  for (const char* kind : {"bill", "food", "feel", "pay"}) {
    CDbf file;
    try {
      if (file.Open(RoomFile(kind, room)) == 0) file.Pack();
    } catch (const CFileException&) {
      // Left for the next claim; the screen reports a file it cannot read.
    }
  }
  LastErrorCode() = before;
}

std::string& FailureFile() {
  static std::string file;
  return file;
}

bool LockValid() {
  const int h = room_lock_handle.load();
  return h != 0 && h != -1;
}

}  // namespace

void AdoptRoomLock(std::unique_ptr<CFile> file) {
  std::unique_ptr<CFile>& held = LockHandle();
  if (held) held->Close();
  held = std::move(file);
  room_lock_handle.store(held ? held->Descriptor() : -1);
}

std::string HolderName() { return oper.logged_in.load() ? disp_name.Get() : std::string("未登录!"); }

// The table-lock thread lets go within a pass or two; a thread that no longer runs must
// not hang the screen, so the wait is bounded.
void WaitHoldReleased() {
  for (int i = 0; i < 2000 && hold_held.load() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace rooms

using namespace rooms;

const std::string& rooms::LockFailureFile() { return FailureFile(); }

int CProc::LockRoom(const std::string& roomIn) {
  if (LockValid()) UnlockRoom();
  hold_request.store(0);
  // The thread lets go of the previous room before this one is asked for.
  WaitHoldReleased();
  const std::string room = fieldtext::Trim(roomIn);
  std::string& failed = FailureFile();
  failed.clear();

  const std::string tmp = tmp_path.Get();
  if (!EnsureFolder(tmp) || !EnsureFolder(tmp + "\\lock")) {
    failed = tmp + "\\lock";
    return 1;
  }
  // Only a room of readroom.KUV ever names a file.
  const int before = LastErrorCode();
  if (!RoomInReadroom(room)) {
    if (LastErrorCode() != before) failed = "readroom.KUV";
    return 2;
  }

  // While another station holds the room its lock file is open with sharing refused.
  std::unique_ptr<CFile> file;
  if (int r = ClaimLockFile(LockFile(room), RoomTemplate("log"), &file); r != 0) {
    if (r == 3) failed = "lock" + room + ".KUV";
    return r;
  }
  AdoptRoomLock(std::move(file));

  hold_path.Set(RoomFile("room", room));
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  hold_request.store(1);
  // A claim that other stations cannot see is no claim: without the holder mark the room
  // is let go again and the cause stays for the screen.
  if (MarkRoomHolder(room) != 0) {
    failed = "readroom.KUV";
    const int cause = LastErrorCode();
    UnlockRoom();
    LastErrorCode() = cause;
    return 3;
  }
  PackLeftRemovals(room);
  // A settlement left unfinished in this room is finished before anyone works on it.
  FinishSettlement(room);
  // So is a split or a transfer that moved lines into or out of it; until it is, the
  // room is not workable (the operator has been told which room holds it).
  if (FinishSplit(room) != 0 || transfer::FinishTransfers(*this, room) != 0) {
    UnlockRoom();
    return 5;
  }
  // And a hand-over at a cash point; a room whose bill is paid in full is freed.
  FinishHandOver(room);
  return 0;
}

void CProc::UnlockRoom() {
  hold_request.store(0);
  hold_path.Set(std::string());
  if (LockValid()) AdoptRoomLock(nullptr);
}

int CProc::MarkRoomHolder(const std::string& room) {
  CDbf table;
  const int cause = table.Open(run_path + "\\readroom.KUV");
  LastErrorCode() = cause;
  if (cause != 0) return 1;
  if (!FindRoom(table, room)) {
    table.Close();
    return 1;
  }
  const bool written = table.SetString("work_no", station_no.Get()) && table.SetString("user_name", HolderName());
  const int error = LastErrorCode();
  table.Close();
  LastErrorCode() = error;
  return written ? 0 : 1;
}

namespace {

// Reloads an image when its change counter has moved, then finds code in field (else
// the first record) and returns the two names.
void LookUpNames(TableImage& image, WatchedTable counter, const char* file, const char* field,
                 const std::string& code, const char* namc, const char* name,
                 std::string* outNamc, std::string* outName) {
  if (TakeChange(counter) != 0) CProc::LoadFileImage(&image, work_path + "\\" + file, 0);
  CMemDbf cursor;
  cursor.Attach(&image);
  cursor.GoTop();
  if (cursor.Locate(field, '=', code) != 0) cursor.GoTop();
  if (cursor.IsEof()) return;
  *outNamc = cursor.GetString(namc);
  *outName = cursor.GetString(name);
}

}  // namespace

int CProc::LoadRoomInfo(const std::string& room) {
  if (!LockValid()) return -1;
  CDbf table;
  const int cause = table.Open(run_path + "\\readroom.KUV");
  if (cause != 0) {
    LastErrorCode() = cause;
    return -1;
  }
  if (!FindRoom(table, room)) {
    table.Close();
    return -1;
  }
  if (const int failed = SetWorkroomStatus(1); failed != 0) {
    table.Close();
    LastErrorCode() = failed;
    return -1;
  }
  const int status = table.GetInt("status");
  std::string roomName = table.GetString("room_name");
  std::string roomNamc = table.GetString("room_namc");
  const std::string style = table.GetString("style_no", false);
  const std::string floor = table.GetString("floor_no", false);
  table.Close();

  std::string styleNamc, styleName, floorNamc, floorName;
  LookUpNames(images.roomstyl, watchRoomstyl, "roomstyl.KUV", "style_no", style, "style_namc",
              "style_name", &styleNamc, &styleName);
  LookUpNames(images.floor, watchFloor, "floor.KUV", "floor_no", floor, "floor_namc", "floor_name",
              &floorNamc, &floorName);

  const std::string number = fieldtext::Trim(room);
  for (std::string* s : {&roomName, &roomNamc, &styleNamc, &styleName, &floorNamc, &floorName})
    if (s->empty()) *s = number;
  const bool second = lang_flag.load() != 0;
  cur_room_name.Set(roomName);
  cur_room_namc.Set(roomNamc);
  cur_style_no.Set(style);
  cur_floor_no.Set(floor);
  cur_style_namc.Set(styleNamc);
  cur_style_name.Set(styleName);
  cur_floor_namc.Set(floorNamc);
  cur_floor_name.Set(floorName);
  cur_room_disp.Set(second ? roomName : roomNamc);
  cur_style_disp.Set(second ? styleName : styleNamc);
  cur_floor_disp.Set(second ? floorName : floorNamc);
  return status;
}
