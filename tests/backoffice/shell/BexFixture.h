#pragma once
// A fresh copy of the demo installation per test for the back office's start-up, with
// the machine's adapters laid out like the kernel's network-class folder.
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backoffice/app/App.h"
#include "tests/support/DbfImage.h"
#include "tests/support/TempDir.h"

class BexInstallation {
 public:
  // extraConf: further station configuration lines.
  explicit BexInstallation(const std::string& extraConf = "");
  ~BexInstallation();

  // Local path of a Windows path on drive Y:.
  std::string Local(const std::string& windowsPath) const;
  void Write(const std::string& windowsPath, const std::string& bytes) const;
  void Remove(const std::string& windowsPath) const;
  std::string Read(const std::string& windowsPath) const;
  // Adapters by address ("02:00:00:00:00:02"), in index order, each with a device.
  void SetAdapters(const std::vector<std::string>& addresses) const;

  // A start-up on this installation (state afresh), the main window not run.
  void Start(bex::CBexApp& app) const;
  // A fresh headless screen (empty script, clock at 0) drawing with the installation's
  // back-office skins.
  void UseScreen() const;
  // A program of the build ("bex", "KUV") copied into the program folder.
  void InstallProgram(const std::string& program) const;
  // The installed program run in the program folder on this configuration, killed after
  // two minutes; its exit status (-1 when it did not exit), its standard error in *err.
  int RunProgram(const std::string& program, std::string* err = nullptr) const;
  // Every file below the installation with its bytes.
  std::vector<std::pair<std::string, std::string>> Snapshot() const;

  const std::string& root() const { return dir_.path(); }
  std::string conf() const { return dir_.path() + "/station.conf"; }
  std::string sysfs() const { return dir_.path() + "/sysfs"; }
  std::string program() const { return dir_.path() + "/program/"; }

 private:
  TempDir dir_;
};

// A test of the back office's screens on a fresh demo installation, started, with its
// skins on the headless screen.
class BexScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  BexInstallation inst_{"station = 1\n"};
  bex::CBexApp app_;
};

// renewal.kuv of the run folder: its layout as installed, and its local file whatever
// the case of its name on disk.
inline constexpr const char* kRunFolder = "Y:\\zovur\\run";
inline constexpr const char* kRenewalPath = "Y:\\zovur\\run\\renewal.kuv";
DbfImage RenewalTable();
std::string RenewalFile(const BexInstallation& inst);

// The settings tables' layouts, for tests that write their own.
DbfImage StationTable();
DbfImage ParamTable();
DbfImage ShopTable();
DbfImage SourceTable();

// The layout table showbex.kuv as installed, for tests that write their own pages.
DbfImage LayoutTable();

// The clock of a headless script: the script's time from a fixed moment.
std::time_t ScriptClock();
// The pixels of a rectangle of the headless screen.
std::vector<std::uint32_t> ScreenArea(int x0, int y0, int x1, int y1);
