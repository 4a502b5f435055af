/*
 * Opens configured serial devices raw at 8N1 with RTS/CTS flow control, kept apart from other
 * holders by an flock and the TIOCEXCL mark. Bytes move through non-blocking reads and writes that
 * poll against a monotonic deadline. A pseudo-terminal slave is recognised by its device major
 * number and gets its modem lines from a side file "<device>.lines". SetPtyModemLines replaces
 * that file by rename, and PtyLines reads it for ModemStatus and for Write's CTS wait.
 * CallerIdProbePorts turns the callerid.ports list into port names.
 */
#include "platform/device/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/device/DeviceName.h"
#include "platform/system/StationConfig.h"

namespace {

// Unix98 pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
// Open marks the port a pseudo-terminal when its character device's major number lies between 136
// and 143 inclusive.
constexpr unsigned kPtySlaveMajorLast = 143;

// Only these eight rates are accepted; 14400, for instance, gives false, and Open fails with
// EINVAL.
bool SpeedOf(int baud, speed_t* speed) {
  static const struct {
    int baud;
    speed_t speed;
  } kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                 {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (const auto& s : kSpeeds) {
    if (s.baud == baud) {
      *speed = s.speed;
      return true;
    }
  }
  return false;
}

long long NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int Remaining(long long deadline) {
  long long left = deadline - NowMs();
  return left > 0 ? static_cast<int>(left) : 0;
}

constexpr int kHungUp = 2;

// Waits for one event: 1 ready, 0 time-out, kHungUp when the line has gone (bytes sent
// before that may still wait), -1 failed (errno set).
int WaitFor(int fd, short events, int timeoutMs) {
  struct pollfd p = {fd, events, 0};
  long long deadline = NowMs() + timeoutMs;
  for (;;) {
    int r = ::poll(&p, 1, timeoutMs);
    if (r > 0) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? kHungUp : 1;
    if (r == 0) return 0;
    if (errno != EINTR) return -1;
    // After a signal, the poll resumes with only the time left: a 100 ms wait interrupted at 30 ms
    // waits 70 ms more.
    timeoutMs = Remaining(deadline);
  }
}

// The pseudo-terminal's stand-in lines: -1 the status call fails, else ModemLine bits.
// Without a file the lines read ready.
int PtyLines(const std::string& device) {
  const std::string path = PtyModemLinesPath(device);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file reads as ready, unlike an empty one, which reads as every line off.
  if (fd < 0) return modemReady;
  // At most 63 bytes are read; any words beyond them are ignored.
  char buf[64] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n < 0) return modemReady;
  std::string text(buf, static_cast<std::size_t>(n));
  // "fail" anywhere wins over any line word; " cts dsr" alone gives 0x30, which is modemReady.
  if (text.find("fail") != std::string::npos) return -1;
  int lines = 0;
  if (text.find("cts") != std::string::npos) lines |= modemCts;
  if (text.find("dsr") != std::string::npos) lines |= modemDsr;
  if (text.find("ring") != std::string::npos) lines |= modemRing;
  if (text.find("carrier") != std::string::npos) lines |= modemCarrier;
  return lines;
}

// The master side of a pseudo-terminal has gone.
bool PtyHungUp(int fd) {
  struct pollfd p = {fd, 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace

std::string PtyModemLinesPath(const std::string& devicePath) { return devicePath + ".lines"; }

bool SetPtyModemLines(const std::string& devicePath, unsigned lines, bool failing) {
  std::string text = failing ? "fail" : "";
  if (lines & modemCts) text += " cts";
  if (lines & modemDsr) text += " dsr";
  if (lines & modemRing) text += " ring";
  if (lines & modemCarrier) text += " carrier";
  text += "\n";
  // Written beside and renamed in, so a reader never sees half a state.
  const std::string path = PtyModemLinesPath(devicePath);
  const std::string temp = path + ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // A failure reported by close also fails the call, and the rename happens only when both write
  // and close succeeded.
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

// With the file gone, PtyLines answers modemReady; a file that is already missing is not treated
// as an error here.
void ClearPtyModemLines(const std::string& devicePath) { ::unlink(PtyModemLinesPath(devicePath).c_str()); }

SerialPort::~SerialPort() { Close(); }

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(other.fd_), pty_(other.pty_), error_(other.error_), name_(std::move(other.name_)),
      device_(std::move(other.device_)) {
  // The moved-from port then no longer closes the descriptor in its destructor.
  other.fd_ = -1;
}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  if (this != &other) {
    // Releases this port's own descriptor, lock and exclusive mark before taking over those of
    // other.
    Close();
    fd_ = other.fd_;
    pty_ = other.pty_;
    error_ = other.error_;
    name_ = std::move(other.name_);
    device_ = std::move(other.device_);
    other.fd_ = -1;
  }
  return *this;
}

std::string SerialDevicePath(const std::string& name) { return ConfiguredDevice(name); }

bool SerialPort::Open(const std::string& name, int baud) {
  Close();
  name_ = TrimAscii(name);
  device_ = ConfiguredDevice(name_);
  error_ = 0;
  speed_t speed;
  if (device_.empty()) {
    error_ = ENOENT;
    return false;
  }
  if (!SpeedOf(baud, &speed)) {
    error_ = EINVAL;
    return false;
  }
  // O_NONBLOCK makes reads and writes return at once; Read and Write then wait by poll instead.
  int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  auto fail = [&](int err) {
    error_ = err;
    ::close(fd);
    return false;
  };
  struct termios tio;
  if (::tcgetattr(fd, &tio) != 0) return fail(errno);  // not a serial device
  // TIOCEXCL does not stop root, so a lock on the device keeps two holders apart too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
  if (::ioctl(fd, TIOCEXCL) != 0) return fail(errno);
  // Failures after TIOCEXCL clear the mark before fail closes the descriptor and drops the lock.
  auto failExcl = [&](int err) {
    ::ioctl(fd, TIOCNXCL);
    return fail(err);
  };
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
  // CLOCAL ignores the carrier line; CRTSCTS lets the device hold output while CTS is off.
  tio.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;
  tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return failExcl(errno);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return failExcl(errno);
  // tcsetattr succeeds when any part took; make sure the settings that matter did.
  struct termios got;
  if (::tcgetattr(fd, &got) != 0) return failExcl(errno);
  // The output speed, eight data bits, no parity, one stop bit and CRTSCTS are checked; the input
  // speed is not.
  if (::cfgetospeed(&got) != speed || (got.c_cflag & CSIZE) != CS8 || (got.c_cflag & (PARENB | CSTOPB)) ||
      !(got.c_cflag & CRTSCTS))
    return failExcl(EINVAL);
  struct stat st;
  pty_ = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= kPtySlaveMajorFirst &&
         major(st.st_rdev) <= kPtySlaveMajorLast;
  fd_ = fd;
  return true;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive mark outlives our descriptor while anyone else holds the device.
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
}

int SerialPort::Write(const void* data, std::size_t size, int timeoutMs) {
  if (fd_ < 0) return -1;
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  // A timeoutMs of 0 or less puts the deadline at now, giving one round of writing with no
  // waiting.
  long long deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
  if (pty_) {
    // A stand-in printer holding CTS off takes nothing, as a real port's flow control.
    for (;;) {
      const int lines = PtyLines(device_);
      // A status of -1 ("fail" in the file) is treated like CTS off and keeps the wait going.
      if (lines >= 0 && (lines & modemCts)) break;
      int left = Remaining(deadline);
      if (left == 0) return 0;
      // Sleeps 5 ms at a time, or less when less time is left, so the line file is read again
      // about every 5 ms.
      struct timespec ts = {0, (left < 5 ? left : 5) * 1000000L};
      ::nanosleep(&ts, nullptr);
    }
  }
  while (done < size) {
    ssize_t n = ::write(fd_, p + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      error_ = errno;
      return done > 0 ? static_cast<int>(done) : -1;
    }
    // A write that returned 0 bytes also reaches this point and waits as it would for EAGAIN.
    int left = Remaining(deadline);
    // Running out of time returns the count so far without setting error_.
    if (left == 0) break;
    int r = WaitFor(fd_, POLLOUT, left);
    // A hang-up while bytes are still owed counts as an I/O error.
    if (r < 0 || r == kHungUp) {
      error_ = r < 0 ? errno : EIO;
      return done > 0 ? static_cast<int>(done) : -1;
    }
    if (r == 0) break;
  }
  return static_cast<int>(done);
}

int SerialPort::Read(void* buffer, std::size_t max, int timeoutMs, int intervalMs) {
  if (fd_ < 0) return -1;
  char* p = static_cast<char*>(buffer);
  std::size_t got = 0;
  long long deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : 0);
  bool hungUp = false;
  while (got < max) {
    ssize_t n = ::read(fd_, p + got, max - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      // With no interval, the first bytes end the read.
      if (intervalMs <= 0) break;
      continue;
    }
    // With VMIN and VTIME 0 an empty line reads as 0 bytes, like EAGAIN.
    if (n < 0 && errno == EINTR) continue;
    // After a hang-up, the next empty read ends the call with EIO and returns any bytes already
    // gathered.
    if ((n < 0 && errno != EAGAIN) || hungUp) {
      error_ = n < 0 && errno != EAGAIN ? errno : EIO;
      return got > 0 ? static_cast<int>(got) : -1;
    }
    int wait = Remaining(deadline);
    // Once bytes have arrived, a silence of intervalMs ends the read, but never past the deadline:
    // with a timeout of 1000, an interval of 50 and bytes at 200 ms followed by nothing, the call
    // returns at about 250 ms.
    if (got > 0 && intervalMs < wait) wait = intervalMs;
    if (wait == 0) break;
    int r = WaitFor(fd_, POLLIN, wait);
    if (r < 0) {
      error_ = errno;
      return got > 0 ? static_cast<int>(got) : -1;
    }
    if (r == 0) break;
    hungUp = r == kHungUp;  // one more read takes what was sent before the hang-up
  }
  return static_cast<int>(got);
}

bool SerialPort::Purge() {
  if (fd_ < 0) return false;
  // TCIOFLUSH drops both unread input and unsent output.
  if (::tcflush(fd_, TCIOFLUSH) != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

bool SerialPort::ModemStatus(unsigned* lines) const {
  *lines = 0;
  // lines was cleared above, so a false return leaves it at 0.
  if (fd_ < 0) return false;
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) {
    if (pty_ && PtyHungUp(fd_)) return true;  // no printer at the other end: nothing on
    // A pseudo-terminal that refuses the call reads its lines from the side file; a "fail" there
    // makes the call fail.
    if (pty_ && (errno == ENOTTY || errno == EINVAL)) {
      const int state = PtyLines(device_);
      if (state < 0) return false;
      *lines = static_cast<unsigned>(state);
      return true;
    }
    return false;
  }
  if (bits & TIOCM_CTS) *lines |= modemCts;
  if (bits & TIOCM_DSR) *lines |= modemDsr;
  if (bits & TIOCM_RNG) *lines |= modemRing;
  if (bits & TIOCM_CAR) *lines |= modemCarrier;
  return true;
}

std::vector<std::string> CallerIdProbePorts() {
  std::vector<std::string> ports;
  const StationConfig& conf = StationConfig::Get();
  if (!conf.BoolValue("callerid", false)) return ports;
  std::string list = conf.Value("callerid.ports");
  std::string cur;
  // The extra pass at i == size acts as a separator and flushes the last name.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    char c = i < list.size() ? list[i] : ' ';
    // Blanks, tabs, commas and semicolons separate names; runs of them produce no empty names.
    if (c == ' ' || c == ',' || c == '\t' || c == ';') {
      if (!cur.empty()) {
        bool seen = false;
        // Duplicates are compared without regard to ASCII case and the first spelling stays, so
        // "COM4, com4;COM5" gives COM4 and COM5.
        for (const auto& p : ports) seen = seen || EqualNoCaseAscii(p, cur);
        if (!seen) ports.push_back(cur);
      }
      cur.clear();
    } else {
      cur += c;
    }
  }
  return ports;
}
