#pragma once
// The parallel port by its Windows name ("Lpt1"), for plain-text bills and checkout
// printouts.
//
// Station configuration key read here:
//   port.LPT1   device of the parallel port, e.g. "port.LPT1 = /dev/usb/lp0".
//               Without it the port cannot be opened and nothing is printed.
#include <cstddef>
#include <string>

// Opened exclusively on an existing device; writes go out as they are (appended, so a
// plain file can stand in for the printer).
class ParallelPort {
 public:
  ParallelPort() = default;
  ~ParallelPort();
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  // false when the name has no device, the device is missing or another holder has it.
  bool Open(const std::string& name);
  void Close();
  bool valid() const { return fd_ >= 0; }
  // Bytes written (all of them unless the device fails); -1 on a failed or closed port.
  int Write(const void* data, std::size_t size);
  int Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
  int error() const { return error_; }
  // How long a write waits for a device that takes no bytes before it gives up.
  static constexpr int kWriteWaitMs = 10000;
  void set_write_wait(int milliseconds) { write_wait_ms_ = milliseconds; }

 private:
  int fd_ = -1;
  int error_ = 0;
  int write_wait_ms_ = kWriteWaitMs;
};
