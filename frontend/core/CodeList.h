#pragma once
// Lists of codes kept as text (floor lists, printer-number rules, discount category
// ranges): entries are separated by '|' and blanks, and a code belongs to the list only
// as one whole entry, so "0110" never admits 11 and "012" never admits 01.
#include <string>
#include <string_view>

namespace codelist {

// Calls f(entry) for each non-empty entry of the list, in order.
template <typename F>
void EachEntry(std::string_view list, F f) {
  size_t i = 0;
  auto separator = [](char c) { return c == '|' || c == ' ' || c == '\t'; };
  while (i < list.size()) {
    while (i < list.size() && separator(list[i])) ++i;
    size_t start = i;
    while (i < list.size() && !separator(list[i])) ++i;
    if (i > start) f(list.substr(start, i - start));
  }
}

// True when the trimmed code is one whole entry of the list; an empty code is in none.
bool Has(std::string_view list, std::string_view code);

// The same for codes of a fixed width, whose lists may also string codes together
// without a separator: an entry as long as a multiple of width holds each width-long
// piece ("0102" holds 01 and 02, never 10).
bool HasCode(std::string_view list, std::string_view code, size_t width);

}  // namespace codelist
