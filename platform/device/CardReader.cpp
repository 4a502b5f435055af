/*
 * Keeps one process-wide card reader, built under a mutex on first use from the cardreader key and
 * dropped by ResetStationCardReader. Also supplies the sector key, falling back to all FF. After a
 * reset, a reference returned earlier refers to a destroyed reader.
 */
#include "platform/device/CardReader.h"

#include <mutex>

#include "platform/device/DeviceName.h"
#include "platform/device/SimulatedCardReader.h"
#include "platform/system/StationConfig.h"

namespace {

// Where no reader is configured: nothing answers on any port.
class AbsentCardReader : public CardReader {
 public:
  // Only rf_init reports absence, with -1; every other call returns 1, a failure status.
  int rf_init(int, long) override { return -1; }
  int rf_exit(int) override { return 1; }
  int rf_beep(int, int) override { return 1; }
  int rf_halt(int) override { return 1; }
  int rf_setbright(int, int) override { return 1; }
  int rf_request(int, int, unsigned*) override { return 1; }
  int rf_anticoll(int, int, std::uint32_t*) override { return 1; }
  int rf_select(int, std::uint32_t, unsigned char*) override { return 1; }
  int rf_load_key(int, int, int, const unsigned char*) override { return 1; }
  int rf_authentication(int, int, int) override { return 1; }
  int rf_read(int, int, unsigned char*) override { return 1; }
};

std::mutex g_readerMutex;
std::unique_ptr<CardReader> g_reader;

}  // namespace

CardReader& StationCardReader() {
  std::lock_guard<std::mutex> lock(g_readerMutex);
  if (!g_reader) {
    const StationConfig& conf = StationConfig::Get();
    // The value is matched without regard to ASCII case; any other value, unset included, builds
    // the absent reader.
    if (EqualNoCaseAscii(conf.Value("cardreader"), "simulated"))
      g_reader = std::make_unique<SimulatedCardReader>(conf.Value("cardreader.file"));
    else
      g_reader = std::make_unique<AbsentCardReader>();
  }
  return *g_reader;
}

void ResetStationCardReader() {
  std::lock_guard<std::mutex> lock(g_readerMutex);
  g_reader.reset();
}

CardKey ConfiguredCardKey() {
  CardKey key{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  CardKey configured;
  // key takes the parsed value only when ParseCardKey returns true.
  if (ParseCardKey(StationConfig::Get().Value("cardreader.key"), &configured)) key = configured;
  return key;
}
