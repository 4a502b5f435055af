// The booking day files: one per date and meal in the booking folder, made from the
// folder's template the first time any station opens that day.
#include <cstdio>
#include <random>

#include "common/core/Clock.h"
#include "frontend/service/Book.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace bookday {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

BookDate CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  BookDate out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
  return out;
}

bool Exists(const std::string& path) { return GetFileAttributes(path) != kNoFile; }

int CauseOfLastError() {
  const int cause = CauseFromSysError(LastErrorCode());
  return cause != causeNone ? cause : causeGeneric;
}

// Reads the file whole into the image; on failure the image is emptied, so a day that
// could not be read never shows another day's bookings.
int ReadDay(TableImage* image, const std::string& path) {
  const int cause = CProc::LoadFileImage(image, path, 1);
  if (cause != 0) image->Clear();
  return cause;
}

// A name for the template's copy that no other station or process picks.
std::string TemporaryName(const std::string& folder) {
  static std::mt19937_64 random{std::random_device{}()};
  char name[40];
  std::snprintf(name, sizeof name, "\\bookroom.%016llx.tmp", static_cast<unsigned long long>(random()));
  return folder + name;
}

}  // namespace

BookDate Today() {
  const std::tm t = LocalTimeOf(ClockNow());
  return BookDate{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

BookDate AddDays(const BookDate& date, int days) {
  return CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days);
}

std::string DayFolder(const std::string& bookFolder, const BookDate& date, int meal) {
  char name[32];
  std::snprintf(name, sizeof name, "\\%4d%02d%02d.%d", date.year, date.month, date.day, meal);
  return bookFolder + name;
}

std::string DayFile(const std::string& bookFolder, const BookDate& date, int meal) {
  return DayFolder(bookFolder, date, meal) + "\\bookroom.KUV";
}

int LoadOrCreateDay(TableImage* image, const std::string& bookFolder, const BookDate& date, int meal) {
  const std::string path = DayFile(bookFolder, date, meal);
  if (Exists(path)) return ReadDay(image, path);

  const int templateCause = ReadDay(image, bookFolder + "\\bookroom.KUV");
  if (templateCause != 0) return templateCause;
  const std::string folder = DayFolder(bookFolder, date, meal);
  if (!CreateDirectory(folder) && LastErrorCode() != sysAlreadyExists) {
    const int cause = CauseOfLastError();
    image->Clear();
    return cause;
  }
  // The copy is written whole under a name of its own and moved in only where no day
  // file is yet: two stations opening a new day at once never wipe each other's
  // bookings, and a station stopped half way leaves no half-written day.
  const std::string temporary = TemporaryName(folder);
  if (!WriteWholeFile(temporary, image->Bytes())) {
    const int cause = CauseOfLastError();
    DeleteFile(temporary);
    image->Clear();
    return cause;
  }
  if (MoveFile(temporary, path)) return 0;
  const int cause = CauseOfLastError();
  DeleteFile(temporary);
  if (Exists(path)) return ReadDay(image, path);
  image->Clear();
  return cause;
}

int WriteFailureCause() {
  const int code = LastErrorCode();
  // The table engine leaves 11 for a refused write lock and 13 for a short write.
  if (code == causeSharingViolation || code == causeDiskFull) return code;
  return CauseOfLastError();
}

}  // namespace bookday
