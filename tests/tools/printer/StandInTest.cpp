// The printer stand-in: the paper it makes of ESC/POS (each cut piece a picture in the
// build folder) and its pseudo-terminal end as a spooler's port meets it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Font.h"
#include "tests/support/TempDir.h"
#include "tools/printer/Paper.h"
#include "tools/printer/StandIn.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xD02020;

const std::string kEsc = "\x1b";
std::string Cut() { return kEsc + "i"; }
std::string Color(int c) { return kEsc + "r" + std::string(1, static_cast<char>(c)); }
std::string Size(int n) { return "\x1d!" + std::string(1, static_cast<char>(n)); }

// One ESC * stripe: mode 0 (single density) or 1 (double), columns of one byte each.
std::string Stripe(int mode, const std::string& columns) {
  const auto n = static_cast<unsigned>(columns.size());
  return kEsc + "*" + std::string(1, static_cast<char>(mode)) + static_cast<char>(n & 0xFF) +
         static_cast<char>(n >> 8) + columns;
}

int Count(const Canvas& c, std::uint32_t colour, int x0 = 0, int x1 = -1) {
  if (x1 < 0) x1 = c.Width();
  int n = 0;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = x0; x < x1; ++x) n += (c.Row(y)[x] & 0xFFFFFF) == colour;
  return n;
}

TEST(PaperTest, BitImagesLandWhereTheirColumnsSay) {
  struct Case {
    const char* what;
    std::string bytes;
    int black, red;  // dots expected in each colour
    int rightmost;   // last column with a dot + 1
  };
  const std::string full(10, '\xFF');  // 10 columns of 8 dots
  const Case cases[] = {
      {"double density: one dot per column bit", Stripe(1, full) + "\n" + Cut(), 80, 0, 10},
      {"single density: each column twice as wide", Stripe(0, full) + "\n" + Cut(), 160, 0, 20},
      {"ESC r 1 prints red until ESC r 0", Color(1) + Stripe(1, full) + Color(0) + Stripe(1, full) + "\n" + Cut(), 80, 80,
       20},
      {"top dot is the high bit", Stripe(1, std::string(1, '\x80')) + "\n" + Cut(), 1, 0, 1},
      {"a command split across reads still applies", Stripe(1, full).substr(0, 3) + "|" + Stripe(1, full).substr(3) + "\n" + Cut(), 80, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printer::Paper paper;
    const std::string& b = c.bytes;
    const size_t split = b.find('|');
    if (split == std::string::npos) {
      paper.Feed(b);
    } else {
      paper.Feed(b.substr(0, split));
      paper.Feed(b.substr(split + 1));
    }
    ASSERT_EQ(paper.pieces().size(), 1u);
    const Canvas& piece = paper.pieces()[0];
    EXPECT_EQ(Count(piece, kBlack), c.black);
    EXPECT_EQ(Count(piece, kRed), c.red);
    EXPECT_EQ(Count(piece, kBlack, c.rightmost) + Count(piece, kRed, c.rightmost), 0);
    if (c.rightmost > 0) {
      EXPECT_GT(Count(piece, kBlack, c.rightmost - 1, c.rightmost) + Count(piece, kRed, c.rightmost - 1, c.rightmost), 0);
    }
  }
}

TEST(PaperTest, EachCutIsOnePieceAndFeedsLengthenIt) {
  printer::Paper paper;
  const std::string line = Stripe(1, std::string(40, '\xAA')) + "\n";
  paper.Feed(line + Cut());
  paper.Feed(line + kEsc + "3" + std::string(1, 16) + kEsc + "d" + std::string(1, 8) + line + Cut());
  paper.Feed(line);  // still on the printer
  ASSERT_EQ(paper.pieces().size(), 2u);
  // 8 lines of 16 half dots: 64 dots more between the two stripes.
  EXPECT_GE(paper.pieces()[1].Height(), paper.pieces()[0].Height() + 64);
  EXPECT_GT(Count(paper.Current(), kBlack), 0);
}

// A kitchen ticket as the spooler sends it, kept as pictures to look at.
TEST(PaperTest, TicketPiecesAreSavedAsPictures) {
  if (!ui::FontAvailable()) GTEST_SKIP() << "no CJK font";
  std::string bytes = std::string(200, '\0') + kEsc + "3" + std::string(1, 16);
  bytes += Size(0x11) + "A01   宫保鸡丁\n" + Size(0);
  bytes += "一楼大厅          热菜档\n";
  std::string glyph;  // a framed box as a bit image, 24 dots high in three stripes
  for (int stripe = 0; stripe < 3; ++stripe) {
    std::string cols;
    for (int x = 0; x < 48; ++x) {
      unsigned char b = (x == 0 || x == 47) ? 0xFF : 0;
      if (stripe == 0 && x > 0 && x < 47) b |= 0x80;
      if (stripe == 2 && x > 0 && x < 47) b |= 0x01;
      cols += static_cast<char>(b);
    }
    glyph += Stripe(1, cols) + "\n";
  }
  bytes += glyph + Color(1) + "  2 份  少辣 走葱\n" + Color(0) + kEsc + "d" + std::string(1, 8) + Cut();
  bytes += Size(0x11) + "A02   鱼香肉丝\n" + Size(0) + Color(1) + " 重印\n" + Color(0) + Cut();
  printer::Paper paper;
  paper.Feed(bytes);
  ASSERT_EQ(paper.pieces().size(), 2u);
  for (const Canvas& piece : paper.pieces()) {
    EXPECT_GT(Count(piece, kBlack), 100);
    EXPECT_GT(Count(piece, kRed), 100) << "the red lines print red";
  }
  const std::string out = BinaryDir() + "/standin-ticket-";
  EXPECT_EQ(paper.SavePieces(out), 2);
}

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig::LoadText("port.COM2 = " + device + "\n");
    ASSERT_TRUE(stand.ok());
    ASSERT_TRUE(port.Open("COM2", 19200));
  }
  TempDir dir;
  std::string device = dir / "COM2";
  printer::StandIn stand{device, 19200};
  SerialPort port;
};

