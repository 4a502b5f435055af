#include "platform/device/ParallelPort.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "platform/system/StationConfig.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

class ParallelPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A plain file stands in for the printer device.
    WriteTextFile(dir_ / "lp0", "");
    StationConfig::LoadText("port.LPT1 = " + (dir_ / "lp0") + "\n");
  }
  void TearDown() override { StationConfig::LoadText(""); }
  TempDir dir_;
};

TEST_F(ParallelPortTest, WritesReachTheDeviceAsTheyAre) {
  ParallelPort lpt;
  ASSERT_TRUE(lpt.Open("Lpt1"));  // as the printing code spells it
  std::string page = "\x1b@\xbd\xe1\xd5\xca\xb5\xa5\r\n";
  EXPECT_EQ(lpt.Write(page), (int)page.size());
  EXPECT_EQ(lpt.Write("\x0c", 1), 1);
  lpt.Close();
  ASSERT_TRUE(lpt.Open("LPT1"));
  EXPECT_EQ(lpt.Write("second\r\n"), 8);
  lpt.Close();
  EXPECT_EQ(ReadTextFile(dir_ / "lp0"), page + "\x0c" + "second\r\n");
}

TEST_F(ParallelPortTest, HeldExclusively) {
  ParallelPort first;
  ASSERT_TRUE(first.Open("Lpt1"));
  ParallelPort second;
  EXPECT_FALSE(second.Open("Lpt1"));
  EXPECT_EQ(RunInChild([] {
              ParallelPort other;
              return other.Open("Lpt1") ? 1 : 0;
            }),
            0);
  first.Close();
  EXPECT_TRUE(second.Open("Lpt1"));
}

TEST_F(ParallelPortTest, UnusablePortsAreInvalid) {
  struct Case {
    std::string conf;
    const char* name;
  } cases[] = {
      {"port.LPT1 = " + (dir_ / "missing"), "Lpt1"},  // the device must exist
      {"", "Lpt1"},                                   // not configured
      {"port.LPT1 = " + (dir_ / "lp0"), "Lpt2"},
  };
  for (const Case& c : cases) {
    StationConfig::LoadText(c.conf);
    ParallelPort lpt;
    EXPECT_FALSE(lpt.Open(c.name)) << c.conf;
    EXPECT_FALSE(lpt.valid());
    EXPECT_EQ(lpt.Write("x"), -1);
  }
  EXPECT_FALSE(std::ifstream(dir_ / "missing").good());  // nothing was created
}

// A printer that stops taking bytes (a pipe nobody reads, once full) ends the write
// after the wait instead of holding the station.
TEST_F(ParallelPortTest, PrinterThatTakesNothingEndsTheWrite) {
  const std::string fifo = dir_ / "stalled";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  StationConfig::LoadText("port.LPT1 = " + fifo + "\n");
  ParallelPort lpt;
  ASSERT_TRUE(lpt.Open("Lpt1"));
  lpt.set_write_wait(50);
  const std::string page(1 << 20, 'x');
  const int written = lpt.Write(page);
  EXPECT_LT(written, static_cast<int>(page.size()));
  EXPECT_EQ(lpt.error(), ETIMEDOUT);
}

}  // namespace
