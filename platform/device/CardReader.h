#pragma once
// The contactless (Mifare) card reader of the member card dialog, with the calls and
// statuses of the reader maker's library: 0 is success, anything else a failure.
//
// Station configuration keys read here:
//   cardreader          the driver: "simulated" (a reader fed from a text file, see
//                       SimulatedCardReader.h); unset or unknown, no reader answers.
//   cardreader.file     the simulated reader's file (a local path).
//   cardreader.port0 .. cardreader.port3
//                       the device of each reader port, for a driver of a real reader
//                       (e.g. "/dev/ttyUSB0" for its serial protocol, or a PC/SC reader
//                       name). No such driver is built yet.
//   cardreader.key      the sector key of the member cards as 12 hex digits; all FF
//                       (the key of a card fresh from the factory) when unset or not
//                       12 hex digits.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

using CardKey = std::array<unsigned char, 6>;

class CardReader {
 public:
  virtual ~CardReader() = default;

  // Opens the reader on port (0 to 3) at baud; a handle, negative when no reader answers.
  virtual int rf_init(int port, long baud) = 0;
  virtual int rf_exit(int handle) = 0;
  // Sounds the beeper for duration (in the reader's units).
  virtual int rf_beep(int handle, int duration) = 0;
  // Puts the selected card to sleep.
  virtual int rf_halt(int handle) = 0;
  virtual int rf_setbright(int handle, int level) = 0;
  // Asks for a card in the field (mode 1: every card, halted ones too); its tag type.
  virtual int rf_request(int handle, int mode, unsigned* tagType) = 0;
  // The serial of the card in the field.
  virtual int rf_anticoll(int handle, int bitCount, std::uint32_t* serial) = 0;
  // Selects the card with that serial; its memory size code.
  virtual int rf_select(int handle, std::uint32_t serial, unsigned char* size) = 0;
  // Hands the reader the key of a sector; rf_authentication then proves it to the card.
  virtual int rf_load_key(int handle, int mode, int sector, const unsigned char key[6]) = 0;
  virtual int rf_authentication(int handle, int mode, int sector) = 0;
  // Reads a 16-byte block of the authenticated sector; data is untouched on failure.
  virtual int rf_read(int handle, int block, unsigned char data[16]) = 0;
};

// The station's reader, built from the configuration at first use (one thread at a time).
CardReader& StationCardReader();
// Forgets the station's reader; the next use builds it from the configuration again.
void ResetStationCardReader();

// The member cards' sector key from the configuration.
CardKey ConfiguredCardKey();
// 12 hex digits (either case, blanks around allowed) to a key; false for anything else.
bool ParseCardKey(const std::string& text, CardKey* key);
