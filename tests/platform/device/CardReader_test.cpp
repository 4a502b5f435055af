// The simulated card reader: its file, the reader calls as a real reader answers them,
// and the station's choice of reader and key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/CardReader.h"
#include "platform/device/SimulatedCardReader.h"
#include "platform/system/StationConfig.h"
#include "tests/support/TempDir.h"

namespace {

// Gives the UTF-8 bytes of a u8 literal as a std::string; plain literals in this file are GBK, as
// the six-byte name checked below shows, so reader-file text with Chinese characters is built
// through this.
std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The key Select loads unless told otherwise, and the key a card carries when its section has no
// key line, as card 42 shows.
const CardKey kFactoryKey{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// One file uses each kind of statement: whole-line and trailing comments, GBK text, text at an
// offset, hex bytes, failing blocks and swaps; card 42 has no type line and reads back type 4.
TEST(SimulatedReaderFileTest, ReadsPortFieldAndCards) {
  SimulatedReaderFile f;
  std::string error;
  ASSERT_TRUE(ParseSimulatedReaderFile(Utf8(u8R"(# two cards
port = 2
field = 42   # the first
card 42
block 1 = 8800000001
block 2 = 陈建国
block 2 @12 = 男
block 8 = hex:41420043
fail = 9 13
swap after 10 = 7
card 7
type = 2
key = a0A1a2A3a4A5
block 1 = x
swap after 1 = none
)"),
                                       &f, &error))
      << error;
  EXPECT_EQ(f.port, 2);
  ASSERT_TRUE(f.field.has_value());
  EXPECT_EQ(*f.field, 42u);
  ASSERT_EQ(f.cards.size(), 2u);
  const SimulatedCard& a = *f.Card(42);
  EXPECT_EQ(a.type, 4u);
  EXPECT_EQ(a.key, kFactoryKey);
  // All 16 bytes are taken so that the zero bytes around the two writes are compared as well.
  const std::string block2(reinterpret_cast<const char*>(a.blocks.at(2).data()), 16);
  // GBK: six bytes of name, zeros up to byte 12, then two bytes of gender.
  EXPECT_EQ(block2, std::string("陈建国", 6) + std::string(6, '\0') + std::string("男", 2) + std::string(2, '\0'));
  // The hex form writes four raw bytes with a zero among them; the fifth byte compared is padding,
  // zero because nothing wrote there.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.blocks.at(8).data()), 5), std::string("AB\0C\0", 5));
  EXPECT_EQ(a.failing, (std::set<int>{9, 13}));
  ASSERT_EQ(a.swaps.count(10), 1u);
  EXPECT_EQ(a.swaps.at(10), std::optional<std::uint32_t>(7));
  const SimulatedCard& b = *f.Card(7);
  EXPECT_EQ(b.type, 2u);
  EXPECT_EQ(b.key, (CardKey{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
  // "none" is kept as an empty optional: after block 1 the card leaves and no card takes its
  // place.
  EXPECT_FALSE(b.swaps.at(1).has_value());
}

TEST(SimulatedReaderFileTest, WrongLinesAreNamedByLine) {
  struct Case {
    std::string text;
    std::string error;  // the start of the message
  };
  const std::vector<Case> cases = {
      {"type = 4\n", "line 1: \"type\" belongs to a card"},
      {"card 1\nblock 64 = x\n", "line 2: blocks are numbered"},
      {"card 1\nblock 1 = 12345678901234567\n", "line 2: block 1 holds 16 bytes; this is 17"},
      {"card 1\nblock 2 @12 = abcde\n", "line 2: block 2 holds 16 bytes; this is 17"},
      {"card 1\nblock 2 @16 = a\n", "line 2: an offset is written"},
      {"card 1\nblock 1 = hex:4G\n", "line 2: hex data"},
      {"card 1\nblock 1 = " + Utf8(u8"\U0001F600") + "\n", "line 2: the text holds a character GBK cannot hold"},
      {"card 1\nkey = FFFF\n", "line 2: the key is 12 hex digits"},
      {"card 4294967296\n", "line 1: a card needs its serial"},
      {"card 1\ncard 1\n", "line 2: card 1 appears twice"},
      {"\n\nfield = 5\ncard 1\n", "line 3: no card 5 in the file"},
      {"card 1\nswap after 3 = 9\n", "line 2: no card 9 in the file"},
      {"card 1\ncolour = red\n", "line 2: unknown statement"},
      {"port 1\n", "line 1: expected name = value"},
      {"port = 300\n", "line 1: the port is a number"},
  };
  for (const Case& c : cases) {
    SimulatedReaderFile f;
    std::string error;
    EXPECT_FALSE(ParseSimulatedReaderFile(c.text, &f, &error)) << c.text;
    // Only the start of the message is compared, so it may go on with detail after it.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
}

class SimulatedReaderTest : public ::testing::Test {
 protected:
  void Put(const std::string& text) { WriteTextFile(path_, text); }
  // Selects the card in the field and authenticates sector with key; the serial.
  std::uint32_t Select(int handle, int sector, const CardKey& key = kFactoryKey) {
    unsigned type = 0;
    std::uint32_t serial = 0;
    unsigned char size = 0;
    EXPECT_EQ(reader_.rf_request(handle, 1, &type), 0);
    EXPECT_EQ(reader_.rf_anticoll(handle, 0, &serial), 0);
    EXPECT_EQ(reader_.rf_select(handle, serial, &size), 0);
    // The key is only loaded here; each test authenticates itself, so a wrong key shows as a
    // failed rf_authentication rather than inside Select.
    EXPECT_EQ(reader_.rf_load_key(handle, 4, sector, key.data()), 0);
    return serial;
  }
  // Returns the whole 16-byte buffer, zeros where the read put nothing, and hands the status back
  // so failing reads can be checked without stopping the test.
  std::string Block(int handle, int block, int* status) {
    unsigned char data[16] = {};
    *status = reader_.rf_read(handle, block, data);
    return std::string(reinterpret_cast<const char*>(data), 16);
  }

  // Members are built in declaration order, so the directory exists and path_ is set before
  // reader_ takes the path; the file itself is written later by Put.
  TempDir dir_;
  std::string path_ = dir_ / "reader.txt";
  SimulatedCardReader reader_{path_};
};

TEST_F(SimulatedReaderTest, AnswersOnItsPortAndRereadsTheFileAtEachInit) {
  Put("port = 1\nfield = 5\ncard 5\nblock 1 = first\ncard 6\nblock 1 = second\n");
  // The file names port 1, so ports 0 and 255 get a negative answer.
  EXPECT_LT(reader_.rf_init(0, 9600), 0);
  EXPECT_LT(reader_.rf_init(255, 9600), 0);
  int h = reader_.rf_init(1, 9600);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Select(h, 0), 5u);
  EXPECT_EQ(reader_.rf_authentication(h, 0, 0), 0);
  int status = -1;
  // Text shorter than a block reads back padded: the 5 bytes of "first" plus 11 zeros.
  EXPECT_EQ(Block(h, 1, &status), std::string("first") + std::string(11, '\0'));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reader_.rf_exit(h), 0);

  // Another card on the reader between two reads.
  Put("port = 1\nfield = 6\ncard 5\nblock 1 = first\ncard 6\nblock 1 = second\n");
  h = reader_.rf_init(1, 9600);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Select(h, 0), 6u);

  // A file that went wrong: no reader, and the reason is kept.
  Put("port = 1\nfield = 9\n");
  EXPECT_LT(reader_.rf_init(1, 9600), 0);
  EXPECT_NE(reader_.LastError().find("line 2: no card 9"), std::string::npos) << reader_.LastError();
  std::remove(path_.c_str());
  EXPECT_LT(reader_.rf_init(1, 9600), 0);
}

TEST_F(SimulatedReaderTest, ReadsNeedSelectionAndTheCardsKey) {
  Put("field = 5\ncard 5\nkey = 112233445566\nblock 9 = data\nfail = 10\n");
  const int h = reader_.rf_init(0, 9600);
  ASSERT_GE(h, 0);
  int status = 0;
  unsigned char data[16];
  // Nothing selected yet.
  EXPECT_NE(reader_.rf_authentication(h, 0, 2), 0);
  EXPECT_NE(reader_.rf_read(h, 9, data), 0);
  // The factory key is not this card's.
  Select(h, 2);
  EXPECT_NE(reader_.rf_authentication(h, 0, 2), 0);
  Block(h, 9, &status);
  EXPECT_NE(status, 0);
  const CardKey own{0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  ASSERT_EQ(reader_.rf_load_key(h, 4, 2, own.data()), 0);
  ASSERT_EQ(reader_.rf_authentication(h, 0, 2), 0);
  EXPECT_EQ(Block(h, 9, &status).substr(0, 4), "data");
  EXPECT_EQ(status, 0);
  // A block of another sector needs that sector authenticated.
  Block(h, 12, &status);
  EXPECT_NE(status, 0);
  // A failing block fails every time; its neighbours read.
  for (int i = 0; i < 2; ++i) {
    Block(h, 10, &status);
    EXPECT_NE(status, 0);
  }
  // Block 8 has no data line, yet reads: only the block on the fail line refuses.
  Block(h, 8, &status);
  EXPECT_EQ(status, 0);
  // After a halt the card must be selected again; mode 0 does not wake it, mode 1 does.
  EXPECT_EQ(reader_.rf_halt(h), 0);
  Block(h, 8, &status);
  EXPECT_NE(status, 0);
  unsigned type = 0;
  EXPECT_NE(reader_.rf_request(h, 0, &type), 0);
  EXPECT_EQ(reader_.rf_request(h, 1, &type), 0);
  EXPECT_EQ(type, 4u);
}

TEST_F(SimulatedReaderTest, ASwappedCardLeavesTheFieldOnceAfterItsBlock) {
  // Card 5 gives way to card 6 once block 8 is read; card 6 leaves with no successor once block 9
  // is read.
  Put("field = 5\ncard 5\nblock 8 = five\nswap after 8 = 6\ncard 6\nblock 8 = six\nswap after 9 = none\n");
  const int h = reader_.rf_init(0, 9600);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Select(h, 2), 5u);
  ASSERT_EQ(reader_.rf_authentication(h, 0, 2), 0);
  int status = -1;
  // The read that triggers the swap still returns card 5's data; the card leaves after it.
  EXPECT_EQ(Block(h, 8, &status).substr(0, 4), "five");
  EXPECT_EQ(status, 0);
  // Card 5 is gone: the selection went with it.
  Block(h, 8, &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(Select(h, 2), 6u);
  ASSERT_EQ(reader_.rf_authentication(h, 0, 2), 0);
  EXPECT_EQ(Block(h, 8, &status).substr(0, 3), "six");
  // Reading block 9 triggers card 6's "none" swap, so the request below finds an empty field.
  Block(h, 9, &status);
  unsigned type = 0;
  EXPECT_NE(reader_.rf_request(h, 1, &type), 0) << "card 6 was taken away";
  // The next read starts from the file again: card 5 in the field, its swap still to come.
  const int again = reader_.rf_init(0, 9600);
  EXPECT_EQ(Select(again, 2), 5u);
  ASSERT_EQ(reader_.rf_authentication(again, 0, 2), 0);
  Block(again, 8, &status);
  // Reading block 8 sends card 5 away again, and its authentication goes with it.
  EXPECT_NE(reader_.rf_authentication(again, 0, 2), 0);
}

TEST(StationCardReaderTest, TheConfigurationChoosesReaderAndKey) {
  TempDir dir;
  WriteTextFile(dir / "r.txt", "port = 3\n");
  // The simulated reader answers on the port its own file names, here 3.
  StationConfig::LoadText("cardreader = Simulated\ncardreader.file = " + (dir / "r.txt") + "\n");
  // Called after each LoadText so that the next StationCardReader() is chosen under the
  // configuration just loaded.
  ResetStationCardReader();
  auto* simulated = dynamic_cast<SimulatedCardReader*>(&StationCardReader());
  ASSERT_NE(simulated, nullptr);
  EXPECT_EQ(simulated->path(), dir / "r.txt");
  EXPECT_GE(StationCardReader().rf_init(3, 9600), 0);

  for (const char* conf : {"", "cardreader = mwrf\n"}) {
    StationConfig::LoadText(conf);
    ResetStationCardReader();
    EXPECT_EQ(dynamic_cast<SimulatedCardReader*>(&StationCardReader()), nullptr) << conf;
    for (int port = 0; port <= 3; ++port) EXPECT_LT(StationCardReader().rf_init(port, 9600), 0);
  }

  struct Case {
    const char* conf;
    CardKey key;
  };
  // A key counts only as exactly 12 hex digits in either case; a shorter, longer or non-hex value
  // falls back to the default key, as does no key line.
  const Case keys[] = {
      {"", kFactoryKey},
      {"cardreader.key = A1b2C3d4E5f6\n", {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}},
      {"cardreader.key = 000000000000\n", {0, 0, 0, 0, 0, 0}},
      {"cardreader.key = A1B2C3D4E5\n", kFactoryKey},
      {"cardreader.key = A1B2C3D4E5F6A7\n", kFactoryKey},
      {"cardreader.key = A1B2C3D4E5FG\n", kFactoryKey},
  };
  for (const Case& c : keys) {
    StationConfig::LoadText(c.conf);
    EXPECT_EQ(ConfiguredCardKey(), c.key) << c.conf;
  }
  // Leaves an empty configuration and a reader chosen under it for the tests that follow.
  StationConfig::LoadText("");
  ResetStationCardReader();
}

}  // namespace
