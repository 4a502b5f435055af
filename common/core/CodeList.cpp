/*
 * Two membership tests built on EachEntry. Has accepts only an exact entry. HasCode also cuts
 * longer entries into code-wide pieces. Both trim the code and refuse an empty one.
 */
#include "common/core/CodeList.h"

#include "storage/FieldText.h"

namespace codelist {

bool Has(std::string_view list, std::string_view code) {
  const std::string c = fieldtext::Trim(code);
  if (c.empty()) return false;
  bool found = false;
  EachEntry(list, [&](std::string_view entry) { found = found || entry == c; });
  return found;
}

bool HasCode(std::string_view list, std::string_view code) {
  const std::string c = fieldtext::Trim(code);
  if (c.empty()) return false;
  bool found = false;
  EachEntry(list, [&](std::string_view entry) {
    if (entry == c) found = true;
    // With code "01", the entry "0110" (length 4, a multiple of 2) is cut into "01" and "10" and
    // matches. An entry "012" (length 3) is skipped. found carries over between entries, so later
    // entries do no more work once it is set.
    if (entry.size() <= c.size() || entry.size() % c.size() != 0) return;
    for (size_t at = 0; at < entry.size() && !found; at += c.size()) found = entry.substr(at, c.size()) == c;
  });
  return found;
}

}  // namespace codelist
