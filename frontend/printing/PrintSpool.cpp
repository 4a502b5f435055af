#include "frontend/printing/PrintSpool.h"

#include <string>

#include "frontend/shell/Ports.h"
#include "platform/system/Sleep.h"

void PrintSpoolThread(void*) {
  int slot = 0;
  std::string printerNo;
  // Start-up gave up on this thread and went on without the port.
  if (!TakeOfferedPort(&slot, &printerNo)) return;
  SerialPort* port = &port_handles[static_cast<std::size_t>(slot)];
  (void)port;
  // The job loop comes with the spooler; until then the port stays held for its printer.
  for (;;) SleepMilliseconds(60000);
}
