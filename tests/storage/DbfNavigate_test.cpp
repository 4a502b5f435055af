// The disk cursor: opening, counts, navigation, FindField and the Locate family.
#include <gtest/gtest.h>

#include "tests/storage/DbfTestTables.h"
#include "tests/support/UnknownFields.h"

using namespace dbftest;

namespace {

// Expected cursor position: the record number with the two flags as EofFlag and IsBof report them.
// EofFlag is checked apart from IsEof, because on an empty table the flag is set while IsEof still
// returns false.
struct Pos {
  uint32_t rec;
  bool eof;
  bool bof;
};

// Checks all three parts of the position together and tags each failure with the step name, so a
// table of steps shows which step went wrong.
void ExpectPos(const CDbf& d, Pos want, const std::string& what) {
  EXPECT_EQ(d.RecNo(), want.rec) << what;
  EXPECT_EQ(d.EofFlag(), want.eof) << what;
  EXPECT_EQ(d.IsBof(), want.bof) << what;
}

}  // namespace

// A failed open keeps the path it was given and leaves the cursor closed. Reads on the closed
// cursor give an empty string and a count of 0, and navigation on it goes through without failing.
TEST_F(DbfTest, OpenMissingFileGivesCauseTwoAndStaysClosed) {
  CDbf d;
  EXPECT_EQ(d.Open("Y:\\none.KUV"), causeFileNotFound);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(d.GetPath(), "Y:\\none.KUV");
  EXPECT_EQ(d.Open("Y:\\nodir\\none.KUV"), causeBadPath);
  EXPECT_EQ(d.GetString("NO"), "");
  d.GoTop();
  d.Skip(1);
  EXPECT_EQ(d.ReadCount(), 0);
}

// Blanks around the path are trimmed, but the letters keep the case they were given. Header length
// 161 = 32 bytes + 4 descriptors × 32 + 1 terminator byte. Field 2 starts 5 bytes into the 16-byte
// record, after the deletion byte and the 4 bytes of field 1.
TEST_F(DbfTest, OpenTrimsThePathAndMatchesCase) {
  Put("menu.KUV", Menu().Add({"1", "tea", "5", "T"}));
  CDbf d;
  ASSERT_EQ(d.Open("  y:\\MENU.kuv  "), 0);
  EXPECT_EQ(d.GetPath(), "y:\\MENU.kuv");
  EXPECT_EQ(d.LiveCount(), 1);
  EXPECT_EQ(d.HeaderLength(), 161);
  EXPECT_EQ(d.RecordLength(), 16);
  EXPECT_EQ(d.FieldCount(), 4);
  EXPECT_EQ(d.FieldName(2), "NAME");
  EXPECT_EQ(d.FieldType(3), 'N');
  EXPECT_EQ(d.FieldLength(2), 6);
  EXPECT_EQ(d.FieldOffset(2), 5u);
}

// On an empty table, every move leaves the record at 0 with both flags set, yet IsEof stays false.
// A failed LocateFirst is different: it moves to count + 1 = 1, where IsEof turns true.
TEST_F(DbfTest, EmptyTablesTable) {
  // A table whose count is 0 may end at the header length or one byte after it with 0x1A.
  for (bool marker : {false, true}) {
    std::string path = Put("empty.KUV", Menu(), marker);
    CDbf d;
    ASSERT_EQ(d.Open(path), 0) << marker;
    EXPECT_EQ(d.LiveCount(), 0);
    EXPECT_EQ(d.RecordCount(), 0u);
    ExpectPos(d, {0, true, true}, "after Open");
    EXPECT_FALSE(d.IsEof());
    d.GoTop();
    ExpectPos(d, {0, true, true}, "after GoTop");
    EXPECT_FALSE(d.IsEof());
    d.Skip(1);
    ExpectPos(d, {0, true, true}, "after Skip");
    EXPECT_FALSE(d.IsEof());
    d.Go(3);
    ExpectPos(d, {0, true, true}, "after Go");
    EXPECT_EQ(d.LocateFirst("NO", '=', "1"), 1);
    EXPECT_EQ(d.RecNo(), 1u);
    EXPECT_TRUE(d.IsEof());
    EXPECT_TRUE(d.Emptied());
  }
}

