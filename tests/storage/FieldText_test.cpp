#include "storage/FieldText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A stored key (a field's bytes, untrimmed) against a key searched: both trimmed, ASCII
// case ignored, the key searched cut where a write to a field of that width cuts it.
// One KeyMatch answers every stored key as KeyEquals does, whatever widths it meets.
TEST(FieldText, KeysEqualTrimmedWithoutCaseAndCutToTheFieldWidth) {
  struct Case {
    const char* label;
    std::string stored;
    std::string key;
    bool equal;
  };
  const Case cases[] = {
      {"the same", "0021", "0021", true},
      {"blanks around both", " 21 ", "21  ", true},
      {"ASCII case", "ab12", "AB12", true},
      {"another key", "0021", "0022", false},
      {"a key longer than the field, cut", "0021", "00219", true},
      {"a key longer than the field, cut, differs", "0021", "00319", false},
      {"a cut through a double-byte character drops it", "ab ", "ab\xb2\xcb", true},
      {"a half character stored is no cut key", "ab\xb2", "ab\xb2\xcb", false},
      {"a double-byte character whole", "\xb2\xcb", "\xb2\xcb", true},
      {"trail bytes keep their case", "\xb2\x61", "\xb2\x41", false},
      {"a blank key and a blank field", "    ", "", true},
      {"a blank field and a key", "    ", "0021", false},
  };
  fieldtext::KeyMatch keep("0021");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(fieldtext::KeyEquals(c.stored, c.key), c.equal);
    fieldtext::KeyMatch match(c.key);
    EXPECT_EQ(match(c.stored), c.equal);
    EXPECT_EQ(match(c.stored), c.equal);  // asked again at the same width
    EXPECT_EQ(keep(c.stored), fieldtext::KeyEquals(c.stored, "0021"));  // widths in turn
  }
}

}  // namespace
