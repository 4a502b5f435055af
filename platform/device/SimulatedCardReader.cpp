/*
 * Turns a text description of cards into a SimulatedReaderFile and answers the reader calls from
 * it. rf_init reads and parses the file at path_ again each time, then resets the session state.
 * The other calls check the handle and the card in the field, record themselves through Log, and
 * return 0 or 1. A card must go through request or anticoll, then select, load_key, authentication
 * and read. A read can trigger a swap, which changes the present card and drops selection and
 * authentication.
 */
#include "platform/device/SimulatedCardReader.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/device/DeviceName.h"
#include "platform/file/FileSystem.h"

namespace {

constexpr int kBlocks = 64;  // a 1K card: 16 sectors of 4 blocks
constexpr int kSectors = kBlocks / 4;
constexpr unsigned char kSizeCode = 8;

// Only decimal digits after trimming are accepted, with no sign or inner space. Ten digits can
// exceed 32 bits, so the sum is kept in 64 bits and checked at the end: "4294967295" passes,
// "4294967296" is refused.
bool ParseU32(const std::string& text, std::uint32_t* value) {
  const std::string t = TrimAscii(text);
  if (t.empty() || t.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *value = static_cast<std::uint32_t>(v);
  return true;
}

// The bounds are compared as unsigned, which holds for the non-negative bounds used here. For
// example, ParseInt("64", 0, 63, ...) fails, so a block number stays within the card.
bool ParseInt(const std::string& text, int low, int high, int* value) {
  std::uint32_t v = 0;
  if (!ParseU32(text, &v) || v < static_cast<std::uint32_t>(low) || v > static_cast<std::uint32_t>(high)) return false;
  *value = static_cast<int>(v);
  return true;
}

// Each pair of digits becomes one byte, so "4142" gives two bytes, 0x41 and 0x42. An empty text
// succeeds with no bytes. On failure *bytes may hold the pairs read so far.
bool ParseHex(const std::string& text, std::string* bytes) {
  if (text.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// "card 123", "block 2 @12", "swap after 10": the words before the '=' of a line.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

}  // namespace

// A linear search over the cards. The pointer it returns stays valid only until cards grows.
const SimulatedCard* SimulatedReaderFile::Card(std::uint32_t serial) const {
  for (const SimulatedCard& c : cards)
    if (c.serial == serial) return &c;
  return nullptr;
}

// The text must be exactly 12 hex digits after trimming. On failure *key is left untouched.
bool ParseCardKey(const std::string& text, CardKey* key) {
  std::string bytes;
  const std::string t = TrimAscii(text);
  if (t.size() != 12 || !ParseHex(t, &bytes)) return false;
  for (size_t i = 0; i < 6; ++i) (*key)[i] = static_cast<unsigned char>(bytes[i]);
  return true;
}

bool ParseSimulatedReaderFile(const std::string& utf8, SimulatedReaderFile* out, std::string* error) {
  // Lines are parsed into a local file, so *out changes only when the whole text is valid.
  SimulatedReaderFile file;
  SimulatedCard* card = nullptr;
  // Serials named as the field or as a swap's card, checked once every card is known.
  std::vector<std::pair<int, std::uint32_t>> named;
  std::istringstream in(utf8);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  // "none" or a serial; a serial is remembered for the check at the end.
  auto cardOrNone = [&](const std::string& text, std::optional<std::uint32_t>* target) {
    if (TrimAscii(text) == "none") {
      target->reset();
      return true;
    }
    std::uint32_t serial = 0;
    if (!ParseU32(text, &serial)) return false;
    *target = serial;
    named.emplace_back(number, serial);
    return true;
  };
  while (std::getline(in, line)) {
    ++number;
    // A '#' anywhere cuts the rest of the line, even inside a value.
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = TrimAscii(line);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    // The words before '=' choose the statement; for example "block 2 @12" gives three words, and
    // the value is whatever follows '='.
    const std::vector<std::string> words = Words(line.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : TrimAscii(line.substr(eq + 1));
    if (words.empty()) return fail("no name before '='");
    const std::string& name = words[0];
    // A "card" line has no '='. It makes the new card the target of the lines after it, and card
    // is reset to the vector's last element, which is valid even if emplace_back moved the
    // elements.
    if (name == "card" && eq == std::string::npos) {
      std::uint32_t serial = 0;
      if (words.size() != 2 || !ParseU32(words[1], &serial)) return fail("a card needs its serial (0 to 4294967295)");
      if (file.Card(serial)) return fail("card " + words[1] + " appears twice");
      file.cards.emplace_back();
      card = &file.cards.back();
      card->serial = serial;
      continue;
    }
    if (eq == std::string::npos) return fail("expected name = value");
    if (name == "port" && words.size() == 1) {
      if (!ParseInt(value, 0, 255, &file.port)) return fail("the port is a number 0 to 255");
      continue;
    }
    if (name == "field" && words.size() == 1) {
      if (!cardOrNone(value, &file.field)) return fail("the field holds a card's serial or none");
      continue;
    }
    // Every statement below this point describes the current card, so a card line must come first.
    if (!card) return fail("\"" + name + "\" belongs to a card: put a \"card SERIAL\" line first");
    if (name == "type" && words.size() == 1) {
      int type = 0;
      if (!ParseInt(value, 0, 65535, &type)) return fail("the tag type is a number");
      card->type = static_cast<unsigned>(type);
    } else if (name == "key" && words.size() == 1) {
      if (!ParseCardKey(value, &card->key)) return fail("the key is 12 hex digits");
    } else if (name == "block" && (words.size() == 2 || words.size() == 3)) {
      int block = 0, offset = 0;
      if (!ParseInt(words[1], 0, kBlocks - 1, &block)) return fail("blocks are numbered 0 to 63");
      if (words.size() == 3 && (words[2].size() < 2 || words[2][0] != '@' || !ParseInt(words[2].substr(1), 0, 15, &offset)))
        return fail("an offset is written @0 to @15");
      std::string bytes;
      if (value.rfind("hex:", 0) == 0) {
        if (!ParseHex(TrimAscii(value.substr(4)), &bytes)) return fail("hex data is pairs of hex digits");
      } else if (!Utf8ToGbk(value, &bytes)) {
        return fail("the text holds a character GBK cannot hold");
      }
      // An offset of 12 with 5 bytes of data gives 17, which is refused.
      if (bytes.size() + static_cast<size_t>(offset) > 16)
        return fail("block " + words[1] + " holds 16 bytes; this is " + std::to_string(bytes.size() + offset));
      // try_emplace keeps an existing block and zero-fills a new one. Without an offset the block
      // is cleared and rewritten; with an offset the bytes before it are kept.
      auto it = card->blocks.try_emplace(block).first;
      if (words.size() == 2) it->second.fill(0);
      for (size_t i = 0; i < bytes.size(); ++i) it->second[offset + i] = static_cast<unsigned char>(bytes[i]);
    } else if (name == "fail" && words.size() == 1) {
      // Block numbers are separated by spaces; an empty value marks nothing.
      for (const std::string& w : Words(value)) {
        int block = 0;
        if (!ParseInt(w, 0, kBlocks - 1, &block)) return fail("failing blocks are numbered 0 to 63");
        card->failing.insert(block);
      }
    } else if (name == "swap" && words.size() == 3 && words[1] == "after") {
      int block = 0;
      if (!ParseInt(words[2], 0, kBlocks - 1, &block)) return fail("swap after a block 0 to 63");
      // operator[] creates the entry, so a later swap line for the same block replaces the earlier
      // one.
      if (!cardOrNone(value, &card->swaps[block])) return fail("a swap brings a card's serial or none");
    } else {
      return fail("unknown statement \"" + line.substr(0, eq) + "\"");
    }
  }
  // Serials are checked only after all cards are known, so field or a swap may name a card defined
  // further down. number is set back to the line that named the serial, so the error points there.
  for (const auto& [at, serial] : named)
    if (!file.Card(serial)) {
      number = at;
      return fail("no card " + std::to_string(serial) + " in the file");
    }
  *out = std::move(file);
  return true;
}

// Nothing is read until rf_init.
SimulatedCardReader::SimulatedCardReader(std::string path) : path_(std::move(path)) {}

// Each call is recorded whatever its status, and the status is passed through so callers can
// return Log(...).
int SimulatedCardReader::Log(const std::string& call, int status) {
  calls_.push_back(call);
  return status;
}

const SimulatedCard* SimulatedCardReader::Present() const { return present_ ? file_.Card(*present_) : nullptr; }

// open_ is cleared first, so a failed re-init leaves the reader closed.
int SimulatedCardReader::rf_init(int port, long baud) {
  (void)baud;
  open_ = false;
  Log("init " + std::to_string(port), 0);
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    error_ = path_ + ": cannot be read";
    std::fprintf(stderr, "card reader: %s\n", error_.c_str());
    return -1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  SimulatedReaderFile file;
  std::string why;
  if (!ParseSimulatedReaderFile(text.str(), &file, &why)) {
    error_ = path_ + ": " + why;
    std::fprintf(stderr, "card reader: %s\n", error_.c_str());
    return -1;
  }
  error_.clear();
  // A port mismatch returns -1 without an error text and discards the parsed file.
  if (port != file.port) return -1;
  file_ = std::move(file);
  open_ = true;
  present_ = file_.field;
  selected_.reset();
  halted_ = false;
  keys_.clear();
  authSector_ = -1;
  // Clearing swapped_ lets each swap happen again after a new rf_init.
  swapped_.clear();
  return kHandle;
}

int SimulatedCardReader::rf_exit(int handle) {
  if (!Open(handle)) return Log("exit", 1);
  open_ = false;
  return Log("exit", 0);
}

int SimulatedCardReader::rf_beep(int handle, int duration) {
  return Log("beep " + std::to_string(duration), Open(handle) ? 0 : 1);
}

int SimulatedCardReader::rf_setbright(int handle, int level) {
  return Log("setbright " + std::to_string(level), Open(handle) ? 0 : 1);
}

// Only a selected card can be halted. halted_ then makes mode 0 requests fail until a request in
// another mode or a swap clears it.
int SimulatedCardReader::rf_halt(int handle) {
  if (!Open(handle) || !selected_) return Log("halt", 1);
  selected_.reset();
  authSector_ = -1;
  halted_ = true;
  return Log("halt", 0);
}

int SimulatedCardReader::rf_request(int handle, int mode, unsigned* tagType) {
  const SimulatedCard* card = Present();
  // Mode 0 wakes only cards that were not halted; mode 1 wakes every card.
  if (!Open(handle) || !card || (mode == 0 && halted_)) return Log("request", 1);
  halted_ = false;
  if (tagType) *tagType = card->type;
  return Log("request", 0);
}

// The bit count is ignored; the present card's serial is returned.
int SimulatedCardReader::rf_anticoll(int handle, int, std::uint32_t* serial) {
  const SimulatedCard* card = Present();
  if (!Open(handle) || !card) return Log("anticoll", 1);
  if (serial) *serial = card->serial;
  return Log("anticoll", 0);
}

// Selecting clears authSector_, so each select needs a new authentication.
int SimulatedCardReader::rf_select(int handle, std::uint32_t serial, unsigned char* size) {
  const SimulatedCard* card = Present();
  if (!Open(handle) || !card || card->serial != serial) return Log("select", 1);
  selected_ = serial;
  authSector_ = -1;
  if (size) *size = kSizeCode;
  return Log("select", 0);
}

// The key mode is ignored. Keys are stored per sector, and a later load replaces the earlier key.
int SimulatedCardReader::rf_load_key(int handle, int, int sector, const unsigned char key[6]) {
  const std::string call = "load_key " + std::to_string(sector);
  if (!Open(handle) || sector < 0 || sector >= kSectors || !key) return Log(call, 1);
  CardKey k;
  for (size_t i = 0; i < k.size(); ++i) k[i] = key[i];
  keys_[sector] = k;
  return Log(call, 0);
}

int SimulatedCardReader::rf_authentication(int handle, int, int sector) {
  const std::string call = "auth " + std::to_string(sector);
  const SimulatedCard* card = Present();
  // Authentication is cleared before the checks, so a failed attempt also revokes the sector
  // authenticated earlier.
  authSector_ = -1;
  if (!Open(handle) || !card || selected_ != card->serial) return Log(call, 1);
  auto key = keys_.find(sector);
  if (key == keys_.end() || key->second != card->key) return Log(call, 1);
  authSector_ = sector;
  return Log(call, 0);
}

int SimulatedCardReader::rf_read(int handle, int block, unsigned char data[16]) {
  const std::string call = "read " + std::to_string(block);
  const SimulatedCard* card = Present();
  // Block 9 needs sector 2 to be authenticated. authSector_ only ever holds 0 to 15, so blocks 64
  // and above always fail.
  if (!Open(handle) || !card || selected_ != card->serial || block < 0 || block / 4 != authSector_)
    return Log(call, 1);
  int status = 1;
  // A failing block returns 1 and leaves data untouched, but it still triggers its swap below.
  if (card->failing.count(block) == 0) {
    auto it = card->blocks.find(block);
    for (int i = 0; i < 16; ++i) data[i] = it == card->blocks.end() ? 0 : it->second[i];
    status = 0;
  }
  // The card leaves the field once this block is read, and another (or none) comes.
  auto swap = card->swaps.find(block);
  // The insert fails for a card and block already swapped, so each swap happens once per rf_init.
  // A swap to none empties the field.
  if (swap != card->swaps.end() && swapped_.insert({card->serial, block}).second) {
    present_ = swap->second;
    selected_.reset();
    authSector_ = -1;
    halted_ = false;
  }
  return Log(call, status);
}
