#pragma once
// Money is a 64-bit count of hundredths everywhere; these make its shown and printed
// texts from the integer's digits, never through floating point.
#include <cstdint>
#include <string>

namespace money {

// "%d.%02d" with the sign in front and a leading zero below one unit: 5 -> "0.05",
// -50 -> "-0.50". A width above the text's length right-aligns it with blanks.
std::string Text(int64_t hundredths, int width = 0);

// The same with four decimals, for rates kept in ten-thousandths: 12345 -> "1.2345".
std::string Text4(int64_t tenThousandths, int width = 0);

// Any number of decimals (0 to 9): the value is kept in units of 10^-decimals.
std::string Fixed(int64_t value, int decimals, int width = 0);

// Whole units only (the room map's totals): hundredths / 100, towards zero.
std::string WholeUnits(int64_t hundredths);

}  // namespace money
