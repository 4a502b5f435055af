/*
 * Checks the station's serial port on a pseudo-terminal: the fixture maps COM3 to the pty's slave
 * in the station configuration, and each test opens it by name and looks at line settings, the
 * bytes that cross, timed and gathered reads, purging, modem lines, exclusive holding and moves.
 * Ports that fail to open must refuse every later call with -1 or false. The caller-id port list
 * is derived from configuration alone, and a last test sets a pty's modem lines through its
 * line-state file to see status reports and CTS flow.
 */
#include "platform/device/SerialPort.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/system/StationConfig.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

class SerialPortTest : public ::testing::Test {
 protected:
  // Every test needs a slave path; TearDown empties the configuration again so no later test finds
  // COM3 mapped.
  void SetUp() override {
    ASSERT_FALSE(pty_.slave().empty());
    StationConfig::LoadText("port.COM3 = " + pty_.slave() + "\n");
  }
  void TearDown() override { StationConfig::LoadText(""); }
  Pty pty_;
};

TEST_F(SerialPortTest, OpensWithRateEightNoneOneAndCtsFlow) {
  struct Case {
    int baud;
    speed_t speed;
  } cases[] = {{9600, B9600}, {19200, B19200}};
  for (const Case& c : cases) {
    SerialPort port;
    ASSERT_TRUE(port.Open("COM3", c.baud)) << c.baud;
    // The settings are read back from the pty, so the checks see what Open applied to the device.
    struct termios t = pty_.Settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.baud;
    EXPECT_EQ(t.c_cflag & CSIZE, (tcflag_t)CS8);
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | INPCK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);  // bytes go out untouched: no CR added to LF
    EXPECT_EQ(port.device(), pty_.slave());
  }
}

TEST_F(SerialPortTest, BytesArriveUnchanged) {
  SerialPort port;
  ASSERT_TRUE(port.Open("com3", 19200));  // names ignore case
  std::string bytes = "\x1b@line\n\r\x00\xff\x1d!\x11 \xbd\xe1\xd5\xca";  // printer codes and GBK
  bytes += std::string(1, '\0');
  // The second argument is the write's time limit; a return of the full size means every byte was
  // taken.
  ASSERT_EQ(port.Write(bytes, 2500), (int)bytes.size());
  EXPECT_EQ(pty_.Receive(bytes.size()), bytes);
}

TEST_F(SerialPortTest, ReadsWhatArrivesAndTimesOutOnSilence) {
  SerialPort port;
  ASSERT_TRUE(port.Open("COM3", 9600));
  char buf[256] = {};
  // Read's third argument is the time limit; with nothing sent it gives 0, not -1.
  EXPECT_EQ(port.Read(buf, sizeof buf, 30), 0);  // nothing sent

  pty_.Send("at#cid=1\r\r\nOK\r\n");
  int n = port.Read(buf, 250, 2500, 100);  // gathers until a silence
  // The 15 bytes are "at#cid=1" (8), CR CR LF (3), "OK" (2) and CR LF (2), all returned by one
  // call since the silence came only after the last.
  ASSERT_EQ(n, 15);
  EXPECT_EQ(std::string(buf, n), "at#cid=1\r\r\nOK\r\n");

  pty_.Send("0123456789");
  EXPECT_EQ(port.Read(buf, 4, 2500, 100), 4);  // never more than asked
  // The 6 bytes the capped read left stay queued for this one.
  EXPECT_EQ(port.Read(buf, 250, 2500, 100), 6);
  EXPECT_EQ(std::string(buf, 6), "456789");
}

TEST_F(SerialPortTest, PurgeDropsWaitingInput) {
  SerialPort port;
  ASSERT_TRUE(port.Open("COM3", 9600));
  pty_.Send("stale");
  char buf[16];
  // One byte read shows the rest has reached the port's queue too.
  ASSERT_EQ(port.Read(buf, 1, 5000), 1);
  // Purge discards what is queued, so the short read then times out with 0, while data sent
  // afterwards still arrives.
  EXPECT_TRUE(port.Purge());
  EXPECT_EQ(port.Read(buf, sizeof buf, 30), 0);
  pty_.Send("fresh");
  EXPECT_EQ(port.Read(buf, sizeof buf, 2500, 100), 5);
}

