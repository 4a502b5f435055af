#pragma once
// The bill printer of a station, as both programs print on it: a print-line buffer sent
// record by record on the station's bill port, one byte at a time, restarted from the
// first line when the printer stalls. Each program opens its own port.
#include <functional>
#include <string>

class SerialPort;
class TableImage;

namespace printing {

// Shown when the bill port cannot be opened.
inline constexpr const char* kBillPortFailed = "结帐印机不能初始化!\n\n请先关闭打印机，\n重启主机后再开打印机!";
// The printer-error prompt: its text, and the fill naming the port.
inline constexpr const char* kPrinterErrorText = "印机错误!";
std::string PrinterErrorFill(const std::string& portName);

// The rate the bill port is opened at: 9600 only when so configured, else 19200.
int BillPortBaud(int configured);
// Opens the named bill port at the configured rate unless port is open already; whether
// it is open.
bool OpenBillPort(SerialPort& port, const std::string& name, int configured);

struct BillPrinterPrompts {
  std::function<void(const std::string& text)> message;
  // 1 retry, 0 give up.
  std::function<int()> printer_error;
};

// Prints the buffer from its first record on the open port and empties it once
// everything is out. A port that is not open shows kBillPortFailed and prints nothing.
// Before each record the printer must be ready; one not ready for more than 15 s asks
// printer_error: retry starts the document again, give up leaves the buffer filled. A
// printer that stalls inside a record for more than 15 s starts the document again.
void PrintBuffer(SerialPort& port, TableImage& buffer, const BillPrinterPrompts& prompts);

}  // namespace printing
