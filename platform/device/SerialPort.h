#pragma once
// Serial ports by their Windows name ("COM3"), for the bill printer, the kitchen
// printers and the caller-ID modem.
//
// Station configuration keys read here:
//   port.COM<n>     device of the serial port COM<n>, e.g. "port.COM3 = /dev/ttyUSB0".
//                   A name without a configured device cannot be opened.
//   callerid        "on" lets the caller-ID probe run; off unless set.
//   callerid.ports  the ports the probe may try, e.g. "COM4 COM5" (blanks or commas);
//                   no other port is ever probed.
#include <cstddef>
#include <string>
#include <vector>

// Modem-line bits as the printer code tests them: ready is exactly CTS and DSR.
enum ModemLine : unsigned {
  modemCts = 0x10,
  modemDsr = 0x20,
  modemRing = 0x40,
  modemCarrier = 0x80,
  modemReady = modemCts | modemDsr,
};

// One open port: 8 data bits, no parity, one stop bit, output paced by CTS, held
// exclusively. A port that fails to open or to take its settings stays invalid;
// every call on an invalid port fails quietly. Use a port from one thread at a time.
class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(SerialPort&& other) noexcept;
  SerialPort& operator=(SerialPort&& other) noexcept;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the named port ("COM3", any case) at the given rate (9600, 19200, ...),
  // closing whatever this object held before. false when the name has no device, the
  // device is missing, busy (another holder), not a serial device, or refuses the rate.
  bool Open(const std::string& name, int baud);
  void Close();
  bool valid() const { return fd_ >= 0; }

  // Bytes handed to the port within the time-out (0 when none could go, e.g. the
  // printer holds CTS off); -1 on a failed port.
  int Write(const void* data, std::size_t size, int timeoutMs);
  int Write(const std::string& bytes, int timeoutMs) { return Write(bytes.data(), bytes.size(), timeoutMs); }
  // Waits up to timeoutMs for the first bytes. With intervalMs 0 it returns what has
  // arrived by then; otherwise it goes on collecting until max bytes, a silence of
  // intervalMs or the end of timeoutMs. 0 on a time-out; -1 on a failed port (the
  // device went away) when nothing was read.
  int Read(void* buffer, std::size_t max, int timeoutMs, int intervalMs = 0);
  // Drops whatever waits in both directions.
  bool Purge();
  // The modem lines as ModemLine bits; false when they cannot be read. A
  // pseudo-terminal has no lines: it answers what its line-state file says (see
  // SetPtyModemLines), modemReady without one, and 0 once the other end has closed,
  // so it can stand in for a printer. While the file holds CTS off, writes wait as a
  // real port's flow control makes them wait.
  bool ModemStatus(unsigned* lines) const;

  const std::string& name() const { return name_; }
  const std::string& device() const { return device_; }
  // errno of the last failed call (diagnostics).
  int error() const { return error_; }

 private:
  int fd_ = -1;
  bool pty_ = false;
  int error_ = 0;
  std::string name_;
  std::string device_;
};

// The line-state file of a pseudo-terminal configured as devicePath: the printer
// stand-in and tests set the lines a real printer would ("cts dsr ring carrier", each
// word present is on), or make the status call fail as a pulled adapter does. false
// when the file cannot be written. ClearPtyModemLines goes back to "ready".
bool SetPtyModemLines(const std::string& devicePath, unsigned lines, bool failing = false);
void ClearPtyModemLines(const std::string& devicePath);
std::string PtyModemLinesPath(const std::string& devicePath);

// The configured device of a port name ("" when none).
std::string SerialDevicePath(const std::string& name);

// The ports the caller-ID probe may try, in the configured order; empty unless the
// probe is switched on.
std::vector<std::string> CallerIdProbePorts();
