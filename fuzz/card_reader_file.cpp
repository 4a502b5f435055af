// The simulated card reader's file, whatever its bytes: the parser answers with cards or
// a line and a reason, never a crash, and the cards it gives hold together.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/device/SimulatedCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SimulatedReaderFile file;
  std::string error;
  if (!ParseSimulatedReaderFile(text, &file, &error)) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  // Every serial the file names is one of its cards.
  if (file.field && !file.Card(*file.field)) __builtin_trap();
  for (const SimulatedCard& card : file.cards) {
    if (file.Card(card.serial) != &card) __builtin_trap();
    for (const auto& [block, next] : card.swaps)
      if (block < 0 || block > 63 || (next && !file.Card(*next))) __builtin_trap();
    for (const auto& [block, bytes] : card.blocks)
      if (block < 0 || block > 63) __builtin_trap();
  }
  return 0;
}
