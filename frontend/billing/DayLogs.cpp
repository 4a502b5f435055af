/*
 * Opens the day logs and readroom.KUV with a bounded retry, appends runs of records under the
 * header lock, and finds a bill by number and, optionally, room. Each append is checked against
 * the count on disk. Path builds each log's location for Open, and every int result is 0 or a
 * file-error cause.
 */
#include "frontend/billing/DayLogs.h"

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/system/Sleep.h"
#include "storage/FieldText.h"

namespace daylogs {

std::string Path(const std::string& file) { return day_path.Get() + "\\" + file; }

int Open(CDbf& log, const std::string& file) { return OpenShared(log, Path(file)); }

int OpenShared(CDbf& log, const std::string& path) {
  int cause = causeGeneric;
  for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
    cause = log.Open(path);
    if (cause == 0) return 0;
    // There is no sleep after the last try, so 60 tries wait 59 times, 2.95 seconds in all.
    if (attempt < kOpenAttempts) SleepMilliseconds(kOpenWaitMs);
  }
  return cause;
}

int AppendTogether(CDbf& log, const std::string& records, int n, int* countBefore) {
  if (!log.IsOpen()) return causeGeneric;
  try {
    CDbf::HeaderLockGuard lock(log);
    // Refreshes the count from disk, since other stations may have appended since it was last
    // read.
    log.ReadCount();
    const int before = static_cast<int>(log.RecordCount());
    if (countBefore != nullptr) *countBefore = before;
    if (n < 1) return 0;
    log.AppendRecords(records, n);
    // The count on disk says whether the run went in.
    log.ReadCount();
    // With before 10 and n 3 the disk must say 13; otherwise the system's last error gives the
    // cause, or causeGeneric when it maps to none.
    if (log.RecordCount() != static_cast<uint32_t>(before + n)) {
      const int e = LastErrorCode();
      const int cause = CauseFromSysError(e);
      return cause != causeNone ? cause : causeGeneric;
    }
  } catch (const CFileException& e) {
    return e.m_cause != causeNone ? e.m_cause : causeGeneric;
  }
  return 0;
}

int FindBill(CDbf& log, const std::string& billNo, const std::string& room) {
  const std::string want = fieldtext::Trim(billNo);
  if (want.empty() || !log.IsOpen()) return 0;
  log.ReadCount();
  // room is compared as given, untrimmed, against the trimmed room_no, and the result is the
  // matching record's number.
  for (log.GoTop(); log.RecordCount() > 0 && !log.IsEof(); log.Skip(1))
    if (fieldtext::Trim(log.GetString("bill_no", false)) == want &&
        (room.empty() || fieldtext::Trim(log.GetString("room_no", false)) == room))
      return static_cast<int>(log.RecNo());
  return 0;
}

std::string FailureText(const std::string& file, int cause) {
  return file + "\n" + CProc::GetFileErrorText(cause);
}

}  // namespace daylogs
