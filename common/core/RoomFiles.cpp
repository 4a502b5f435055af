// Names and lookups of the rooms' working files, shared by both programs: a room number
// becomes part of a file name only after PlainRoomName has accepted it.
#include "common/core/RoomFiles.h"

#include "common/core/Globals.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace rooms {
namespace {

template <class Table>
bool FindRoomIn(Table& table, const std::string& room) {
  const std::string want = fieldtext::Trim(room);
  if (want.empty()) return false;
  for (table.GoTop(); OnRecord(table); table.Skip(1))
    if (fieldtext::Trim(table.GetString("room_no", false)) == want) return true;
  return false;
}

}  // namespace

bool PlainRoomName(const std::string& room) {
  const std::string r = fieldtext::Trim(room);
  if (r.empty() || r.size() > 4 || r == "." || r == "..") return false;
  for (unsigned char c : r)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
        c == '"' || c == '<' || c == '>' || c == '|')
      return false;
  return true;
}

bool FindRoom(CDbf& table, const std::string& room) { return FindRoomIn(table, room); }
bool FindRoom(CMemDbf& table, const std::string& room) { return FindRoomIn(table, room); }

bool RoomInReadroom(const std::string& room) {
  if (!PlainRoomName(room)) return false;
  CDbf table;
  const int cause = table.Open(run_path + "\\readroom.KUV");
  if (cause != 0) {
    LastErrorCode() = cause;
    return false;
  }
  const bool found = FindRoom(table, room);
  table.Close();
  return found;
}

std::string RoomFile(const char* kind, const std::string& room) {
  return tmp_path + "\\" + kind + "\\" + kind + fieldtext::Trim(room) + ".KUV";
}
std::string RoomTemplate(const char* kind) { return day_path + "\\" + kind + "_tmp.KUV"; }
std::string LockFile(const std::string& room) { return RoomFile("lock", room); }

bool EnsureFolder(const std::string& path) {
  if (GetFileAttributes(path) == attrDirectory) return true;
  return CreateDirectory(path);
}

// Claims the room's lock file: opened exclusively first, then filled from the template
// through the claiming handle, so two stations racing for one room can never both fail
// between one's copy and its open. 0 claimed, 2 held by another station or not
// writable, 3 not openable.
int ClaimLockFile(const std::string& path, const std::string& templatePath,
                  std::unique_ptr<CFile>* claimed) {
  auto file = std::make_unique<CFile>();
  CFileException error;
  if (!file->Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate |
                            CFile::shareExclusive, &error)) {
    // A room held by another station is an answer, not a file error: the caller shows
    // the holder, and the map's message line keeps its clock.
    if (error.m_cause == causeSharingViolation) return 2;
    LastErrorCode() = error.m_cause != causeNone ? error.m_cause : causeGeneric;
    return 3;
  }
  std::string bytes;
  if (!ReadWholeFile(templatePath, &bytes)) return 2;
  try {
    file->SetLength(0);
    file->SeekToBegin();
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    return 2;
  }
  *claimed = std::move(file);
  return 0;
}

void RoomClaim::Release() {
  hold.Close();
  if (lock) lock->Close();
  lock.reset();
}

int ClaimRoom(const std::string& room, RoomClaim* claim) {
  if (int r = ClaimLockFile(LockFile(room), RoomTemplate("log"), &claim->lock); r != 0) return r;
  const std::string holdPath = RoomFile("room", room);
  if (!EnsureFolder(tmp_path + "\\room") || !CopyFile(RoomTemplate("room"), holdPath, false)) {
    claim->Release();
    return 2;
  }
  const int cause = claim->hold.Open(holdPath, true);
  if (cause != 0) {
    claim->Release();
    LastErrorCode() = cause;
    return 4;
  }
  return 0;
}

int WriteRoomStatus(CDbf& table, int status) {
  if (status > 1) return table.SetInt("status", status) ? status : -1;
  // Freeing only takes effect on a settled room; a room in use keeps its status. The
  // status and the blank bill_amt go in one write, so nobody reads a free room that
  // still shows its bill, nor a settled one without it.
  const int stored = table.GetInt("status");
  const int now = RoomSettled(stored) ? status : stored;
  std::string record = table.GetRecords(1);
  if (static_cast<int>(record.size()) != table.RecordLength()) {
    LastErrorCode() = causeInvalidFile;
    return -1;
  }
  bool filled = table.FillString(&record, "bill_amt", " ");
  if (now != stored) filled = filled && table.FillInt(&record, "status", now);
  return filled && table.PutRecord(record) ? now : -1;
}

}  // namespace rooms
