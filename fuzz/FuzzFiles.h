#pragma once
// What the targets that read files share: a folder of their own for the run, and the
// input bytes written there as a file.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzzfiles {

// A fresh folder under /tmp, made at the first call and kept for the run.
inline const std::string& Folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/kuvfuzz.XXXXXX";
    char* d = mkdtemp(tmpl);
    if (!d) abort();
    return std::string(d);
  }();
  return dir;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace fuzzfiles
