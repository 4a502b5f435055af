// The station's own bill printer on port slot 0: whole documents from the bill print
// buffer, one byte at a time, restarted from the first line when the printer stalls.
#include <string>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "frontend/printing/PrintClock.h"
#include "common/core/TableImage.h"
#include "frontend/printing/PrintLine.h"
#include "frontend/shell/Ports.h"

namespace {

constexpr int kStallSeconds = 15;

SerialPort& BillPort() {
  SerialPort& port = port_handles[kBillPortSlot];
  if (!port.valid()) OpenPortSlot(kBillPortSlot, billport.Get(), BillPortBaud(baudrate.load()));
  return port;
}

bool Ready(SerialPort& port) { return printing::PrinterReady(port); }

std::string RecordBytes(const printline::Codes& c) {
  std::string out;
  const char feed = static_cast<char>(printline::TextNumber(c.text) & 0xFF);
  if (c.size < 0 || c.color < 0) {
    out += "\x1b\x33\x10";
    out += "\x1b\x64";
    out += feed;
    out += "\r\n";
    if (c.size < 0) out += "\x1b\x69";
    return out;
  }
  std::string text = c.text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  out += "\x1d\x21";
  out += static_cast<char>(c.size & 0xFF);
  out += text;
  out += "\r\n";
  return out;
}


}  // namespace

int CProc::CheckBillPrinter() {
  SerialPort& port = BillPort();
  if (!port.valid()) return 1;
  return Ready(port) ? 0 : 1;
}

void CProc::PrintBillBuffer() {
  printing::PrintClock& clock = printing::Clock();
  SerialPort& port = BillPort();
  if (!port.valid()) {
    printing::Prompts().message(*this, "结帐印机不能初始化!\n\n请先关闭打印机，\n重启主机后再开打印机!");
    return;
  }
  CMemDbf buffer;
  buffer.Attach(&printline::BillPrintBuffer());
  int record = 1;
  int lastReady = 0;
  int stalls = 0;
  for (;;) {
    // Top of a record: wait for the printer; more than 15 s without it asks the operator.
    for (;;) {
      const int now = printing::SecondOfDay(clock);
      if (now < 5) lastReady = now;
      if (Ready(port)) {
        lastReady = now;
        break;
      }
      ++stalls;
      if (now - lastReady > kStallSeconds) {
        if (printing::Prompts().printer_error(*this) == 0) return;
        record = 1;
        stalls = 0;
      }
      clock.Sleep(5);
    }
    if (record > buffer.Refresh()) {
      buffer.Zap();
      return;
    }
    buffer.Go(record);
    const std::string bytes = RecordBytes(printline::Read(buffer));
    stalls = 0;
    bool restart = false;
    for (size_t i = 0; i < bytes.size() && !restart;) {
      if (stalls > 0 && !Ready(port)) {
        ++stalls;
        const int now = printing::SecondOfDay(clock);
        if (now - lastReady > kStallSeconds) {
          clock.Sleep(5);
          record = 1;
          lastReady = now;
          restart = true;
        } else {
          clock.Sleep(5);
        }
        continue;
      }
      if (printing::SendOneByte(port, bytes[i], clock)) {
        ++i;
      } else {
        ++stalls;
      }
    }
    if (!restart) ++record;
  }
}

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
