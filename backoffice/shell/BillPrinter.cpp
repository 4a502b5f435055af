// The station's bill printer as the back office uses it: the port is opened for each
// document and closed afterwards, so it is free between prints.
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/printing/BillPrinter.h"
#include "platform/device/SerialPort.h"

namespace bex {

void CProc::PrintBillBuffer() {
  const StationValues& station = state().station;
  SerialPort port;
  printing::OpenBillPort(port, station.billport, station.baudrate);
  printing::PrintBuffer(port, state().images.bill_buffer,
                        {[this](const std::string& text) { ShowMessage(text); }, [this] { return ShowPrinterError(); }});
}

}  // namespace bex
