/*
 * Tests AdapterAddresses against fake /sys/class/net trees built in temporary folders, and then
 * against this machine; it also tests ConfiguredStationNumber against station config text. The
 * cases expect twelve uppercase hex digits with no colons. Hardware adapters come in
 * interface-index order, and virtual ones are used only when no hardware adapter is present. Each
 * address appears once.
 */
#include "platform/device/Adapters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/system/StationConfig.h"
#include "tests/support/TempDir.h"

namespace {

// Describes one adapter folder. The type value 772 appears on the loopback-style entries.
struct FakeAdapter {
  const char* name;
  const char* address;  // nullptr: no address file
  int index;
  int type;
  bool hardware;  // has a device link
};

// Lays out adapters the way /sys/class/net shows them.
void MakeSysfs(const TempDir& dir, const std::vector<FakeAdapter>& adapters) {
  // Each adapter gets address, ifindex and type files, plus a device folder only when it is marked
  // as hardware.
  for (const FakeAdapter& a : adapters) {
    std::string base = dir / a.name;
    if (a.address) WriteTextFile(base + "/address", std::string(a.address) + "\n");
    WriteTextFile(base + "/ifindex", std::to_string(a.index) + "\n");
    WriteTextFile(base + "/type", std::to_string(a.type) + "\n");
    if (a.hardware) mkdir((base + "/device").c_str(), 0755);
  }
}

TEST(AdapterAddresses, FromSysfs) {
  struct Case {
    const char* what;
    std::vector<FakeAdapter> adapters;
    std::vector<std::string> want;
  } cases[] = {
      {"one card", {{"lo", "00:00:00:00:00:00", 1, 772, false}, {"eth0", "00:e0:4c:68:12:ab", 2, 1, true}},
       {"00E04C6812AB"}},
      {"hardware in interface order, virtual ones left out",
       {{"wlan0", "a4:5e:60:01:02:03", 3, 1, true},
        {"docker0", "02:42:ac:11:00:01", 4, 1, false},
        {"enp3s0", "00:1b:21:aa:bb:cc", 2, 1, true},
        {"lo", "00:00:00:00:00:00", 1, 772, false}},
       {"001B21AABBCC", "A45E60010203"}},
      {"only virtual adapters (a container)",
       {{"eth0", "02:fc:00:00:00:01", 5, 1, false}, {"ifb0", "a6:51:a5:ce:94:09", 2, 1, false}},
       {"A651A5CE9409", "02FC00000001"}},
      {"same address twice (bonded cards) is listed once",
       {{"eth0", "00:11:22:33:44:55", 2, 1, true}, {"eth1", "00:11:22:33:44:55", 3, 1, true}},
       {"001122334455"}},
      {"unusable addresses skipped",
       {{"dummy0", "00:00:00:00:00:00", 2, 1, true},
        {"ib0", "80:00:00:48:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:3b:f1", 3, 32, true},
        {"tun0", "", 4, 65534, true},
        {"sit0", nullptr, 5, 776, true},
        {"lo2", "00:00:00:00:00:01", 6, 772, true},
        {"bad", "00:1g:22:33:44:55", 7, 1, true},
        {"eth0", "00:11:22:33:44:5f", 8, 1, true}},
       {"00112233445F"}},
      {"no adapters", {{"lo", "00:00:00:00:00:00", 1, 772, false}}, {}},
  };
  // A fresh folder for each case keeps one case's adapters out of the next.
  for (const Case& c : cases) {
    TempDir dir;
    MakeSysfs(dir, c.adapters);
    EXPECT_EQ(AdapterAddresses(dir.path()), c.want) << c.what;
  }
}

// A folder that does not exist gives an empty list, not an error.
TEST(AdapterAddresses, MissingFolderGivesNone) {
  EXPECT_TRUE(AdapterAddresses("/nonexistent/sys/class/net").empty());
}

// Passes without checking anything on a machine whose listing is empty.
TEST(AdapterAddresses, ThisMachineGivesWellFormedAddresses) {
  for (const std::string& a : AdapterAddresses()) {
    ASSERT_EQ(a.size(), 12u) << a;
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos) << a;
    EXPECT_NE(a, "000000000000");
  }
}

// Empty text means no forced number. The value keeps its leading zeros, and the config is cleared
// afterwards so later tests see no station.
TEST(StationNumber, ForcedOnlyWhenConfigured) {
  StationConfig::LoadText("");
  EXPECT_EQ(ConfiguredStationNumber(), "");
  StationConfig::LoadText("station = 0012\n");
  EXPECT_EQ(ConfiguredStationNumber(), "0012");
  StationConfig::LoadText("");
}

}  // namespace
