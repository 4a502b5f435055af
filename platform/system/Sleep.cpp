/*
 * Blocks for the given milliseconds; nanosleep writes the unslept remainder back into ts, so a
 * signal resumes the wait instead of restarting it.
 */
#include "platform/system/Sleep.h"

#include <cerrno>
#include <ctime>

void SleepMilliseconds(unsigned milliseconds) {
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
