#include "frontend/billing/RoomBillMark.h"

#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"

namespace roombill {

std::string NumberInRoom(const std::string& room, int* mode) {
  if (mode != nullptr) *mode = 0;
  CDbf bill;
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
  const int cause = CauseFromSysError(LastErrorCode());
  return cause != causeNone ? cause : causeGeneric;
}

}  // namespace roombill
