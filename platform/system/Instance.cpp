/*
 * Keeps one copy of a program running by holding a non-blocking exclusive flock on a lock file in
 * the lock folder. The lock lives as long as the descriptor, so Release or the end of the process
 * frees it while the file stays.
 */
#include "platform/system/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system/Program.h"
#include "platform/system/StationConfig.h"

std::string LockFolder() {
  std::string dir = StationConfig::Get().Value("lockdir");
  if (dir.empty()) {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    dir = run && *run ? run : "/tmp";
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

SingleInstance::~SingleInstance() { Release(); }

SingleInstance::Result SingleInstance::Acquire(const std::string& name) {
  Release();
  error_ = 0;
  std::string program = name.empty() ? ProgramName() : name;
  if (program.empty()) {
    error_ = ENOENT;
    return failed;
  }
  path_ = LockFolder() + "/" + program + ".lock";
  // Readable and writable by all, so a copy started by another user still finds it.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A lock file made by another user may refuse writing; flock works on a read-only descriptor
  // too.
  if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return failed;
  }
  ::fchmod(fd, 0666);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    int e = errno;
    if (e == EINTR) continue;
    ::close(fd);
    if (e == EWOULDBLOCK) return alreadyRunning;
    error_ = e;
    return failed;
  }
  fd_ = fd;
  return acquired;
}

void SingleInstance::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // drops the lock; the file stays for the next start
  fd_ = -1;
}
