#include "storage/RecordFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DbfImage.h"

namespace {

// Each field of each record reads through the slots as the cursor reads it: blanks
// around, a NUL inside, signs, digits followed by text, logical letters, a number too
// wide for int, and a type that holds no number.
TEST(RecordFields, ReadWhatTheCursorReads) {
  DbfImage t({{"CODE", 'C', 6}, {"QTY", 'N', 12}, {"TEXT", 'C', 8}, {"FLAG", 'L', 1}, {"DAY", 'D', 8}});
  const std::vector<std::vector<std::string>> rows = {
      {" A1  ", "   42", "  12ab", "T", "20261212"},
      {std::string("B\0 C", 4), "-7", std::string("3\0 9", 4), "Y", "        "},
      {"", "99999999999", "+15", "F", "1"},
      {"  ", std::string("\0 5", 3), " - 3", "?", ""},
  };
  for (const auto& row : rows) t.Add(row);
  CMemFile image(t.Bytes(true));
  CMemDbf cursor;
  cursor.Attach(&image, 0);
  using namespace recordfields;
  const char* const fields[] = {"code", "qty", "text", "flag", "day"};
  std::vector<Slot> slots;
  for (const char* f : fields) slots.push_back(Locate(cursor, f));
  const Slot missing = Locate(cursor, "nosuch");
  int seen = 0;
  EachRecord(cursor, [&](std::string_view r) {
    ++seen;
    SCOPED_TRACE("record " + std::to_string(cursor.GetRecNo()));
    for (size_t i = 0; i < slots.size(); ++i) {
      SCOPED_TRACE(fields[i]);
      EXPECT_EQ(Text(r, slots[i]), cursor.GetString(fields[i]));
      EXPECT_EQ(Text(r, slots[i], false), cursor.GetString(fields[i], false));
      EXPECT_EQ(IntOf(r, slots[i]), cursor.GetInt(fields[i]));
      EXPECT_EQ(NumberOf(r, slots[i]), cursor.GetMoney(fields[i]));
    }
    EXPECT_EQ(Text(r, missing), "");
    EXPECT_EQ(NumberOf(r, missing), 0);
  });
  EXPECT_EQ(seen, static_cast<int>(rows.size()));
}

}  // namespace
