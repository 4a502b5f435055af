#pragma once
// A receipt printer standing in on a pseudo-terminal: the port's configured device path
// becomes a link to the terminal, the printer reads at the line rate (baud / 10 bytes a
// second), keeps every byte and the paper they make. Test controls: CTS or DSR low, ring,
// stop reading, close its end.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tools/printer/Paper.h"

namespace printer {

class StandIn {
 public:
  // devicePath: where the port's configuration points (a link is made there).
  StandIn(std::string devicePath, int baud);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  bool ok() const { return master_ >= 0; }

  std::string Bytes();
  size_t Count();  // bytes read so far
  // The cut pieces as pictures <prefix><n>.png, from piece `from` on (0: all); the
  // number of pieces saved so far in all.
  int SavePieces(const std::string& prefix, int from = 0);
  int Pieces();

  void SetLines(unsigned lines, bool failing = false);  // ModemLine bits
  void Ready();                                        // CTS and DSR, nothing else
  void StopReading(bool stop);
  void Close();  // the printer's end goes away

 private:
  void Run();

  std::string path_;
  int baud_;
  int master_ = -1;
  std::atomic<bool> running_{true};
  std::atomic<bool> paused_{false};
  std::mutex mutex_;
  std::string bytes_;
  Paper paper_;
  std::thread reader_;
};

}  // namespace printer
