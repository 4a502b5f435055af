/*
 * Reads, compares and rewrites golden files below tests/ in the source tree, and renders bytes as
 * readable text for failure messages.
 */
#include "tests/support/Golden.h"

#include <cstdio>
#include <cstdlib>

#include "platform/file/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {
std::string GoldenPath(const std::string& name) { return SourceDir() + "/tests/" + name; }
}  // namespace

std::string GoldenBytes(const std::string& name) {
  std::FILE* f = std::fopen(GoldenPath(name).c_str(), "rb");
  if (f == nullptr) return {};
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

bool MatchesGolden(const std::string& name, const std::string& actual) {
  // With the variable set to any value, the file is rewritten and the comparison always passes.
  if (std::getenv("KUV_UPDATE_GOLDEN") != nullptr) {
    WriteTextFile(GoldenPath(name), actual);
    return true;
  }
  return GoldenBytes(name) == actual;
}

std::string ShowBytes(const std::string& bytes) {
  std::string out, gbk;
  auto flush = [&] {
    if (!gbk.empty()) out += GbkToUtf8(gbk);
    gbk.clear();
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // A lead byte 0x81-0xFE pairs with the next byte unless it is the last byte. Text runs are
    // converted before each hex escape, so "A\n" shows as A<0a> followed by a line break.
    if (c >= 0x81 && c <= 0xFE && i + 1 < bytes.size()) {
      gbk += bytes.substr(i, 2);
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      gbk += static_cast<char>(c);
    } else {
      flush();
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02x>", c);
      out += hex;
      if (c == '\n') out += "\n";
    }
  }
  flush();
  return out;
}