TEST_F(StandInTest, KeepsWhatThePortSendsAndCutsItsPaper) {
  unsigned lines = 0;
  ASSERT_TRUE(port.ModemStatus(&lines));
  EXPECT_EQ(lines, static_cast<unsigned>(modemReady));
  const std::string bytes = Stripe(1, std::string(30, '\x0F')) + "\n" + Cut() + "ABC\n" + Cut();
  ASSERT_EQ(port.Write(bytes.data(), bytes.size(), 5000), static_cast<int>(bytes.size()));
  for (int i = 0; i < 500 && stand.Pieces() < 2; ++i) ::usleep(10 * 1000);
  EXPECT_EQ(stand.Bytes(), bytes);
  EXPECT_EQ(stand.Pieces(), 2);
  EXPECT_EQ(stand.SavePieces(BinaryDir() + "/standin-port-"), 2);
}

TEST_F(StandInTest, ControlsShowOnThePort) {
  unsigned lines = 0;
  stand.SetLines(modemDsr);  // CTS low: the port takes nothing
  ASSERT_TRUE(port.ModemStatus(&lines));
  EXPECT_EQ(lines, static_cast<unsigned>(modemDsr));
  EXPECT_EQ(port.Write("x", 1, 50), 0);
  stand.SetLines(modemReady, true);  // the adapter pulled: the status call fails
  EXPECT_FALSE(port.ModemStatus(&lines));
  stand.Ready();
  ASSERT_TRUE(port.ModemStatus(&lines));
  EXPECT_EQ(lines, static_cast<unsigned>(modemReady));
  stand.StopReading(true);
  ASSERT_EQ(port.Write("y", 1, 1000), 1);
  ::usleep(100 * 1000);
  EXPECT_EQ(stand.Bytes(), "") << "nothing read while stopped";
  stand.StopReading(false);
  for (int i = 0; i < 200 && stand.Bytes().empty(); ++i) ::usleep(10 * 1000);
  EXPECT_EQ(stand.Bytes(), "y");
}

}  // namespace

// The stand-in program writes each ticket's picture as soon as it is cut, while it still
// runs, and the port's bytes when its input ends.
TEST(StandInProgramTest, EachTicketIsAPictureOnceCut) {
  if (!ui::FontAvailable()) GTEST_SKIP() << "no CJK font";
  TempDir dir;
  const std::string device = dir / "COM2", out = dir / "tickets", conf = dir / "station.conf";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  WriteTextFile(conf, "port.COM2 = " + device + "\n");
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(input[0], 0);
    ::close(input[1]);
    ::setenv("KUV_CONF", conf.c_str(), 1);
    ::execl(KUV_PRINTER_STANDIN, KUV_PRINTER_STANDIN, out.c_str(), "COM2", nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  auto waitFor = [](const std::string& path) {
    for (int i = 0; i < 1000 && ::access(path.c_str(), F_OK) != 0; ++i) ::usleep(10 * 1000);
    return ::access(path.c_str(), F_OK) == 0;
  };
  ASSERT_TRUE(waitFor(device));
  StationConfig::LoadText("port.COM2 = " + device + "\n");
  SerialPort port;
  ASSERT_TRUE(port.Open("COM2", 19200));
  const std::string ticket = "ABC\n" + Cut();
  ASSERT_EQ(port.Write(ticket.data(), ticket.size(), 5000), static_cast<int>(ticket.size()));
  EXPECT_TRUE(waitFor(out + "/COM2-1.png"));
  EXPECT_NE(::access((out + "/COM2.bin").c_str(), F_OK), 0);
  port.Close();
  ::close(input[1]);
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadTextFile(out + "/COM2.bin"), ticket);
  StationConfig::Reset();
}
