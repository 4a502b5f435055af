// kuvtab: CSV reading, table files written byte for byte, and the way back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tools/kuvtab/Csv.h"
#include "tools/kuvtab/KuvTable.h"

using namespace kuvtab;

namespace {

// Source literals become GBK; CSV text is UTF-8, so test CSV is written with u8"".
std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// Reads a byte as unsigned, so header bytes above 0x7F compare as 0 to 255 rather than as negative
// chars.
unsigned char At(const std::string& b, size_t i) { return static_cast<unsigned char>(b[i]); }

// Uses EXPECT rather than ASSERT, so a parse failure is recorded with its message and the test
// goes on with whatever the table holds.
Table MustParse(const std::string& csv) {
  Table t;
  std::string error;
  EXPECT_TRUE(TableFromCsv(csv, &t, &error)) << error;
  return t;
}

// The fixed default date makes the header's date bytes predictable: 2024-03-09 gives 124, 3 and 9
// at bytes 1 to 3.
std::string MustEncode(const Table& t, Date d = {2024, 3, 9}) {
  std::string bytes, error;
  EXPECT_TRUE(EncodeKuv(t, d, &bytes, &error)) << error;
  return bytes;
}

// ---- CSV ----

struct CsvCase {
  // Label printed with each failure.
  const char* name;
  std::string text;
  // Expected cells, row by row, after parsing text.
  std::vector<std::vector<std::string>> rows;
};

// A lone CR ends a row like LF or CRLF. A leading byte-order mark is dropped. Blank lines vanish,
// but a quoted empty line gives one empty cell. Blanks around cells are kept, and UTF-8 bytes pass
// through unchanged.
TEST(CsvParse, SplitsRowsAndCells) {
  const std::vector<CsvCase> cases = {
      {"plain", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"no final line end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"lone cr", "a\rb\r", {{"a"}, {"b"}}},
      {"byte-order mark", "\xEF\xBB\xBFx,y\n", {{"x", "y"}}},
      {"empty lines skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
      {"quoted empty kept", "a\n\"\"\n", {{"a"}, {""}}},
      {"empty cells", ",a,,\n", {{"", "a", "", ""}}},
      {"comma in quotes", "\"a,b\",c\n", {{"a,b", "c"}}},
      {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
      {"line breaks in quotes", "\"one\ntwo\r\nthree\",x\ny\n", {{"one\ntwo\r\nthree", "x"}, {"y"}}},
      {"blanks kept", " a , b \n", {{" a ", " b "}}},
      {"high bytes untouched", U8(u8"菜,\"汤,面\"\n"), {{U8(u8"菜"), U8(u8"汤,面")}}},
  };
  for (const CsvCase& c : cases) {
    std::vector<CsvRow> rows;
    std::string error;
    ASSERT_TRUE(ParseCsv(c.text, &rows, &error)) << c.name << ": " << error;
    // ASSERT on the count stops the loop before it indexes past the parsed rows.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.name;
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r].cells, c.rows[r]) << c.name << " row " << r;
  }
}

TEST(CsvParse, RowsKnowTheirStartLine) {
  std::vector<CsvRow> rows;
  std::string error;
  ASSERT_TRUE(ParseCsv("h\n\"a\nb\"\n\nc\n", &rows, &error));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(rows[1].line, 2);
  EXPECT_EQ(rows[2].line, 5);
}

// Each case pairs bad text with the line its error must name. An unclosed quote is reported at the
// line where it opened, not at the end of the text.
TEST(CsvParse, BadCsvIsAnErrorNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\nb,\"open\n\n", "line 2"},       // never closed: the line where it opened
      {"a\nb\nx\"y\n", "line 3"},          // quote inside an unquoted field
      {"a\n\"q\"tail,b\n", "line 2"},      // text after the closing quote
      {"\"a\"\"\n", "line 1"},             // an escaped quote, then the end
  };
  for (const auto& [text, where] : cases) {
    std::vector<CsvRow> rows;
    std::string error;
    EXPECT_FALSE(ParseCsv(text, &rows, &error)) << text;
    EXPECT_NE(error.find(where), std::string::npos) << text << " -> " << error;
    // On failure nothing partial is handed back.
    EXPECT_TRUE(rows.empty());
  }
}

