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

// For lists of fixed-width codes written one after another as well as separated
// (printer numbers "0103", floor rules "0203"): true when the trimmed code is a whole
// entry or one of the code-wide pieces of an entry whose length is a multiple of the
// code's, so "0110" holds 01 and 10, never 11.
bool HasCode(std::string_view list, std::string_view code);

}  // namespace codelist
