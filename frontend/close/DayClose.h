#pragma once
// The pieces of the day close that its operations share: the five logs, their bytes
// read through held cursors, the history folders, the business date and the journal
// that lets a killed close be run again.
#include <array>
#include <string>

#include "common/core/BusinessDate.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"

namespace dayclose {

constexpr int kLogCount = 5;
// The logs in archive and hold order, with their work slots.
struct Log {
  const char* file;
  CProc::DiskSlot slot;
};
const std::array<Log, kLogCount>& Logs();

using LogBytes = std::array<std::string, kLogCount>;

// The whole file of a held cursor, read through its own handle. false on a failed read.
bool HeldBytes(CDbf& table, std::string* bytes);
// The five held logs whole; false when one cannot be read.
bool ReadHeld(CProc& proc, LogBytes* bytes);
// The table bytes into the image as its whole content.
void LoadImage(TableImage& image, std::string bytes);

// Record count, header and record lengths from a table's header (0 when too short).
struct Shape {
  uint32_t count = 0;
  uint32_t header = 0;
  uint32_t record = 0;
};
Shape ShapeOf(const std::string& bytes);

// his_path\YYYY\MM\DD of a business date.
std::string DayFolder(const std::string& date);
// The first folder of the date free for an archive (the day folder, then DD.1, DD.2 ...):
// any bill_log.KUV marks a folder taken. The folders above it are made.
std::string FreeArchiveFolder(const std::string& date);
// Each log written into folder through a temporary file that is flushed and renamed,
// bill_log.KUV last, then read back and compared. The number of logs not archived
// (those present marks false, when given, count as failed without a write). With a
// batch, the flush is left to the batch's Flush.
int WriteArchive(const std::string& folder, const LogBytes& bytes, const bool* present = nullptr,
                 DiskBatch* batch = nullptr);

// A code as the engine's equality compares it: blanks around ignored, letters in any case.
std::string CodeKey(std::string code);

// The business date rules (ValidDate, NextDay) are common/core/BusinessDate.h.
std::string InvalidDateText(const std::string& today);

// The close's journal in day_path.
struct Journal {
  enum State { kArchiving, kEmptying, kEmptied };
  std::string date;    // the business date archived
  std::string today;   // accounts.KUV today (trimmed) when the close began
  std::string folder;  // the archive folder
  State state = kArchiving;
  std::string reset;   // while emptying: the steps done, "|logs|foodnum|..."
};
std::string JournalPath();
// false when there is none (or it cannot be read whole).
bool ReadJournal(Journal* journal);
// Written whole and renamed into place.
bool WriteJournal(const Journal& journal);
bool RemoveJournal();

}  // namespace dayclose
