// printerstandin OUTDIR COM1 [COM2 ...]: stands in for the station's printers on the
// ports the station configuration (KUV_CONF) names, until its input ends or a line is
// read; each ticket becomes OUTDIR/<port>-<n>.png as soon as it is cut, and the bytes
// OUTDIR/<port>.bin at the end.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "tools/printer/StandIn.h"

namespace {

struct Port {
  std::string name;
  std::unique_ptr<printer::StandIn> printer;
  int saved = 0;  // pieces already written as pictures
};

void SaveNewPieces(const std::string& out, Port& p) {
  if (p.printer->Pieces() > p.saved) p.saved = p.printer->SavePieces(out + "/" + p.name + "-", p.saved);
}

// True once standard input has ended or brought a line.
bool StopAsked(int waitMs) {
  pollfd in{0, POLLIN, 0};
  if (::poll(&in, 1, waitMs) <= 0) return false;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n <= 0 || c == '\n') return true;
    if (::poll(&in, 1, 0) <= 0) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: printerstandin OUTDIR PORT...\n");
    return 2;
  }
  const std::string out = argv[1];
  std::vector<Port> ports;
  for (int i = 2; i < argc; ++i) {
    const std::string device = SerialDevicePath(argv[i]);
    if (device.empty()) {
      std::fprintf(stderr, "printerstandin: %s has no device in the station configuration\n", argv[i]);
      continue;
    }
    ports.push_back({argv[i], std::make_unique<printer::StandIn>(device, 19200), 0});
  }
  std::fprintf(stderr, "printerstandin: %zu printers; tickets go to %s as they are cut (press Enter to stop)\n",
               ports.size(), out.c_str());
  // Runs until its input ends (the demo script closes it when KUV exits), writing each
  // ticket's picture as it is cut so a person sees tickets come while the station runs.
  for (bool stop = false; !stop;) {
    stop = StopAsked(200);
    for (Port& p : ports) SaveNewPieces(out, p);
  }
  for (Port& p : ports) {
    const std::string bytes = p.printer->Bytes();
    if (FILE* f = std::fopen((out + "/" + p.name + ".bin").c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  return 0;
}
