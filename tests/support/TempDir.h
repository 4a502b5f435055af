#pragma once
// A fresh folder per test, removed with everything in it when the test ends.
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The source tree and the build tree, for tests that need data or tools.
std::string SourceDir();
std::string BinaryDir();

// Writes text to a file, creating missing folders; throws on failure.
void WriteTextFile(const std::string& path, const std::string& text);
std::string ReadTextFile(const std::string& path);
