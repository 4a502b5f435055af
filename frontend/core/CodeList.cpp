/*
 * Tests whether a trimmed, non-empty code equals one whole entry of a separated code list, using
 * EachEntry.
 */
#include "frontend/core/CodeList.h"

#include "storage/FieldText.h"

namespace codelist {

bool Has(std::string_view list, std::string_view code) {
  const std::string c = fieldtext::Trim(code);
  if (c.empty()) return false;
  bool found = false;
  EachEntry(list, [&](std::string_view entry) { found = found || entry == c; });
  return found;
}

}  // namespace codelist
