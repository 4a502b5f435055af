#pragma once
// The machine's clock and power, each touched only when the station configuration
// allows it.
//
// Station configuration keys read here:
//   set_clock   "on" lets the program set the system clock (from the file server's
//               time); off unless set. Needs CAP_SYS_TIME.
//   shutdown    the command that shuts the machine down when the front end ends, run
//               by /bin/sh, e.g. "systemctl poweroff"; nothing is run unless set.
#include <cstdint>

enum class ClockResult {
  disabled,  // set_clock is off: the clock was left alone
  set,
  failed,    // refused (no privilege) or an invalid time
};

bool ClockSettingEnabled();
// Sets the system clock to a universal time (seconds since 1970 and nanoseconds).
ClockResult SetSystemClock(std::int64_t seconds, long nanoseconds = 0);

enum class ShutdownResult {
  notConfigured,  // no shutdown command: nothing happened
  started,        // the command ran and reported success
  failed,         // the command could not run or reported a failure
};

// Runs the configured shutdown command and waits for it.
ShutdownResult ShutdownMachine();
