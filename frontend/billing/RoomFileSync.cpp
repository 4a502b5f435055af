/*
 * Writes the changes of a current-room image to the room's file as one step. A sync keeps the
 * image's bytes from its construction. Commit compares them with the image record by record,
 * rewrites the changed records in place, appends the new ones together, and keeps each overwritten
 * record's old bytes. PutBack uses those bytes to restore the file, and Undo restores the image.
 * WriteBillTotals separately copies the total fields of the one-record bill image into the room's
 * bill file.
 */
#include "frontend/billing/RoomFileSync.h"

#include "common/core/Globals.h"
#include "common/core/RoomFiles.h"
#include "frontend/core/Images.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

using fieldtext::Trim;

std::string RoomFoodPath() { return rooms::RoomFile("food", Trim(cur_room_no.Get())); }
std::string RoomBillPath() { return rooms::RoomFile("bill", Trim(cur_room_no.Get())); }
std::string RoomFoodName() { return "food" + Trim(cur_room_no.Get()) + ".KUV"; }
std::string RoomBillName() { return "bill" + Trim(cur_room_no.Get()) + ".KUV"; }

// Records past the snapshot's count are the new ones; for example, a snapshot of 3 records and an
// image of 5 give {4, 5}.
std::vector<int> RoomFileSync::NewRecords() const {
  TableImage old;
  old.Replace(before_);
  CMemDbf a, b;
  a.Attach(&old);
  b.Attach(&image_);
  std::vector<int> out;
  for (int n = a.GetCount() + 1; n <= b.GetCount(); ++n) out.push_back(n);
  return out;
}

bool RoomFileSync::Commit(CProc& proc, const std::string& fileName, bool stampNew) {
  TableImage old;
  old.Replace(before_);
  CMemDbf was, now;
  was.Attach(&old);
  now.Attach(&image_);
  CDbf file;
  int cause = file.Open(path_);
  written_.clear();
  if (cause == 0) {
    try {
      file.ReadCount();
      // The file must hold the records the image held, or the two are no longer one story.
      if (static_cast<int>(file.RecordCount()) != was.GetCount()) cause = causeGeneric;
      for (int n = 1; cause == 0 && n <= was.GetCount(); ++n) {
        was.Go(n);
        now.Go(n);
        const std::string a = was.ReadRecords(1), b = now.ReadRecords(1);
        if (a == b) continue;
        file.GoTop();
        file.Go(n);
        // Each rewritten record's earlier bytes go into written_, so a later failure can put them
        // back.
        if (!file.PutRecord(b)) cause = LastErrorCode() != 0 ? LastErrorCode() : causeHardIO;
        else written_.emplace_back(n, a);
      }
      // The new records go in one append: the file's count moves only once all are written.
      std::string date, time;
      proc.GetDateAndTime(&date, &time);
      std::string added;
      for (int n = was.GetCount() + 1; cause == 0 && n <= now.GetCount(); ++n) {
        now.Go(n);
        std::string record = now.ReadRecords(1);
        // A file record that lacks either stamp field fails the whole commit as causeInvalidFile
        // before anything is appended.
        if (stampNew && (!file.FillString(&record, "enter_date", date) || !file.FillString(&record, "enter_time", time)))
          cause = causeInvalidFile;
        added += record;
      }
      const int count = now.GetCount() - was.GetCount();
      if (cause == 0 && count > 0) {
        file.AppendRecords(added, count);
        file.ReadCount();
        // A count other than the image's after the append is treated as a hard I/O failure.
        if (static_cast<int>(file.RecordCount()) != now.GetCount()) cause = causeHardIO;
      }
    } catch (const CFileException& e) {
      cause = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    }
  }
  if (cause == 0) return true;
  // The rewritten records get their earlier bytes back before the image is reset, so the file and
  // the image both return to the snapshot.
  PutBack(file);
  Undo();
  proc.ShowMessage(fileName + " " + CProc::GetFileErrorText(cause));
  return false;
}

void RoomFileSync::PutBack(CDbf& file) {
  for (const auto& [n, bytes] : written_) {
    try {
      file.GoTop();
      file.Go(n);
      // A record that cannot be put back is passed over, so the remaining records still get
      // theirs.
      file.PutRecord(bytes);
    } catch (const CFileException&) {
    }
  }
  written_.clear();
}

void RoomFileSync::Rollback() {
  CDbf file;
  if (!written_.empty() && file.Open(path_) == 0) PutBack(file);
  Undo();
}

bool WriteBillTotals() {
  static const char* const kTotals[] = {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt", "agio_bamt",
                                        "agio_amt", "chargerate", "bill_sum",   "tail",       "tips"};
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() != 1) return false;
  bill.GoTop();
  CDbf file;
  if (file.Open(RoomBillPath()) != 0) return false;
  try {
    file.ReadCount();
    // The image's record serves as the layout check: a file with other than one record, or with a
    // different record length, is left untouched.
    if (file.RecordCount() != 1 || file.RecordLength() != bill.GetRecordLength()) return false;
    file.GoTop();
    const std::string was = file.GetRecords(1);
    std::string record = was;
    for (const char* field : kTotals) {
      // Fields the file does not have are skipped; a nonzero result from FindField is treated as
      // absent.
      if (file.FindField(field) != 0) continue;
      if (!file.FillString(&record, field, bill.GetString(field, false))) return false;
    }
    // An unchanged record is not written again.
    return record == was || file.PutRecord(record);
  } catch (const CFileException&) {
    return false;
  }
}
