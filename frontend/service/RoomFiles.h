#pragma once
// Names and lookups shared by the room operations. A room number becomes part of a file
// name only after PlainRoomName has accepted it.
#include <memory>
#include <string>

#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

namespace rooms {

// A room number that can stand in a file name: 1 to 4 bytes once trimmed, no path
// separator, drive colon, wildcard, control byte, and not "." or "..".
bool PlainRoomName(const std::string& room);

// True when readroom.KUV (opened shared) holds the room; false when it does not or
// cannot be opened (the last-error code then holds the cause).
bool RoomInReadroom(const std::string& room);

// The cursor stands on a record (an empty disk table leaves it on record 0, not past
// the end).
inline bool OnRecord(CDbf& t) { return t.RecordCount() > 0 && !t.IsEof(); }
inline bool OnRecord(CMemDbf& t) { return t.GetCount() > 0 && !t.IsEof(); }

// Moves the cursor to the record whose room_no equals room (both trimmed); false when
// there is none.
bool FindRoom(CDbf& table, const std::string& room);
bool FindRoom(CMemDbf& table, const std::string& room);

// tmp_path\<kind>\<kind><room>.KUV and its template day_path\<kind>_tmp.KUV.
std::string RoomFile(const char* kind, const std::string& room);
std::string RoomTemplate(const char* kind);
// tmp_path\lock\lock<room>.KUV
std::string LockFile(const std::string& room);

// A folder is present only when its attributes are exactly the directory attribute;
// otherwise it is created. false when the creation fails.
bool EnsureFolder(const std::string& path);

// Claims a room's lock file: opened with sharing refused, then filled from the template.
// 0 claimed (*claimed holds it), 2 held by another station or not writable, 3 not openable.
int ClaimLockFile(const std::string& path, const std::string& templatePath,
                  std::unique_ptr<CFile>* claimed);
// Makes an open lock file this station's room lock (the previous one is closed).
void AdoptRoomLock(std::unique_ptr<CFile> file);

// The operator's shown name for holder marks: disp_name when logged in, else "未登录!".
std::string HolderName();

// Waits, for two seconds at the most, until the table-lock thread no longer holds a hold
// file (hold_held 0).
void WaitHoldReleased();

}  // namespace rooms
