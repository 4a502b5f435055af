// Service-charge settings of the current room type and its repeating time windows.
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Proc.h"
#include "storage/FieldText.h"

namespace {

// Room type codes compare blank padded and without regard to case.
bool SameType(const std::string& a, const std::string& b) {
  return fieldtext::EqualsNoCase(fieldtext::Trim(a), fieldtext::Trim(b));
}

}  // namespace

void CProc::LoadServiceCharge() {
  cover = cover_rate = cover_agio = 0;
  const std::string style = cur_style_no.Get();
  CMemDbf types;
  types.Attach(&images.roomstyl);
  bool found = false;
  for (types.GoTop(); !types.IsEof(); types.Skip(1))
    if (SameType(types.GetString("style_no"), style)) {
      found = true;
      break;
    }
  if (!found) return;
  cover = types.GetInt("cover");
  cover_rate = types.GetInt("cover_rate");
  cover_agio = types.GetInt("cover_agio");
  if (types.GetInt("extend") == 0) return;

  const std::string today = GetDateString();
  const std::string now = GetTimeString();

  // Windows in the past move forward by their repeat period, every room type's.
  CMemDbf windows;
  windows.Attach(&images.roomserv);
  int changed = 0;
  for (windows.GoTop(); !windows.IsEof(); windows.Skip(1)) {
    std::string date = windows.GetString("start_date", false);
    const int wheel = windows.GetInt("wheel_day");
    while (date < today) {
      // A blank or invalid date never reaches today: the window is left as it is.
      const std::string next = DateAdd(date, wheel);
      if (next.empty() || next <= date) break;
      date = next;
      windows.SetString("start_date", date);
      ++changed;
    }
  }
  if (changed) {
    CDbf file;
    if (file.Open(work_path + "\\roomserv.KUV") == 0) {
      try {
        const std::string bytes = images.roomserv.Bytes();
        const int count = windows.Refresh();
        const size_t from = static_cast<size_t>(windows.GetHeaderLength());
        const size_t length = static_cast<size_t>(count) * static_cast<size_t>(windows.GetRecordLength());
        if (bytes.size() >= from + length) {
          file.Zap();
          if (count > 0) file.AppendRecords(bytes.substr(from, length), count);
        }
      } catch (const CFileException&) {
        // The file keeps what it had; the next load rolls the dates again.
      }
      file.Close();
    }
  }

  for (windows.GoTop(); !windows.IsEof(); windows.Skip(1)) {
    if (!SameType(windows.GetString("style_no"), style)) continue;
    if (windows.GetString("start_date", false) != today) continue;
    const std::string from = windows.GetString("start_time", false);
    const std::string to = windows.GetString("end_time", false);
    if (from < now && now < to) {
      cover_rate = windows.GetInt("cover_rate");
      cover_agio = windows.GetInt("cover_agio");
      return;
    }
  }
}
