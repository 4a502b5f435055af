#pragma once
// The station's bill printer on a pseudo-terminal, so a test reads the bytes it got.
#include <poll.h>
#include <unistd.h>

#include <string>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/shell/Ports.h"
#include "platform/system/StationConfig.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

class BillPrinterCapture {
 public:
  // root: the shop installation that drive Y: stands for.
  explicit BillPrinterCapture(const std::string& root) {
    const std::string link = dir_ / "COM1";
    ok_ = !pty_.slave().empty() && ::symlink(pty_.slave().c_str(), link.c_str()) == 0;
    StationConfig::LoadText("drive.Y = " + root + "\nport.COM1 = " + link + "\n");
    billport = "COM1";
    port_handles[kBillPortSlot].Close();
    feature.demo = 0;
  }
  ~BillPrinterCapture() { port_handles[kBillPortSlot].Close(); }
  bool ok() const { return ok_; }
  // Everything the printer has received since the last call.
  std::string Printed() {
    std::string got;
    for (;;) {
      struct pollfd p = {pty_.master(), POLLIN, 0};
      if (poll(&p, 1, 300) <= 0) break;
      char buf[4096];
      const ssize_t n = read(pty_.master(), buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  Pty pty_;
  TempDir dir_;
  bool ok_ = false;
};
