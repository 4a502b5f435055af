// The watcher: the clock from the file server, the feature-flag re-read, the table
// map's refresh tick and the change counters from renewal.KUV.
#include <system_error>
#include <thread>
#include <utility>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/file/FileTime.h"
#include "platform/system/Machine.h"
#include "storage/FieldText.h"

std::atomic<int> change_count[kWatchedTables];
std::atomic<int> refresh_tick{0};
std::atomic<int> refresh_period{3};
std::atomic<int> renewal_period{3};

namespace {

const WatchedTableInfo kWatched[kWatchedTables] = {
    {"food.KUV", &food_path},     {"foodfeel.KUV", &food_path}, {"foodgrp.KUV", &food_path},
    {"foodtime.KUV", &food_path}, {"foodopen.KUV", &food_path}, {"foodagio.KUV", &food_path},
    {"foodterm.KUV", &food_path}, {"fooddisp.KUV", &food_path}, {"needfeel.KUV", &food_path},
    {"fooddept.KUV", &food_path}, {"foodkind.KUV", &food_path}, {"need.KUV", &food_path},
    {"foodform.KUV", &food_path}, {"roomstyl.KUV", &work_path}, {"roomserv.KUV", &work_path},
    {"worker.KUV", &work_path},   {"showroom.KUV", &work_path}, {"showuser.KUV", &work_path},
    {"showfood.KUV", &work_path}, {"showmsg.KUV", &work_path},  {"units.KUV", &food_path},
    {"floor.KUV", &work_path},    {"reporter.KUV", &work_path}, {"leagrp.KUV", &work_path},
    {"leaguer.KUV", &work_path},  {"leagdat.KUV", &work_path},  {"integral.KUV", &work_path},
    {"printer.KUV", &work_path},  {"printgrp.KUV", &work_path}, {"printsvr.KUV", &work_path},
    {"payment.KUV", &work_path},  {"worktime.KUV", &work_path}, {"weather.KUV", &work_path},
    {"reason.KUV", &work_path},   {"agiotype.KUV", &work_path}, {"foodname.KUV", &food_path},
    {"workgrp.KUV", &work_path},  {"staff.KUV", &work_path},
};

// Sleeps in short steps so a stop request ends the thread within a few milliseconds.
void SleepUnlessStopped(int milliseconds) {
  std::atomic<bool>& stop = BackgroundThreadsStop();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!stop.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds < 10 ? milliseconds : 10));
}

}  // namespace

const WatchedTableInfo& WatchedTableOf(int table) { return kWatched[table]; }

int TakeChange(WatchedTable table) { return change_count[table].exchange(0); }

bool PassDue(int period, int* passes) {
  // Counted before the test, so the step falls on the (period + 1)-th pass after the last
  // one, start-up included.
  if (++*passes <= period) return false;
  *passes = 0;
  return true;
}

bool ReloadOnChange(WatchedTable table, CFile* image) {
  if (TakeChange(table) == 0) return false;
  const WatchedTableInfo& t = kWatched[table];
  CProc::LoadFileImage(image, t.folder->Get() + "\\" + t.file, 0);
  return true;
}

std::atomic<bool>& BackgroundThreadsStop() {
  static std::atomic<bool> stop{false};
  return stop;
}

std::thread NewThread(std::function<void()> body) {
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return std::thread();
  }
}

void CompareRenewal() {
  // A file that cannot be read leaves the fresh copy as it was; only a failure of
  // memory skips the look.
  if (CProc::LoadFileImage(&images.renewal, run_path + "\\renewal.KUV", 0) != 0) return;

  // The folder spellings of the watched tables, as this station has them now.
  std::string wanted[kWatchedTables];
  for (int t = 0; t < kWatchedTables; ++t)
    wanted[t] = fieldtext::Upper(kWatched[t].folder->Get() + "\\" + kWatched[t].file);

  // Without a last-seen copy from start-up the first look takes the file as seen.
  if (images.renewal_seen.GetLength() == 0) {
    images.renewal_seen.Replace(images.renewal.Bytes());
    return;
  }
  CMemDbf fresh, seen;
  fresh.Attach(&images.renewal);
  seen.Attach(&images.renewal_seen);
  fresh.GoTop();
  seen.GoTop();
  while (!fresh.IsEof()) {
    if (seen.IsEof()) {
      seen.AppendBlank();
      seen.GoBottom();
    }
    const std::string status = fresh.GetString("status", false);
    if (fresh.GetInt("status") != seen.GetInt("status")) {
      const std::string filename = fresh.GetString("filename");
      seen.SetString("filename", filename);
      seen.SetString("status", status);
      const std::string upper = fieldtext::Upper(filename);
      for (int t = 0; t < kWatchedTables; ++t)
        if (upper.find(wanted[t]) != std::string::npos) {
          change_count[t].fetch_add(1);
          // The worker log-in keeps its own count of worker.KUV changes.
          if (t == watchWorker) worker_changes.fetch_add(1);
        }
    }
    fresh.Skip(1);
    seen.Skip(1);
  }
}

bool FileServerTime(const std::string& path, std::int64_t* seconds, long* nanoseconds) {
  // A new file each time: only a fresh creation is sure to carry the server's stamp of
  // now on every kind of shared folder, never the stamp of an earlier run.
  if (GetFileAttributes(path) != kNoFile && !DeleteFile(path)) return false;
  CFile file;
  if (!file.Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::shareDenyNone)) return false;
  file.Close();
  return GetFileWriteTime(path, seconds, nanoseconds);
}

bool SetClockFromServer() {
  CProc proc;
  bool set = false;
  // The station's clock is only ever touched when its configuration says so.
  if (ClockSettingEnabled()) {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    if (FileServerTime(tmp_path + "\\" + station_no.Get(), &seconds, &nanoseconds))
      set = SetSystemClock(seconds, nanoseconds) == ClockResult::set;
  }
  proc.GetWeekdayString();
  proc.GetDateString();
  return set;
}

void WatchClockAndFlags() {
  SetClockFromServer();
  if (CProc::FileExists(bat_path + "\\check.bat")) ReadFeatureFlags(true);
}

unsigned WatchThread(void*) {
  std::atomic<bool>& stop = BackgroundThreadsStop();
  int c1 = 0, c2 = 0, c3 = 0;
  while (!stop.load()) {
    if (c1 > 120) {
      WatchClockAndFlags();
      c1 = 0;
    }
    SleepUnlessStopped(1000);
    SleepUnlessStopped(1);
    if (stop.load()) break;
    if (PassDue(refresh_period.load(), &c2)) refresh_tick.fetch_add(1);
    if (PassDue(renewal_period.load(), &c3)) CompareRenewal();
    ++c1;
  }
  return 0;
}
