#pragma once
// One kitchen printer port's spooler: claims job files of its printer numbers (and of
// backup numbers whose own spooler is silent) against the other stations through
// Pstatus.KUV, prints them and keeps its status row. PrintSpoolThread runs one forever;
// tests run passes of it on a virtual clock.
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/printing/SpoolRender.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

class CProc;
class SerialPort;
class TableImage;

namespace spool {

class Spooler {
 public:
  // slot: the port's slot, named in the day log when the status row is missing.
  Spooler(SerialPort& port, std::string spoolerNo, int slot = 0);
  ~Spooler();
  // Settings, day log, the own status row (the status table tried every second until it
  // opens) and its first heartbeat, then glyphs; false while the row is missing (logged
  // "查找不到"; the thread tries again 5 s later).
  bool Start();
  // One pass of the main loop.
  void Pass();
  bool holding() const { return idle_ == 0; }
  const std::string& held_path() const { return jobPath_; }

  static constexpr int kLiveSeconds = 120;  // a heartbeat this far away is a silent spooler
  // A spooler covers backup numbers only once it has run this long: the spoolers started
  // beside it have beaten by then, so a stale row of one just starting is not silence.
  static constexpr int kBackupSettleMs = 5000;

 private:
  bool OpenStatus();
  void WriteOwn(const char* field, const std::string& value);
  void ReadSettings();
  bool FindOwnRow();
  void Heartbeat(int second);
  void FollowDay();
  void BlankMonitorTexts();
  void Mark(const std::string& mark);
  bool Search(const std::string& number);
  void SearchList(std::string* list, bool backup);
  bool ServedByLiveSpooler(const std::string& number, int second);
  bool HeldByLiveSpooler(const std::string& path, int second);
  void PrintNextLine();
  bool SendBytes(const std::string& bytes, bool jobLine, int64_t* longestStallMs = nullptr);
  void EndJob();
  void HandBack();
  void Release();
  void CloseJob();
  void Log(const std::string& line);
  void HandBackLeftOver();
  static void MarkForReprint(const std::string& path);

  SerialPort& port_;
  std::string no_;
  int slot_ = 0;
  bool settingsRead_ = false;
  std::string served_, backup_;
  int retry_ = 5;
  Settings settings_;
  std::unique_ptr<Renderer> renderer_;
  CDbf status_;
  int ownRecord_ = 0;
  int idle_ = 1;
  int lastReady_ = 0;
  int notReady_ = 0;
  int lastSearch_ = -100;
  std::string lastOpened_;
  CDbf jobFile_;
  std::string jobPath_;
  TableImage* jobImage_ = nullptr;
  std::unique_ptr<TableImage> ownedImage_;
  CMemDbf job_;
  std::string logPath_;
  int logDay_ = 0;  // yyyymmdd of the local day logPath_ is for
  int64_t startedMs_ = 0;
};

}  // namespace spool
