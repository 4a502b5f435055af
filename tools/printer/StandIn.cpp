/*
 * Emulates a serial receipt printer on a pseudo-terminal. The constructor opens a pty master,
 * links the configured device path to its slave, sets the ready modem lines and starts a reader
 * thread. Run takes bytes from the master no faster than baud/10 a second, appending them to
 * bytes_ and feeding paper_ under mutex_, so Bytes, Count, Pieces and SavePieces can be called
 * from other threads while it reads. The destructor stops and joins the thread before closing the
 * master and removing the link.
 */
#include "tools/printer/StandIn.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/device/SerialPort.h"

namespace printer {

// On any failure master_ stays -1, no thread starts and ok() reports false.
StandIn::StandIn(std::string devicePath, int baud) : path_(std::move(devicePath)), baud_(baud > 0 ? baud : 9600) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    return;
  }
  ::unlink(path_.c_str());
  if (::symlink(ptsname(master_), path_.c_str()) != 0) {
    ::close(master_);
    master_ = -1;
    return;
  }
  Ready();
  reader_ = std::thread([this] { Run(); });
}

StandIn::~StandIn() {
  running_ = false;
  if (reader_.joinable()) reader_.join();
  Close();
  ::unlink(path_.c_str());
  ClearPtyModemLines(path_);
}

namespace {
long long MonotonicNanos() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

void StandIn::Run() {
  // One byte takes 10 bit times on the line; the reads keep that pace on average, so a
  // late wake-up is made up by the next read.
  const long long nanosPerByte = 10LL * 1000000000LL / baud_;
  long long credit = MonotonicNanos();  // the moment up to which bytes were taken
  char buf[512];
  while (running_) {
    const long long now = MonotonicNanos();
    if (paused_ || master_ < 0) {
      credit = now;
      struct timespec ts = {0, 5000000};
      ::nanosleep(&ts, nullptr);
      continue;
    }
    // After an idle spell at most 50 ms of bytes can be taken at once: 96 bytes at 19200 baud.
    if (credit < now - 50000000LL) credit = now - 50000000LL;  // an idle line saves no time
    const long long allowed = (now - credit) / nanosPerByte;
    if (allowed < 1) {
      struct timespec ts = {0, static_cast<long>(nanosPerByte)};
      ::nanosleep(&ts, nullptr);
      continue;
    }
    struct pollfd p = {master_, POLLIN, 0};
    // With nothing to read within 20 ms, credit restarts at now so quiet time earns no burst.
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
      credit = MonotonicNanos();
      continue;
    }
    if (paused_) continue;  // stopped while it waited: the bytes stay in the line
    const ssize_t n = ::read(master_, buf, static_cast<size_t>(std::min<long long>(allowed, sizeof buf)));
    if (n <= 0) continue;
    credit += nanosPerByte * n;
    // One lock covers both updates so Bytes and the paper always agree.
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.append(buf, static_cast<size_t>(n));
    paper_.Feed(std::string(buf, static_cast<size_t>(n)));
  }
}

std::string StandIn::Bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

size_t StandIn::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

int StandIn::SavePieces(const std::string& prefix, int from) {
  std::lock_guard<std::mutex> lock(mutex_);
  return paper_.SavePieces(prefix, nullptr, from);
}

int StandIn::Pieces() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(paper_.pieces().size());
}

void StandIn::SetLines(unsigned lines, bool failing) { SetPtyModemLines(path_, lines, failing); }
void StandIn::Ready() { SetPtyModemLines(path_, modemReady); }
void StandIn::StopReading(bool stop) { paused_ = stop; }

void StandIn::Close() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace printer
