/*
 * Reads the time through a function pointer that is swapped atomically, so a test can install a
 * fixed source while other threads read the clock. Local-time conversion goes through
 * std::localtime under a mutex, and the result is copied out before the lock is released.
 */
#include "common/core/Clock.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<std::time_t (*)()> g_source{nullptr};
std::mutex g_localMutex;  // std::localtime shares one result buffer
}  // namespace

std::time_t ClockNow() {
  auto source = g_source.load();
  return source ? source() : std::time(nullptr);
}

void SetClockSource(std::time_t (*source)()) { g_source.store(source); }

std::tm LocalTimeOf(std::time_t moment) {
  std::lock_guard<std::mutex> lock(g_localMutex);
  const std::tm* t = std::localtime(&moment);
  // A null result from localtime gives a zeroed std::tm instead of a dangling pointer.
  return t ? *t : std::tm{};
}
