/*
 * Treats the room's bill file, and a journal note kept beside it, as the mark of an operation
 * still in progress. NumberInRoom reads the number and mode from the file's top record.
 * WriteRoomBill puts one record in place, either by overwriting the first record or by appending
 * to an empty file. WriteNote, ReadNote and RemoveNote keep the number, the business day and the
 * logged flag in a journal beside the bill file.
 */
#include "frontend/billing/RoomBillMark.h"

#include "common/core/Journal.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace roombill {

std::string NumberInRoom(const std::string& room, int* mode) {
  if (mode != nullptr) *mode = 0;
  CDbf bill;
  // A file that cannot be opened, or that has no record at the top, gives "" and leaves *mode at
  // 0.
  if (bill.Open(rooms::RoomFile("bill", room)) != 0) return {};
  bill.GoTop();
  if (!rooms::OnRecord(bill)) return {};
  if (mode != nullptr) *mode = bill.GetInt("bill_mode");
  return fieldtext::Trim(bill.GetString("bill_no", false));
}

int WriteRoomBill(const std::string& room, const std::string& record) {
  CDbf bill;
  if (int cause = bill.Open(rooms::RoomFile("bill", room)); cause != 0) return cause;
  bool written = false;
  try {
    bill.ReadCount();
    // An empty file gets the record appended and its count read again; the write counts as done
    // only when the count is then exactly 1.
    if (bill.RecordCount() == 0) {
      bill.AppendRecords(record, 1);
      bill.ReadCount();
      written = bill.RecordCount() == 1;
    } else {
      bill.Go(1);
      written = bill.PutRecord(record);
    }
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  if (written) return 0;
  // A failed write with no system error behind it still reports causeGeneric, so an unwritten
  // record never returns 0.
  const int cause = CauseFromSysError(LastErrorCode());
  return cause != causeNone ? cause : causeGeneric;
}

namespace {

// Drops the last four characters of the bill file's path and adds .jnl, so the note sits beside
// that file.
std::string NotePath(const std::string& room) {
  std::string path = rooms::RoomFile("bill", room);
  return path.substr(0, path.size() - 4) + ".jnl";
}

}  // namespace

bool WriteNote(const std::string& room, const NumberNote& note) {
  journal::Entries e;
  e.Set("bill_no", note.number);
  e.Set("day", note.day);
  e.Set("logged", note.logged ? "1" : "0");
  return journal::Write(NotePath(room), e);
}

bool ReadNote(const std::string& room, const std::string& number, NumberNote* note) {
  journal::Entries e;
  // An empty number never matches, so a note is only read back for a real number.
  if (number.empty() || !journal::Read(NotePath(room), &e) || e.Get("bill_no") != number) return false;
  note->number = number;
  note->day = e.Get("day");
  note->logged = e.Get("logged") == "1";
  return true;
}

void RemoveNote(const std::string& room) { journal::Remove(NotePath(room)); }

}  // namespace roombill
