#pragma once
#include <cstddef>
// The printing code's clock and sleeps, one seam for the bill printer and the spoolers:
// tests put a virtual clock in place and run the time rules without waiting. Beside it
// the port rules every printer follows.
#include <cstdint>
#include <ctime>

class SerialPort;

namespace printing {

class PrintClock {
 public:
  virtual ~PrintClock() = default;
  // Wall-clock moment (seconds since 1970).
  virtual std::time_t Now() = 0;
  // A steady count of milliseconds for waits.
  virtual int64_t Millis() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// The clock in use (the system's unless a test set one); nullptr goes back to it.
PrintClock& Clock();
void SetClock(PrintClock* clock);

// hours x 3600 + minutes x 60 + seconds of the clock's local time.
int SecondOfDay(PrintClock& clock);

// Both printers' port rules: ready is exactly CTS and DSR (a failing status call, as of a
// pulled adapter, is not ready); bytes count as sent when the port takes them, the first
// within 2500 ms. SendSome hands the port a block at once (its lines looked at once for
// the block) and gives the bytes it took: 0 when it took none in that time or failed.
bool PrinterReady(SerialPort& port);
size_t SendSome(SerialPort& port, const char* bytes, size_t n, PrintClock& clock);

}  // namespace printing
