#include "frontend/printing/PrintSpool.h"

#include <string>

#include "common/printing/PrintClock.h"
#include "frontend/printing/Spooler.h"
#include "frontend/shell/Ports.h"

void PrintSpoolThread(void*) {
  int slot = 0;
  std::string printerNo;
  // Start-up gave up on this thread and went on without the port.
  if (!TakeOfferedPort(&slot, &printerNo)) return;
  spool::Spooler spooler(port_handles[static_cast<std::size_t>(slot)], printerNo, slot);
  while (!spooler.Start()) printing::Clock().Sleep(5000);
  for (;;) spooler.Pass();
}
