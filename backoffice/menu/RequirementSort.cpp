// The sort of the requirement tastes: needfeel.kuv in ascending key order, written
// aside and renamed in while the table is held exclusively, after a backup of the table
// as it was.
#include <algorithm>
#include <cstdio>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr int kHoldTries = 20;
constexpr unsigned kHoldPauseMs = 50;
constexpr size_t kHeaderFixed = 12, kKeyOffset = 1, kKeyLength = 3;

// The table held exclusively: bounded retries while another holder has it open.
bool Hold(CFile& file, const std::string& path, int* cause) {
  *cause = menu::HoldExclusively(
      [&] {
        CFileException ex;
        if (file.Open(path, CFile::modeReadWrite | CFile::shareExclusive, &ex)) return 0;
        return ex.m_cause != causeNone ? ex.m_cause : causeGeneric;
      },
      kHoldTries, kHoldPauseMs);
  return *cause == 0;
}

}  // namespace

std::string menu::SortedRequirementTable(const std::string& bytes) {
  if (bytes.size() < kHeaderFixed) return "";
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t count = fieldtext::GetU32(b + 4);
  const uint64_t header = fieldtext::GetU16(b + 8), length = fieldtext::GetU16(b + 10);
  // The count comes from the header and must fit the file with the header's record length.
  if (header < kHeaderFixed || length < kKeyOffset + kKeyLength || header + count * length > bytes.size()) return "";
  std::vector<std::string> records;
  records.reserve(count);
  for (uint64_t i = 0; i < count; ++i) records.push_back(bytes.substr(header + i * length, length));
  // Whole records, each with its own bytes and deletion flag; equal keys keep their order.
  std::stable_sort(records.begin(), records.end(), [](const std::string& a, const std::string& c) {
    return a.compare(kKeyOffset, kKeyLength, c, kKeyOffset, kKeyLength) < 0;
  });
  std::string out = bytes.substr(0, header);
  for (const std::string& r : records) out += r;
  out += bytes.substr(header + count * length);
  return out;
}

void CFoodcard::SortRequirementTastes() {
  if (!proc.AskYesNo("信息", "排序将以升序排列要求编号", "是否需要立即排序? ")) return;
  EditTable t = menu::NeedfeelTable(proc);
  const std::string backup = state().folders.food_path + "\\needfeelone.kuv";
  const std::string aside = state().folders.food_path + "\\.needfeel.kuv.sort";
  std::string message;
  CFile file;
  int cause = 0;
  if (!Hold(file, t.path, &cause)) {
    message = ::CProc::GetFileErrorText(cause);
  } else {
    std::string bytes;
    const std::string sorted = ReadWholeFile(file, &bytes) ? menu::SortedRequirementTable(bytes) : "";
    if (sorted.empty()) {
      message = "记录数与文件大小不符, 未排序!";
    } else if (!WriteWholeFile(backup, bytes)) {
      message = "needfeelone.kuv\n" + ::CProc::GetFileErrorText(FailureCause());
    } else {
      // A sort killed before the rename leaves its file aside, removed here next time.
      DeleteFile(aside);
      if (!WriteNewFile(aside, sorted) || std::rename(MapPath(aside).c_str(), MapPath(t.path).c_str()) != 0) {
        message = ::CProc::GetFileErrorText(FailureCause());
        DeleteFile(aside);
      }
    }
    file.Close();
  }
  if (!message.empty()) proc.ShowMessage(t.Name() + "\n" + message + "\n未作修改!");
  proc.ReloadImage(t);
}

}  // namespace bex
