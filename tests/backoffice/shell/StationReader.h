#pragma once
// Another station reading tables over and over until told to stop, in a process of its
// own: Stop gives the number of reads that found them unsound (at most 100).
#include <functional>

#include "tests/support/Process.h"

class StationReader {
 public:
  // unsound: one read of the tables; true when it found them unsound.
  explicit StationReader(std::function<bool()> unsound)
      : child_([this, unsound] {
          int n = 0;
          while (!stop_.Wait(0))
            if (unsound()) ++n;
          return n > 100 ? 100 : n;
        }) {}
  int Stop() {
    stop_.Send();
    return child_.Wait();
  }

 private:
  ProcessSignal stop_;
  ChildProcess child_;
};
