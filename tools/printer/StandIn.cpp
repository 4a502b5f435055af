#include "tools/printer/StandIn.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/device/SerialPort.h"

namespace printer {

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

void StandIn::Run() {
  // One byte takes 10 bit times on the line.
  const long nanosPerByte = 10L * 1000000000L / baud_;
  char buf[64];
  while (running_) {
    if (paused_ || master_ < 0) {
      struct timespec ts = {0, 5000000};
      ::nanosleep(&ts, nullptr);
      continue;
    }
    struct pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) continue;
    const long want = std::max(1L, std::min<long>(static_cast<long>(sizeof buf), 20000000L / nanosPerByte));
    const ssize_t n = ::read(master_, buf, static_cast<size_t>(want));
    if (n <= 0) continue;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_.append(buf, static_cast<size_t>(n));
      paper_.Feed(std::string(buf, static_cast<size_t>(n)));
    }
    const long total = nanosPerByte * n;
    struct timespec ts = {total / 1000000000L, total % 1000000000L};
    ::nanosleep(&ts, nullptr);
  }
}

std::string StandIn::Bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

int StandIn::SavePieces(const std::string& prefix) {
  std::lock_guard<std::mutex> lock(mutex_);
  return paper_.SavePieces(prefix);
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