// The steps run in order on one cursor, each starting where the last one stopped. Skip passes over
// the deleted record 2, but Go stops on it. Skipping past either end lands on 0 or on count + 1 =
// 4, and Go beyond the count stops on record 3.
TEST_F(DbfTest, NavigationOverADeletedRecord) {
  std::string path = Put("three.KUV", Menu().Add({"1"}).Add({"2"}, true).Add({"3"}));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.LiveCount(), 2);
  EXPECT_EQ(d.RecordCount(), 3u);
  struct Step {
    const char* what;
    std::function<void(CDbf&)> op;
    Pos want;
    bool isEof;
  } steps[] = {
      {"GoTop", [](CDbf& c) { c.GoTop(); }, {1, false, false}, false},
      {"Skip(1) passes the deleted record", [](CDbf& c) { c.Skip(1); }, {3, false, false}, false},
      {"Skip(1) past the end", [](CDbf& c) { c.Skip(1); }, {4, true, false}, true},
      {"Skip(-1) from the end", [](CDbf& c) { c.Skip(-1); }, {3, false, false}, false},
      {"Skip(-1) from 3", [](CDbf& c) { c.Skip(-1); }, {1, false, false}, false},
      {"Skip(-5) from 1", [](CDbf& c) { c.Skip(-5); }, {0, false, true}, false},
      {"Skip(1) from before the first", [](CDbf& c) { c.Skip(1); }, {1, false, false}, false},
      {"Skip(0)", [](CDbf& c) { c.Skip(0); }, {1, false, false}, false},
      {"Go(2) stops on a deleted record", [](CDbf& c) { c.Go(2); }, {2, false, false}, false},
      {"Go(9) stops on the last", [](CDbf& c) { c.Go(9); }, {3, false, false}, false},
      {"Skip(2) from 1", [](CDbf& c) { c.Go(1); c.Skip(2); }, {4, true, false}, true},
      {"GoBottom", [](CDbf& c) { c.GoBottom(); }, {3, false, false}, false},
  };
  for (const Step& s : steps) {
    s.op(d);
    ExpectPos(d, s.want, s.what);
    EXPECT_EQ(d.IsEof(), s.isEof) << s.what;
  }
}

// With no live record, GoTop runs off the end to count + 1 = 3 with eof set. GoBottom runs off the
// start to 0 with bof set.
TEST_F(DbfTest, EveryRecordDeleted) {
  std::string path = Put("dead.KUV", Menu().Add({"1"}, true).Add({"2"}, true));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.LiveCount(), 0);
  d.GoTop();
  ExpectPos(d, {3, true, false}, "GoTop");
  EXPECT_TRUE(d.IsEof());
  d.GoBottom();
  ExpectPos(d, {0, false, true}, "GoBottom");
}

// The count is read once at Open, so the record appended through the other handle stays unseen.
// Skip(5) therefore stops at the old count + 1 = 3, until ReadCount rereads the count as 3 and
// record 3 becomes reachable.
TEST_F(DbfTest, CountsAreReadAtOpenAndByReadCount) {
  std::string path = Put("t.KUV", Menu().Add({"1"}).Add({"2"}));
  CDbf d, other;
  ASSERT_EQ(d.Open(path), 0);
  ASSERT_EQ(other.Open(path), 0);
  other.AppendRecords(Menu().Record({"3"}), 1);
  d.GoTop();
  d.Skip(5);
  EXPECT_EQ(d.RecNo(), 3u);  // the record appended elsewhere is not seen yet
  EXPECT_EQ(d.ReadCount(), 3);
  d.GoTop();
  d.Skip(2);
  EXPECT_EQ(d.RecNo(), 3u);
  EXPECT_EQ(d.GetString("NO"), "3");
}

// Deletion marks are counted a block at a time: marks on either side of a block's edge,
// and a last block cut short, each count once.
TEST_F(DbfTest, LiveCountOverManyBlocks) {
  // Deleted marks sit at record 1, on both sides of the first block edge, and inside the third
  // block. With total = 2 blocks + 9, the last block holds only 9 records, so it is cut short.
  const uint32_t perBlock = CDbf::kCountBlock / 16;  // Menu() records are 16 bytes
  const std::vector<uint32_t> deleted = {1, perBlock - 1, perBlock, perBlock + 1, 2 * perBlock + 7};
  DbfImage table = Menu();
  const uint32_t total = 2 * perBlock + 9;
  // r % 1000 keeps each NO value to three digits at most.
  for (uint32_t r = 1; r <= total; ++r)
    table.Add({std::to_string(r % 1000)}, std::find(deleted.begin(), deleted.end(), r) != deleted.end());
  CDbf d;
  ASSERT_EQ(d.Open(Put("many.KUV", table)), 0);
  EXPECT_EQ(d.RecordCount(), total);
  EXPECT_EQ(d.LiveCount(), static_cast<int>(total - deleted.size()));
  EXPECT_EQ(d.ReadCount(), static_cast<int>(total - deleted.size()));
}

