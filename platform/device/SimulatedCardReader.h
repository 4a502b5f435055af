#pragma once
// A card reader that exists only in a text file, for tests and the demo. It reads the
// file again at every rf_init, so the card on the reader can be changed between two
// reads by editing the file.
//
// The file is UTF-8, one statement a line; '#' starts a comment, blank lines are skipped:
//
//   port = 1                   the reader answers on this port only (0 to 3; default 0)
//   field = 3405691582         the card in the field: a serial of a card below, or none
//                              (default none)
//   card 3405691582            a card, by its serial (decimal, 32 bits); the lines up to
//                              the next "card" describe it
//   type = 4                   its tag type (default 4, the member card)
//   key = FFFFFFFFFFFF         its sector key, 12 hex digits (default all FF)
//   block 1 = 8800000001       the text of block 1 (stored as GBK, zero-padded to 16 bytes)
//   block 2 @12 = 男           text from byte 12 of block 2 (bytes before it are kept)
//   block 8 = hex:4142         the block's bytes in hex, up to 32 digits
//   fail = 9 13                reading these blocks fails
//   swap after 10 = 2864434397 once block 10 has been read, that card (or none) is in
//                              the field instead; each swap happens once per rf_init
//
// A file that cannot be read or has a wrong line makes the reader not answer; the
// reason is written to stderr and kept in LastError(). Blocks never written read as
// zeros. Each sector takes the key last loaded for it, whatever the key mode.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/device/CardReader.h"

struct SimulatedCard {
  std::uint32_t serial = 0;
  unsigned type = 4;
  CardKey key{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::map<int, std::array<unsigned char, 16>> blocks;
  std::set<int> failing;
  // After this block is read, the card in the field becomes the second (none: empty).
  std::map<int, std::optional<std::uint32_t>> swaps;
};

struct SimulatedReaderFile {
  int port = 0;
  std::optional<std::uint32_t> field;
  std::vector<SimulatedCard> cards;
  const SimulatedCard* Card(std::uint32_t serial) const;
};

// Parses the file's text; false with the line and the reason in *error.
bool ParseSimulatedReaderFile(const std::string& utf8, SimulatedReaderFile* out, std::string* error);

class SimulatedCardReader : public CardReader {
 public:
  explicit SimulatedCardReader(std::string path);

  int rf_init(int port, long baud) override;
  int rf_exit(int handle) override;
  int rf_beep(int handle, int duration) override;
  int rf_halt(int handle) override;
  int rf_setbright(int handle, int level) override;
  int rf_request(int handle, int mode, unsigned* tagType) override;
  int rf_anticoll(int handle, int bitCount, std::uint32_t* serial) override;
  int rf_select(int handle, std::uint32_t serial, unsigned char* size) override;
  int rf_load_key(int handle, int mode, int sector, const unsigned char key[6]) override;
  int rf_authentication(int handle, int mode, int sector) override;
  int rf_read(int handle, int block, unsigned char data[16]) override;

  const std::string& path() const { return path_; }
  const std::string& LastError() const { return error_; }
  // Every call since construction, e.g. "init 255", "beep 10", "read 8" (tests).
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  bool Open(int handle) const { return open_ && handle == kHandle; }
  const SimulatedCard* Present() const;
  int Log(const std::string& call, int status);

  static constexpr int kHandle = 3;
  std::string path_;
  std::string error_;
  std::vector<std::string> calls_;
  SimulatedReaderFile file_;
  bool open_ = false;
  std::optional<std::uint32_t> present_;
  std::optional<std::uint32_t> selected_;
  bool halted_ = false;
  std::map<int, CardKey> keys_;
  int authSector_ = -1;
  std::set<std::pair<std::uint32_t, int>> swapped_;
};
