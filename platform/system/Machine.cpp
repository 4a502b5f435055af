/*
 * Puts clock setting and shutdown behind the station configuration: CLOCK_REALTIME is set only
 * when set_clock is on, and the shutdown command runs through /bin/sh -c.
 */
#include "platform/system/Machine.h"

#include <ctime>

#include "platform/system/Program.h"
#include "platform/system/StationConfig.h"

bool ClockSettingEnabled() { return StationConfig::Get().BoolValue("set_clock", false); }

ClockResult SetSystemClock(std::int64_t seconds, long nanoseconds) {
  if (!ClockSettingEnabled()) return ClockResult::disabled;
  // Nanoseconds must lie in 0 to 999999999, as timespec requires; a time before 1970 is refused
  // too.
  if (seconds < 0 || nanoseconds < 0 || nanoseconds >= 1000000000L) return ClockResult::failed;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = nanoseconds;
  return clock_settime(CLOCK_REALTIME, &ts) == 0 ? ClockResult::set : ClockResult::failed;
}

ShutdownResult ShutdownMachine() {
  std::string command = StationConfig::Get().Value("shutdown");
  if (command.empty()) return ShutdownResult::notConfigured;
  return RunProgram("/bin/sh", {"-c", command}) == 0 ? ShutdownResult::started : ShutdownResult::failed;
}
