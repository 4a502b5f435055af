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

// What the search must answer: the fields' bytes as they lie in the record (cut at its
// end) joined hold the text where a character starts. Each field starts a character; in a
// field a byte 0x81-0xFE takes the byte after it as its second byte.
bool Naive(std::string_view record, const std::vector<recordfields::Slot>& fields, const std::string& text) {
  if (text.empty()) return true;
  std::string joined;
  std::vector<bool> starts;
  for (const auto& f : fields) {
    if (f.offset >= record.size()) continue;
    bool second = false;
    for (char c : record.substr(f.offset, f.length)) {
      joined += c;
      starts.push_back(!second);
      const auto b = static_cast<unsigned char>(c);
      second = !second && b >= 0x81 && b <= 0xFE;
    }
  }
  for (size_t k = 0; k + text.size() <= joined.size(); ++k)
    if (starts[k] && joined.compare(k, text.size(), text) == 0) return true;
  return false;
}

// A search of the number, first and second name of a record, and its answer.
struct Searched {
  const char* label;
  std::string record;
  std::string text;
  bool in;
};

// Each record answers as the table says, alone and in a scan of it twice over, and so does
// the plain reference.
void ExpectAnswers(const std::vector<Searched>& cases) {
  for (const Searched& c : cases) {
    SCOPED_TRACE(c.label);
    const recordfields::JoinedSearch search(Joined(), c.text);
    EXPECT_EQ(Naive(c.record, Joined(), c.text), c.in);
    EXPECT_EQ(search.In(c.record), c.in);
    std::vector<size_t> found;
    search.Each(c.record + c.record, c.record.size(), [&](size_t r) { found.push_back(r); });
    EXPECT_EQ(found, (c.in ? std::vector<size_t>{0, 1} : std::vector<size_t>{}));
  }
}

TEST(RecordFields, JoinedSearchFindsTheTextInTheFieldsJoinedInTheirOrder) {
  const std::string nul("A\0B", 3);
  ExpectAnswers({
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
  });
}

// GBK names: a text matches only where a character of the joined fields starts, never
// from the second byte of a two-byte character. Number, first and second name joined.
TEST(RecordFields, JoinedSearchMatchesWholeCharacters) {
  ExpectAnswers({
      {"沙 over the bytes of 干炒", Record("0205", "干炒牛", "河"), "沙", false},
      {"炒 where it lies", Record("0205", "干炒牛", "河"), "炒", true},
      {"虾 over the bytes of 上海", Record("0503", "上海炒", "面"), "虾", false},
      {"丝 over the bytes of 菜烤", Record("0000", "酸菜烤", "鱼"), "丝", false},
      {"菜烤 where it lies", Record("0000", "酸菜烤", "鱼"), "菜烤", true},
      {"over number and first name", Record("0601", "Shrimp", "虾饺"), "01虾", true},
      {"over first and second name", Record("0601", "牛肉", "虾饺"), "饺 牛", true},
      {"a field ending in a lead byte: the next field starts a character", Record("0000", "牛肉", "鱼虾\xc9"), "牛",
       true},
      {"a lead byte that ends a field starts a character", Record("0000", "\xb3" "abc", "鱼虾\xc9"), "沙", true},
      {"an ASCII letter that is the second byte of 蝦", Record("0302", "Boiled", "蝦"), "r", false},
      {"the letter where it lies", Record("0302", "Prawns", "蝦"), "r", true},
      {"ASCII after a character", Record("0601", "Shrimp", "虾a"), "a", true},
      {"0x80 is one byte", Record("0000", "", "\x80沙"), "沙", true},
      {"0x81 takes the next byte", Record("0000", "", "\x81沙"), "沙", false},
      {"0xFE takes the next byte", Record("0000", "", "\xfe沙"), "沙", false},
      {"0xFF is one byte", Record("0000", "", "\xff沙"), "沙", true},
  });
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
// joined bytes do, whether the text lies in a field, over a join or nowhere. The letters
// are ASCII, GBK (0xC9 a lead byte, 0xB3 a second byte or a lead byte) or the edges of the
// lead bytes' range; the layouts are fixed or random, with fields that run past the
// record's end or start past it, and fields that overlap.
TEST(RecordFields, JoinedSearchAnswersAsTheJoinedBytes) {
  std::mt19937 random(67);
  const std::string alphabets[] = {std::string("ab \0", 4), "a \xc9\xb3", "\x81\xfe\x80\xff"};
  auto draw = [&](const std::string& letters, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += letters[random() % letters.size()];
    return s;
  };
  std::vector<std::vector<recordfields::Slot>> layouts = {Joined(), {Field(1, 20), Field(30, 3), Field(21, 9)}};
  for (int l = 0; l < 100; ++l) {
    std::vector<recordfields::Slot> fields;
    for (size_t n = 1 + random() % 4; n > 0; --n) {
      const size_t offset = random() % 70;
      fields.push_back(Field(offset, random() % 25));
    }
    layouts.push_back(fields);
  }
  for (const std::string& letters : alphabets) {
    int matches = 0, misses = 0;
    for (size_t l = 0; l < layouts.size(); ++l)
      for (int t = 0; t < (l < 2 ? 300 : 20); ++t) {
        const auto& fields = layouts[l];
        const std::string text = draw(letters, 1 + random() % 6);
        const recordfields::JoinedSearch search(fields, text);
        // Records of one length laid one after another, as an image holds them: the scan
        // of them all finds the records that In finds, in order.
        const size_t length = 33 + random() % 40;
        std::string records;
        std::vector<size_t> expected, scanned;
        for (size_t r = 0; r < 20; ++r) {
          const std::string record = draw(letters, length);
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
    EXPECT_GT(matches, 1000) << letters;
    EXPECT_GT(misses, 1000) << letters;
  }
}

}  // namespace
