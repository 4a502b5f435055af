#pragma once
// The station's clock as the front end reads it. Tests put a fixed moment in place.
#include <ctime>

// The current moment (seconds since 1970, UTC).
std::time_t ClockNow();
// Replaces the clock; nullptr goes back to the system clock.
void SetClockSource(std::time_t (*source)());
// The moment in the station's local time (safe from any thread).
std::tm LocalTimeOf(std::time_t moment);