// Lookup ignores case and compares only the first 11 characters. FOOD_NAMC12345 therefore finds
// field 2, but the shorter FOOD_NAMC1 and the prefix ROOM do not. An empty name is unknown.
TEST_F(DbfTest, FindFieldNames) {
  DbfImage img({{"ROOM_NO", 'C', 4}, {"FOOD_NAMC12", 'C', 4}, {"A", 'N', 2}});
  std::string path = Put("f.KUV", img.Add({"r1", "x", "7"}));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  struct Case {
    const char* name;
    int result;
    int fieldNo;
  } cases[] = {
      {"room_no", 0, 1},        {"ROOM_NO", 0, 1},       {"Room_No", 0, 1},
      {"food_namc12", 0, 2},    {"FOOD_NAMC12345", 0, 2},  // 12+ characters: the first 11 count
      {"FOOD_NAMC1", 1, 0},     {"a", 0, 3},             {"", 1, 0},
      {"ROOM", 1, 0},
  };
  for (const Case& c : cases) {
    // The observer expects an unknown-field report only for the names meant to fail.
    const ExpectUnknownField unknown(c.name, c.result != 0);
    EXPECT_EQ(d.FindField(c.name), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(d.CurrentField(), c.fieldNo) << c.name;
    }
  }
}

// The hook receives a report only while DebugSwitch is on; the message is the path followed by the
// upper-cased name. The switch and hook are reset before the ASSERT, because a failing ASSERT
// returns at once and would leave them set for later tests.
TEST_F(DbfTest, UnknownFieldIsReportedOnlyWithTheDebugSwitch) {
  std::string path = Put("t.KUV", Menu().Add({"1"}));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  std::vector<std::string> reports;
  const ExpectUnknownField nope("nope");
  storage::FieldNameMessageHook() = [&](const std::string& s) { reports.push_back(s); };
  EXPECT_EQ(d.FindField("nope"), 1);
  EXPECT_TRUE(reports.empty());
  storage::DebugSwitch() = true;
  EXPECT_EQ(d.FindField("nope"), 1);
  storage::DebugSwitch() = false;
  storage::FieldNameMessageHook() = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Y:\\t.KUVNOPE");
  // The observer of unknown fields sees both, switch or no switch.
  EXPECT_EQ(nope.seen(), 2);
}

// The file holds 256 descriptors, but only the first 255 are read, so F256 stays unknown.
// values[254] is the value of F255.
TEST_F(DbfTest, TwoHundredFiftyFiveFieldsAreReadAndTheNextIsNot) {
  std::vector<DbfField> fields;
  for (int i = 0; i < 256; ++i) fields.push_back({"F" + std::to_string(i + 1), 'C', 1});
  DbfImage img(fields);
  std::vector<std::string> values(256, "v");
  values[254] = "z";
  std::string path = Put("wide.KUV", img.Add(values));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.FieldCount(), 255);
  EXPECT_EQ(d.GetString("F255"), "z");
  {
    const ExpectUnknownField beyond("F256");
    EXPECT_EQ(d.FindField("F256"), 1);
  }

  std::vector<DbfField> f255(fields.begin(), fields.begin() + 255);
  DbfImage exact(f255);
  // 32 + 255 × 32 + 1 = 8193, the longest header that 255 fields give.
  EXPECT_EQ(exact.HeaderLength(), 8193);
  path = Put("w255.KUV", exact.Add(std::vector<std::string>(255, "q")));
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.FieldCount(), 255);
  EXPECT_EQ(d.GetString("F1"), "q");
  EXPECT_EQ(d.GetString("F255"), "q");
}

// ---- Locate ---------------------------------------------------------------------------------------

