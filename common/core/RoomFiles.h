#pragma once
// Names and lookups shared by the room operations. A room number becomes part of a file
// name only after PlainRoomName has accepted it.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CProc;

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

// A room claimed for one operation: its lock file and its hold file, both held with
// sharing refused until released (or destroyed).
struct RoomClaim {
  std::unique_ptr<CFile> lock;
  CDbf hold;
  void Release();
  ~RoomClaim() { Release(); }
};
// Claims the room as a table is locked: 0 claimed; 2 held by another station (or its
// files not writable); 3 its lock file not openable; 4 its hold file not opened (the
// cause in the last-error code). A failed claim holds nothing.
int ClaimRoom(const std::string& room, RoomClaim* claim);

// A room in use by the stations' rule: booked, open (3 and 4); free is 1 or less and
// settled 5 or above, which alone a free status frees.
inline bool RoomInUse(int status) { return status >= 2 && status <= 4; }
inline bool RoomSettled(int status) { return status >= 5; }
// Writes status to the readroom.KUV row the cursor stands on, as every station does: a
// free status (1 or less) is taken only by a settled room, and blanks its bill_amt in
// the same write. The
// status the room has afterwards; -1 when a write failed (the cause in the last-error code).
int WriteRoomStatus(CDbf& readroom, int status);

// The records of a table image as raw bytes, with their count.
struct Records {
  std::string bytes;
  int count = 0;
};
Records RecordsOf(CMemFile& file);
// The keys (8 bytes) of the order lines in a room's food file.
std::set<std::string> KeysIn(CDbf& food);
// Gives each order line of food whose key used already holds a new key with the same
// prefix, and moves the tastes in feel along with it.
void Rekey(CMemFile& food, CMemFile& feel, std::set<std::string> used);
// Takes back the records appended after the table held `before` records; false when a
// record could not be taken back.
bool TakeBack(CDbf& table, uint32_t before);

// Record 1 of a copy of another room's bill made the room's own, from its readroom.KUV
// row (the cursor on it): its number, name, floor and type, the service charge of its
// type, an open bill; with ownGuests its guest count too. The current room's type and
// service charge are kept. "" when the copy holds no record.
std::string OwnBillRecord(CProc& proc, CMemFile& bill, CDbf& readroom, bool ownGuests);

}  // namespace rooms
