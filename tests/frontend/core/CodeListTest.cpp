// Whole-entry membership of code lists (floors, printer rules, category ranges).
#include <gtest/gtest.h>

#include "frontend/core/CodeList.h"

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

TEST(CodeList, FixedWidthCodesStrungTogether) {
  struct Case {
    const char* list;
    const char* code;
    bool in;
  } cases[] = {
      {"0102", "01", true},     // two floor codes without a separator
      {"0102", "02", true},
      {"0102", "10", false},    // never across two codes
      {"0102", "03", false},
      {"01 02", "02", true},
      {"01 02", "10", false},
      {"010", "10", false},     // an entry that is no run of whole codes
      {"03|0102", "03", true},
      {"0102", "0", false},     // a code of another width only as a whole entry
      {"", "01", false},
  };
  for (const Case& c : cases) EXPECT_EQ(codelist::HasCode(c.list, c.code, 2), c.in) << c.list << " / " << c.code;
}
