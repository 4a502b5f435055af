/*
 * Opens the device configured for a port name and holds it with a non-blocking exclusive flock.
 * Writes retry short writes and interruptions, and wait up to write_wait_ms_ whenever the device
 * would block. The cause of any stop is recorded in error_.
 */
#include "platform/device/ParallelPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/device/DeviceName.h"

ParallelPort::~ParallelPort() { Close(); }

bool ParallelPort::Open(const std::string& name) {
  Close();
  error_ = 0;
  std::string device = ConfiguredDevice(name);
  if (device.empty()) {
    error_ = ENOENT;
    return false;
  }
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  // A device that refuses read access, or lies on a read-only file system, is tried again
  // write-only.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(device.c_str(), O_WRONLY | O_NOCTTY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another holder has the lock, so it is reported as EBUSY.
    error_ = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void ParallelPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

int ParallelPort::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return -1;
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A printer that takes nothing more within the wait ends the write.
      struct pollfd p = {fd_, POLLOUT, 0};
      int r;
      do {
        r = ::poll(&p, 1, write_wait_ms_);
      } while (r < 0 && errno == EINTR);
      if (r <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        error_ = r == 0 ? ETIMEDOUT : EIO;
        // A partial write returns its count: 300 of 500 bytes taken before a time-out gives 300,
        // with error_ set to ETIMEDOUT.
        return done > 0 ? static_cast<int>(done) : -1;
      }
    } else {
      error_ = n < 0 ? errno : EIO;
      return done > 0 ? static_cast<int>(done) : -1;
    }
  }
  return static_cast<int>(done);
}
