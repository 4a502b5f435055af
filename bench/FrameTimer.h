#pragma once
// The screen benchmarks' frames, timed in rounds: the median time a frame with its
// spread (half the distance between the quartiles, as a share of the median) and range.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

struct FrameTimes {
  double median = 0, spread = 0, low = 0, high = 0;
  int rounds = 0, frames = 0;
};

// Milliseconds of wall time (<chrono> cannot be compiled with the GBK execution charset).
inline double FrameClockMs() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Draws one frame first (the glyph cache filled), then rounds of frames.
inline FrameTimes TimeFrames(const std::function<void()>& frame, int rounds = 15, int framesPerRound = 20) {
  frame();
  std::vector<double> each;
  for (int r = 0; r < rounds; ++r) {
    const double start = FrameClockMs();
    for (int i = 0; i < framesPerRound; ++i) frame();
    each.push_back((FrameClockMs() - start) / framesPerRound);
  }
  std::sort(each.begin(), each.end());
  FrameTimes t;
  t.rounds = rounds;
  t.frames = framesPerRound;
  t.median = each[each.size() / 2];
  t.low = each.front();
  t.high = each.back();
  t.spread = t.median > 0 ? (each[each.size() * 3 / 4] - each[each.size() / 4]) / 2 / t.median : 0;
  return t;
}

inline void PrintFrames(const char* label, const FrameTimes& t, double goalMs) {
  std::printf("%s: %.3f ms a frame, median of %d rounds of %d, spread +-%.1f%%, range %.3f-%.3f (goal %g ms or less) %s\n",
              label, t.median, t.rounds, t.frames, t.spread * 100, t.low, t.high, goalMs,
              t.median <= goalMs ? "met" : "NOT met");
}
