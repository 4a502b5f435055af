// An input script of any bytes: the reader queues its actions or names the line it
// cannot read, never crashes, and queues nothing when it refuses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ui/Headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kuv-fuzz-script-" + std::to_string(getpid()) + ".txt";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  ui::headless::Use();
  std::string error;
  const bool ok = ui::headless::QueueScriptFile(path, &error);
  if (!ok && (error.rfind(path + ":", 0) != 0 || ui::headless::Pending() != 0)) __builtin_trap();
  if (ok && !error.empty()) __builtin_trap();
  return 0;
}
