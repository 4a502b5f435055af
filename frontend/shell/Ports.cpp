/*
 * Holds the station's serial port slots and the mutex-guarded hand-over of one slot and printer
 * number to a spooler. The offered flag marks a pending offer; offer, withdrawal and take each
 * hold offer_mutex, so only one of withdrawal and take succeeds for a given offer.
 */
#include "frontend/shell/Ports.h"

#include <mutex>

#include "common/core/Globals.h"

std::array<SerialPort, kPortSlots> port_handles;
std::atomic<int> port_slot{0};

namespace {
std::mutex offer_mutex;
bool offered = false;  // guarded by offer_mutex
}  // namespace

bool OpenPortSlot(int slot, const std::string& name, int baud) {
  // A slot out of range returns false without touching any port.
  if (slot < 0 || slot >= kPortSlots) return false;
  return port_handles[static_cast<std::size_t>(slot)].Open(name, baud);
}

// Any other configured rate, including 0, gives 9600.
int PrinterPortBaud(int configured) { return configured == 19200 ? 19200 : 9600; }

void OfferPort(int slot, const std::string& printerNo) {
  std::lock_guard<std::mutex> lock(offer_mutex);
  port_slot = slot;
  port_printer_no = printerNo;
  offered = true;
}

bool PortOffered() {
  std::lock_guard<std::mutex> lock(offer_mutex);
  return offered;
}

bool WithdrawPortOffer() {
  std::lock_guard<std::mutex> lock(offer_mutex);
  if (!offered) return false;
  offered = false;
  port_printer_no = "";
  return true;
}

bool TakeOfferedPort(int* slot, std::string* printerNo) {
  std::lock_guard<std::mutex> lock(offer_mutex);
  if (!offered) return false;
  *slot = port_slot;
  *printerNo = port_printer_no.Get();
  port_printer_no = "";
  offered = false;
  return true;
}
