// Publishing a table file's change through its counter record in renewal.kuv.
#include "common/core/Renewal.h"

#include "platform/system/Sleep.h"
#include "storage/Dbf.h"

namespace renewal {

namespace {

constexpr int kOpenTries = 5;
constexpr unsigned kOpenPauseMs = 100;

// Makes up to five attempts with 100 ms pauses between them and returns the last cause, or 0 as
// soon as one succeeds.
int OpenShared(CDbf& table, const std::string& path) {
  int cause = table.Open(path);
  for (int i = 1; i < kOpenTries && cause != 0; ++i) {
    SleepMilliseconds(kOpenPauseMs);
    cause = table.Open(path);
  }
  return cause;
}

}  // namespace

int Publish(const std::string& renewalPath, const std::string& tablePath, Spelling spelling) {
  CDbf table;
  const int opened = OpenShared(table, renewalPath);
  if (opened != 0) return opened;
  try {
    // A header already locked elsewhere is reported as a sharing violation at once.
    if (!table.TryLockHeader()) return causeSharingViolation;
    // The guard takes over the lock already held, so every return and exception below releases it.
    CDbf::HeaderLockGuard lock(table, CDbf::HeaderLockGuard::Adopt{});
    // Rereads the record count under the lock, so records appended by another publisher are seen.
    table.ReadCount();
    table.GoTop();
    // Locate gives nonzero when no record matches, and an empty table skips the search.
    if (table.RecordCount() == 0 || table.Locate("filename", '=', tablePath) != 0) {
      std::string record = table.BlankRecord();
      if (!table.FillString(&record, "filename", tablePath) || !table.FillInt(&record, "status", 1))
        return causeInvalidFile;
      table.AppendRecords(record, 1);
      return 0;
    }
    // For example, a stored 4 becomes 5, and the read-back below must then show 5.
    const int status = table.GetInt("status") + 1;
    bool written;
    if (spelling == Spelling::kWriter) {
      std::string record = table.GetRecords(1);
      table.FillString(&record, "filename", tablePath);
      table.FillInt(&record, "status", status);
      written = table.PutRecord(record);
    } else {
      written = table.SetInt("status", status);
    }
    if (!written || table.GetInt("status") != status) return causeHardIO;
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  return 0;
}

}  // namespace renewal
