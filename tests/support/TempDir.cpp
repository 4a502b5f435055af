/*
 * Makes a unique folder under the system temp directory and removes it recursively on destruction,
 * ignoring errors. Also provides source and build roots that environment variables can override,
 * plus whole-file text helpers.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string base = (fs::temp_directory_path() / "kuvtest.XXXXXX").string();
  // mkdtemp rewrites the XXXXXX suffix in place, so the buffer must be writable.
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string SourceDir() {
  const char* s = std::getenv("KUV_SOURCE_DIR");
  // An unset variable falls back to the compile-time default.
  return s ? s : KUV_DEFAULT_SOURCE_DIR;
}

std::string BinaryDir() {
  const char* s = std::getenv("KUV_BINARY_DIR");
  return s ? s : KUV_DEFAULT_BINARY_DIR;
}

void WriteTextFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Only a stream failure throws; an empty text still writes an empty file.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
