/*
 * Runs a station program and a back-office program side by side on one installation, each driven
 * by a script file written into the program folder. SetUp installs both programs and sets the
 * shop's freshtime to 2. Office runs bex once to its end, StartStation launches KUV as a child
 * process, and WaitFor polls for a file the station's script makes.
 */
#include "tests/backoffice/people/StationFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "storage/Dbf.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace stationtest {

void OfficeBesideStation::SetUp() {
  inst_.Start(app_);
  for (const char* program : {"bex", "KUV"}) inst_.InstallProgram(program);
  CDbf shop;
  ASSERT_EQ(shop.Open("Y:\\zovur\\work\\workshop.kuv"), 0);
  shop.GoTop();
  ASSERT_TRUE(shop.SetInt("freshtime", 2));
  shop.Close();
}

int OfficeBesideStation::Office(const std::string& script) {
  std::ofstream(inst_.program() + "bex.txt") << script;
  return inst_.RunProgram("bex");
}

bool OfficeBesideStation::WaitFor(const std::string& path) {
  // Polls every 100 ms at most 1200 times, giving up after about two minutes.
  for (int i = 0; i < 1200 && !fs::exists(path); ++i) usleep(100 * 1000);
  return fs::exists(path);
}

std::unique_ptr<ChildProcess> OfficeBesideStation::StartStation(const std::string& script) {
  const std::string dir = inst_.program();
  std::ofstream(dir + "kuv.txt") << script;
  // Set only around creating the child, so KUV inherits it while later steps in this process run
  // without it.
  setenv("KUV_CONF", inst_.conf().c_str(), 1);
  const std::string kuv = dir + "KUV";
  auto station = std::make_unique<ChildProcess>([dir, kuv] {
    // Returns 126 if the folder cannot be entered and 127 if execl returns, which it does only on
    // failure.
    if (chdir(dir.c_str()) != 0) return 126;
    execl(kuv.c_str(), "KUV", static_cast<char*>(nullptr));
    return 127;
  });
  unsetenv("KUV_CONF");
  return station;
}

std::string OfficeBesideStation::ClickAt(const CPoint& p) {
  // Example: p at (10, 20) gives "click 10 20\n", one script line.
  return "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

}  // namespace stationtest
