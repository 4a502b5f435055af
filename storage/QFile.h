#pragma once
// CQFile: the file layer under the disk table cursor. Reads and writes
// that never raise and leave failures in the (per-thread) last-error code, a short
// byte-range write lock around every write of a shared table, and lock waits that keep
// a total of 100 ms per retry but try again after a few milliseconds.
//
// The Parts call the two non-raising operations Read and Write; here they are QRead and
// QWrite, because CFile's raising Write(const void*, unsigned) has the same parameters
// and the cursor still needs it for Zap and the appends.
#include <cstdint>
#include <functional>

#include "platform/file/File.h"

class CQFile : public CFile {
 public:
  CQFile() = default;
  ~CQFile() override;

  // Up to count bytes at the current position; the bytes read (0 on failure, the
  // last-error code then holds the system's error number). count 0: no system call.
  unsigned QRead(void* buffer, unsigned count);
  // count bytes at the current position; the bytes written. Without the no-lock flag
  // the write lock (lock offset, lock length) is taken first with the retry count; a
  // refusal writes nothing, returns 0 and leaves 11 in the last-error code. A short
  // write leaves 13. count 0: no system call and no lock.
  unsigned QWrite(const void* buffer, unsigned count);
  // 0 when (position, count) is locked, otherwise retries + 1. A refused attempt is
  // tried again after a short pause (PauseBefore) until the pauses add up to
  // (retries + 1) x 100 ms, the wait of retries + 1 attempts 100 ms apart: stations that
  // take turns at one table then wait for each other, not for a clock.
  static constexpr unsigned kMillisecondsPerRetry = 100;
  // The pause after refusal number `refusal` (from 0): a few milliseconds growing to at
  // most 2 x kLongestPause, with jitter so that stations waiting together spread out.
  static unsigned PauseBefore(unsigned refusal);
  static constexpr unsigned kLongestPause = 8;
  unsigned LockRange(uint32_t position, uint32_t count, unsigned retries);
  // Unlocks (position, count); "not locked" (158) leaves 0 in the last-error code.
  void UnlockRange(uint32_t position, uint32_t count);

  bool m_bNoLock = false;        // write without the write lock
  unsigned m_nRetry = 10;        // extra lock attempts after the first
  uint32_t m_nLockOffset = 0;    // first byte of the write lock
  uint32_t m_nLockLength = 4;    // bytes in the write lock

  // Lock attempts made by the last LockRange of this handle (a test seam).
  unsigned LastLockAttempts() const { return lastAttempts_; }
  // Lock attempts made by every LockRange of this handle since it was constructed.
  unsigned TotalLockAttempts() const { return totalAttempts_; }

  // The pause after a refused lock attempt (a test seam; by default a real sleep of
  // the given milliseconds). Process-wide; set it before starting threads.
  using SleepFunction = std::function<void(unsigned milliseconds)>;
  static void SetSleepHook(SleepFunction hook);
  static void Sleep(unsigned milliseconds);

 private:
  unsigned lastAttempts_ = 0;
  unsigned totalAttempts_ = 0;
};
