#pragma once
// The demo shop installed in a fresh folder, drive Y: mapped onto it, the folder values
// pointing into it and the room and thread state cleared: one station's view.
#include <string>
#include <thread>

#include "common/core/Proc.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

class ShopInstallation {
 public:
  ShopInstallation();
  ~ShopInstallation();

  // Local path of a Windows path on drive Y:.
  std::string Local(const std::string& windowsPath) const;
  bool Exists(const std::string& windowsPath) const;
  const std::string& root() const { return dir_.path(); }

 private:
  TempDir dir_;
};

// Another station on the same shop (station 0002, no table-lock thread of its own),
// forked when it is made: make it after the shop and before the test starts a thread.
// Lock answers its CProc::LockRoom result and keeps the claim until Unlock; Hold takes
// a table's header lock (every locked write of the table is then refused) until Release.
class OtherStation {
 public:
  OtherStation();
  int Lock(const std::string& room);
  void Unlock();
  bool Hold(const std::string& windowsPath);
  void Release();

 private:
  StationServer server_;
};

// Empties the installation's business day: no bill in the day logs, the bill counter at
// 00000, the rooms of the day's unpaid bills free. Every ShopInstallation starts so.
void EmptyBusinessDay(const std::string& root);

// The table-lock thread for the holder's lifetime, started as the program starts it
// (throws when the system refuses a thread); stopped and joined at the end. Fork other
// stations before making it.
class TableLockRunner {
 public:
  TableLockRunner();
  ~TableLockRunner();
  TableLockRunner(const TableLockRunner&) = delete;
  TableLockRunner& operator=(const TableLockRunner&) = delete;

 private:
  std::thread thread_;
};

// Clears the room, hold, counter and operator state this library shares.
void ResetRoomState();
// An operator with the right to open tables.
void LogInOperator(const std::string& userNo = "1001", const std::string& name = "张三");

// Reads one field of the record of readroom.KUV whose room_no is room.
std::string ReadroomField(const std::string& room, const std::string& field);
// Field values of every record of a table file, in order.
std::vector<std::string> Column(const std::string& windowsPath, const std::string& field, bool trim = true);

// Polls until pred holds; false when it has not within the limit (a safety net: the
// expected wait is milliseconds).
template <class Pred>
bool WaitFor(Pred pred, int limitMs = 20000);

#include <thread>
template <class Pred>
bool WaitFor(Pred pred, int limitMs) {
  for (int waited = 0; waited < limitMs; waited += 1) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}
