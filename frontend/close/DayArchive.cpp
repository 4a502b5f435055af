// The day archive: the five logs copied into the history folder of the business date.
#include <cstring>
#include <utility>

#include "frontend/close/DayClose.h"
#include "common/core/Globals.h"
#include "common/core/TableImage.h"
#include "frontend/core/Images.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"

namespace dayclose {
namespace {

uint32_t Le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
  return v;
}

void MakeFolder(const std::string& path) {
  if (GetFileAttributes(path) != static_cast<long>(attrDirectory)) CreateDirectory(path);
}

// The file holds exactly bytes, compared a block at a time as it is read.
bool Holds(const std::string& path, const std::string& bytes) {
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
  char block[65536];
  size_t at = 0;
  for (;;) {
    int err = 0;
    const long n = f.ReadSome(block, sizeof block, &err);
    if (n < 0) return false;
    if (n == 0) return at == bytes.size();
    const size_t got = static_cast<size_t>(n);
    if (got > bytes.size() - at || bytes.compare(at, got, block, got) != 0) return false;
    at += got;
  }
}

// Written aside, flushed (or sent on its way in the batch) and renamed in, then read
// back: a kill leaves the old file or the whole copy, and a copy that does not read back
// as written counts as failed.
bool WriteOne(const std::string& folder, const char* file, const std::string& bytes, DiskBatch* batch) {
  const std::string path = folder + "\\" + file;
  return (batch != nullptr ? batch->WriteWholeFile(path, bytes) : WriteWholeFile(path, bytes)) && Holds(path, bytes);
}

// bill_log.KUV marks a folder taken, so it goes last.
constexpr int kWriteOrder[kLogCount] = {1, 2, 3, 4, 0};

}  // namespace

const std::array<Log, kLogCount>& Logs() {
  static const std::array<Log, kLogCount> logs = {{{"bill_log.KUV", CProc::kBillLog},
                                                   {"food_log.KUV", CProc::kFoodLog},
                                                   {"feel_log.KUV", CProc::kFeelLog},
                                                   {"work_log.KUV", CProc::kWorkLog},
                                                   {"pay_log.KUV", CProc::kPayLog}}};
  return logs;
}

bool HeldBytes(CDbf& table, std::string* bytes) {
  if (!table.IsOpen()) return false;
  CQFile& f = table.File();
  try {
    const uint64_t length = f.GetLength();
    if (length > CMemFile::kMaxLength) return false;
    // Storage the bytes bring is read over: only what lies beyond it is filled first.
    bytes->resize(static_cast<size_t>(length));
    f.Seek(0, CFile::begin);
    size_t done = 0;
    while (done < bytes->size()) {
      const unsigned n = f.QRead(bytes->data() + done, static_cast<unsigned>(bytes->size() - done));
      if (n == 0) return false;
      done += n;
    }
  } catch (const CFileException&) {
    return false;
  }
  return true;
}

bool ReadHeld(CProc& proc, LogBytes* bytes) {
  // The logs that become images are read into the storage their images' last reload
  // left, so a large day neither zero-fills nor faults in fresh pages first.
  (*bytes)[0] = images.cur_bill.TakeSpare();
  (*bytes)[1] = images.cur_food.TakeSpare();
  (*bytes)[4] = images.cur_pay.TakeSpare();
  for (int i = 0; i < kLogCount; ++i)
    if (!HeldBytes(proc.dbf[Logs()[i].slot], &(*bytes)[i])) return false;
  return true;
}

void LoadImage(TableImage& image, std::string bytes) { image.Replace(std::move(bytes)); }

Shape ShapeOf(const std::string& bytes) {
  Shape s;
  if (bytes.size() < 32) return s;
  s.count = Le(bytes, 4, 4);
  s.header = Le(bytes, 8, 2);
  s.record = Le(bytes, 10, 2);
  return s;
}

std::string DayFolder(const std::string& date) {
  return his_path.Get() + "\\" + date.substr(0, 4) + "\\" + date.substr(5, 2) + "\\" + date.substr(8, 2);
}

std::string FreeArchiveFolder(const std::string& date) {
  const std::string root = his_path.Get();
  MakeFolder(root);
  MakeFolder(root + "\\" + date.substr(0, 4));
  MakeFolder(root + "\\" + date.substr(0, 4) + "\\" + date.substr(5, 2));
  const std::string day = DayFolder(date);
  std::string folder = day;
  for (int n = 1; GetFileAttributes(folder + "\\bill_log.KUV") != kNoFile; ++n) folder = day + "." + std::to_string(n);
  MakeFolder(folder);
  return folder;
}

int WriteArchive(const std::string& folder, const LogBytes& bytes, const bool* present, DiskBatch* batch) {
  MakeFolder(folder);
  int failed = 0;
  for (int i : kWriteOrder)
    if ((present != nullptr && !present[i]) ||
        !WriteOne(folder, Logs()[static_cast<size_t>(i)].file, bytes[static_cast<size_t>(i)], batch))
      ++failed;
  return failed;
}

}  // namespace dayclose

int CProc::ArchiveDay(const std::string& date) {
  using namespace dayclose;
  if (date.size() < 10) return kLogCount;
  const std::string folder = FreeArchiveFolder(date);
  LogBytes bytes;
  bool read[kLogCount];
  for (int i = 0; i < kLogCount; ++i) {
    CDbf& held = dbf[Logs()[i].slot];
    read[i] = held.IsOpen() ? HeldBytes(held, &bytes[i])
                            : ReadWholeFile(day_path.Get() + "\\" + Logs()[i].file, &bytes[i]);
  }
  return WriteArchive(folder, bytes, read);
}