TEST_F(DbfTest, LocateOperatorTable) {
  // Record 3 is deleted, so no search may stop on it. Record 6 holds two double-byte characters,
  // to check matching on whole bytes.
  DbfImage img = Menu();
  img.Add({"1", "AB", "12", "T"})         // 1
      .Add({"2", "  ab", "-3", "F"})      // 2
      .Add({"3", "xyz", "", " "}, true)   // 3 deleted
      .Add({"4", "abc", "0", "T"})        // 4
      .Add({"5", "Abcd", "40", "F"})      // 5
      .Add({"6", "\xD6\xD0\xCE\xC4", "7", "T"});  // 6: "中文"
  std::string path = Put("loc.KUV", img);
  struct Case {
    const char* field;
    char op;
    const char* value;
    uint32_t start;  // LocateFirst when 1
    int result;
    uint32_t rec;
  } cases[] = {
      {"NAME", '=', "ab", 1, 0, 1},      // AB and blanks
      {"NAME", '=', " ab ", 2, 0, 2},    // blanks, ab, blanks
      {"NAME", '#', "ab", 1, 0, 4},      // passes over both
      {"NAME", '=', "ABC", 1, 0, 4},
      {"NAME", '=', "xyz", 1, 1, 7},     // only the deleted record holds it
      {"NAME", '$', "bc", 1, 0, 4},
      {"NAME", '$', "BC", 1, 1, 7},      // '$' minds the case
      {"NAME", '$', "", 1, 0, 1},        // an empty value matches the first live record
      {"NAME", '$', "", 3, 0, 4},        // ... at or after the start
      {"NAME", '=', "abcdefgh", 1, 1, 7},  // cut to 6 bytes: "abcdef" matches nothing
      {"NAME", '=', "\xD6\xD0\xCE\xC4", 1, 0, 6},
      {"AMOUNT", '=', "12", 1, 0, 1},
      {"AMOUNT", '=', "", 1, 0, 4},      // empty value counts as 0
      {"AMOUNT", '>', "12", 1, 0, 5},
      {"AMOUNT", '<', "0", 1, 0, 2},
      {"AMOUNT", '#', "12", 1, 0, 2},
      {"AMOUNT", '=', "12.50", 1, 0, 1}, // decimal parse stops at '.'
      {"FLAG", '=', "yes", 1, 0, 1},
      {"FLAG", '=', "t", 2, 0, 4},
      {"FLAG", '=', "no", 1, 0, 2},
      {"FLAG", '=', "", 1, 0, 2},        // empty means 'F'
      {"FLAG", '#', "Y", 1, 0, 2},
      {"FLAG", '>', "Y", 1, 0, 2},       // every other operator means "differs"
      {"NOPE", '=', "1", 1, 1, 1},       // unknown field: not found, position kept
  };
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  const ExpectUnknownField unknown("NOPE");
  // Each case first moves with Go(start); a start of 1 uses LocateFirst, any other start uses
  // Locate from that record. A failed search leaves the cursor at count + 1 = 7, except for an
  // unknown field, which keeps the position.
  for (const Case& c : cases) {
    std::string what = std::string(c.field) + c.op + c.value;
    d.Go(static_cast<int>(c.start));
    int r = c.start == 1 ? d.LocateFirst(c.field, c.op, c.value) : d.Locate(c.field, c.op, c.value);
    EXPECT_EQ(r, c.result) << what;
    EXPECT_EQ(d.RecNo(), c.rec) << what;
    // IsEof must agree with the record number: it is true exactly when the cursor lies past the
    // last record.
    EXPECT_EQ(d.IsEof(), c.rec > d.RecordCount()) << what;
  }
}

// Character fields here take no '>', '<' or '?', numeric fields take no '$', and date fields take
// none of these operators. Each case returns 1 and stays on record 2, without matching the record
// it starts on.
TEST_F(DbfTest, UnsupportedOperatorsFindNothingAndDoNotMove) {
  // An operator the field type does not support finds nothing and leaves the cursor
  // where it was; it never "finds" the current record.
  DbfImage img({{"NAME", 'C', 4}, {"AMOUNT", 'N', 4}, {"DAY", 'D', 8}});
  std::string path = Put("op.KUV", img.Add({"b", "1", "20240101"}).Add({"c", "2", "20240102"}));
  struct Case {
    const char* field;
    char op;
  } cases[] = {{"NAME", '>'}, {"NAME", '<'}, {"NAME", '?'}, {"AMOUNT", '$'}, {"DAY", '='}, {"DAY", '>'}};
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  for (const Case& c : cases) {
    d.Go(2);
    EXPECT_EQ(d.Locate(c.field, c.op, "a"), 1) << c.field << c.op;
    EXPECT_EQ(d.RecNo(), 2u) << c.field << c.op;
    EXPECT_FALSE(d.IsEof());
  }
}

TEST_F(DbfTest, LocateTenRecordsTwoDeletedFindsTheLast) {
  DbfImage img = Menu();
  for (int i = 1; i <= 10; ++i) img.Add({std::to_string(i), i == 10 ? "last" : "x"}, i == 3 || i == 7);
  std::string path = Put("ten.KUV", img);
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.LiveCount(), 8);
  EXPECT_EQ(d.LocateFirst("NAME", '=', "last"), 0);
  EXPECT_EQ(d.RecNo(), 10u);
  // LocateNext starts after the match on record 10, finds nothing and leaves the cursor at count +
  // 1 = 11. The following Locate starts from there, so it fails too.
  EXPECT_EQ(d.LocateNext("NAME", '=', "last"), 1);
  EXPECT_EQ(d.RecNo(), 11u);
  EXPECT_EQ(d.Locate("NAME", '=', "x"), 1);  // already past the end
  // LocateNext after a match continues with the record after it.
  std::vector<uint32_t> found;
  // The matches skip the deleted records 3 and 7, and record 10, which holds "last".
  for (int r = d.LocateFirst("NAME", '=', "x"); r == 0; r = d.LocateNext("NAME", '=', "x")) found.push_back(d.RecNo());
  EXPECT_EQ(found, (std::vector<uint32_t>{1, 2, 4, 5, 6, 8, 9}));
}
