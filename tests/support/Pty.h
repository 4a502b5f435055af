#pragma once
// A pseudo-terminal standing in for a serial device: the port under test opens the slave
// side, the test plays the printer or modem on the master.
#include <termios.h>

#include <cstddef>
#include <string>

class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void CloseMaster();
  int master() const { return master_; }
  // The slave's path; empty when no pseudo-terminal could be had.
  const std::string& slave() const { return slave_; }

  // What the port sent, waiting up to 5 s for want bytes.
  std::string Receive(std::size_t want);
  void Send(const std::string& bytes);
  // Waits up to timeoutMs for what the port sent and throws it away: the bytes taken
  // (0 when nothing came, so a drain loop can look at its stop flag).
  std::size_t Drain(int timeoutMs);
  // The slave's settings, as the master sees them.
  struct termios Settings() const;

 private:
  int master_ = -1;
  std::string slave_;
};
