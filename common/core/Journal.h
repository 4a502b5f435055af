#pragma once
// The journal of an operation that writes several files: a small file of name=value lines
// left before the first write and removed after the last, so that whoever comes next
// finds what was under way and finishes it. Written whole through a temporary file
// renamed into place, so a reader sees all of it or none.
#include <string>
#include <utility>
#include <vector>

namespace journal {

class Entries {
 public:
  // Replaces a value already there. Values hold no line break (ToHex for raw bytes).
  void Set(const std::string& name, const std::string& value);
  // "" when the name is absent.
  std::string Get(const std::string& name) const;
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

bool Write(const std::string& path, const Entries& entries);
// false when there is none or it cannot be read.
bool Read(const std::string& path, Entries* entries);
bool Remove(const std::string& path);

// Raw bytes (records) as a value and back; FromHex false on anything but hex pairs.
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string* bytes);

}  // namespace journal
