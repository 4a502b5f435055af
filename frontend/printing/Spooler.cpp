/*
 * Runs one printer port's spooler: it claims job files from print folders, renders them line by
 * line with Renderer and sends the bytes, while the rows of a shared status table coordinate it
 * with other spoolers. Start must succeed before Pass; it reads the settings, finds the own row,
 * builds the renderer and job image, and hands back a leftover job. Each Pass prints one line of a
 * held job. When idle it searches the served folders at most every four seconds, sends a pending
 * cut, then searches the backup folders. A row's on_line heartbeat, a second of the day, tells
 * others whether its work_file claim is live.
 */
#include "frontend/printing/Spooler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/core/Clock.h"
#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "common/printing/PrintClock.h"
#include "frontend/printing/PrintHooks.h"
#include "common/printing/PrintLine.h"
#include "platform/device/SerialPort.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FileTime.h"
#include "storage/FieldText.h"

namespace spool {

namespace {

using fieldtext::Trim;

constexpr size_t kMonitorSlice = 36;
constexpr const char* kReprintHeader = " 重印";
constexpr const char* kReprintFloor = "    印机故障自动重印";

bool Ready(SerialPort& port) { return printing::PrinterReady(port); }

std::string Clock8(int second) {
  char b[16];
  // Formats a second of the day as HH:MM:SS; for example, 3725 becomes 01:02:05.
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
  return b;
}

int Away(int a, int b) {
  // Distance around the 24-hour circle, so heartbeats across midnight stay close: 86390 and 10 are
  // 20 seconds apart.
  int d = a > b ? a - b : b - a;
  return std::min(d, 86400 - d);
}

}  // namespace

Spooler::Spooler(SerialPort& port, std::string spoolerNo, int slot)
    : port_(port), no_(std::move(spoolerNo)), slot_(slot) {
  ownedImage_ = std::make_unique<TableImage>();
  jobImage_ = ownedImage_.get();
}

Spooler::~Spooler() = default;

// The table is opened only when it is not already open, so every writer below can call this before
// each write.
bool Spooler::OpenStatus() {
  if (status_.IsOpen()) return true;
  return status_.Open(run_path.Get() + "\\Pstatus.KUV") == 0;
}

// Settings of the own port record and its printer type.
void Spooler::ReadSettings() {
  CMemDbf svr;
  svr.Attach(&images.printsvr);
  std::string prNo;
  bool finishcut = false;
  for (svr.GoTop(); !svr.IsEof(); svr.Skip(1)) {
    // Only the first row with this spooler's number is used; the number is compared after trimming
    // on both sides.
    if (Trim(svr.GetString("no", false)) != Trim(no_)) continue;
    served_ = Trim(svr.GetString("ps_prt_no", false));
    backup_ = Trim(svr.GetString("ps_prt_bk", false));
    prNo = Trim(svr.GetString("pr_no", false));
    retry_ = svr.GetInt("retrytime");
    settings_.color = svr.GetInt("color");
    finishcut = svr.GetInt("finishcut") > 0;
    break;
  }
  // A retrytime of 0 becomes 5 seconds.
  if (retry_ == 0) retry_ = 5;
  settings_.blank_line = 8;
  if (!prNo.empty()) {
    CMemDbf printer;
    printer.Attach(&images.printer);
    // The loop does not stop at a match, so the last printer row with this pr_no sets blank_line;
    // with no match, it stays 8.
    for (printer.GoTop(); !printer.IsEof(); printer.Skip(1))
      if (Trim(printer.GetString("pr_no", false)) == prNo) settings_.blank_line = printer.GetInt("blank_line");
  }
  // finishcut is on when either the port row or the prnedcut feature flag asks for it.
  settings_.finishcut = finishcut || feature.prnedcut.load() != 0;
  settings_.printime = feature.printime.load() != 0;
}

bool Spooler::FindOwnRow() {
  ownRecord_ = 0;
  // RecordCount is checked first, so an empty table finds no row. ownRecord_ then stays 0, which
  // every writer treats as having no row.
  for (status_.GoTop(); status_.RecordCount() > 0 && !status_.IsEof(); status_.Skip(1))
    if (Trim(status_.GetString("no", false)) == Trim(no_)) {
      ownRecord_ = static_cast<int>(status_.RecNo());
      return true;
    }
  return false;
}

bool Spooler::Start() {
  printing::PrintClock& clock = printing::Clock();
  if (!settingsRead_) {
    ReadSettings();
    settingsRead_ = true;
  }
  FollowDay();
  while (!OpenStatus()) clock.Sleep(1000);
  // The loop above retries each second until the status table opens. A spooler without its own row
  // logs its slot and number, closes the table and fails.
  if (!FindOwnRow()) {
    char slot[8];
    std::snprintf(slot, sizeof slot, "%03d ", slot_);
    Log(station_no.Get() + slot + no_ + "查找不到\r\n");
    status_.Close();
    return false;
  }
  // The first heartbeat before anything slow, so no backup takes this spooler's jobs
  // while it is starting.
  const int second = printing::SecondOfDay(clock);
  if (second >= 5 && Ready(port_)) {
    lastReady_ = second;
    Heartbeat(second);
  }
  renderer_ = std::make_unique<Renderer>(Glyphs::Load(hzk_path.Get()), settings_);
  CProc::LoadFileImage(jobImage_, work_path.Get() + "\\printinf.KUV", 0);
  // The job image is emptied so that no lines of an earlier job print before Search fills it.
  job_.Attach(jobImage_);
  job_.Zap();
  // This must follow FindOwnRow, because it reads the row at ownRecord_.
  HandBackLeftOver();
  startedMs_ = clock.Millis();
  return true;
}

// The day log is the file of the local day of the month; a file of that name last
// written in another month is that month's log and is deleted, so each day starts anew.
void Spooler::FollowDay() {
  const std::tm now = LocalTimeOf(printing::Clock().Now());
  // A key of year×10000 + month×100 + day changes once a day, so the rest of this runs at most
  // once per day.
  const int day = (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday;
  if (day == logDay_) return;
  logDay_ = day;
  const std::string txt = prn_path.Get() + "\\txt";
  if (GetFileAttributes(prn_path.Get()) != attrDirectory) CreateDirectory(prn_path.Get());
  if (GetFileAttributes(txt) != attrDirectory) CreateDirectory(txt);
  char name[8];
  std::snprintf(name, sizeof name, "%02d", now.tm_mday);
  // For example, day 7 gives "07" followed by the trimmed spooler number.
  logPath_ = txt + "\\" + name + Trim(no_) + ".txt";
  std::int64_t written = 0;
  // A log that does not exist yet needs no month check.
  if (!GetFileWriteTime(logPath_, &written, nullptr)) return;
  const std::tm was = LocalTimeOf(static_cast<std::time_t>(written));
  if (was.tm_year != now.tm_year || was.tm_mon != now.tm_mon) DeleteFile(logPath_);
}

// A spooler stopped while it held a job left its row naming the job: the job was printed
// in part at most, so it goes back with the reprint marks unless another holds it now.
void Spooler::HandBackLeftOver() {
  status_.Go(ownRecord_);
  const std::string left = Trim(status_.GetString("work_file", false));
  if (left.empty()) return;
  // The job is marked only when its file still exists and opens; either way, the row's claim is
  // cleared.
  if (GetFileAttributes(left) != kNoFile) {
    CDbf probe;
    if (probe.Open(left, true) == 0) {
      probe.Close();
      MarkForReprint(left);
    }
  }
  WriteOwn("work_file", " ");
}

void Spooler::WriteOwn(const char* field, const std::string& value) {
  if (!OpenStatus() || ownRecord_ == 0) return;
  status_.Go(ownRecord_);
  printing::WritePoint();
  // Errors while writing the row are swallowed, so a failed status write never stops printing.
  try {
    status_.SetString(field, value);
  } catch (const CFileException&) {
  } catch (const CDbf::err&) {
  }
}

void Spooler::Mark(const std::string& mark) {
  if (!OpenStatus() || ownRecord_ == 0) return;
  status_.Go(ownRecord_);
  // Marks are prepended, so ps_prt_nm reads newest first; a successful Search leaves "oko<0" in
  // front of the earlier text.
  WriteOwn("ps_prt_nm", mark + status_.GetString("ps_prt_nm", false));
}

void Spooler::Heartbeat(int second) {
  if (!OpenStatus() || ownRecord_ == 0) return;
  status_.Go(ownRecord_);
  const std::string on = Trim(status_.GetString("on_line", false));
  // old_line keeps the previous heartbeat ("0" when there was none) before on_line and run_time
  // take the current second.
  WriteOwn("old_line", on.empty() ? "0" : on);
  WriteOwn("on_line", std::to_string(second));
  WriteOwn("run_time", std::to_string(second));
}

void Spooler::Log(const std::string& line) {
  FollowDay();
  CFile log;
  // The log is opened for each line and appended to; a failed open or write loses only that line.
  if (!log.Open(logPath_, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone)) return;
  try {
    log.SeekToEnd();
    log.Write(line.data(), static_cast<unsigned>(line.size()));
  } catch (const CFileException&) {
  }
}

bool Spooler::HeldByLiveSpooler(const std::string& path, int second) {
  for (status_.GoTop(); status_.RecordCount() > 0 && !status_.IsEof(); status_.Skip(1)) {
    // The own row is skipped, so this spooler's own claim never blocks it.
    if (static_cast<int>(status_.RecNo()) == ownRecord_) continue;
    if (Trim(status_.GetString("work_file", false)) != path) continue;
    // A row whose heartbeat stopped long ago no longer blocks the job it names.
    if (Away(status_.GetInt("on_line"), second) < kLiveSeconds) return true;
  }
  return false;
}

bool Spooler::ServedByLiveSpooler(const std::string& number, int second) {
  for (status_.GoTop(); status_.RecordCount() > 0 && !status_.IsEof(); status_.Skip(1)) {
    if (static_cast<int>(status_.RecNo()) == ownRecord_) continue;
    // A number counts as covered when any other row with a live heartbeat lists it in ps_prt_no.
    if (!codelist::HasCode(status_.GetString("ps_prt_no", false), number)) continue;
    if (Away(status_.GetInt("on_line"), second) < kLiveSeconds) return true;
  }
  return false;
}

bool Spooler::Search(const std::string& number) {
  printing::PrintClock& clock = printing::Clock();
  const std::string folder = prn_path.Get() + "\\" + number;
  // Each job opened must sort below lastOpened_, which starts at this bound and then becomes the
  // path just opened. Since names are ascending, every later name gets ">", so at most one job is
  // taken per call.
  lastOpened_ = folder + "\\zzzzzzzz.zzz";
  std::vector<std::string> names = ListFolder(folder + "\\*.KUV");
  std::sort(names.begin(), names.end());
  // Only the ten lowest names are tried in one call.
  if (names.size() > 10) names.resize(10);
  bool reprint = false;
  for (const std::string& name : names) {
    const std::string path = folder + "\\" + name;
    // The claim is written before the check, and the 50 ms pause lets a claim by another live
    // spooler on the same file show up in HeldByLiveSpooler, so this spooler steps back.
    WriteOwn("work_file", path);
    clock.Sleep(50);
    const int second = printing::SecondOfDay(clock);
    if (HeldByLiveSpooler(path, second)) {
      WriteOwn("work_file", " ");
      Mark("w");
      continue;
    }
    Mark("0");
    if (!(path < lastOpened_)) {
      Mark(">");
      WriteOwn("work_file", " ");
      continue;
    }
    Mark("<");
    // A file that fails to open gets mark E and is skipped.
    if (jobFile_.Open(path, true) != 0) {
      Mark("E");
      WriteOwn("work_file", " ");
      continue;
    }
    Mark("o");
    // Another row naming this job means its spooler died holding it.
    bool named = false;
    for (status_.GoTop(); status_.RecordCount() > 0 && !status_.IsEof(); status_.Skip(1))
      if (static_cast<int>(status_.RecNo()) != ownRecord_ && Trim(status_.GetString("work_file", false)) == path) named = true;
    // Rows held by a live spooler were already skipped, so a match here is a stale row, and the
    // job is reprinted.
    reprint = named;
    jobPath_ = path;
    lastOpened_ = path;
  }
  if (!jobFile_.IsOpen()) return false;
  // The file is closed while MarkForReprint edits it, then reopened.
  if (reprint) {
    jobFile_.Close();
    MarkForReprint(jobPath_);
    if (jobFile_.Open(jobPath_, true) != 0) return false;
  }
  std::string bytes;
  // All records are copied into the in-memory job image, and its cursor is set to the first one,
  // where Renderer::Next starts.
  jobFile_.Go(1);
  const int count = static_cast<int>(jobFile_.RecordCount());
  job_.Zap();
  if (count > 0) job_.AppendRecords(jobFile_.GetRecords(count), count);
  job_.Go(1);
  // The row names the held job again, since the loop may have cleared the claim for later names.
  WriteOwn("work_file", jobPath_);
  // idle_ 0 makes Pass print lines instead of searching.
  idle_ = 0;
  Mark("ok");
  return true;
}

void Spooler::SearchList(std::string* list, bool backup) {
  // The list holds two-character folder numbers back to back; fewer than two characters means
  // there is nothing to search.
  if (list->size() < 2) return;
  std::string start;
  const int second = printing::SecondOfDay(printing::Clock());
  for (;;) {
    const std::string number = list->substr(0, 2);
    *list = list->substr(2) + number;
    if (start.empty()) {
      start = number;
    } else if (number == start) {
      return;
    }
    // In the backup list, a number that another live spooler serves is left to it.
    if (backup && ServedByLiveSpooler(number, second)) continue;
    if (Search(number)) return;
  }
}

void Spooler::MarkForReprint(const std::string& path) {
  CDbf job;
  if (job.Open(path, true) != 0) return;
  try {
    // Record 2 gets kReprintHeader appended, and record 3 gets kReprintFloor and colour 1; file
    // and table errors are ignored.
    job.Go(2);
    job.SetString("hzstr", Trim(job.GetString("hzstr", false)) + kReprintHeader);
    job.Go(3);
    job.SetString("hzstr", Trim(job.GetString("hzstr", false)) + kReprintFloor);
    job.SetInt("color", 1);
  } catch (const CFileException&) {
  } catch (const CDbf::err&) {
  }
}

void Spooler::CloseJob() {
  // Leaves the spooler idle, with an empty job image and no search bound.
  jobFile_.Close();
  job_.Zap();
  lastOpened_.clear();
  idle_ = 1;
}

void Spooler::EndJob() {
  // The row still names the job while it is deleted, so no live spooler claims it between.
  jobFile_.Close();
  DeleteFile(jobPath_);
  WriteOwn("work_file", " ");
  jobPath_.clear();
  CloseJob();
}

// The monitor no longer shows the job: its first header line goes, and its entry (the
// newest) among the recent jobs becomes blanks.
void Spooler::BlankMonitorTexts() {
  WriteOwn("out_str1", " ");
  if (!OpenStatus() || ownRecord_ == 0) return;
  status_.Go(ownRecord_);
  const std::string recent = status_.GetString("out_str2", false);
  // out_str2 is a list of 36-character slices, newest first; only the first slice becomes spaces,
  // and the rest is kept.
  WriteOwn("out_str2", std::string(kMonitorSlice, ' ') + (recent.size() > kMonitorSlice ? recent.substr(kMonitorSlice) : ""));
}

void Spooler::HandBack() {
  // A job that could not be sent stays on disk, marked for reprint, for the next search by any
  // spooler.
  jobFile_.Close();
  MarkForReprint(jobPath_);
  WriteOwn("work_file", " ");
  BlankMonitorTexts();
  jobPath_.clear();
  CloseJob();
}

void Spooler::Release() {
  // Only a held job is dropped; its file is neither marked nor deleted, so it is found again
  // unchanged.
  if (idle_ == 0) {
    jobFile_.Close();
    jobPath_.clear();
    CloseJob();
  }
  WriteOwn("work_file", " ");
}

// Sends the bytes in blocks, as much as the port takes at once; false when the printer
// stayed not ready past retrytime (given up). *longestStallMs: the longest spell in which
// no byte went.
bool Spooler::SendBytes(const std::string& bytes, bool jobLine, int64_t* longestStallMs) {
  printing::PrintClock& clock = printing::Clock();
  int64_t stallFrom = -1, longest = 0;
  const auto report = [&] {
    if (stallFrom >= 0) longest = std::max(longest, clock.Millis() - stallFrom);
    if (longestStallMs != nullptr) *longestStallMs = longest;
  };
  for (size_t i = 0; i < bytes.size();) {
    const int second = printing::SecondOfDay(clock);
    // notReady_ is shared with Pass: once a send fails, each turn of the loop polls readiness
    // before trying again.
    if (notReady_ > 0) {
      if (Ready(port_)) {
        notReady_ = 0;
      } else {
        ++notReady_;
        // lastReady_ restarts at the current second when the clock wrapped or it is over 100 s
        // old. The send gives up after more than retry_ seconds beyond it; for example, retry_ 5
        // and lastReady_ 1000 fail at second 1006.
        if (second < lastReady_ || second > lastReady_ + 100) lastReady_ = second;
        if (second > lastReady_ + retry_) {
          report();
          return false;
        }
        clock.Sleep(1);
        continue;
      }
    }
    // Job lines refresh the heartbeat at most once a second while sending, so a long send keeps
    // the claim live for the others.
    if (jobLine && second != lastReady_) {
      lastReady_ = second;
      Heartbeat(second);
    }
    const int64_t before = clock.Millis();
    // SendSome returning 0 counts as not ready and opens a stall spell timed from before the call.
    // Any progress folds that spell into longest.
    if (const size_t sent = printing::SendSome(port_, bytes.data() + i, bytes.size() - i, clock)) {
      i += sent;
      report();
      stallFrom = -1;
    } else {
      ++notReady_;
      if (stallFrom < 0) stallFrom = before;
    }
  }
  report();
  return true;
}

void Spooler::PrintNextLine() {
  printing::PrintClock& clock = printing::Clock();
  const int second = printing::SecondOfDay(clock);
  const spool::Pass pass = renderer_->Next(job_, Clock8(second));
  if (pass.header_pair) {
    WriteOwn("out_str1", pass.header1);
    status_.Go(ownRecord_);
    // The newest header2, fitted to 36 characters, is prepended to the recent list.
    WriteOwn("out_str2", printline::Fit(pass.header2, kMonitorSlice) + status_.GetString("out_str2", false));
    // The last 15 characters of the path without its final 4 (the .KUV extension that Search
    // lists), or the whole path when it is shorter.
    const std::string tail = jobPath_.size() >= 15 ? jobPath_.substr(jobPath_.size() - 15, 11) : jobPath_;
    Log(Clock8(second) + " " + tail + " " + pass.header1 + pass.header2 + "\r\n");
  }
  if (pass.end_of_job) {
    int64_t stalled = 0;
    // The end sequence failed when the printer took no byte for longer than retrytime:
    // the job counts as printed and leaves the monitor.
    if (!pass.bytes.empty() && (!SendBytes(pass.bytes, false, &stalled) || stalled > retry_ * 1000LL))
      BlankMonitorTexts();
    // The job file is deleted whatever the end sequence's outcome; empty bytes mean the job ran
    // out, and only EndJob runs.
    EndJob();
    return;
  }
  // If a line could not be sent, the whole job goes back for reprint.
  if (!SendBytes(pass.bytes, true)) HandBack();
}

void Spooler::Pass() {
  printing::PrintClock& clock = printing::Clock();
  const int second = printing::SecondOfDay(clock);
  // In the first 5 seconds of the day, the spooler only resets old_line, follows the day log and
  // sleeps 5 s.
  if (second < 5) {
    WriteOwn("old_line", "0");
    lastReady_ = second;
    FollowDay();
    clock.Sleep(5000);
    return;
  }
  if (Ready(port_)) {
    if (second != lastReady_) {
      lastReady_ = second;
      Heartbeat(second);
    }
    notReady_ = 0;
  } else {
    ++notReady_;
    // A second below lastReady_ sets it to 2000, so the release below cannot fire before second
    // 2011.
    if (second < lastReady_) lastReady_ = 2000;
    if (second > lastReady_ + 100) lastReady_ = second;
    if (second > lastReady_ + 10) {
      // Off for more than 10 s between lines: the job goes back unmarked.
      Release();
      // Moving lastReady_ three seconds back means the next release comes only after more than 7
      // further seconds.
      lastReady_ = second - 3;
    }
    clock.Sleep(50);
    return;
  }
  if (idle_ == 0) {
    PrintNextLine();
    return;
  }
  if (second < lastSearch_) lastSearch_ = second;
  // Searches run at most once every 4 seconds; in between, a random sleep of under a second
  // spreads the spoolers apart.
  if (second < lastSearch_ + 4) {
    thread_local std::mt19937 engine{std::random_device{}()};
    clock.Sleep(static_cast<int>(engine() % 1000));
    return;
  }
  lastSearch_ = second;
  SearchList(&served_, false);
  // A pending cut is sent only when the served search found no job, and the row's claim is cleared
  // after it.
  if (idle_ != 0) {
    const std::string cut = renderer_->IdleCut();
    if (!cut.empty()) {
      SendBytes(cut, false);
      WriteOwn("work_file", " ");
    }
  }
  // Backup folders are searched only while still idle and once kBackupSettleMs has passed since
  // Start.
  if (idle_ != 0 && clock.Millis() - startedMs_ >= kBackupSettleMs) SearchList(&backup_, true);
  lastOpened_.clear();
}

}  // namespace spool
