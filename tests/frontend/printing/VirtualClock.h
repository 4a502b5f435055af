#pragma once
// A virtual clock for the printing code's time rules: sleeps move it on at once.
#include <atomic>
#include <ctime>
#include <functional>

#include "common/printing/PrintClock.h"

class VirtualClock : public printing::PrintClock {
 public:
  // Starts at the given local time of an ordinary day.
  explicit VirtualClock(int hour = 10, int minute = 0, int second = 0) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    base_ = std::mktime(&t);
    printing::SetClock(this);
  }
  ~VirtualClock() override { printing::SetClock(nullptr); }
  std::time_t Now() override { return base_ + static_cast<std::time_t>(ms_.load() / 1000); }
  int64_t Millis() override { return ms_.load(); }
  void Sleep(int milliseconds) override {
    ms_ += milliseconds > 0 ? milliseconds : 0;
    if (on_sleep) on_sleep(milliseconds);
  }
  // Called at each sleep of the code under test (a test changes the world there).
  std::function<void(int)> on_sleep;
  void Advance(int64_t milliseconds) { ms_ += milliseconds; }
  int64_t Elapsed() const { return ms_.load(); }

 private:
  std::time_t base_ = 0;
  std::atomic<int64_t> ms_{0};
};
