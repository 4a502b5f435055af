/*
 * Provides the system clock behind the replaceable PrintClock seam, plus the port rules both
 * printers share. Clock() returns the installed clock or the system one, and SendSome keeps
 * retrying a non-blocking write with short sleeps until the port takes bytes.
 */
#include "common/printing/PrintClock.h"

#include <atomic>

#include "common/core/Clock.h"
#include "platform/device/SerialPort.h"
#include "platform/system/Sleep.h"

#include <time.h>

namespace printing {

namespace {

class SystemClock : public PrintClock {
 public:
  std::time_t Now() override { return ClockNow(); }
  int64_t Millis() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // A monotonic clock, so waits are not thrown off by changes to the wall clock.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }
  void Sleep(int milliseconds) override {
    if (milliseconds > 0) SleepMilliseconds(static_cast<unsigned>(milliseconds));
  }
};

SystemClock system_clock;
// Atomic, so a clock set on one thread is read on another without a data race.
std::atomic<PrintClock*> current{nullptr};

}  // namespace

PrintClock& Clock() {
  PrintClock* c = current.load();
  return c != nullptr ? *c : system_clock;
}

void SetClock(PrintClock* clock) { current = clock; }

// Example: 13:05:07 local time gives 47107.
int SecondOfDay(PrintClock& clock) {
  const std::tm t = LocalTimeOf(clock.Now());
  return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

bool PrinterReady(SerialPort& port) {
  unsigned lines = 0;
  // The lines must equal modemReady exactly, so any extra line bit also counts as not ready.
  return port.ModemStatus(&lines) && lines == modemReady;
}

// Retries every 2 ms. Example: a port that takes nothing until 2500 ms have passed yields 0, and a
// negative write yields 0 at once.
size_t SendSome(SerialPort& port, const char* bytes, size_t n, PrintClock& clock) {
  constexpr int kByteWaitMs = 2500;
  if (n == 0) return 0;
  const int64_t start = clock.Millis();
  for (;;) {
    const int taken = port.Write(bytes, n, 0);
    if (taken > 0) return static_cast<size_t>(taken);
    if (taken < 0 || clock.Millis() - start >= kByteWaitMs) return 0;
    clock.Sleep(2);
  }
}

}  // namespace printing
