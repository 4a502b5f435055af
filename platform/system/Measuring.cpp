// The system-call counter over the kernel's tracepoint of system-call entry, the
// allocator's fixed thresholds and unique folders.
#include "platform/system/Measuring.h"

#include <linux/perf_event.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The tracepoint's number, from whichever tracing file system is mounted; -1 without one.
long SysEnterId() {
  for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                           "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
    if (FILE* f = std::fopen(path, "r")) {
      long id = -1;
      if (std::fscanf(f, "%ld", &id) != 1) id = -1;
      std::fclose(f);
      if (id >= 0) return id;
    }
  }
  return -1;
}

}  // namespace

SyscallCounter::SyscallCounter() {
  const long id = SysEnterId();
  if (id < 0) return;
  perf_event_attr attr;
  std::memset(&attr, 0, sizeof attr);
  attr.type = PERF_TYPE_TRACEPOINT;
  attr.size = sizeof attr;
  attr.config = static_cast<uint64_t>(id);
  attr.disabled = 1;
  fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
  if (fd_ < 0) return;
  Reset();
}

SyscallCounter::~SyscallCounter() {
  if (fd_ >= 0) ::close(fd_);
}

void SyscallCounter::Reset() {
  if (fd_ < 0) return;
  ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);  // neither the reset nor the enable is counted
  ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
  ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
}

uint64_t SyscallCounter::Count() const {
  if (fd_ < 0) return 0;
  uint64_t n = 0;
  if (::read(fd_, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) return 0;
  return n > 0 ? n - 1 : 0;  // the read that fetched the count was counted too
}

CpuTimes ProcessCpuTimes() {
  struct rusage r;
  if (getrusage(RUSAGE_SELF, &r) != 0) return {};
  return {static_cast<double>(r.ru_utime.tv_sec) + static_cast<double>(r.ru_utime.tv_usec) / 1e6,
          static_cast<double>(r.ru_stime.tv_sec) + static_cast<double>(r.ru_stime.tv_usec) / 1e6};
}

void FixAllocatorForMeasuring() {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  mallopt(M_TOP_PAD, 64 * 1024 * 1024);
  mallopt(M_ARENA_MAX, 1);
}

bool MakeUniqueFolder(std::string* pattern) { return mkdtemp(pattern->data()) != nullptr; }
