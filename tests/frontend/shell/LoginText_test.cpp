// The prompt's text rules: key/value texts, pick-list positions, amounts, card digits.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/screen/LoginText.h"

using namespace logintext;

// ParseHundredths turns typed text into an exact count of hundredths, with no floating point. One
// decimal is scaled by ten ("12.5" gives 1250, ".5" gives 50). Empty text and a lone point give 0.
// Leading zeros are allowed ("007" gives 700). Seven whole digits is the most accepted, so
// "9999999.99" gives 999999999, which still fits in an int. An eighth whole digit, a third
// decimal, a second point, a sign, an exponent or a leading space each give nullopt.
TEST(LoginText, AmountsAreExactHundredths) {
  struct Case {
    const char* typed;
    std::optional<int> hundredths;
  } cases[] = {
      {"19.99", 1999}, {"0.57", 57}, {"1.13", 113}, {"2.01", 201}, {"12.5", 1250}, {"12.", 1200},
      {".5", 50}, {"", 0}, {".", 0}, {"0", 0}, {"007", 700}, {"9999999.99", 999999999},
      {"10000000", std::nullopt}, {"1.234", std::nullopt}, {"1.2.3", std::nullopt},
      {"-1", std::nullopt}, {"1e3", std::nullopt}, {" 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHundredths(c.typed), c.hundredths) << c.typed;
  // AmountAccepts checks one more key against the text typed so far. A point is taken only once. A
  // third decimal is refused. An eighth whole digit is refused ("1234567" followed by '8').
  EXPECT_TRUE(AmountAccepts("12", '.'));
  EXPECT_FALSE(AmountAccepts("12.", '.'));
  EXPECT_FALSE(AmountAccepts("1.25", '0'));
  EXPECT_FALSE(AmountAccepts("1234567", '8'));
}

// ValueAfter takes the first plain-substring match of the code at a position above 0, skips the
// one character after it, and returns the text up to the next bar. For example, "|X|ROOM is|"
// skips the space and yields "is". With no closing bar, or nothing after the code, it gives
// nullopt, and an empty code matches nothing.
TEST(LoginText, ValueAfterTheFirstOccurrence) {
  struct Case {
    const char* kv;
    const char* code;
    std::optional<std::string> value;
  } cases[] = {
      {"|ROOM|:101|RMNM|:厅|", "ROOM", ":101"},
      {"|ROOM|:101|RMNM|:厅|", "RMNM", ":厅"},
      {"|ROOM|:101|", "BILL", std::nullopt},
      {"ROOM|:101|", "ROOM", std::nullopt},       // only above position 0
      {"|X|ROOM is|ROOM|:2|", "ROOM", "is"},      // a plain substring search
      {"|ROOM|:101", "ROOM", std::nullopt},       // no closing bar
      {"|ROOM|", "ROOM", std::nullopt},
      {"|ROOM||", "ROOM", ""},
      {"|A|b|", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueAfter(c.kv, c.code), c.value) << c.kv << " " << c.code;
}

// Eight bars in kv make 7 fields, and the empty string still counts as one field. ListItemPosition
// gives the offset of the i-th code, so item 0 sits at 1, just past the leading bar. It gives
// nullopt for an index below 0 or past the last pair, and for a code with no caption after it.
TEST(LoginText, PickListPositions) {
  const std::string kv = "|01|甲|02|乙|03|丙|";
  EXPECT_EQ(CountListFields(kv), 7);
  EXPECT_EQ(CountListFields(""), 1);
  EXPECT_EQ(LastListPage(""), 0);
  EXPECT_EQ(ListItemPosition(kv, 0), 1u);
  EXPECT_EQ(ListItemPosition(kv, 2), kv.find("03"));
  EXPECT_EQ(ListItemPosition(kv, 3), std::nullopt) << "the closing bar names no item";
  EXPECT_EQ(ListItemPosition(kv, -1), std::nullopt);
  EXPECT_EQ(ListItemPosition("", 0), std::nullopt);
  EXPECT_EQ(ListItemPosition("|01|", 0), std::nullopt) << "a code without its caption";

  // PairWalker yields each code, its caption and the code's offset in turn, then false once the
  // three pairs are used up.
  PairWalker walk(kv);
  std::string a, b;
  size_t at = 0;
  ASSERT_TRUE(walk.Next(&a, &b, &at));
  EXPECT_EQ(a, "01");
  EXPECT_EQ(b, "甲");
  EXPECT_EQ(at, 1u);
  ASSERT_TRUE(walk.Next(&a, &b, &at));
  ASSERT_TRUE(walk.Next(&a, &b, &at));
  EXPECT_EQ(a, "03");
  EXPECT_FALSE(walk.Next(&a, &b, &at));
  // Skipping 2 bars lands on the bar in front of "02". Asking for 7 gives npos.
  EXPECT_EQ(SkipBars(kv, 2), kv.find("|02"));
  EXPECT_EQ(SkipBars(kv, 7), std::string::npos);
}

// FirstDigitRun returns the first run of digits and stops at the first non-digit byte. Only the
// first 30 bytes are scanned. With 29 leading 'x' bytes only the "1" falls inside, and with 30
// nothing does.
TEST(LoginText, CardDigits) {
  struct Case {
    std::string capture, digits;
  } cases[] = {
      {"8800123\xBF", "8800123"},
      {"%B12\xBF" "34", "12"},
      {"abc", ""},
      {"", ""},
      {std::string(29, 'x') + "12", "1"},
      {std::string(30, 'x') + "12", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstDigitRun(c.capture), c.digits);
}
