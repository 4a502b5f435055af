#include "platform/file/WriteHook.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace writehook {
namespace {
std::atomic<uint64_t> count{0};
std::atomic<uint64_t> killAt{0};
std::atomic<uint64_t> failAt{0};
std::atomic<int> failError{0};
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
