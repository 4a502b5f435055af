#pragma once
// The front end's three background threads and the state they share with the
// user-interface thread. Every shared value is an atomic or a SharedText: the screens
// poll them, the threads write them, and no plain variable crosses a thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/core/SharedText.h"

class CFile;

// ---- Change counters (the watcher) ----

// The tables whose announcements in renewal.KUV move a change counter.
enum WatchedTable {
  watchFood, watchFoodfeel, watchFoodgrp, watchFoodtime, watchFoodopen, watchFoodagio,
  watchFoodterm, watchFooddisp, watchNeedfeel, watchFooddept, watchFoodkind, watchNeed,
  watchFoodform, watchRoomstyl, watchRoomserv, watchWorker, watchShowroom, watchShowuser,
  watchShowfood, watchShowmsg, watchUnits, watchFloor, watchReporter, watchLeagrp,
  watchLeaguer, watchLeagdat, watchIntegral, watchPrinter, watchPrintgrp, watchPrintsvr,
  watchPayment, watchWorktime, watchWeather, watchReason, watchAgiotype, watchFoodname,
  watchWorkgrp, watchStaff,
  kWatchedTables
};

struct WatchedTableInfo {
  const char* file;     // "food.KUV"
  SharedText* folder;   // food_path or work_path
};
const WatchedTableInfo& WatchedTableOf(int table);

// Adds one per announced change; readers take the value and set it back to 0 in one step.
extern std::atomic<int> change_count[kWatchedTables];
// The counter's value, cleared in the same step, so an increment that comes while a
// screen reloads is never lost.
int TakeChange(WatchedTable table);
// A table image read again from its file when its counter moved since it was last taken,
// so a change published by the back office is in force from the next use; true then.
bool ReloadOnChange(WatchedTable table, CFile* image);

extern std::atomic<int> refresh_tick;    // moved every refresh_period + 1 passes
extern std::atomic<int> refresh_period;  // 3 at start
extern std::atomic<int> renewal_period;  // 3 at start

// ---- Room file hold (the table-lock thread and the room lock code) ----

// Descriptor of the held room lock file: 0 before the first room lock, -1 after a
// release (hold_path is in Globals.h).
extern std::atomic<int> room_lock_handle;
extern std::atomic<int> hold_request;  // 1 while the owner wants the hold file held
extern std::atomic<int> hold_held;     // 1 while the table-lock thread holds it
// The passes of the table-lock thread's loop a screen waits for the hold it asked for.
inline constexpr int kHoldPasses = 31;
// Waits until the table-lock thread holds the requested hold file; false once the
// thread has tried `passes` passes in vain (another station holds the room), and at
// once when nothing is requested or no table-lock thread runs. The wait counts the
// thread's passes, not time: on a loaded machine the thread may not run for a while,
// and a screen that gave up meanwhile would leave the keys typed for it to the screen
// beneath.
bool WaitForRoomHold(int passes = kHoldPasses);
// Starts a table-lock thread through create, which runs the body it is given on a new
// thread and says whether it made one. The thread is counted as coming before it is
// created, and no longer when creation failed: until it first runs, a wait for the hold
// waits for it rather than giving up at once. Every table-lock thread starts here.
bool StartTableLockThread(const std::function<bool(std::function<void()>)>& create);
// The same on a joinable thread (to end it: BackgroundThreadsStop(), then join); not
// joinable when the system refused one.
std::thread StartTableLockThread();

// ---- Caller ID (read by the table map) ----
extern std::atomic<int> cid_count;
extern std::atomic<int> cid_found;
extern SharedText cid_number;
extern SharedText cid_namc;
extern SharedText cid_name;

// ---- The threads ----
// Each runs until the process ends; the stop flag lets tests end them (joinable
// threads: set it, then join). CallerIdThread also returns 0 when it gives up.
unsigned WatchThread(void* unused);
unsigned TableLockThread(void* unused);
unsigned CallerIdThread(void* unused);
std::atomic<bool>& BackgroundThreadsStop();
// A new thread running body; not joinable when the system refuses one.
std::thread NewThread(std::function<void()> body);

// Whether a pass of the watcher's loop is the one for a step taken every period + 1
// passes; passes counts those since the step was last taken, and start-up counts as a
// taking (start-up reads the last-seen copy of renewal.KUV). Reset when due.
bool PassDue(int period, int* passes);

// One look at renewal.KUV as the watcher takes it every renewal_period + 1 passes:
// reloads the fresh copy and moves the counters of the changed tables.
void CompareRenewal();
// The clock step of the watcher: sets the station clock from the file server's stamp
// on tmp_path\<station_no> (only when the station configuration allows it) and
// refreshes the date and weekday texts. false when the clock was not set.
bool SetClockFromServer();
// The file server's time: path is made anew and its last-write stamp read (universal
// time). false when the file cannot be made or read.
bool FileServerTime(const std::string& path, std::int64_t* seconds, long* nanoseconds);
// The watcher's two-minute step: the clock, then, while check.bat exists in the flag
// folder, the flags that are re-read while running.
void WatchClockAndFlags();

// The caller-ID probe on one open port: writes "at#cid=1\r" and reads the reply; true
// when it ends in "OK" followed by two bytes.
class SerialPort;
bool ProbeCallerIdModem(SerialPort& port);
// Probes the listed ports in order, never this station's bill and printer ports; the
// first that answers stays open in *modem. Its name, or "" when none answered.
std::string FindCallerIdModem(const std::vector<std::string>& ports, SerialPort* modem);
