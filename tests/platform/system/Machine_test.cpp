/*
 * Tests the two machine actions that the station configuration gates. ShutdownMachine runs a
 * non-empty configured shutdown command and reports notConfigured, started or failed.
 * SetSystemClock returns disabled unless set_clock is switched on, and rejects bad times. Each
 * test swaps the configuration with StationConfig::LoadText, and TearDown loads empty text so no
 * shutdown command or clock setting carries into later tests.
 */
#include "platform/system/Machine.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/system/StationConfig.h"
#include "tests/support/TempDir.h"

namespace {

class MachineTest : public ::testing::Test {
 protected:
  void TearDown() override { StationConfig::LoadText(""); }
  TempDir dir_;
};

TEST_F(MachineTest, ShutdownRunsOnlyTheConfiguredCommand) {
  std::string mark = dir_ / "powered-off";
  StationConfig::LoadText("");
  EXPECT_EQ(ShutdownMachine(), ShutdownResult::notConfigured);
  // A key whose value is blank counts the same as a missing key, and no command runs, so the
  // marker file must still be absent.
  StationConfig::LoadText("shutdown = \n");
  EXPECT_EQ(ShutdownMachine(), ShutdownResult::notConfigured);
  EXPECT_FALSE(std::ifstream(mark).good());

  StationConfig::LoadText("shutdown = touch '" + mark + "'\n");
  EXPECT_EQ(ShutdownMachine(), ShutdownResult::started);
  EXPECT_TRUE(std::ifstream(mark).good());

  // A command that exits non-zero reports failed, so the command's exit status is checked.
  StationConfig::LoadText("shutdown = exit 1\n");
  EXPECT_EQ(ShutdownMachine(), ShutdownResult::failed);
}

// The clock itself is never set here; only the gate and the refusals are tested.
TEST_F(MachineTest, ClockIsLeftAloneUnlessEnabled) {
  // Once set_clock is on ("on", "yes" and "1" all enable it), a full second of nanoseconds,
  // negative seconds or negative nanoseconds are each reported as failed.
  struct Case {
    const char* conf;
    long long seconds;
    long nanoseconds;
    ClockResult want;
  } cases[] = {
      {"", 1700000000, 0, ClockResult::disabled},
      {"set_clock = off\n", 1700000000, 0, ClockResult::disabled},
      {"set_clock = on\n", 1700000000, 1000000000L, ClockResult::failed},
      {"set_clock = yes\n", -1, 0, ClockResult::failed},
      {"set_clock = 1\n", 1700000000, -5, ClockResult::failed},
  };
  for (const Case& c : cases) {
    StationConfig::LoadText(c.conf);
    EXPECT_EQ(SetSystemClock(c.seconds, c.nanoseconds), c.want) << c.conf;
  }
  StationConfig::LoadText("");
  EXPECT_FALSE(ClockSettingEnabled());
  StationConfig::LoadText("set_clock = on\n");
  EXPECT_TRUE(ClockSettingEnabled());
}

}  // namespace
