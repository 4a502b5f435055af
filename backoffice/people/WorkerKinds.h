#pragma once
// A worker's assessment kinds (book_kind): items of a two-character food category
// number and "/", as "03/11/".
#include <string>
#include <vector>

namespace bex::workerkinds {

inline constexpr size_t kKindLength = 2;
inline constexpr size_t kItemLength = 3;

// The kinds in order: each item taken as two characters and one separator.
inline std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> kinds;
  for (size_t at = 0; at < text.size(); at += kItemLength) kinds.push_back(text.substr(at, kKindLength));
  return kinds;
}

inline bool Has(const std::string& text, const std::string& kind) {
  for (const std::string& k : Split(text))
    if (k == kind) return true;
  return false;
}

// Removes the first item of the kind with its "/"; false when there is none.
inline bool Remove(std::string* text, const std::string& kind) {
  const std::vector<std::string> kinds = Split(*text);
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] != kind) continue;
    text->erase(i * kItemLength, kItemLength);
    return true;
  }
  return false;
}

}  // namespace bex::workerkinds
