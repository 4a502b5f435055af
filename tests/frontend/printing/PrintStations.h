#pragma once
// What the print monitor's tests share: the spoolers' rows of Pstatus.KUV, the port
// records of the printsvr.KUV image, and a stand-in printer on a pseudo-terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "platform/device/SerialPort.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/support/Pty.h"

// A field of spooler no's row in Pstatus.KUV.
inline std::string StatusField(const std::string& no, const char* field) {
  CDbf t;
  if (t.Open(run_path + "\\Pstatus.KUV") != 0) return "<not opened>";
  t.GoTop();
  if (t.Locate("no", '=', no) != 0) return "<none>";
  return t.GetString(field);
}

inline void SetStatus(const std::string& no, const char* field, const std::string& value) {
  CDbf t;
  ASSERT_EQ(t.Open(run_path + "\\Pstatus.KUV"), 0);
  t.GoTop();
  ASSERT_EQ(t.Locate("no", '=', no), 0) << no;
  t.SetString(field, value);
}

// A field of spooler no's port record in the printsvr.KUV image.
inline std::string PortField(const std::string& no, const char* field) {
  CMemDbf t;
  t.Attach(&images.printsvr);
  t.GoTop();
  if (t.Locate("no", '=', no) != 0) return "<none>";
  return t.GetString(field);
}

inline void EditPort(const std::string& no, const char* field, const std::string& value) {
  CMemDbf t;
  t.Attach(&images.printsvr);
  t.GoTop();
  ASSERT_EQ(t.Locate("no", '=', no), 0) << no;
  t.SetString(field, value);
}

// A printer on a pseudo-terminal linked at root/name: keeps what its port sent.
class StandInPrinter {
 public:
  StandInPrinter(const std::string& root, const std::string& name) : link(root + "/" + name) {
    if (pty_.slave().empty() || ::symlink(pty_.slave().c_str(), link.c_str()) != 0) return;
    reader_ = std::thread([this] {
      while (reading_) {
        struct pollfd p = {pty_.master(), POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(pty_.master(), buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buf, static_cast<size_t>(n));
      }
    });
  }
  ~StandInPrinter() {
    reading_ = false;
    if (reader_.joinable()) reader_.join();
  }
  StandInPrinter(const StandInPrinter&) = delete;
  StandInPrinter& operator=(const StandInPrinter&) = delete;

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // What the port sent once it holds text, or after five seconds: bytes a spooler has
  // written may still lie in the terminal for the reader thread to take.
  std::string Received(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      std::string got = Received();
      if (got.find(text) != std::string::npos) return got;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Received();
  }
  // The printer stops answering: its ready lines drop.
  void Stop() { SetPtyModemLines(link, modemDsr); }

  const std::string link;

 private:
  Pty pty_;
  std::thread reader_;
  std::atomic<bool> reading_{true};
  std::mutex mutex_;
  std::string received_;
};
