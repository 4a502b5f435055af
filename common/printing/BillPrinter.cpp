/*
 * Turns each print-line record into printer bytes with RecordBytes and pushes them to the port
 * with SendSome, checking PrinterReady before each record. Stall timing uses SecondOfDay from the
 * clock seam, and the buffer is zapped only once every record is out.
 */
#include "common/printing/BillPrinter.h"

#include "common/core/TableImage.h"
#include "common/printing/PrintClock.h"
#include "common/printing/PrintLine.h"
#include "platform/device/SerialPort.h"
#include "storage/MemDbf.h"

namespace printing {

namespace {

constexpr int kStallSeconds = 15;

// A record's bytes: a feed (and a cut when the size is negative) or a line of text in its
// size, trailing blanks dropped.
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

std::string PrinterErrorFill(const std::string& portName) { return "|PCOM|端口:" + portName + "|"; }

int BillPortBaud(int configured) { return configured == 9600 ? 9600 : 19200; }

bool OpenBillPort(SerialPort& port, const std::string& name, int configured) {
  return port.valid() || port.Open(name, BillPortBaud(configured));
}

void PrintBuffer(SerialPort& port, TableImage& image, const BillPrinterPrompts& prompts) {
  if (!port.valid()) {
    prompts.message(kBillPortFailed);
    return;
  }
  PrintClock& clock = Clock();
  CMemDbf buffer;
  buffer.Attach(&image);
  // Records are numbered from 1, which is also where every restart goes back to.
  int record = 1;
  int lastReady = 0;
  int stalls = 0;
  for (;;) {
    // Top of a record: wait for the printer; more than 15 s without it asks the operator.
    for (;;) {
      const int now = SecondOfDay(clock);
      // The second-of-day count falls to 0 at midnight. Re-basing in the first 5 seconds keeps now
      // - lastReady from going negative and never reaching the limit; for example, lastReady 86395
      // and now 2 become lastReady 2.
      if (now < 5) lastReady = now;
      if (PrinterReady(port)) {
        lastReady = now;
        break;
      }
      ++stalls;
      // Example: ready at 100 and still not ready at 116 asks the operator. A retry restarts from
      // record 1 but keeps the old lastReady.
      if (now - lastReady > kStallSeconds) {
        if (prompts.printer_error() == 0) return;
        record = 1;
        stalls = 0;
      }
      clock.Sleep(5);
    }
    // Refresh gives the record count. Once record passes it, everything has been sent; an empty
    // buffer is zapped as soon as the printer is ready.
    if (record > buffer.Refresh()) {
      buffer.Zap();
      return;
    }
    buffer.Go(record);
    const std::string bytes = RecordBytes(printline::Read(buffer));
    stalls = 0;
    bool restart = false;
    // With stalls at 0 the first send goes without checking the lines. After a send that took
    // nothing, each step waits for ready, and more than 15 s since lastReady restarts the
    // document.
    for (size_t i = 0; i < bytes.size() && !restart;) {
      if (stalls > 0 && !PrinterReady(port)) {
        ++stalls;
        const int now = SecondOfDay(clock);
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
      if (const size_t sent = SendSome(port, bytes.data() + i, bytes.size() - i, clock)) {
        i += sent;
      } else {
        ++stalls;
      }
    }
    if (!restart) ++record;
  }
}

}  // namespace printing
