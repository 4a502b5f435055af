// The shift hand-over and its reprint: the station's bills since its last hand-over (or
// of its last shift) reported, and on a confirmed hand-over stamped with the shift.
#include <string>
#include <vector>

#include "frontend/billing/DayLogs.h"
#include "frontend/close/ReportBody.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"

namespace {

constexpr int kSummaryMode = 21;
constexpr int kConfirmMode = 24;
constexpr const char* kConfirmText = "|ISOK|确认|ISNO|否|MSGI|转更提示|MES1| |MES2|确认转更?|";
constexpr const char* kNoBills = "没有结帐资料!";

std::string Station() { return station_no.Get(); }

// The three day logs into the current-room images and workroom.KUV into its image; on
// a failure the operator is told which file and why, and false comes back. The
// last-error code is left alone: the main menu offers no keys while it is set.
bool LoadShiftFiles(CProc& proc) {
  struct Load {
    TableImage* image;
    std::string folder;
    const char* file;
  };
  const Load loads[] = {{&images.cur_bill, day_path.Get(), "bill_log.KUV"},
                        {&images.cur_food, day_path.Get(), "food_log.KUV"},
                        {&images.cur_pay, day_path.Get(), "pay_log.KUV"},
                        {&images.workroom, run_path.Get(), "workroom.KUV"}};
  for (const Load& l : loads) {
    const int cause = CProc::LoadFileImage(l.image, l.folder + "\\" + l.file, 1);
    if (cause != 0) {
      proc.ShowMessage(daylogs::FailureText(l.file, cause));
      return false;
    }
  }
  return true;
}

// The station's shift number in the workroom image; a record is appended in the image
// when the station has none.
int StationShift() {
  CMemDbf work;
  work.Attach(&images.workroom);
  work.GoTop();
  if (work.Locate("work_no", '=', Station()) != 0) {
    work.AppendBlank();
    work.SetString("work_no", Station());
  }
  return work.GetInt("no");
}

// Keeps the bills that keep(bill) accepts; drops the food and payment lines of the rest.
// false when no bill is left.
template <typename Keep>
bool KeepBills(Keep keep) {
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  std::vector<std::string> kept;
  for (bill.GoTop(); !bill.IsEof();) {
    if (keep(bill)) {
      kept.push_back(bill.GetString("bill_no"));
      bill.Skip(1);
    } else {
      bill.Remove();
    }
  }
  for (TableImage* lines : {&images.cur_pay, &images.cur_food}) {
    CMemDbf line;
    line.Attach(lines);
    for (line.GoTop(); !line.IsEof();) {
      const std::string no = line.GetString("bill_no");
      bool known = false;
      for (const std::string& k : kept) known = known || k == no;
      if (known)
        line.Skip(1);
      else
        line.Remove();
    }
  }
  return !kept.empty();
}

bool OfStation(CMemDbf& bill) { return bill.GetString("work_no") == Station(); }

// The station's record in workroom.KUV takes the shift number: "" done, else what failed.
std::string StampStation(int shiftNo) {
  CDbf work;
  const std::string path = run_path.Get() + "\\workroom.KUV";
  const int cause = daylogs::OpenShared(work, path);
  if (cause != 0) return daylogs::FailureText("workroom.KUV", cause);
  {
    CDbf::HeaderLockGuard lock(work);
    work.GoTop();
    if (work.Locate("work_no", '=', Station()) != 0) {
      work.AppendBlank();
      if (!work.SetString("work_no", Station())) return "workroom.KUV";
    }
    if (!work.SetInt("no", shiftNo)) return "workroom.KUV";
  }
  return "";
}

// This station's ordinary bills not yet handed over take the shift and the period.
std::string StampBills(int shiftNo) {
  CDbf log;
  const int cause = daylogs::Open(log, "bill_log.KUV");
  if (cause != 0) return daylogs::FailureText("bill_log.KUV", cause);
  const int period = period_no.load();
  bool sound = true;
  for (int found = log.Locate("work_no", '=', Station()); found == 0; found = log.LocateNext("work_no", '=', Station())) {
    if (log.GetInt("bill_mode") != 0 || log.GetInt("no") != 0) continue;
    sound = log.SetInt("no", shiftNo) && log.SetInt("period", period) && sound;
  }
  return sound ? "" : "bill_log.KUV";
}

}  // namespace

void CProc::PrintShiftReport() {
  if (!LoadShiftFiles(*this)) return;
  const int shiftNo = StationShift() + 1;
  if (!KeepBills([](CMemDbf& b) { return OfStation(b) && b.GetInt("no") <= 0; })) {
    ShowMessage(kNoBills);
    return;
  }
  report::Settings settings;
  settings.header = report::ShiftHeader(*this, shiftNo);
  settings.void_mark = report::Settings::VoidMark::kAbove0;
  report::Tallies tallies;
  BuildReportBody(settings, &tallies);
  if (ShowInfo(kSummaryMode, report::Summary(tallies), "") != 1) return;
  SelectPeriod();
  if (ShowInfo(kConfirmMode, kConfirmText, "") == 0) return;
  PrintBillBuffer();
  // The printout is made: a stamp that cannot be written is named so it can be mended.
  const std::string station = StampStation(shiftNo);
  if (!station.empty()) ShowMessage("转更号未写入: " + station);
  const std::string bills = StampBills(shiftNo);
  if (!bills.empty()) ShowMessage("帐单未写入更数: " + bills);
}

void CProc::ReprintShiftReport() {
  if (!LoadShiftFiles(*this)) return;
  const int lastShift = StationShift();
  if (!KeepBills([&](CMemDbf& b) { return OfStation(b) && b.GetInt("no") == lastShift; })) {
    ShowMessage(kNoBills);
    return;
  }
  report::Settings settings;
  settings.header = report::ShiftHeader(*this, lastShift);
  settings.rated_prefix = "  1 1        x";
  settings.rated_width = 10;
  settings.banquet_totals = false;
  BuildReportBody(settings, nullptr);
  PrintBillBuffer();
}
