/*
 * Checks the block index that LocateByIndex builds over a C field against the linear search that
 * Locate and LocateFirst run on the same kind of CMemDbf cursor. Each test builds a table image
 * with DbfImage and attaches a cursor to a CMemFile holding it. It then compares found record
 * numbers, return codes (0 found, 1 not found) and the index as IndexKeys and IndexEntry show it.
 * An index belongs to one cursor and is dropped by a write, an append or another Attach. For each
 * block of 100 records it stores the smallest and the largest field value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "storage/MemDbf.h"
#include "tests/support/DbfImage.h"
#include "tests/support/UnknownFields.h"

namespace {

// Codes are "F" and three digits, so values up to 999 fill the four-byte CODE field exactly;
// Code(7) is "F007".
std::string Code(int i) {
  char s[16];
  std::snprintf(s, sizeof s, "F%03d", i);
  return s;
}

// n records: CODE "F001".. in table order, GRP a code in reversed order, QTY i.
std::string Foods(int n) {
  // Record i holds CODE Code(i), GRP Code(n + 1 - i) and QTY i; with n = 250, record 244 holds GRP
  // "F007".
  DbfImage t({{"CODE", 'C', 4}, {"GRP", 'C', 4}, {"QTY", 'N', 4}});
  for (int i = 1; i <= n; ++i) t.Add({Code(i), Code(n + 1 - i), std::to_string(i)});
  return t.Bytes();
}

// The image is declared before the cursor, so it is built before the cursor attaches to it and
// destroyed after the cursor.
struct Cursor {
  CMemFile image;
  CMemDbf dbf;
  explicit Cursor(std::string bytes, bool backOffice = false) : image(std::move(bytes)), dbf(backOffice) {
    dbf.Attach(&image, 0);
  }
};

// 250 records make three blocks of GRP values: records 1-100 hold F250 down to F151, records
// 101-200 hold F150 to F051, and records 201-250 hold F050 to F001. The entry lists each block's
// minimum and then its maximum, 4 bytes each, giving 6 × 4 bytes. The key is the upper-cased name
// after '*', padded with '|' to 12 characters.
TEST(MemDbfIndex, BlocksHoldMinimumAndMaximum) {
  Cursor c(Foods(250));
  c.dbf.GoTop();
  EXPECT_EQ(c.dbf.LocateByIndex("grp", '=', Code(7)), 0);
  EXPECT_EQ(c.dbf.GetRecNo(), 244);
  ASSERT_EQ(c.dbf.IndexKeys(), (std::vector<std::string>{"*GRP||||||||"}));
  const std::string& entry = c.dbf.IndexEntry(1);
  ASSERT_EQ(entry.size(), 6u * 4);
  EXPECT_EQ(entry, Code(151) + Code(250) + Code(51) + Code(150) + Code(1) + Code(50));
}

// Record 120 holds "F12", blank-padded. The plain cursor's linear search finds it, while the
// indexed cursor misses it, so a value shorter than the field is not found once the index is in
// use.
TEST(MemDbfIndex, FindsFullCodesOnly) {
  DbfImage t({{"CODE", 'C', 4}});
  for (int i = 1; i <= 150; ++i) t.Add({i == 120 ? "F12" : Code(i)});
  Cursor indexed(t.Bytes());
  Cursor plain(t.Bytes());
  // The value is trimmed first, so the blanks around F077 do not stop the match.
  EXPECT_EQ(indexed.dbf.LocateByIndex("CODE", '=', " F077 "), 0);
  EXPECT_EQ(indexed.dbf.GetRecNo(), 77);
  EXPECT_EQ(indexed.dbf.LocateFirst("CODE", '=', "F0a7"), 1);

  // A value shorter than the field never equals the stored bytes.
  indexed.dbf.GoTop();
  EXPECT_EQ(indexed.dbf.LocateByIndex("CODE", '=', "F12"), 1);
  EXPECT_EQ(indexed.dbf.LocateFirst("CODE", '=', "F12"), 1);  // Locate goes through the index now
  EXPECT_EQ(plain.dbf.LocateFirst("CODE", '=', "F12"), 0);
  EXPECT_EQ(plain.dbf.GetRecNo(), 120);

  // Not found: after the last record, as the linear search leaves it.
  EXPECT_EQ(indexed.dbf.GetRecNo(), 151);
  EXPECT_TRUE(indexed.dbf.GetEofFlag());
  EXPECT_TRUE(indexed.dbf.IsEof());
}

// "f020" lies byte-wise above every block maximum (F100, F150), because 'f' sorts after 'F'. The
// index therefore skips every block and reports not found. The linear search ignores case and
// finds record 20.
TEST(MemDbfIndex, CaseDifferenceCanPassOverTheBlock) {
  Cursor indexed(Foods(150));
  EXPECT_EQ(indexed.dbf.LocateByIndex("CODE", '=', "f020"), 1);  // 'f' lies above every block
  Cursor plain(Foods(150));
  EXPECT_EQ(plain.dbf.LocateFirst("CODE", '=', "f020"), 0);

  // Inside a block that passes, the record test ignores case.
  DbfImage t({{"CODE", 'C', 4}});
  // With "f020" stored at record 20, the first block spans F001 to f020 byte-wise. "F020" lies
  // inside that span, so the block is searched and the case-blind record test finds record 20.
  for (int i = 1; i <= 150; ++i) t.Add({i == 20 ? "f020" : Code(i)});
  Cursor mixed(t.Bytes());
  EXPECT_EQ(mixed.dbf.LocateByIndex("CODE", '=', "F020"), 0);
  EXPECT_EQ(mixed.dbf.GetRecNo(), 20);
}

// X999 sits at records 120 and 180. From record 150 the search skips 120 and lands on 180, and
// LocateNext then finds no later match. Go(0) restarts the search at record 1, and past the last
// record nothing is searched.
TEST(MemDbfIndex, SearchStartsAtTheCurrentRecord) {
  DbfImage t({{"CODE", 'C', 4}});
  for (int i = 1; i <= 250; ++i) t.Add({(i == 120 || i == 180) ? "X999" : Code(i)});
  Cursor c(t.Bytes());
  c.dbf.Go(150);
  EXPECT_EQ(c.dbf.LocateByIndex("CODE", '=', "X999"), 0);
  EXPECT_EQ(c.dbf.GetRecNo(), 180);
  EXPECT_EQ(c.dbf.LocateNext("CODE", '=', "X999"), 1);
  c.dbf.Go(0);
  EXPECT_EQ(c.dbf.Locate("CODE", '=', "X999"), 0);  // before the first: from record 1
  EXPECT_EQ(c.dbf.GetRecNo(), 120);
  c.dbf.Go(250);
  c.dbf.Skip(1);
  EXPECT_EQ(c.dbf.LocateByIndex("CODE", '=', "X999"), 1);
}

// The append of 2 + 58 records takes the count to 310. Code(240) now also sits at record 251, and
// Code(260) sits at 252. Searches from record 1 find the first occurrence, while a search from 241
// finds the appended copy. A fresh Attach starts with no index, and both search paths then find
// record 305.
TEST(MemDbfIndex, AppendedRecordsFoundAndAttachedAgain) {
  Cursor c(Foods(250));
  EXPECT_EQ(c.dbf.LocateByIndex("CODE", '=', Code(1)), 0);
  DbfImage t({{"CODE", 'C', 4}, {"GRP", 'C', 4}, {"QTY", 'N', 4}});
  std::string more = t.Record({Code(240)}) + t.Record({Code(260)});  // 251, 252
  for (int i = 253; i <= 310; ++i) more += t.Record({Code(i)});
  c.dbf.AppendRecords(more, 60);
  ASSERT_EQ(c.dbf.GetCount(), 310);
  struct Case {
    std::string value;
    int found;  // 0: not found
  } cases[] = {{Code(240), 240}, {Code(260), 252}, {Code(305), 305}, {Code(250), 250}};  // the append dropped the index
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    c.dbf.Go(1);
    int r = c.dbf.Locate("CODE", '=', k.value);
    EXPECT_EQ(r, k.found ? 0 : 1);
    if (k.found) {
      EXPECT_EQ(c.dbf.GetRecNo(), k.found);
    }
  }
  c.dbf.Go(241);
  EXPECT_EQ(c.dbf.Locate("CODE", '=', Code(240)), 0);
  EXPECT_EQ(c.dbf.GetRecNo(), 251);

  c.dbf.Attach(&c.image, 0);
  EXPECT_TRUE(c.dbf.IndexKeys().empty());
  EXPECT_EQ(c.dbf.LocateFirst("CODE", '=', Code(305)), 0);
  EXPECT_EQ(c.dbf.GetRecNo(), 305);
  EXPECT_EQ(c.dbf.LocateByIndex("CODE", '=', Code(305)), 0);
  EXPECT_EQ(c.dbf.GetRecNo(), 305);
}

// 120 records make blocks 1-100 and 101-120. CODE's first block spans F001-F100. GRP's first block
// spans F021 (record 100) to F120 (record 1). Attach discards both indexes, and searching GRP
// alone builds only that one again. Code(3) sits in record 121 - 3 = 118.
TEST(MemDbfIndex, TwoFieldsThenAttach) {
  Cursor c(Foods(120));
  c.dbf.LocateByIndex("CODE", '=', Code(3));
  c.dbf.GoTop();
  c.dbf.LocateByIndex("GRP", '=', Code(3));
  EXPECT_EQ(c.dbf.IndexKeys(), (std::vector<std::string>{"*CODE|||||||", "*GRP||||||||"}));
  EXPECT_EQ(c.dbf.IndexEntry(1).substr(0, 8), Code(1) + Code(100));
  EXPECT_EQ(c.dbf.IndexEntry(2).substr(0, 8), Code(21) + Code(120));
  c.dbf.Attach(&c.image, 0);
  EXPECT_TRUE(c.dbf.IndexKeys().empty());
  c.dbf.LocateByIndex("GRP", '=', Code(3));
  EXPECT_EQ(c.dbf.IndexKeys(), (std::vector<std::string>{"*GRP||||||||"}));
  EXPECT_EQ(c.dbf.IndexEntry(1).substr(0, 8), Code(21) + Code(120));
  EXPECT_EQ(c.dbf.GetRecNo(), 118);
}

// The index is held by the cursor that built it; a second cursor on the same image sees none.
TEST(MemDbfIndex, OtherCursorsKeepTheirOwnIndexes) {
  Cursor c(Foods(150));
  CMemDbf other;
  other.Attach(&c.image, 0);
  c.dbf.LocateByIndex("CODE", '=', Code(1));
  EXPECT_TRUE(other.IndexKeys().empty());
}

// On this front-end cursor, a number field or an operator other than '=' returns the same result
// and position as the linear search from record 5, and builds no index. An unknown field and an
// empty image return 1 and also build none.
TEST(MemDbfIndex, OtherTypesAndOperatorsGiveTheLinearResult) {
  Cursor c(Foods(250));
  Cursor plain(Foods(250));
  struct Case {
    const char* field;
    char op;
    const char* value;
  } cases[] = {{"QTY", '=', "130"}, {"QTY", '>', "200"}, {"QTY", '#', "1"}, {"CODE", '>', "F100"}, {"CODE", '<', "x"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + k.op + k.value);
    c.dbf.Go(5);
    plain.dbf.Go(5);
    EXPECT_EQ(c.dbf.LocateByIndex(k.field, k.op, k.value), plain.dbf.Locate(k.field, k.op, k.value));
    EXPECT_EQ(c.dbf.GetRecNo(), plain.dbf.GetRecNo());
  }
  EXPECT_TRUE(c.dbf.IndexKeys().empty());
  {
    const ExpectUnknownField unknown("NOPE");
    EXPECT_EQ(c.dbf.LocateByIndex("NOPE", '=', "x"), 1);
  }
  Cursor empty(Foods(0));
  EXPECT_EQ(empty.dbf.LocateByIndex("CODE", '=', "F001"), 1);
  EXPECT_TRUE(empty.dbf.IndexKeys().empty());
}

// Each of the first 100 fields gets an index from its search for "ab". The search on the 101st
// field adds none, leaves entry 1 as it was, and finds record 6's one-byte "c" linearly. Field F0
// keeps its index, and through it "c" is not found.
TEST(MemDbfIndex, HundredAndFirstIndexSearchesLinearly) {
  std::vector<DbfField> fields;
  for (int i = 0; i < 101; ++i) fields.push_back({"F" + std::to_string(i), 'C', 2});
  DbfImage t(fields);
  std::vector<std::string> row(101, "ab");
  for (int i = 0; i < 5; ++i) t.Add(row);
  row.assign(101, "c");
  t.Add(row);
  Cursor c(t.Bytes());
  for (int i = 0; i < 100; ++i) {
    c.dbf.GoTop();
    ASSERT_EQ(c.dbf.LocateByIndex("F" + std::to_string(i), '=', "ab"), 0) << i;
  }
  ASSERT_EQ(c.dbf.IndexKeys().size(), 100u);
  std::string first = c.dbf.IndexEntry(1);
  c.dbf.GoTop();
  // A one-byte value is found only by the linear search.
  EXPECT_EQ(c.dbf.LocateByIndex("F100", '=', "c"), 0);
  EXPECT_EQ(c.dbf.GetRecNo(), 6);
  EXPECT_EQ(c.dbf.IndexKeys().size(), 100u);
  EXPECT_EQ(c.dbf.IndexEntry(1), first);
  c.dbf.GoTop();
  EXPECT_EQ(c.dbf.LocateByIndex("F0", '=', "c"), 1);  // still through its own index
}

// After building the CODE index, both kinds of cursor give the linear answers for '$' (contains)
// and '#' (differs). "F25" first appears inside "aF25" at record 250, ahead of F251. From record
// 101 the first code other than F101 is record 102, and F500 differs from record 1 at once.
TEST(MemDbfIndex, BackOfficeLocateUsesTheIndexForEveryOperator) {
  // 300 codes in order; records 150 and 250 hold other text.
  DbfImage t({{"CODE", 'C', 4}});
  for (int i = 1; i <= 300; ++i) t.Add({i == 150 ? "Z150" : i == 250 ? "aF25" : Code(i)});
  for (bool backOffice : {false, true}) {
    SCOPED_TRACE(backOffice ? "bex" : "KUV");
    Cursor c(t.Bytes(), backOffice);
    c.dbf.LocateByIndex("CODE", '=', Code(1));
    ASSERT_EQ(c.dbf.IndexKeys().size(), 1u);
    // '$' and '#' find what the linear search finds, whichever way they go.
    EXPECT_EQ(c.dbf.LocateFirst("CODE", '$', "F25"), 0);
    EXPECT_EQ(c.dbf.GetRecNo(), 250);
    EXPECT_EQ(c.dbf.LocateFirst("CODE", '$', "150"), 0);
    EXPECT_EQ(c.dbf.GetRecNo(), 150);
    c.dbf.Go(101);
    EXPECT_EQ(c.dbf.Locate("CODE", '#', Code(101)), 0);
    EXPECT_EQ(c.dbf.GetRecNo(), 102);
    EXPECT_EQ(c.dbf.LocateFirst("CODE", '#', "F500"), 0);
    EXPECT_EQ(c.dbf.GetRecNo(), 1);
  }
}

// A cursor built without an argument takes the process-wide switch as it stands at construction;
// later changes leave it alone.
TEST(MemDbfIndex, BackOfficeDefaultFollowsTheProcessSwitch) {
  CMemDbf::SetBackOfficeDefault(true);
  CMemDbf bex;
  CMemDbf::SetBackOfficeDefault(false);
  CMemDbf kuv;
  EXPECT_TRUE(bex.IsBackOffice());
  EXPECT_FALSE(kuv.IsBackOffice());
}

// Full-width values in an image that has not changed since the index was built: the
// index and the linear search agree on every search.
TEST(MemDbfIndex, AgreesWithLinearSearchOnFullWidthCodes) {
  // The fixed seed keeps the codes repeatable. Stored codes are 0-399 and searched ones 0-419, so
  // some searches must miss. Sizes 99, 100 and 101 straddle the 100-record block. A start of n + 1
  // is followed by Skip(1), so both cursors search from past the last record.
  std::mt19937 rng(7);
  for (int n : {1, 99, 100, 101, 1234}) {
    SCOPED_TRACE(n);
    std::vector<int> codes(static_cast<size_t>(n));
    for (int& v : codes) v = static_cast<int>(rng() % 400);
    DbfImage t({{"CODE", 'C', 4}});
    for (int v : codes) t.Add({Code(v)});
    Cursor indexed(t.Bytes());
    Cursor plain(t.Bytes());
    for (int q = 0; q < 60; ++q) {
      std::string value = Code(static_cast<int>(rng() % 420));
      int start = static_cast<int>(rng() % (n + 2));
      indexed.dbf.Go(start);
      plain.dbf.Go(start);
      if (start > n) {
        indexed.dbf.Skip(1);
        plain.dbf.Skip(1);
      }
      // Step 0 uses the index or Locate, and steps 1 and 2 continue with LocateNext. This compares
      // the positions left after a match and after a miss as well.
      for (int step = 0; step < 3; ++step) {
        int a = step ? indexed.dbf.LocateNext("CODE", '=', value) : indexed.dbf.LocateByIndex("CODE", '=', value);
        int b = step ? plain.dbf.LocateNext("CODE", '=', value) : plain.dbf.Locate("CODE", '=', value);
        ASSERT_EQ(a, b) << value << " from " << start;
        ASSERT_EQ(indexed.dbf.GetRecNo(), plain.dbf.GetRecNo()) << value << " from " << start;
      }
    }
  }
}

}  // namespace

namespace {

// A key written or appended through the cursor after its index was built is found: in
// the back office every search goes through the index, whose ranges would hide it.
TEST(MemDbfIndex, WritesDropTheIndex) {
  // A field write and a whole-record write at record 7 drop the back-office index, and so does an
  // append that adds record 251. "Z999" is then found where it was written.
  for (const char* how : {"field", "record", "append"}) {
    SCOPED_TRACE(how);
    Cursor c(Foods(250), true);
    EXPECT_EQ(c.dbf.LocateFirst("CODE", '=', Code(7)), 0);
    ASSERT_EQ(c.dbf.LocateByIndex("CODE", '=', Code(7)), 0);
    ASSERT_FALSE(c.dbf.IndexKeys().empty());
    const std::string fresh = "Z999";
    if (std::string(how) == "field") {
      c.dbf.SetString("CODE", fresh);
    } else if (std::string(how) == "record") {
      DbfImage t({{"CODE", 'C', 4}, {"GRP", 'C', 4}, {"QTY", 'N', 4}});
      EXPECT_TRUE(c.dbf.WriteRecord(t.Record({fresh, "G001", "1"})));
    } else {
      DbfImage t({{"CODE", 'C', 4}, {"GRP", 'C', 4}, {"QTY", 'N', 4}});
      c.dbf.AppendRecords(t.Record({fresh, "G001", "1"}), 1);
    }
    EXPECT_TRUE(c.dbf.IndexKeys().empty());
    c.dbf.GoTop();
    EXPECT_EQ(c.dbf.LocateFirst("CODE", '=', fresh), 0);
    EXPECT_EQ(c.dbf.GetRecNo(), std::string(how) == "append" ? 251 : 7);
  }
}

}  // namespace
