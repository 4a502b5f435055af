// The station's own bill printer on port slot 0, kept open for the program's run.
#include <string>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "common/core/TableImage.h"
#include "common/printing/BillPrinter.h"
#include "common/printing/PrintClock.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/printing/PrintHooks.h"
#include "frontend/shell/Ports.h"
#include "storage/MemDbf.h"

namespace {

// Slot kBillPortSlot of port_handles, passed through OpenBillPort with the current billport name
// and baud rate on each use.
SerialPort& BillPort() {
  SerialPort& port = port_handles[kBillPortSlot];
  printing::OpenBillPort(port, billport.Get(), baudrate.load());
  return port;
}

}  // namespace

// 0 when the port is valid and the printer reports ready, 1 otherwise.
int CProc::CheckBillPrinter() {
  SerialPort& port = BillPort();
  if (!port.valid()) return 1;
  return printing::PrinterReady(port) ? 0 : 1;
}

void CProc::PrintBillBuffer() {
  printing::PrintBuffer(BillPort(), printline::BillPrintBuffer(),
                        {[this](const std::string& text) { printing::Prompts().message(*this, text); },
                         [this] { return printing::Prompts().printer_error(*this); }});
}

// Snapshots the buffer's records once. For each copy it then empties the buffer and writes the
// snapshot back before printing, so every copy starts from the same lines. A copy count of 0
// prints nothing and leaves the buffer as it was.
void CProc::PrintBillBufferCopies() {
  CMemDbf buffer;
  buffer.Attach(&printline::BillPrintBuffer());
  const int count = buffer.Refresh();
  std::string records;
  if (count > 0) {
    buffer.Go(1);
    records = buffer.ReadRecords(count);
  }
  const int copies = feature.copy_count.load();
  for (int copy = 0; copy < copies; ++copy) {
    buffer.Zap();
    if (count > 0) buffer.AppendRecords(records, count);
    PrintBillBuffer();
  }
}
