// printerstandin OUTDIR COM1 [COM2 ...]: stands in for the station's printers on the
// ports the station configuration (KUV_CONF) names, until KUV exits or the input ends;
// each cut ticket becomes OUTDIR/<port>-<n>.png and the bytes OUTDIR/<port>.bin.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "tools/printer/StandIn.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: printerstandin OUTDIR PORT...\n");
    return 2;
  }
  const std::string out = argv[1];
  std::vector<std::pair<std::string, std::unique_ptr<printer::StandIn>>> printers;
  for (int i = 2; i < argc; ++i) {
    const std::string device = SerialDevicePath(argv[i]);
    if (device.empty()) {
      std::fprintf(stderr, "printerstandin: %s has no device in the station configuration\n", argv[i]);
      continue;
    }
    printers.emplace_back(argv[i], std::make_unique<printer::StandIn>(device, 19200));
  }
  std::fprintf(stderr, "printerstandin: %zu printers; tickets go to %s (press Enter to stop)\n", printers.size(), out.c_str());
  // Runs until its input ends (the demo script closes it when KUV exits).
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
  for (auto& [port, p] : printers) {
    p->SavePieces(out + "/" + port + "-");
    const std::string bytes = p->Bytes();
    if (FILE* f = std::fopen((out + "/" + port + ".bin").c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  return 0;
}
