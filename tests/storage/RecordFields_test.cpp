#include "storage/RecordFields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/DbfImage.h"
#include "tests/support/UnknownFields.h"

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
  const ExpectUnknownField unknown("nosuch");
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

// A record's bytes: the deletion flag, then number (4), second name (6), first name (5),
// then bytes no field holds.
std::string Record(const std::string& number, const std::string& second, const std::string& first,
                   const std::string& rest = "zzzzzzzz") {
  auto fit = [](std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return " " + fit(number, 4) + fit(second, 6) + fit(first, 5) + rest;
}

recordfields::Slot Field(size_t offset, size_t length) { return {true, 'C', offset, length}; }

// Number, first name and second name joined in that order, not in the order they lie.
std::vector<recordfields::Slot> Joined() { return {Field(1, 4), Field(11, 5), Field(5, 6)}; }

// What the search must answer: the joined bytes hold the text.
bool Naive(std::string_view record, const std::vector<recordfields::Slot>& fields, const std::string& text) {
  std::string joined;
  for (const auto& f : fields) joined.append(record.substr(f.offset, f.length));
  return joined.find(text) != std::string::npos;
}

TEST(RecordFields, JoinedSearchFindsTheTextInTheFieldsJoinedInTheirOrder) {
  struct Case {
    const char* label;
    std::string record;
    std::string text;
    bool in;
  };
  const std::string nul("A\0B", 3);
  const Case cases[] = {
      {"inside the number", Record("0102", "Soup", "Fish"), "10", true},
      {"inside the second name", Record("0102", "Soup", "Fish"), "oup", true},
      {"the whole first name", Record("0102", "Soup", "Fishy"), "Fishy", true},
      {"over number and first name", Record("0102", "Soup", "Fish"), "02Fi", true},
      {"over first and second name", Record("0102", "Soup", "Fishy"), "hySo", true},
      {"over all three", Record("0102", "Soup", "ab"), "2ab   So", true},
      {"padding blanks count", Record("0102", "Soup", "ab"), "ab   ", true},
      {"number and second name lie side by side but are not joined", Record("0102", "Soup", "Fish"), "02So", false},
      {"second and first name lie side by side but are not joined", Record("0102", "Soupyy", "Fish"), "yyFi", false},
      {"bytes no field holds", Record("0102", "Soup", "Fish"), "zzz", false},
      {"a NUL inside a field", Record("0102", nul, "Fish"), nul, true},
      {"a case that differs", Record("0102", "Soup", "Fish"), "fish", false},
      {"longer than the joined fields", Record("0102", "Soup", "Fish"), std::string(16, ' '), false},
      {"the empty text", Record("0102", "Soup", "Fish"), "", true},
      {"one byte", Record("0102", "Soup", "Fish"), "F", true},
      {"at the record's end", Record("0102", "Soup", "Fish", ""), "Fish ", true},
      {"a record cut short", Record("0102", "Soup", "Fish").substr(0, 8), "Fish", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const recordfields::JoinedSearch search(Joined(), c.text);
    EXPECT_EQ(search.In(c.record), c.in);
  }
}

// A scan of records laid one after another: a text over the bytes where one record meets
// the next is in neither; a text in the last bytes of the last record is found.
TEST(RecordFields, JoinedSearchOverManyRecordsKeepsEachRecordApart) {
  const std::string records =
      Record("0102", "Soup", "Fish", "") + Record("0103", "Tea", "Cake", "") + Record("0104", "Rice", "Duck", "");
  const size_t length = records.size() / 3;
  struct Case {
    const char* text;
    std::vector<size_t> found;
  } cases[] = {
      {"h  01", {}},      // the end of one record and the start of the next
      {"01", {0, 1, 2}},  // in every record's number
      {"Duck ", {2}},     // in the very last bytes
      {"04Du", {2}},      // over a join
      {"h So", {0}},      // over the other join
      {"Cake", {1}},
      {"", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const recordfields::JoinedSearch search(Joined(), c.text);
    std::vector<size_t> found;
    search.Each(records, length, [&](size_t r) { found.push_back(r); });
    EXPECT_EQ(found, c.found);
  }
}

// Random records over a few letters and blanks, random texts: the search answers as the
// joined bytes do, whether the text lies in a field, over a join or nowhere.
TEST(RecordFields, JoinedSearchAnswersAsTheJoinedBytes) {
  std::mt19937 random(67);
  const std::string letters = "ab \0";
  auto draw = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += letters[random() % letters.size()];
    return s;
  };
  const std::vector<recordfields::Slot> layouts[] = {Joined(), {Field(1, 20), Field(30, 3), Field(21, 9)}};
  int matches = 0, misses = 0;
  for (const auto& fields : layouts)
    for (int t = 0; t < 300; ++t) {
      const std::string text = draw(1 + random() % 6);
      const recordfields::JoinedSearch search(fields, text);
      // Records of one length laid one after another, as an image holds them: the scan
      // of them all finds the records that In finds, in order.
      const size_t length = 33 + random() % 40;
      std::string records;
      std::vector<size_t> expected, scanned;
      for (size_t r = 0; r < 20; ++r) {
        const std::string record = draw(length);
        const bool in = Naive(record, fields, text);
        ASSERT_EQ(search.In(record), in) << "text \"" << text << "\" record \"" << record << "\"";
        (in ? matches : misses)++;
        records += record;
        if (in) expected.push_back(r);
      }
      search.Each(records, length, [&](size_t r) { scanned.push_back(r); });
      ASSERT_EQ(scanned, expected) << "text \"" << text << "\" records \"" << records << "\"";
    }
  // Both answers were put to the test.
  EXPECT_GT(matches, 1000);
  EXPECT_GT(misses, 1000);
}

}  // namespace
