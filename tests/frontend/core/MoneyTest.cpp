// Money texts come from the integer's digits.
#include <gtest/gtest.h>

#include <climits>

#include "common/core/Money.h"

// Text reads the integer as hundredths and Text4 as ten-thousandths, so 123456 gives 1234.56 or
// 12.3456. A width pads on the left with blanks: 100 at width 8 gives four blanks before "1.00". A
// text longer than the width is not cut.
TEST(MoneyText, Table) {
  struct Case {
    int64_t value;
    int width;
    const char* two;
    const char* four;
  } cases[] = {
      {0, 0, "0.00", "0.0000"},
      {5, 0, "0.05", "0.0005"},
      {-50, 0, "-0.50", "-0.0050"},
      {-5, 0, "-0.05", "-0.0005"},
      {123456, 0, "1234.56", "12.3456"},
      {100, 8, "    1.00", "  0.0100"},
      {123456789, 4, "1234567.89", "12345.6789"},  // wider than the width: whole text
      {INT64_MAX, 0, "92233720368547758.07", "922337203685477.5807"},
      {INT64_MIN, 0, "-92233720368547758.08", "-922337203685477.5808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(money::Text(c.value, c.width), c.two) << c.value;
    EXPECT_EQ(money::Text4(c.value, c.width), c.four) << c.value;
  }
  // Fixed with no decimals prints the bare integer, and WholeUnits drops the hundredths toward
  // zero, so -199 gives -1 rather than -2.
  EXPECT_EQ(money::Fixed(-7, 0), "-7");
  EXPECT_EQ(money::WholeUnits(-199), "-1");
}