TEST_F(SerialPortTest, WriteStopsAtTimeOutWhenNobodyTakesBytes) {
  SerialPort port;
  ASSERT_TRUE(port.Open("COM3", 19200));
  std::string lots(4 << 20, 'x');  // far more than the line can buffer
  // With nothing reading the other end, the write gives up at its 100 limit and returns how much
  // went out, not -1.
  int n = port.Write(lots, 100);
  EXPECT_GE(n, 0);
  EXPECT_LT(n, (int)lots.size());
}

TEST_F(SerialPortTest, PseudoTerminalAnswersReady) {
  SerialPort port;
  ASSERT_TRUE(port.Open("COM3", 9600));
  unsigned lines = 0;
  ASSERT_TRUE(port.ModemStatus(&lines));
  // Both the named mask and its numeric value are checked.
  EXPECT_EQ(lines, (unsigned)modemReady);
  EXPECT_EQ(lines, 0x30u);
}

TEST_F(SerialPortTest, VanishedOtherEndFailsReads) {
  SerialPort port;
  ASSERT_TRUE(port.Open("COM3", 9600));
  pty_.CloseMaster();
  char buf[16];
  // A closed other end makes Read fail with -1, unlike silence, which gives 0.
  EXPECT_EQ(port.Read(buf, sizeof buf, 2500), -1);
}

TEST_F(SerialPortTest, HeldExclusively) {
  SerialPort first;
  ASSERT_TRUE(first.Open("COM3", 9600));
  SerialPort second;
  EXPECT_FALSE(second.Open("COM3", 9600));
  EXPECT_FALSE(second.valid());
  // Another process is refused as well, and the holder keeps working.
  EXPECT_EQ(RunInChild([] {
              SerialPort other;
              return other.Open("COM3", 9600) ? 1 : 0;
            }),
            0);
  EXPECT_EQ(first.Write("still here", 2500), 10);
  EXPECT_EQ(pty_.Receive(10), "still here");
  // Once the holder closes, the refused object can open the device, here at another rate.
  first.Close();
  EXPECT_TRUE(second.Open("COM3", 19200));
}

TEST_F(SerialPortTest, MovedPortKeepsTheDevice) {
  SerialPort a;
  ASSERT_TRUE(a.Open("COM3", 9600));
  SerialPort b(std::move(a));
  // Moving out leaves the source invalid; move assignment into an array slot keeps the open device
  // working.
  EXPECT_FALSE(a.valid());
  ASSERT_TRUE(b.valid());
  SerialPort slots[2];
  slots[1] = std::move(b);
  EXPECT_EQ(slots[1].Write("x", 2500), 1);
  EXPECT_EQ(pty_.Receive(1), "x");
}

TEST(SerialPortFailures, UnusablePortsAreInvalid) {
  TempDir dir;
  WriteTextFile(dir / "plain", "not a port");
  StationConfig::LoadText("port.COM1 = /nonexistent/ttyS9\nport.COM2 = " + (dir / "plain") + "\nport.COM4 = \n");
  struct Case {
    const char* name;
    int baud;
  } cases[] = {
      {"COM1", 9600},   // missing device
      {"COM2", 9600},   // not a serial device
      {"COM4", 9600},   // configured empty
      {"COM7", 19200},  // not configured
      {"", 9600},
  };
  for (const Case& c : cases) {
    SerialPort port;
    EXPECT_FALSE(port.Open(c.name, c.baud)) << c.name;
    EXPECT_FALSE(port.valid()) << c.name;
    char buf[4];
    // lines starts at 99 so the check below shows that a failed ModemStatus still clears it to 0.
    unsigned lines = 99;
    EXPECT_EQ(port.Write("x", 10), -1) << c.name;
    EXPECT_EQ(port.Read(buf, sizeof buf, 10), -1) << c.name;
    EXPECT_FALSE(port.ModemStatus(&lines)) << c.name;
    EXPECT_EQ(lines, 0u) << c.name;
    EXPECT_FALSE(port.Purge()) << c.name;
  }
  StationConfig::LoadText("");
}

