/*
 * Opens a pseudo-terminal master when constructed and records the slave's path only if granting
 * and unlocking both succeed. The destructor closes the master. Reads poll with a timeout, so a
 * silent port ends a read instead of hanging the test.
 */
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

Pty::Pty() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  // An empty slave path means posix_openpt, grantpt or unlockpt failed.
  if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
}

Pty::~Pty() { CloseMaster(); }

void Pty::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

std::string Pty::Receive(std::size_t want) {
  std::string got;
  while (got.size() < want) {
    struct pollfd p = {master_, POLLIN, 0};
    // Each wait is 5000 ms; silence or a poll error ends the loop early, so the result may be
    // shorter than want.
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[256];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

std::size_t Pty::Drain(int timeoutMs) {
  struct pollfd p = {master_, POLLIN, 0};
  // Reads at most one 64 KiB chunk per call.
  if (master_ < 0 || poll(&p, 1, timeoutMs) <= 0) return 0;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void Pty::Send(const std::string& bytes) {
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
}

struct termios Pty::Settings() const {
  struct termios t{};
  tcgetattr(master_, &t);
  return t;
}
