/*
 * Formats fixed-point integers as decimal text using only integer division and remainder; Text,
 * Text4 and WholeUnits are thin fixed-decimal wrappers over Fixed.
 */
#include "common/core/Money.h"

namespace money {

std::string Fixed(int64_t value, int decimals, int width) {
  if (decimals < 0) decimals = 0;
  // Capped at 9, so scale stays at most 10^9 and fits easily in 64 bits.
  if (decimals > 9) decimals = 9;
  const bool negative = value < 0;
  // Work on the magnitude as unsigned so INT64_MIN has one too.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string text = std::to_string(magnitude / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % scale);
    text += '.';
    // Pads the remainder with leading zeros: 5 with 2 decimals gives "0" and "5", then "0.05".
    text.append(static_cast<size_t>(decimals) - fraction.size(), '0');
    text += fraction;
  }
  if (negative && magnitude != 0) text.insert(0, 1, '-');
  if (width > 0 && text.size() < static_cast<size_t>(width)) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string Text(int64_t hundredths, int width) { return Fixed(hundredths, 2, width); }

std::string Text4(int64_t tenThousandths, int width) { return Fixed(tenThousandths, 4, width); }

// Integer division truncates toward zero: -150 gives "-1".
std::string WholeUnits(int64_t hundredths) { return std::to_string(hundredths / 100); }

}  // namespace money
