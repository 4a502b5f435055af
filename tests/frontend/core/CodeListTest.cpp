// Whole-entry membership of code lists (floors, printer rules, category ranges).
#include <gtest/gtest.h>

#include "common/core/CodeList.h"

TEST(CodeList, WholeEntriesOnly) {
  struct Case {
    const char* list;
    const char* code;
    bool in;
  } cases[] = {
      {"01|02", "01", true},     // first entry counts
      {"01|02", "02", true},
      {"0110", "11", false},     // part of an entry never counts
      {"0110", "01", false},
      {" 01 02 ", "02", true},   // blank-separated lists
      {" 012 ", "01", false},
      {"01| 02 |03", " 03 ", true},  // the code is trimmed
      {"01|02", "", false},
      {"", "01", false},
      {"||", "01", false},
  };
  for (const Case& c : cases) EXPECT_EQ(codelist::Has(c.list, c.code), c.in) << c.list << " / " << c.code;
}

TEST(CodeList, FixedWidthCodesOneAfterAnother) {
  struct Case {
    const char* list;
    const char* code;
    bool in;
  } cases[] = {
      {"0110", "01", true},   {"0110", "10", true},   {"0110", "11", false},  // never across two codes
      {"0304", "04", true},   {"0304 05", "05", true}, {"010", "01", false},  // a ragged entry holds nothing
      {"03", "03", true},     {"", "03", false},       {"0304", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(codelist::HasCode(c.list, c.code), c.in) << c.list << " / " << c.code;
}
