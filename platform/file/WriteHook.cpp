#include "platform/file/WriteHook.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace writehook {
namespace {
std::atomic<uint64_t> count{0};
std::atomic<uint64_t> killAt{0};
std::atomic<uint64_t> failAt{0};
std::atomic<int> failError{0};
std::string countFile;

void SaveCount() {
  const int fd = ::open(countFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = std::to_string(count.load()) + "\n";
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

// A started program is armed from its environment, so a test can kill it just before
// its n-th change (KUV_WRITE_KILL_AT=n) or learn how many changes a run made
// (KUV_WRITE_COUNT_FILE=path, written when the program ends normally). The variables
// are taken out of the environment so that a program this one starts is not armed too.
struct ArmFromEnvironment {
  ArmFromEnvironment() {
    if (const char* at = std::getenv("KUV_WRITE_KILL_AT")) {
      killAt.store(std::strtoull(at, nullptr, 10));
      ::unsetenv("KUV_WRITE_KILL_AT");
    }
    if (const char* file = std::getenv("KUV_WRITE_COUNT_FILE")) {
      countFile = file;
      ::unsetenv("KUV_WRITE_COUNT_FILE");
      if (!countFile.empty()) std::atexit(SaveCount);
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
  const uint64_t n = count.fetch_add(1) + 1;
  if (n == killAt.load()) {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();  // SIGKILL cannot be caught; this only waits for it to land
  }
  if (n == failAt.load()) return failError.load();
  return 0;
}

}  // namespace writehook
