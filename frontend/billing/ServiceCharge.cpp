// Service-charge settings of the current room type and its repeating time windows.
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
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
    const std::string stored = windows.GetString("start_date", false);
    const int wheel = windows.GetInt("wheel_day");
    std::string date = stored;
    while (date < today) {
      // A blank or invalid date never reaches today: the window is left as it is.
      const std::string next = DateAdd(date, wheel);
      if (next.empty() || next <= date) break;
      date = next;
    }
    if (date != stored) {
      windows.SetString("start_date", date);
      ++changed;
    }
  }
  if (changed) {
    CDbf file;
    if (file.Open(work_path + "\\roomserv.KUV") == 0) {
      // Only the dates changed: each record is written back in its own slot, so a
      // failed write leaves that window as it was (the next load rolls it again) and
      // never empties the file.
      const std::string bytes = images.roomserv.Bytes();
      const int count = windows.Refresh();
      const size_t from = static_cast<size_t>(windows.GetHeaderLength());
      const size_t width = static_cast<size_t>(windows.GetRecordLength());
      if (static_cast<int>(file.RecordCount()) == count && bytes.size() >= from + count * width) {
        for (int i = 1; i <= count; ++i) {
          file.Go(i);
          file.PutRecord(bytes.substr(from + (i - 1) * width, width));
        }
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
