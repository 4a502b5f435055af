#pragma once
// A running station and a back office on the demo shop, both real headless programs
// playing scripts (KUV's kuv.txt, bex's bex.txt), the station's freshtime 2.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backoffice/app/App.h"
#include "platform/ui/Kit.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/Process.h"

namespace stationtest {

class OfficeBesideStation : public ::testing::Test {
 protected:
  void SetUp() override;
  // One office step: bex plays the script to its end; its exit status.
  int Office(const std::string& script);
  // Waits (real time) for the file the station's script makes.
  static bool WaitFor(const std::string& path);
  // KUV started on the script; the caller waits for it.
  std::unique_ptr<ChildProcess> StartStation(const std::string& script);
  static std::string ClickAt(const CPoint& p);

  BexInstallation inst_{"station = 1\nscript = kuv.txt\nbex.script = bex.txt\n"};
  bex::CBexApp app_;
};

}  // namespace stationtest
