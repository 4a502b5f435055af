// The table-lock thread: holds the room hold file of the claimed room open exclusively
// while the room lock code asks for it.
#include <thread>
#include <utility>

#include "common/core/Globals.h"
#include "frontend/shell/Threads.h"
#include "platform/system/Sleep.h"
#include "storage/Dbf.h"

std::atomic<int> room_lock_handle{0};
std::atomic<int> hold_request{0};
std::atomic<int> hold_held{0};

namespace {

std::atomic<unsigned> hold_passes{0};
std::atomic<int> hold_threads{0};
// Threads their starter has created that have not run yet.
std::atomic<int> hold_threads_coming{0};

// A wait whose thread never comes round (stuck in a file open) still ends.
constexpr int kHoldSleepLimit = 10000;

}  // namespace

bool StartTableLockThread(const std::function<bool(std::function<void()>)>& create) {
  ++hold_threads_coming;
  if (create([] { TableLockThread(nullptr); })) return true;
  --hold_threads_coming;
  return false;
}

std::thread StartTableLockThread() {
  std::thread thread;
  StartTableLockThread([&thread](std::function<void()> body) {
    thread = NewThread(std::move(body));
    return thread.joinable();
  });
  return thread;
}

bool WaitForRoomHold(int passes) {
  const unsigned start = hold_passes.load();
  for (int sleeps = 0; hold_held.load() == 0; ++sleeps) {
    // A thread started but not yet scheduled is waited for: a loaded machine may run it
    // only after the first table is clicked.
    const bool noThread = hold_threads.load() == 0 && hold_threads_coming.load() == 0;
    if (noThread || hold_request.load() == 0 || hold_passes.load() - start > static_cast<unsigned>(passes) ||
        sleeps == kHoldSleepLimit)
      return false;
    SleepMilliseconds(1);
  }
  return true;
}

unsigned TableLockThread(void*) {
  std::atomic<bool>& stop = BackgroundThreadsStop();
  ++hold_threads;
  // Counted as running before it stops being counted as coming: a waiter never sees neither.
  int coming = hold_threads_coming.load();
  while (coming > 0 && !hold_threads_coming.compare_exchange_weak(coming, coming - 1)) {
  }
  CDbf hold;
  std::string heldPath;
  while (!stop.load()) {
    const int request = hold_request.load();
    const int lock = room_lock_handle.load();
    if (request == 1 && hold_held.load() == 0) {
      const std::string path = hold_path.Get();
      if (!path.empty() && lock != 0 && lock != -1 && hold.Open(path, true) == 0) {
        heldPath = path;
        hold_held.store(1);
      }
    } else if (hold_held.load() == 1 && (request == 0 || hold_path.Get() != heldPath)) {
      // Released, or the owner has moved to another room in between: the file is
      // closed before the flag drops, so a waiter that sees 0 finds it closed.
      hold.Close();
      heldPath.clear();
      hold_held.store(0);
    }
    ++hold_passes;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (hold.IsOpen()) hold.Close();
  hold_held.store(0);
  --hold_threads;
  return 0;
}
