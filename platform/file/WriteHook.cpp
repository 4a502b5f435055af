#include "platform/file/WriteHook.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace writehook {
namespace {
std::atomic<uint64_t> count{0};
std::atomic<uint64_t> killAt{0};
std::atomic<uint64_t> failAt{0};
std::atomic<int> failError{0};
std::atomic<int> countFd{-1};
std::mutex countMutex;

// The count as it stands, over the file's first bytes; a program that ends without
// running its exit handlers, or is killed, still leaves it.
void SaveCount(uint64_t n) {
  char text[32];
  const int len = std::snprintf(text, sizeof text, "%-20llu\n", static_cast<unsigned long long>(n));
  [[maybe_unused]] const ssize_t written = ::pwrite(countFd.load(), text, static_cast<size_t>(len), 0);
}

// A started program is armed from its environment, so a test can kill it just before
// its n-th change (KUV_WRITE_KILL_AT=n) or learn how many changes a run made
// (KUV_WRITE_COUNT_FILE=path, kept up to date at each change). The variables are taken
// out of the environment so that a program this one starts is not armed too.
struct ArmFromEnvironment {
  ArmFromEnvironment() {
    if (const char* at = std::getenv("KUV_WRITE_KILL_AT")) {
      killAt.store(std::strtoull(at, nullptr, 10));
      ::unsetenv("KUV_WRITE_KILL_AT");
    }
    if (const char* file = std::getenv("KUV_WRITE_COUNT_FILE")) {
      if (*file != '\0') countFd.store(::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      ::unsetenv("KUV_WRITE_COUNT_FILE");
      if (countFd.load() >= 0) SaveCount(0);
    }
  }
};
const ArmFromEnvironment arm;

}  // namespace

uint64_t Count() { return count.load(); }

void Reset() {
  killAt.store(0);
  failAt.store(0);
  failError.store(0);
  count.store(0);
}

void KillBefore(uint64_t n) { killAt.store(n); }

void FailAt(uint64_t n, int sysError) {
  failError.store(sysError);
  failAt.store(n);
}

int Pass() {
  // With a count file, counting and saving go together so the file never goes back.
  std::unique_lock<std::mutex> lock(countMutex, std::defer_lock);
  if (countFd.load() >= 0) lock.lock();
  const uint64_t n = count.fetch_add(1) + 1;
  if (n == killAt.load()) {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();  // SIGKILL cannot be caught; this only waits for it to land
  }
  if (lock.owns_lock()) SaveCount(n);
  if (n == failAt.load()) return failError.load();
  return 0;
}

}  // namespace writehook
