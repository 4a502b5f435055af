// Not in the gate: plays a script file (KUV_PROBE_SCRIPT) on a fresh day rig, one run per
// "---" section, and copies the screen shots to KUV_PROBE_OUT.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/day/DayRig.h"
#include "tests/support/TempDir.h"

TEST(DayProbe, Play) {
  const char* script = std::getenv("KUV_PROBE_SCRIPT");
  const char* out = std::getenv("KUV_PROBE_OUT");
  if (script == nullptr || out == nullptr) GTEST_SKIP();
  day::DayRig rig;
  // Feature flags to switch on first (KUV_PROBE_FLAGS="rf10 single").
  if (const char* flags = std::getenv("KUV_PROBE_FLAGS")) {
    std::istringstream names(flags);
    for (std::string name; names >> name;) WriteTextFile(rig.root() + "/zovur/flags/" + name + ".bat", "");
  }
  // A kept shop's files to start from (KUV_PROBE_FROM=DIR holding zovur/).
  if (const char* from = std::getenv("KUV_PROBE_FROM")) rig.StartFrom(from);
  const pid_t sp1 = rig.StartSpoolers("0001"), sp2 = rig.StartSpoolers("0002");
  std::istringstream all(ReadTextFile(script));
  std::string line, part, station = "0002", killAt;
  int n = 0;
  auto run = [&] {
    if (part.empty()) return;
    // "--- 0001 kill=N": the run killed just before its N-th change to disk.
    std::vector<std::string> env;
    if (!killAt.empty()) env.push_back("KUV_WRITE_KILL_AT=" + killAt);
    std::printf("probe: run %d on %s: %d\n", n, station.c_str(),
                day::DayRig::Wait(rig.StartStation(station, part, "p" + std::to_string(n), env), 120000));
    ++n;
    part.clear();
  };
  while (std::getline(all, line)) {
    if (line.rfind("---", 0) == 0) {
      run();
      station = line.size() > 4 ? line.substr(4, 4) : "0002";
      const size_t kill = line.find("kill=");
      killAt = kill == std::string::npos ? "" : line.substr(kill + 5);
      continue;
    }
    part += line + "\n";
  }
  run();
  kill(sp1, SIGKILL);
  kill(sp2, SIGKILL);
  day::DayRig::Wait(sp1, 5000);
  day::DayRig::Wait(sp2, 5000);
  namespace fs = std::filesystem;
  for (const auto& f : fs::directory_iterator(rig.root() + "/program"))
    if (f.path().extension() == ".png") fs::copy_file(f.path(), std::string(out) + "/" + f.path().filename().string(), fs::copy_options::overwrite_existing);
  for (const auto& f : fs::directory_iterator(rig.root()))
    if (f.path().filename().string().rfind("out-", 0) == 0) std::printf("%s:\n%s\n", f.path().filename().c_str(), ReadTextFile(f.path().string()).c_str());
  if (std::getenv("KUV_PROBE_KEEP")) fs::copy(rig.root() + "/zovur", std::string(out) + "/zovur", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}
