#pragma once
// The printing code's clock and sleeps, one seam for the bill printer and the spoolers:
// tests put a virtual clock in place and run the time rules without waiting.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CDbf;
class CProc;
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

// Called right before each write the send makes to shared files (a job saved, a line
// appended, a state written): tests stop a station there.
std::function<void()>& WritePointHook();
inline void WritePoint() {
  if (WritePointHook()) WritePointHook()();
}

// Writes an order line's send state into the file's current record (a write point): 0,
// or the cause of the refused or failed write.
int WriteSentState(CDbf& file, int state);

// Both printers' port rules: ready is exactly CTS and DSR (a failing status call, as of a
// pulled adapter, is not ready); a byte counts as sent when the port takes it within
// 2500 ms.
bool PrinterReady(SerialPort& port);
bool SendOneByte(SerialPort& port, char byte, PrintClock& clock);

// The prompts the printing code raises, so tests can answer them.
struct PrintPrompts {
  std::function<void(CProc&, const std::string& text)> message;
  // 1 retry, 0 give up.
  std::function<int(CProc&)> printer_error;
};
// Start as the general prompt dialog; tests replace them.
PrintPrompts& Prompts();
PrintPrompts DefaultPrompts();

}  // namespace printing
