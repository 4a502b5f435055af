#pragma once
// Changes to a current-room image reach the room's file as one step: the image is
// snapshotted, changed, and the changed and new records are then written to the file.
// When the file cannot be opened or a write fails, the image (and the file records
// already written) go back to the snapshot and the file-error text is shown.
#include <string>
#include <utility>
#include <vector>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"

class CDbf;

class RoomFileSync {
 public:
  RoomFileSync(TableImage& image, std::string path) : image_(image), path_(std::move(path)), before_(image.Bytes()) {}
  // Writes the differences: true when the file now equals the image record by record.
  // stampNew: today's date and the current time go into the file copies of new records.
  bool Commit(CProc& proc, const std::string& fileName, bool stampNew);
  // Puts the image back as it was when the sync began.
  void Undo() { image_.Replace(before_); }
  // After a Commit, when a change that goes with it could not be written: the records it
  // rewrote get their earlier bytes back in the file, and the image is put back.
  void Rollback();
  // Record numbers (1-based) of the records appended since the snapshot.
  std::vector<int> NewRecords() const;

 private:
  TableImage& image_;
  std::string path_;
  std::string before_;
  std::vector<std::pair<int, std::string>> written_;  // record, its earlier bytes

  void PutBack(CDbf& file);
};

// The room's working files, named by the current room without trailing blanks.
std::string RoomFoodPath();
std::string RoomBillPath();
// Their names as the file-error text shows them.
std::string RoomFoodName();
std::string RoomBillName();

// Puts the totals of the current-room bill image (the fields the bill computation
// sets) into the room's bill file in one record write, so the file shows the amounts the
// screen shows; its other fields stay as they are. false when the file could not be
// read or written.
bool WriteBillTotals();
