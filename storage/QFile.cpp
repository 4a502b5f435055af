/*
 * Reads and writes on the table file that report failures through the last-error code instead of
 * raising, with writes wrapped in a short byte-range lock unless the no-lock flag is set.
 * LockRange retries refused locks with short jittered pauses, up to a time budget set by the retry
 * count, and Sleep sends each pause to the hook when one is set.
 */
#include "storage/QFile.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "platform/system/Sleep.h"

namespace {
// A function-local static that starts empty, so Sleep falls back to the real sleep until
// SetSleepHook installs one.
CQFile::SleepFunction& SleepHook() {
  static CQFile::SleepFunction hook;
  return hook;
}
}  // namespace

CQFile::~CQFile() { Close(); }

void CQFile::SetSleepHook(SleepFunction hook) { SleepHook() = std::move(hook); }

void CQFile::Sleep(unsigned milliseconds) {
  if (SleepHook()) {
    SleepHook()(milliseconds);
    return;
  }
  SleepMilliseconds(milliseconds);
}

unsigned CQFile::QRead(void* buffer, unsigned count) {
  if (count == 0) return 0;
  int err = 0;
  long n = ReadSome(buffer, count, &err);
  if (n < 0) {
    LastErrorCode() = err;
    return 0;
  }
  if (err) LastErrorCode() = err;
  return static_cast<unsigned>(n);
}

unsigned CQFile::QWrite(const void* buffer, unsigned count) {
  if (count == 0) return 0;
  const bool locked = !m_bNoLock;
  if (locked && LockRange(m_nLockOffset, m_nLockLength, m_nRetry) != 0) {
    LastErrorCode() = 11;
    return 0;
  }
  int err = 0;
  long n = WriteSome(buffer, count, &err);
  if (err) LastErrorCode() = err;
  // The unlock runs whether or not the write failed.
  if (locked) UnlockRange(m_nLockOffset, m_nLockLength);
  unsigned written = n < 0 ? 0u : static_cast<unsigned>(n);
  // A short write puts 13 in the last-error code, over any system error stored above.
  if (written != count) LastErrorCode() = 13;
  return written;
}

unsigned CQFile::PauseBefore(unsigned refusal) {
  // Drawn fresh each time, so stations forked from one process do not pause alike.
  thread_local std::random_device jitter;
  // Refusal 0 gives base 1 and a pause of 1 or 2 ms; from refusal 28 on, base caps at 8 and the
  // pause is 8 to 16 ms.
  const unsigned base = std::min(1 + refusal / 4, kLongestPause);
  return base + static_cast<unsigned>(jitter() % (base + 1));
}

unsigned CQFile::LockRange(uint32_t position, uint32_t count, unsigned retries) {
  lastAttempts_ = 0;
  int lastErr = 0;
  // With the default 10 retries the budget is 1100 ms.
  const uint64_t budget = (static_cast<uint64_t>(retries) + 1) * kMillisecondsPerRetry;
  uint64_t waited = 0;
  for (unsigned refusal = 0;; ++refusal) {
    ++lastAttempts_;
    ++totalAttempts_;
    lastErr = TryLock(position, count);
    if (lastErr == 0) return 0;
    // The budget is checked after each attempt, so one more try follows the last pause; the pause
    // on the next line is clipped to what remains.
    if (waited >= budget) break;
    const unsigned pause = static_cast<unsigned>(std::min<uint64_t>(PauseBefore(refusal), budget - waited));
    Sleep(pause);
    waited += pause;
  }
  LastErrorCode() = lastErr;
  return retries + 1;
}

void CQFile::UnlockRange(uint32_t position, uint32_t count) {
  int err = Unlock(position, count);
  // Unlocking a range that is not locked leaves no error behind.
  if (err == sysNotLocked) LastErrorCode() = 0;
  else if (err) LastErrorCode() = err;
}
