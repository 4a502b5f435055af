// The caller-ID thread: looks for a caller-ID modem on the ports the station
// configuration lists, then keeps the port and waits. It is off unless configured.
#include <thread>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/shell/Threads.h"
#include "platform/device/DeviceName.h"
#include "platform/device/SerialPort.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

std::atomic<int> cid_count{0};
std::atomic<int> cid_found{0};
SharedText cid_number;
SharedText cid_namc;
SharedText cid_name;

namespace {

// The ports this station prints on: the bill port and its printsvr.KUV printer ports.
// The probe never writes to them, whatever the configuration lists.
std::vector<std::string> OwnPorts() {
  std::vector<std::string> own;
  const std::string bill = TrimAscii(billport.Get());
  if (!bill.empty()) own.push_back(bill);
  CMemDbf cursor;
  cursor.Attach(&images.printsvr);
  const std::string station = fieldtext::Trim(station_no.Get());
  for (cursor.GoTop(); !cursor.IsEof(); cursor.Skip(1)) {
    if (fieldtext::Trim(cursor.GetString("ps_no")) != station || station.empty()) continue;
    const std::string port = cursor.GetString("ps_port");
    if (!port.empty()) own.push_back(port);
  }
  return own;
}

bool IsOwnPort(const std::vector<std::string>& own, const std::string& name) {
  for (const std::string& p : own)
    if (EqualNoCaseAscii(p, name)) return true;
  // Two names for one device count as one port.
  const std::string device = SerialDevicePath(name);
  for (const std::string& p : own)
    if (!device.empty() && SerialDevicePath(p) == device) return true;
  return false;
}

}  // namespace

bool ProbeCallerIdModem(SerialPort& port) {
  port.Purge();
  const std::string probe = "at#cid=1\r";
  if (port.Write(probe, 2500) != static_cast<int>(probe.size())) return false;
  char reply[256] = {};
  const int got = port.Read(reply, 250, 2500, 100);
  if (got < 4) return false;
  return reply[got - 4] == 'O' && reply[got - 3] == 'K';
}

std::string FindCallerIdModem(const std::vector<std::string>& ports, SerialPort* modem) {
  std::atomic<bool>& stop = BackgroundThreadsStop();
  const std::vector<std::string> own = OwnPorts();
  for (const std::string& name : ports) {
    if (stop.load()) break;
    if (IsOwnPort(own, name)) continue;
    // SerialPort holds its device exclusively.
    if (!modem->Open(name, 9600)) continue;
    if (ProbeCallerIdModem(*modem)) return name;
    modem->Close();
  }
  return "";
}

unsigned CallerIdThread(void*) {
  std::atomic<bool>& stop = BackgroundThreadsStop();
  const std::vector<std::string> ports = CallerIdProbePorts();
  if (ports.empty()) return 0;  // the probe is off, or no port is listed

  if (CProc::LoadFileImage(&images.telphone, system_dir + "\\telphone.KUV", 1) != 0) return 0;
  CMemFile members;
  if (CProc::LoadFileImage(&members, system_dir + "\\leaguer.KUV", 1) != 0) return 0;

  SerialPort modem;
  if (FindCallerIdModem(ports, &modem).empty()) return 0;

  CMemDbf phones, leaguers;
  phones.Attach(&images.telphone);
  leaguers.Attach(&members);
  // Reading caller-ID messages has no enabling switch yet: the port stays held.
  while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