TEST(SerialPortFailures, UnknownRateRefused) {
  Pty pty;
  StationConfig::LoadText("port.COM3 = " + pty.slave() + "\n");
  SerialPort port;
  // A rate outside the supported ones fails Open.
  EXPECT_FALSE(port.Open("COM3", 12345));
  EXPECT_TRUE(port.Open("COM3", 9600));  // the refusal left the device free
  StationConfig::LoadText("");
}

TEST(CallerIdPorts, OnlyListedPortsAndOnlyWhenSwitchedOn) {
  struct Case {
    const char* conf;
    std::vector<std::string> want;
  } cases[] = {
      {"", {}},
      {"callerid.ports = COM4 COM5\n", {}},  // not switched on
      {"callerid = off\ncallerid.ports = COM4\n", {}},
      {"callerid = on\n", {}},  // on, but no port listed: nothing is probed
      {"callerid = on\ncallerid.ports = COM5, COM4;COM6\tcom5\n", {"COM5", "COM4", "COM6"}},
  };
  for (const Case& c : cases) {
    StationConfig::LoadText(c.conf);
    // Listed ports count only with "callerid = on"; names split on spaces, commas, semicolons and
    // tabs, keep first-seen order, and a repeat in another case (com5) is dropped.
    EXPECT_EQ(CallerIdProbePorts(), c.want) << c.conf;
  }
  StationConfig::LoadText("");
}

}  // namespace

// A pseudo-terminal behind a link: its line-state file stands in for a printer's lines.
TEST(SerialPortLines, LineStateFileAndClosedOtherEnd) {
  Pty pty;
  ASSERT_FALSE(pty.slave().empty());
  TempDir dir;
  const std::string link = dir / "COM1";
  ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
  StationConfig::LoadText("port.COM1 = " + link + "\n");
  SerialPort port;
  ASSERT_TRUE(port.Open("COM1", 19200));
  struct Case {
    unsigned set;
    bool failing;
    bool readable;
    unsigned read;
  } cases[] = {
      {modemCts | modemDsr, false, true, modemReady},
      {modemCts, false, true, modemCts},
      {modemCts | modemDsr | modemRing, false, true, modemCts | modemDsr | modemRing},
      {modemCts | modemDsr | modemCarrier, false, true, modemCts | modemDsr | modemCarrier},
      {0, true, false, 0},  // a pulled adapter: the status call fails
  };
  for (const Case& c : cases) {
    // Each case sets the lines through the link's state file; "failing" makes the status call
    // itself fail, and then lines is not checked.
    ASSERT_TRUE(SetPtyModemLines(link, c.set, c.failing));
    unsigned lines = 99;
    EXPECT_EQ(port.ModemStatus(&lines), c.readable) << c.set;
    if (c.readable) {
      EXPECT_EQ(lines, c.read) << c.set;
    }
  }
  // CTS off holds the bytes back as flow control does; on again, they go.
  ASSERT_TRUE(SetPtyModemLines(link, modemDsr));
  // With CTS off, the 100 limit runs out with 0 bytes sent rather than an error.
  EXPECT_EQ(port.Write("ab", 100), 0);
  // Clearing the state file puts the lines back to ready, as the status check after the write
  // shows.
  ClearPtyModemLines(link);
  EXPECT_EQ(port.Write("ab", 1000), 2);
  EXPECT_EQ(pty.Receive(2), "ab");
  unsigned lines = 0;
  ASSERT_TRUE(port.ModemStatus(&lines));
  EXPECT_EQ(lines, (unsigned)modemReady);
  pty.CloseMaster();  // the printer's end has gone
  // With the far end gone, ModemStatus still succeeds but reports no line at all, where Read
  // fails.
  ASSERT_TRUE(port.ModemStatus(&lines));
  EXPECT_EQ(lines, 0u);
  StationConfig::LoadText("");
}
