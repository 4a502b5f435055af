#pragma once
// Helpers for benchmarks and for tests that count what an operation costs.

// Counts the system calls the calling thread makes, as the kernel counts their entries
// (for benchmarks and tests of how many calls an operation costs). Where the kernel does
// not let the process count (no tracing file system, not permitted), Available is false.
#include <cstdint>
#include <string>

class SyscallCounter {
 public:
  SyscallCounter();  // counting starts at once
  ~SyscallCounter();
  SyscallCounter(const SyscallCounter&) = delete;
  SyscallCounter& operator=(const SyscallCounter&) = delete;

  bool Available() const { return fd_ >= 0; }
  // Counting from 0 again.
  void Reset();
  // The calls made since the start or the last Reset (the counter's own calls left out).
  uint64_t Count() const;

 private:
  int fd_ = -1;
};

// The CPU time the whole process has spent so far, in user mode and in the kernel on its
// behalf, in seconds.
struct CpuTimes {
  double user = 0;
  double system = 0;
};
CpuTimes ProcessCpuTimes();

// Fixes the allocator's thresholds (memory freed is kept for reuse, large blocks come
// from the heap rather than fresh mappings up to the largest threshold allowed), so two
// runs of a benchmark measure the same thing whatever ran before.
void FixAllocatorForMeasuring();

// Makes a fresh folder from a path ending in "XXXXXX", which it completes in place.
bool MakeUniqueFolder(std::string* pattern);