// Only cells with a comma, quote or line break are quoted. A row of one empty cell is written as
// "" so the parser does not skip it as a blank line. Two empty cells need no quotes, since the
// comma keeps the line non-empty.
TEST(CsvFormat, QuotesOnlyWhatNeedsItAndReadsBack) {
  EXPECT_EQ(FormatCsvRow({"a", "b"}), "a,b\n");
  EXPECT_EQ(FormatCsvRow({"a,b", "q\"", "x\ny"}), "\"a,b\",\"q\"\"\",\"x\ny\"\n");
  EXPECT_EQ(FormatCsvRow({""}), "\"\"\n");
  EXPECT_EQ(FormatCsvRow({"", ""}), ",\n");
  const std::vector<std::string> tricky = {"", " lead", "trail ", "\"", ",", "\r\n", "*", U8(u8"红烧,肉")};
  std::vector<CsvRow> rows;
  std::string error;
  // The trailing row of one empty cell checks that it survives as a row and is not dropped as a
  // blank line.
  ASSERT_TRUE(ParseCsv(FormatCsvRow(tricky) + FormatCsvRow({""}), &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells, tricky);
  EXPECT_EQ(rows[1].cells, std::vector<std::string>{""});
  // A cell that starts with a byte-order mark survives being the first cell of a file.
  const std::vector<std::string> bom = {"\xEF\xBB\xBFx", "y"};
  ASSERT_TRUE(ParseCsv(FormatCsvRow(bom), &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells, bom);
}

// ---- field definitions ----

TEST(FieldDefs, ReadGoodDefinitions) {
  struct Case {
    const char* def;
    const char* name;
    char type;
    int length, decimals;
  };
  // Type letters are read in any case ('c' becomes 'C'). L defaults to width 1 and D to width 8,
  // decimals default to 0, and the name is kept as written.
  const Case cases[] = {
      {"name:C:20", "name", 'C', 20, 0},     {"amount:N:10:2", "amount", 'N', 10, 2},
      {"disp_flag:L:1", "disp_flag", 'L', 1, 0}, {"disp_flag:L", "disp_flag", 'L', 1, 0},
      {"open_date:D:8", "open_date", 'D', 8, 0}, {"d:d", "d", 'D', 8, 0},
      {"PASSWORD:c:8", "PASSWORD", 'C', 8, 0},   {"periodnamc:C:254", "periodnamc", 'C', 254, 0},
      {"n:N:1", "n", 'N', 1, 0},               {"x:N:20:18", "x", 'N', 20, 18},
  };
  for (const Case& c : cases) {
    Field f;
    std::string error;
    ASSERT_TRUE(ParseFieldDef(c.def, &f, &error)) << c.def << ": " << error;
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.type, c.type) << c.def;
    EXPECT_EQ(f.length, c.length) << c.def;
    EXPECT_EQ(f.decimals, c.decimals) << c.def;
  }
  // FieldDef writes the name lower-case and leaves off the decimals when they are zero.
  EXPECT_EQ(FieldDef(Field{"AMOUNT", 'N', 10, 2}), "amount:N:10:2");
  EXPECT_EQ(FieldDef(Field{"no", 'N', 4, 0}), "no:N:4");
}

TEST(FieldDefs, RefuseBadDefinitions) {
  // Refused: C widths outside 1 to 254, C with decimals, N wider than 20, and names not starting
  // with a letter or longer than 10 characters. L must be 1 wide and D 8 wide. N:4:3 and N:2:1
  // fail while N:20:18 passes, which fits decimals being at most width minus 2.
  const std::vector<std::string> bad = {
      "",       "name",       "name:C",    "name:X:3", "name:C:0",        "name:C:255", "name:C:3:1",
      "n:N:21", "n:N:4:3",    "n:N:2:1",   "f:L:2",    "d:D:6",           "1abc:C:3",   "_a:C:3",
      "a-b:C:3", "a:C:3:1:1", "a:C:x",     "a:N:4:-1", "abcdefghijk:C:3", U8(u8"名:C:4")};
  for (const std::string& def : bad) {
    Field f;
    std::string error;
    EXPECT_FALSE(ParseFieldDef(def, &f, &error)) << def;
    EXPECT_FALSE(error.empty()) << def;
  }
}

// Names clash ignoring case, because the file stores them upper-case.
TEST(FieldDefs, DuplicateNamesIgnoringCaseAreRefused) {
  Table t;
  std::string error;
  EXPECT_FALSE(TableFromCsv("no:C:2,NO:C:3\n", &t, &error));
  EXPECT_NE(error.find("twice"), std::string::npos) << error;
}

// ---- values ----

TEST(Values, EncodeIntoFieldBytes) {
  struct Case {
    Field field;
    std::string in;
    std::string out;
  };
  // C text is converted to GBK and padded with blanks on the right, so 叫起 fills exactly 4 bytes. N
  // values are trimmed and right-aligned; "+" and leading zeros are dropped, and decimals are
  // padded to the field's count. "-0.00" loses its sign. L takes T, F, Y or N in any case. An
  // empty value becomes blanks in every type.
  const std::vector<Case> cases = {
      {{"c", 'C', 6}, "ab", "ab    "},
      {{"c", 'C', 6}, " ab", " ab   "},
      {{"c", 'C', 4}, U8(u8"叫起"), "叫起"},  // exactly two double-byte characters
      {{"c", 'C', 5}, U8(u8"叫起"), "叫起 "},
      {{"c", 'C', 3}, "", "   "},
      {{"n", 'N', 6}, "42", "    42"},
      {{"n", 'N', 6}, "-7", "    -7"},
      {{"n", 'N', 6}, "+7", "     7"},
      {{"n", 'N', 6}, "007", "     7"},
      {{"n", 'N', 6}, "", "      "},
      {{"n", 'N', 6}, " 5 ", "     5"},
      {{"n", 'N', 8, 2}, "12.5", "   12.50"},
      {{"n", 'N', 8, 2}, "12.50", "   12.50"},
      {{"n", 'N', 8, 2}, "3", "    3.00"},
      {{"n", 'N', 8, 2}, ".5", "    0.50"},
      {{"n", 'N', 8, 2}, "-0.00", "    0.00"},
      {{"n", 'N', 8, 2}, "-1234.56", "-1234.56"},
      {{"n", 'N', 4}, "9999", "9999"},
      {{"n", 'N', 4}, "-999", "-999"},  // the sign takes a place
      {{"l", 'L', 1}, "T", "T"},
      {{"l", 'L', 1}, "f", "F"},
      {{"l", 'L', 1}, "Y", "T"},
      {{"l", 'L', 1}, "n", "F"},
      {{"l", 'L', 1}, "", " "},
      {{"d", 'D', 8}, "20240229", "20240229"},
      {{"d", 'D', 8}, "", "        "},
  };
  // Each value is encoded alone, and the bytes must match exactly, padding included.
  for (const Case& c : cases) {
    std::string bytes, why;
    ASSERT_TRUE(EncodeValue(c.field, c.in, &bytes, &why)) << c.field.type << " \"" << c.in << "\": " << why;
    EXPECT_EQ(bytes, c.out) << c.field.type << " \"" << c.in << "\"";
  }
}

TEST(Values, RefuseWhatTheFieldCannotHold) {
  struct Case {
    Field field;
    std::string in;
    const char* why;
  };
  // Width is counted in GBK bytes, so 叫起 (4 bytes) is refused in C:3 rather than cut
  // mid-character. "100" in N:5:2 would be "100.00", 6 bytes, so it does not fit. Dates are
  // checked against the calendar: 2023 has no 29 February.
  const std::vector<Case> cases = {
      {{"c", 'C', 3}, U8(u8"叫起"), "bytes in GBK"},  // 4 bytes: never cut in half
      {{"c", 'C', 4}, "abcde", "bytes in GBK"},
      {{"c", 'C', 8}, U8(u8"笑\U0001F600"), "GBK cannot hold"},
      {{"c", 'C', 8}, std::string("a\xFF\xFE", 3), "GBK cannot hold"},  // not UTF-8
      {{"c", 'C', 8}, std::string("a\0b", 3), "NUL"},
      {{"n", 'N', 6}, "abc", "not a number"},
      {{"n", 'N', 6}, "1.2.3", "not a number"},
      {{"n", 'N', 6}, "-", "not a number"},
      {{"n", 'N', 6}, "1e3", "not a number"},
      {{"n", 'N', 6}, "1,5", "not a number"},
      {{"n", 'N', 6, 0}, "1.5", "decimals"},
      {{"n", 'N', 8, 2}, "1.234", "decimals"},
      {{"n", 'N', 4}, "12345", "does not fit"},
      {{"n", 'N', 5, 2}, "100", "does not fit"},
      {{"l", 'L', 1}, "yes", "not T, F"},
      {{"d", 'D', 8}, "2024-01-01", "not a date"},
      {{"d", 'D', 8}, "20230229", "not a date"},
      {{"d", 'D', 8}, "20241301", "not a date"},
      {{"d", 'D', 8}, "20240100", "not a date"},
  };
  for (const Case& c : cases) {
    std::string bytes, why;
    EXPECT_FALSE(EncodeValue(c.field, c.in, &bytes, &why)) << c.field.type << " \"" << c.in << "\"";
    EXPECT_NE(why.find(c.why), std::string::npos) << c.in << " -> " << why;
  }
}

TEST(Values, ErrorsNameTheLineAndTheField) {
  const std::string csv = U8(u8"food_no:C:4,food_namc:C:4\n0101,鱼\n0102,红烧肉\n");
  Table t = MustParse(csv);
  std::string bytes, error;
  EXPECT_FALSE(EncodeKuv(t, {2024, 1, 1}, &bytes, &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("FOOD_NAMC"), std::string::npos) << error;
}

TEST(Values, RowsWithTheWrongCellCountAreRefused) {
  // A row needs one cell per field, plus one when its first cell is "*". "+,x" is two cells for
  // one field, because only "*" is a marker. "*,x,y" is one cell too many.
  const std::vector<std::string> bad = {"a:C:2,b:C:2\nx\n", "a:C:2,b:C:2\nx,y,z\n", "a:C:2\n+,x\n",
                                        "a:C:2\n*,x,y\n"};
  for (const std::string& csv : bad) {
    Table t;
    std::string error;
    EXPECT_FALSE(TableFromCsv(csv, &t, &error)) << csv;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
  Table t;
  std::string error;
  // With no header row there is no table, so empty or blank-only text fails.
  EXPECT_FALSE(TableFromCsv("", &t, &error));
  EXPECT_FALSE(TableFromCsv("\n\n", &t, &error));
}

// ---- the file ----

TEST(TableFile, HeaderFollowsTheDbaseLayout) {
  Table t = MustParse(U8(u8"room_no:C:4,bill_amt:N:10:2,disp_flag:L:1,open_date:D:8\n"
                         u8"A01,12.50,T,20240309\n"
                         u8"*,A02,3,F,\n"));
  const std::string b = MustEncode(t, {2024, 3, 9});
  // Header is 32 bytes, plus 32 per field, plus the 0x0D terminator: 32+128+1 = 161. Record is the
  // deletion flag plus the field widths: 1+4+10+1+8 = 24.
  const size_t header = 32 + 32 * 4 + 1, record = 1 + 4 + 10 + 1 + 8;
  // Two records, plus one 0x1A end mark: 161+48+1 = 210 bytes.
  ASSERT_EQ(b.size(), header + 2 * record + 1);
  EXPECT_EQ(At(b, 0), 0x03);
  EXPECT_EQ(At(b, 1), 124);  // years since 1900
  EXPECT_EQ(At(b, 2), 3);
  EXPECT_EQ(At(b, 3), 9);
  // Little-endian 32-bit count at bytes 4 to 7. The deleted record is counted too.
  EXPECT_EQ(At(b, 4) | At(b, 5) << 8 | At(b, 6) << 16 | At(b, 7) << 24, 2);
  EXPECT_EQ(At(b, 8) | At(b, 9) << 8, static_cast<int>(header));
  EXPECT_EQ(At(b, 10) | At(b, 11) << 8, static_cast<int>(record));
  // Byte 29 holds the code page mark the text is stored in.
  EXPECT_EQ(At(b, 29), 0x7A);  // code page 936
  EXPECT_EQ(At(b, header - 1), 0x0D);
  EXPECT_EQ(At(b, b.size() - 1), 0x1A);
  struct Desc {
    const char* name;
    char type;
    int displacement, length, decimals;
  };
  const Desc descs[] = {{"ROOM_NO", 'C', 1, 4, 0}, {"BILL_AMT", 'N', 5, 10, 2}, {"DISP_FLAG", 'L', 15, 1, 0},
                        {"OPEN_DATE", 'D', 16, 8, 0}};
  // Descriptor k sits at 32+32k: the name NUL-padded to 11 bytes, the type at +11, and the 16-bit
  // offset in the record at +12 (1, 5, 15, 16, after the flag byte). The width is at +16 and the
  // decimals at +17.
  for (int k = 0; k < 4; ++k) {
    const size_t at = 32 + 32 * k;
    std::string name(descs[k].name);
    EXPECT_EQ(b.substr(at, name.size()), name);
    for (size_t z = at + name.size(); z < at + 11; ++z) EXPECT_EQ(At(b, z), 0) << name;
    EXPECT_EQ(b[at + 11], descs[k].type);
    EXPECT_EQ(At(b, at + 12) | At(b, at + 13) << 8, descs[k].displacement) << name;
    EXPECT_EQ(At(b, at + 16), descs[k].length) << name;
    EXPECT_EQ(At(b, at + 17), descs[k].decimals) << name;
  }
  // A live record starts with a blank, a deleted one with '*'. "3" in N:10:2 is stored as "3.00",
  // and an empty date as eight blanks.
  EXPECT_EQ(b.substr(header, record), " A01      12.50T20240309");
  EXPECT_EQ(b.substr(header + record, record), "*A02       3.00F        ");
}

TEST(TableFile, EmptyTemplateHasHeaderAndEndMarkOnly) {
  // 32 + 2×32 + 0x0D + 0x1A = 98 bytes, with a zero record count.
  const std::string b = MustEncode(MustParse("bill_no:C:5,bill_sum:N:10\n"));
  EXPECT_EQ(b.size(), 32u + 64 + 1 + 1);
  EXPECT_EQ(At(b, 4), 0);
  EXPECT_EQ(At(b, b.size() - 1), 0x1A);
}

TEST(TableFile, GbkTextIsStoredAsGbk) {
  const std::string b = MustEncode(MustParse(U8(u8"food_namc:C:10\n红烧鱼\n")));
  // One field makes a 65-byte header. The record is the flag blank, then 红烧鱼 as 6 GBK bytes and 4
  // blanks.
  EXPECT_EQ(b.substr(32 + 32 + 1, 11), std::string(" ") + "红烧鱼    ");
}

TEST(TableFile, RoundTripKeepsTheCsv) {
  // This covers a deleted row, empty N, L and D cells that come back empty, a leading blank, a
  // quoted line break and doubled quotes. "*" as a last cell is a value, not a marker.
  const std::string csv = U8(
      u8"food_no:C:4,food_namc:C:20,food_name:C:30,price:N:10:2,food_max:N:4,pause:L:1,open_date:D:8,memo:C:40\n"
      u8"0101,清蒸石斑鱼,Steamed Grouper,188.00,5,F,20240102,\"fresh, daily\"\n"
      u8"*,0102,红烧肉,Braised Pork,48.50,,T,,\"two\nlines\"\n"
      u8"0103,\"麻婆豆腐\",Mapo Tofu,-1.25,0,,19991231,\"say \"\"hot\"\"\"\n"
      u8"0104,,,,,,,\n"
      u8"0105, 前有空格,,0.00,-3,T,20000229,*\n");
  Table t = MustParse(csv);
  Table back;
  std::string error;
  ASSERT_TRUE(DecodeKuv(MustEncode(t), &back, &error)) << error;
  // The CSV writer quotes only what needs quotes; the third row's quotes are optional.
  std::string expected = csv;
  // 麻婆豆腐 needs no quotes, so the writer leaves them off.
  expected.replace(expected.find(U8(u8"\"麻婆豆腐\"")), U8(u8"\"麻婆豆腐\"").size(), U8(u8"麻婆豆腐"));
  EXPECT_EQ(TableToCsv(back), expected);
}

TEST(TableFile, DecodeReadsDeletedMarksNumbersAndDates) {
  Table back;
  std::string error;
  // "1.5" and "-2" come back with the field's three decimals, and a blank date or logical comes
  // back as an empty cell.
  ASSERT_TRUE(DecodeKuv(MustEncode(MustParse("a:N:8:3,d:D:8,l:L:1\n1.5,20240101,T\n*,-2,,\n")), &back, &error));
  ASSERT_EQ(back.records.size(), 2u);
  EXPECT_FALSE(back.records[0].deleted);
  EXPECT_TRUE(back.records[1].deleted);
  EXPECT_EQ(back.records[0].values, (std::vector<std::string>{"1.500", "20240101", "T"}));
  EXPECT_EQ(back.records[1].values, (std::vector<std::string>{"-2.000", "", ""}));
  EXPECT_EQ(back.fields[0].name, "A");  // the file holds names upper-case
  // FindField matches ignoring case, giving index 0 for "a" against "A".
  EXPECT_EQ(FindField(back, "a"), 0);
}

TEST(TableFile, DecodeRefusesBrokenFilesWithoutCrashing) {
  const std::string good = MustEncode(MustParse(U8(u8"a:C:3,b:N:5:1\nabc,1.5\nx,2\n")));
  std::string error;
  Table t;
  ASSERT_TRUE(DecodeKuv(good, &t, &error)) << error;
  // Every cut short of the records fails with a message; none crashes.
  for (size_t n = 0; n + 1 < good.size(); ++n) EXPECT_FALSE(DecodeKuv(good.substr(0, n), &t, &error)) << n;
  struct Patch {
    size_t at;
    unsigned char value;
    const char* why;
  };
  // Offsets in this two-field file: 8 header length, 10 record length, 4 count, 43 first field's
  // type (32+11), 48 its width (32+16), 32 first name byte, 96 the 0x0D (32+64).
  const Patch patches[] = {{8, 10, "header length"},   {8, 0xFF, "header length"}, {10, 99, "record length"},
                           {4, 200, "records"},         {43, 'M', "type"},           {48, 0, "width 0"},
                           {32, 0, "without a name"},   {96, 'x', "0x0D"}};
  for (const Patch& p : patches) {
    std::string bad = good;
    bad[p.at] = static_cast<char>(p.value);
    error.clear();
    EXPECT_FALSE(DecodeKuv(bad, &t, &error)) << p.why;
    EXPECT_NE(error.find(p.why), std::string::npos) << p.why << " -> " << error;
  }
}

// ---- files and the program ----

TEST(KuvtabFiles, BuildAndDumpThroughFiles) {
  // Build then dump reproduces the CSV byte for byte, deleted row included. A failed build names
  // the CSV file and its line.
  TempDir dir;
  const std::string csv = U8(u8"units:C:2,units_namc:C:10\n01,份\n*,02,例\n");
  WriteTextFile(dir / "units.csv", csv);
  std::string error, dumped;
  ASSERT_TRUE(BuildKuvFile(dir / "units.csv", dir / "units.KUV", &error)) << error;
  ASSERT_TRUE(DumpKuvFile(dir / "units.KUV", &dumped, &error)) << error;
  EXPECT_EQ(dumped, csv);

  WriteTextFile(dir / "bad.csv", "units:C:2\n\"open\n");
  EXPECT_FALSE(BuildKuvFile(dir / "bad.csv", dir / "bad.KUV", &error));
  EXPECT_NE(error.find("bad.csv"), std::string::npos) << error;
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_FALSE(BuildKuvFile(dir / "missing.csv", dir / "m.KUV", &error));
  EXPECT_FALSE(DumpKuvFile(dir / "missing.KUV", &dumped, &error));
}

TEST(KuvtabProgram, BuildDumpAndErrors) {
  TempDir dir;
  const std::string tool = BinaryDir() + "/tools/kuvtab/kuvtab";
  const std::string csv = U8(u8"pay_no:C:2,pay_namc:C:10,rate:N:8:4\n01,现金,1.0000\n*,02,美元,7.1000\n");
  WriteTextFile(dir / "payment.csv", csv);
  // The program exits 0 on success. Dump writes to standard output, or to the file named as its
  // second argument.
  ASSERT_EQ(RunShell(tool + " build " + dir / "payment.csv" + " " + dir / "payment.KUV"), 0);
  ASSERT_EQ(RunShell(tool + " dump " + dir / "payment.KUV" + " > " + dir / "out.csv"), 0);
  EXPECT_EQ(ReadTextFile(dir / "out.csv"), csv);
  ASSERT_EQ(RunShell(tool + " dump " + dir / "payment.KUV" + " " + dir / "out2.csv"), 0);
  EXPECT_EQ(ReadTextFile(dir / "out2.csv"), csv);
  ASSERT_EQ(RunShell(tool + " --help > " + dir / "help.txt"), 0);
  EXPECT_NE(ReadTextFile(dir / "help.txt").find("\"*\""), std::string::npos);

  WriteTextFile(dir / "bad.csv", U8(u8"pay_namc:C:2\n现金\n"));
  // 现金 is 4 GBK bytes in a 2-wide field. The program exits 1 and names the field on standard
  // error, while an unknown command gives 2.
  EXPECT_EQ(RunShell(tool + " build " + dir / "bad.csv" + " " + dir / "bad.KUV 2> " + dir / "err.txt"), 1);
  EXPECT_NE(ReadTextFile(dir / "err.txt").find("PAY_NAMC"), std::string::npos);
  EXPECT_EQ(RunShell(tool + " frobnicate 2>/dev/null"), 2);
}

}  // namespace
