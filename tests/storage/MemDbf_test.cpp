/*
 * Exercises CMemDbf, a cursor over a dBASE-style table image held in a CMemFile or opened from
 * disk through CFile. Most tests build an image with DbfImage and attach a cursor to it. They then
 * drive navigation, field lookup, linear search, field reads and writes, appends, Remove, Pack and
 * Zap, checking what the cursor reports and the exact bytes left in the image. Some tests put two
 * cursors on one image to show that a cursor keeps its own record count until it recounts. Damaged
 * headers show that reads and writes stay within the bytes the image holds.
 */
#include "storage/MemDbf.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "storage/FieldText.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnknownFields.h"

namespace {

// The header is 32 bytes, plus one 32-byte descriptor per field and one closing byte: 32 + 4 × 32
// + 1 = 161. A record is the delete flag plus 4 + 10 + 4 + 1 bytes, 20 in all.
DbfImage Menu() {
  return DbfImage({{"CODE", 'C', 4}, {"NAME", 'C', 10}, {"QTY", 'N', 4}, {"FLAG", 'L', 1}});
}

// An image of n records: code "A001".., name "dish<i>", qty i, flag T on even records.
std::string MenuBytes(int n, bool endMarker = true) {
  // Without endMarker the image stops right after the last record.
  DbfImage t = Menu();
  for (int i = 1; i <= n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "A%03d", i);
    t.Add({code, "dish" + std::to_string(i), std::to_string(i), i % 2 == 0 ? "T" : "F"});
  }
  return t.Bytes(endMarker);
}

struct Cursor {
  CMemFile image;
  CMemDbf dbf;
  explicit Cursor(std::string bytes, bool backOffice = false) : image(std::move(bytes)), dbf(backOffice) {
    dbf.Attach(&image, 0);
  }
  // Tests compare this byte for byte before and after a change to prove what was, or was not,
  // written.
  const std::string& Bytes() const { return image.Bytes(); }
};

// ---------------------------------------------------------------------------
// Attach, header and count

TEST(MemDbfAttach, CountLargerThanTheImageReadsWholeRecordsAndIsNeverWritten) {
  // The header claims 12 records, but only 10 are present and no end marker follows. The cursor
  // counts the 10 whole records and flags the image as damaged.
  std::string bytes = MenuBytes(10, false);
  DbfImage::PutCount(bytes, 12);
  Cursor c(bytes);
  EXPECT_EQ(c.dbf.GetCount(), 10);
  EXPECT_TRUE(c.dbf.IsDamaged());
  EXPECT_EQ(c.Bytes(), bytes);  // the damaged count stays for the operator to see
}

// This image's length is new to the cursor, so a count below the records present is replaced by
// counting whole records up to the end marker. The header byte stays at 3.
TEST(MemDbfAttach, LowerHeaderCountCountsWholeRecordsWhenLengthIsNew) {
  std::string bytes = MenuBytes(10);
  DbfImage::PutCount(bytes, 3);
  Cursor c(bytes);
  EXPECT_EQ(c.dbf.GetCount(), 10);
  EXPECT_EQ(DbfImage::GetCount(c.Bytes()), 3u);  // only a higher count is corrected
}

// Attaching again to an image of the length last seen keeps the header count of 3 rather than
// counting the records.
TEST(MemDbfAttach, LowerHeaderCountKeptWhenLengthWasSeenBefore) {
  std::string bytes = MenuBytes(10);
  Cursor c(bytes);
  DbfImage::PutCount(bytes, 3);
  CMemFile other(bytes);  // same length as the image the cursor saw last
  c.dbf.Attach(&other, 0);
  EXPECT_EQ(c.dbf.GetCount(), 3);
}

// An append of a run killed before its first byte: the count covers the run, whose first
// record begins with an end marker. A cursor attached again to an image of the length it
// saw last (a reload of the same file) still stops at the marker.
TEST(MemDbfAttach, AppendCutBeforeItsFirstByteIsNotCountedOnAReloadOfTheSameLength) {
  for (int run : {1, 3}) {
    SCOPED_TRACE("run of " + std::to_string(run));
    std::string bytes = MenuBytes(10);
    const size_t recordLength = 20, headerLength = static_cast<size_t>(Menu().HeaderLength());
    // The offset headerLength + (10 - run) × 20 is the first byte of record 11 - run. The counts
    // are therefore 9 for a run of 1 and 7 for a run of 3, although the header still says 10.
    bytes[headerLength + (10 - run) * recordLength] = fieldtext::kEndMarker;
    Cursor c(bytes);
    EXPECT_EQ(c.dbf.GetCount(), 10 - run);
    CMemFile reloaded(bytes);
    c.dbf.Attach(&reloaded, 0);
    EXPECT_EQ(c.dbf.GetCount(), 10 - run);
    EXPECT_FALSE(c.dbf.IsDamaged());
  }
}

// The records end at the first record that begins with an end marker, read where an
// image in memory lies as through a file on disk: a marker byte anywhere else ends nothing.
TEST(MemDbfAttach, RecordsEndAtTheFirstMarkerWhereARecordBeginsInMemoryAndOnDisk) {
  const size_t recordLength = 20, headerLength = static_cast<size_t>(Menu().HeaderLength());
  struct Case {
    const char* label;
    std::vector<size_t> markers;  // byte offsets from the first record's first byte
    size_t cut;                   // bytes cut off the end
    int count;
  };
  // In "the fifth and the eighth record" the marker at record 5 comes first, so 4 records count.
  // In "a record cut short begins with one", cutting 11 bytes removes the end marker and 10 bytes
  // of record 10, whose first byte is a marker, leaving 9.
  const Case cases[] = {
      {"only the end marker", {}, 0, 10},
      {"the first record", {0}, 0, 0},
      {"the fifth and the eighth record", {7 * recordLength, 4 * recordLength}, 0, 4},
      {"inside records only", {1, 3 * recordLength + 7, 9 * recordLength + 19}, 0, 10},
      {"inside one record, at the start of a later one", {2 * recordLength + 5, 6 * recordLength}, 0, 6},
      {"the ninth record, no end marker after the last", {8 * recordLength}, 1, 8},
      {"a record cut short begins with one", {9 * recordLength}, 11, 9},
      {"no end marker", {}, 1, 10},
  };
  TempDir dir;
  // The station configuration maps drive Y to the temporary directory, so Y:\t.KUV below names the
  // file written there. Reset after the loop clears the mapping.
  StationConfig::LoadText("drive.Y = " + dir.path() + "\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bytes = MenuBytes(10);
    for (size_t at : c.markers) bytes[headerLength + at] = fieldtext::kEndMarker;
    bytes.resize(bytes.size() - c.cut);
    // The same bytes are counted once from memory and once through a file on disk, and the two
    // counts must agree.
    Cursor inMemory(bytes);
    EXPECT_EQ(inMemory.dbf.GetCount(), c.count);
    WriteTextFile(dir / "t.KUV", bytes);
    CFile file;
    ASSERT_TRUE(file.Open("Y:\\t.KUV", CFile::modeRead | CFile::shareDenyNone));
    CMemDbf onDisk;
    onDisk.Attach(&file, 0);
    EXPECT_EQ(onDisk.GetCount(), c.count);
  }
  StationConfig::Reset();
}

// With no records the count is 0 whether or not an end marker follows. A front-end cursor stands
// on record 1 past the end, and a back-office cursor on record 0 without IsEof. Both set the EOF
// flag and read "" from fields.
TEST(MemDbfAttach, EmptyImagePositionFrontAndBackOffice) {
  struct Case {
    const char* name;
    bool marker;
    bool backOffice;
    int recNo;
    bool isEof;
  } cases[] = {
      {"front end, no marker", false, false, 1, true},
      {"front end, marker", true, false, 1, true},
      {"back office, no marker", false, true, 0, false},
      {"back office, marker", true, true, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cursor c(MenuBytes(0, k.marker), k.backOffice);
    EXPECT_EQ(c.dbf.GetCount(), 0);
    EXPECT_TRUE(c.dbf.IsEmptied());
    EXPECT_EQ(c.dbf.GetRecNo(), k.recNo);
    EXPECT_EQ(c.dbf.IsEof(), k.isEof);
    EXPECT_TRUE(c.dbf.GetEofFlag());
    EXPECT_EQ(c.dbf.GetString("CODE"), "");
  }
}

// After Detach, every move, write, append and Zap does nothing. The record number reads 0, Refresh
// returns 0, and the image keeps its bytes.
TEST(MemDbfAttach, DetachLeavesImageAndStopsAccess) {
  Cursor c(MenuBytes(3));
  std::string before = c.Bytes();
  c.dbf.Detach();
  EXPECT_FALSE(c.dbf.IsAttached());
  EXPECT_EQ(c.dbf.GetRecNo(), 0);
  c.dbf.Go(2);
  c.dbf.SetString("CODE", "ZZZZ");
  c.dbf.AppendBlank();
  c.dbf.Zap();
  EXPECT_EQ(c.dbf.GetString("CODE"), "");
  EXPECT_EQ(c.Bytes(), before);
  EXPECT_EQ(c.dbf.Refresh(), 0);
}

// The other cursor's append leaves c's count at 3. When Go(4) asks for a record beyond that count,
// c recounts to 4 and reads the new code.
TEST(MemDbfAttach, RefreshSeesRecordsAppendedThroughAnotherCursor) {
  Cursor c(MenuBytes(3));
  CMemDbf other;
  other.Attach(&c.image, 0);
  other.AppendBlank();
  other.SetString("CODE", "NEW1");
  EXPECT_EQ(c.dbf.GetCount(), 3);
  c.dbf.Go(4);
  EXPECT_EQ(c.dbf.GetCount(), 4);
  EXPECT_EQ(c.dbf.GetRecNo(), 4);
  EXPECT_EQ(c.dbf.GetString("CODE"), "NEW1");
}

// An image that counts the bytes read from it (every read ends in ReadSome).
class CountingImage : public CMemFile {
 public:
  using CMemFile::CMemFile;
  long ReadSome(void* buffer, unsigned count, int* osError) override {
    const long got = CMemFile::ReadSome(buffer, count, osError);
    // Only positive returns are added, so a failed or empty read counts nothing.
    if (got > 0) read += static_cast<uint64_t>(got);
    return got;
  }
  uint64_t read = 0;
};

// The check a load makes of every table judges as a cursor attached to it does, from
// the header and the byte after the counted records, never reading the records.
TEST(MemDbfAttach, ImageDamagedJudgesAsAttachFromTheHeaderAlone) {
  struct Case {
    std::string name;
    std::function<void(std::string&)> apply;
  };
  // A count of 400 over 1000 records puts record 401's delete flag where an end marker should be.
  // Byte 16 of the first descriptor is CODE's width, and raising it from 4 to 5 makes the fields
  // overrun the 20-byte record. Cutting to the header keeps the count of 1000 with no records
  // behind it.
  std::vector<Case> cases = {
      {"sound", [](std::string&) {}},
      {"records after the count without an end marker", [](std::string& b) { DbfImage::PutCount(b, 400); }},
      {"a field wider than the record", [](std::string& b) { b[32 + 16] = 5; }},
      {"an emptied header that keeps its count",
       [](std::string& b) { b.resize(static_cast<size_t>(Menu().HeaderLength())); }},
  };
  for (const DbfImage::Damage& d : DbfImage::DamageWays()) cases.push_back({d.name, d.apply});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = MenuBytes(1000);
    c.apply(bytes);
    // Each image is judged twice: by a cursor attached to a copy, and by ImageDamaged on a
    // counting image. The two answers must match.
    CMemFile attached(bytes);
    CMemDbf cursor;
    cursor.Attach(&attached);
    CountingImage image(bytes);
    EXPECT_EQ(CMemDbf::ImageDamaged(&image), cursor.IsDamaged());
    // The header (its last descriptor read whole) and one byte: no record is walked.
    EXPECT_LE(image.read, static_cast<uint64_t>(Menu().HeaderLength()) + 32);
    EXPECT_EQ(image.Bytes(), bytes);  // only read
  }
  // A count of 400 is judged damaged on its own too, and a null image is not damaged.
  std::string bytes = MenuBytes(1000);
  DbfImage::PutCount(bytes, 400);
  CountingImage image(bytes);
  EXPECT_TRUE(CMemDbf::ImageDamaged(&image));
  EXPECT_FALSE(CMemDbf::ImageDamaged(nullptr));
  // Attaching counts the records to their end marker: the walk the check leaves out.
  CountingImage walked(MenuBytes(1000));
  CMemDbf cursor;
  cursor.Attach(&walked);
  EXPECT_GT(walked.read, static_cast<uint64_t>(Menu().HeaderLength()) + 32);
}

// ---------------------------------------------------------------------------
// Navigation: deleted records are stood on.

TEST(MemDbfNavigation, MovesAndFlags) {
  // Records 1, 2 and 5 are deleted, and each move stands on them regardless. Skipping below record
  // 1 gives record 0 with BOF set. Skipping past the last gives record 6, the count plus one, with
  // EOF set. Go(99) lands on the last record, 5.
  struct Case {
    const char* name;
    std::function<void(CMemDbf&)> move;
    int recNo;
    bool eof, bof;
  } cases[] = {
      {"Skip(-3) from 2", [](CMemDbf& d) { d.Go(2); d.Skip(-3); }, 0, false, true},
      {"Skip(5) from the last", [](CMemDbf& d) { d.GoBottom(); d.Skip(5); }, 6, true, false},
      {"Skip(1) from EOF stays after the last", [](CMemDbf& d) { d.GoBottom(); d.Skip(1); d.Skip(1); }, 6, true, false},
      {"Skip(-1) from EOF lands on the last", [](CMemDbf& d) { d.GoBottom(); d.Skip(1); d.Skip(-1); }, 5, false, false},
      {"Go beyond the count", [](CMemDbf& d) { d.Go(99); }, 5, false, false},
      {"Go(0)", [](CMemDbf& d) { d.Go(0); }, 0, false, false},
      {"GoTop on a deleted first record", [](CMemDbf& d) { d.GoBottom(); d.GoTop(); }, 1, false, false},
      {"Skip onto a deleted record", [](CMemDbf& d) { d.GoTop(); d.Skip(1); }, 2, false, false},
      {"GoBottom on a deleted last record", [](CMemDbf& d) { d.GoBottom(); }, 5, false, false},
  };
  DbfImage t = Menu();
  // The second argument to Add marks the record deleted.
  t.Add({"A001"}, true).Add({"A002"}, true).Add({"A003"}).Add({"A004"}).Add({"A005"}, true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cursor c(t.Bytes());
    k.move(c.dbf);
    EXPECT_EQ(c.dbf.GetRecNo(), k.recNo);
    EXPECT_EQ(c.dbf.GetEofFlag(), k.eof);
    EXPECT_EQ(c.dbf.GetBofFlag(), k.bof);
    // IsEof holds only past the 5 records. In the Skip(-3) case the record number is 0 and the EOF
    // flag stays clear.
    EXPECT_EQ(c.dbf.IsEof(), k.recNo > 5);
  }
}

// With no records, GoTop stands on 1 and GoBottom on 0, and each sets both EOF and BOF. Skip(1)
// from record 1 goes to 0.
TEST(MemDbfNavigation, EmptyImage) {
  Cursor c(MenuBytes(0));
  c.dbf.GoTop();
  EXPECT_EQ(c.dbf.GetRecNo(), 1);
  EXPECT_TRUE(c.dbf.GetEofFlag() && c.dbf.GetBofFlag());
  c.dbf.GoBottom();
  EXPECT_EQ(c.dbf.GetRecNo(), 0);
  EXPECT_TRUE(c.dbf.GetEofFlag() && c.dbf.GetBofFlag());
  c.dbf.GoTop();
  c.dbf.Go(3);  // no records: the position stays
  EXPECT_EQ(c.dbf.GetRecNo(), 1);
  c.dbf.Skip(1);
  EXPECT_EQ(c.dbf.GetRecNo(), 0);
  EXPECT_TRUE(c.dbf.GetEofFlag() && c.dbf.GetBofFlag());
}

// ---------------------------------------------------------------------------
// Field lookup

// The watch of the test binaries: an unknown field looked up in a forked station fails
// the test that forked it, when it waits for the station.
TEST(UnknownFieldWatch, AForkedStationsLookupFailsItsTest) {
  // The lookup runs in a forked child. Its failure must reach the parent as a non-fatal failure
  // carrying the upper-cased name.
  EXPECT_NONFATAL_FAILURE(RunInChild([] { return Cursor(MenuBytes(1)).dbf.FindField("nope"); }),
                          "unknown field \"NOPE\" looked up in a child process");
}

// SetUp turns on the process-wide debug switch and routes every field-name message into shown.
// TearDown restores both so that later tests see neither. nope_ declares "nope" as an expected
// unknown name for the fixture's whole life.
class DebugMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::DebugSwitch() = true;
    storage::FieldNameMessageHook() = [this](const std::string& name) { shown.push_back(name); };
  }
  void TearDown() override {
    storage::DebugSwitch() = false;
    storage::FieldNameMessageHook() = nullptr;
  }
  std::vector<std::string> shown;
  const ExpectUnknownField nope_{"nope"};
};

// A known name matches with case ignored and returns 0. Each of the four failed lookups (two
// through FindField, one each through GetString and GetInt) is reported, so shown holds 4 names.
TEST_F(DebugMessages, UnknownFieldFailsEveryTimeAndIsReported) {
  Cursor c(MenuBytes(2));
  EXPECT_EQ(c.dbf.FindField("code"), 0);
  EXPECT_EQ(c.dbf.FindField("nope"), 1);
  EXPECT_EQ(c.dbf.FindField("nope"), 1);
  EXPECT_EQ(c.dbf.GetString("nope"), "");
  EXPECT_EQ(c.dbf.GetInt("nope"), 0);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "NOPE");
  // the field found before stays current
  EXPECT_EQ(c.dbf.FieldLength(), 4);
}

TEST(MemDbfFindField, NameLengths) {
  // A 10-character name matches whole and case-blind. A longer name, a prefix of a stored name, or
  // the part after '|' does not match.
  DbfImage t({{"ABCDEFGHIJ", 'C', 3}, {"ABCDEFGHIJK", 'C', 5}, {"A|B", 'C', 2}});
  t.Add({"x", "y", "z"});
  Cursor c(t.Bytes());
  EXPECT_EQ(c.dbf.FindField("abcdefghij"), 0);
  EXPECT_EQ(c.dbf.FieldLength(), 3);
  const ExpectUnknownField eleven("ABCDEFGHIJK"), prefix("ABC"), afterBar("B");
  EXPECT_EQ(c.dbf.FindField("ABCDEFGHIJK"), 1);  // 11 characters: no padding to match
  EXPECT_EQ(c.dbf.FindField("ABC"), 1);
  EXPECT_EQ(c.dbf.FindField("A|B"), 0);
  EXPECT_EQ(c.dbf.FieldLength(), 2);
  EXPECT_EQ(c.dbf.FindField("B"), 1);  // a '|' in a name never starts a match
}

// Attaching to another image reads its layout. CODE moves from offset 1, after the delete flag, to
// 7, after the flag and the 6-byte NAME.
TEST(MemDbfFindField, ReattachReadsNewDisplacement) {
  DbfImage a({{"CODE", 'C', 4}, {"NAME", 'C', 6}});
  a.Add({"A001", "first"});
  DbfImage b({{"NAME", 'C', 6}, {"CODE", 'C', 4}});
  b.Add({"second", "B001"});
  CMemFile ia(a.Bytes()), ib(b.Bytes());
  CMemDbf d;
  d.Attach(&ia, 0);
  EXPECT_EQ(d.GetString("CODE"), "A001");
  EXPECT_EQ(d.FieldOffset(), 1);
  d.Attach(&ib, 0);
  EXPECT_EQ(d.GetString("CODE"), "B001");
  EXPECT_EQ(d.FieldOffset(), 7);
}

// A cursor that re-reads its header after its image was reloaded reads the layout the
// image holds now, whatever names it found before.
TEST(MemDbfFindField, ReadHeaderAfterAReloadReadsTheLayoutNowHeld) {
  const std::vector<DbfField> codeName = {{"CODE", 'C', 4}, {"NAME", 'C', 6}};
  struct Case {
    const char* what;
    std::vector<DbfField> fields;
    std::vector<std::string> record;
    const char* field;
    int found, offset, length;
    const char* value;
  } cases[] = {
      {"same layout, other record", codeName, {"B002", "second"}, "CODE", 0, 1, 4, "B002"},
      {"fields swapped, same length", {{"NAME", 'C', 6}, {"CODE", 'C', 4}}, {"third", "C003"}, "code", 0, 7, 4, "C003"},
      {"field renamed", {{"COOD", 'C', 4}, {"NAME", 'C', 6}}, {"D004", "fourth"}, "CODE", 1, 0, 0, ""},
      {"field widened", {{"CODE", 'C', 6}, {"NAME", 'C', 4}}, {"E00005", "five"}, "CODE", 0, 1, 6, "E00005"},
      {"name after a cut directory", {{"CODE", 'C', 4}}, {"F006"}, "NAME", 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfImage first(codeName);
    first.Add({"A001", "first"});
    CMemFile image(first.Bytes());
    CMemDbf d;
    d.Attach(&image, 0);
    ASSERT_EQ(d.GetString("CODE"), "A001");
    ASSERT_EQ(d.GetString("code"), "A001");
    ASSERT_EQ(d.GetString("NAME"), "first");
    DbfImage next(c.fields);
    next.Add(c.record);
    image.SetBytes(next.Bytes());
    d.ReadHeader();
    d.GoTop();
    // The expectation of an unknown name is armed only for the cases where the lookup must fail.
    const ExpectUnknownField gone(c.field, c.found != 0);
    EXPECT_EQ(d.FindField(c.field), c.found);
    if (c.found == 0) {
      EXPECT_EQ(d.FieldOffset(), c.offset);
      EXPECT_EQ(d.FieldLength(), c.length);
    }
    EXPECT_EQ(d.GetString(c.field), c.value);
  }
}

// A header cut short describes no fields; the whole table read again has them all.
TEST(MemDbfFindField, ReadHeaderAfterAShortImageFindsTheFieldsAgain) {
  DbfImage t({{"CODE", 'C', 4}, {"NAME", 'C', 6}});
  t.Add({"A001", "first"});
  const std::string whole = t.Bytes();
  CMemFile image(whole);
  CMemDbf d;
  d.Attach(&image, 0);
  ASSERT_EQ(d.GetString("NAME"), "first");
  // Cuts of 20, 40 and 70 bytes end inside the fixed header, inside CODE's descriptor, and inside
  // NAME's descriptor, which starts at byte 64. NAME is never fully described, and re-reading the
  // whole image brings it back.
  for (size_t cut : {size_t{20}, size_t{40}, size_t{70}}) {
    SCOPED_TRACE(cut);
    image.SetBytes(whole.substr(0, cut));
    d.ReadHeader();
    {
      const ExpectUnknownField cutOff("NAME");
      EXPECT_EQ(d.FindField("NAME"), 1);
    }
    image.SetBytes(whole);
    d.ReadHeader();
    d.GoTop();
    EXPECT_EQ(d.GetString("NAME"), "first");
  }
}

// ---------------------------------------------------------------------------
// Linear search

TEST(MemDbfLocate, Operators) {
  DbfImage t({{"CODE", 'C', 6}, {"QTY", 'N', 4}, {"FLAG", 'L', 1}, {"MEMO", 'M', 4}});
  // Record 5 holds a double-byte text, which exercises the '=' match on whole double-byte
  // characters.
  t.Add({"xyz", "5", "F"})                  // 1
      .Add({"AB", "12", "F"}, true)         // 2 deleted
      .Add({"  ab", "-3", "T"})             // 3
      .Add({"Abc", " 7", "Y"})              // 4
      .Add({"中文", "100", "F"});           // 5
  struct Case {
    const char* field;
    char op;
    const char* value;
    int start;   // record to start from (LocateFirst when 1)
    int result;  // 0 found
    int recNo;
  } cases[] = {
      {"CODE", '=', "ab", 1, 0, 2},      // a deleted record is found
      {"CODE", '=', " ab ", 3, 0, 3},    // value trimmed, field trimmed, case ignored
      {"CODE", '#', "ab", 2, 0, 4},
      {"CODE", '#', "xyz", 1, 0, 2},
      {"CODE", '$', "", 3, 0, 3},        // empty value matches the first record
      {"CODE", '$', "b", 1, 0, 3},       // case significant
      {"CODE", '$', "C", 1, 1, 6},
      {"CODE", '=', "中文", 1, 0, 5},
      {"CODE", '=', "abcdefgh", 1, 1, 6},
      {"CODE", '>', "a", 3, 1, 3},       // not a text comparison: not found, no move
      {"QTY", '=', "", 1, 1, 6},
      {"QTY", '=', "12", 1, 0, 2},
      {"QTY", '>', "6", 1, 0, 2},
      {"QTY", '<', "0", 1, 0, 3},
      {"QTY", '#', "5", 1, 0, 2},
      {"QTY", '$', "1", 4, 1, 4},        // not a number comparison
      {"FLAG", '=', "y", 1, 0, 3},       // y means T
      {"FLAG", '=', "yes", 4, 1, 6},     // 'Y' stored is not the letter T
      {"FLAG", '=', "", 1, 0, 1},        // empty means F
      {"FLAG", '$', "T", 1, 0, 1},       // every other operator means "differs"
      {"FLAG", '!', "T", 2, 1, 2},
      {"MEMO", '=', "", 2, 1, 2},        // other types compare nothing
      {"NOPE", '=', "x", 2, 1, 2},
  };
  const ExpectUnknownField unknown("NOPE");
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " " + k.op + " '" + k.value + "' from " + std::to_string(k.start));
    Cursor c(t.Bytes());
    int r;
    // Each case starts on a fresh cursor. A start of 1 uses LocateFirst; otherwise Go moves to the
    // start and Locate searches from there. The search value "abcdefgh" is cut to the 6-byte
    // width, "abcdef", which no record holds.
    if (k.start == 1) {
      r = c.dbf.LocateFirst(k.field, k.op, k.value);
    } else {
      c.dbf.Go(k.start);
      r = c.dbf.Locate(k.field, k.op, k.value);
    }
    EXPECT_EQ(r, k.result);
    EXPECT_EQ(c.dbf.GetRecNo(), k.recNo);
    // The EOF flag is expected exactly when a search ran past the 5 records and left the cursor on
    // 6.
    EXPECT_EQ(c.dbf.GetEofFlag(), k.recNo > 5);
  }
}

TEST(MemDbfLocate, NextContinuesAfterMatchAndStopsAtEnd) {
  // FLAG is T on even records, so the loop collects 2, 4, 6, 8 and 10. The final failed LocateNext
  // leaves the cursor on 11, past the 10 records, where field reads give "".
  Cursor c(MenuBytes(10));
  std::vector<int> hits;
  for (int r = c.dbf.LocateFirst("FLAG", '=', "T"); r == 0; r = c.dbf.LocateNext("FLAG", '=', "T"))
    hits.push_back(c.dbf.GetRecNo());
  EXPECT_EQ(hits, (std::vector<int>{2, 4, 6, 8, 10}));
  EXPECT_EQ(c.dbf.GetRecNo(), 11);
  EXPECT_EQ(c.dbf.LocateNext("FLAG", '=', "T"), 1);
  EXPECT_TRUE(c.dbf.GetEofFlag());
  EXPECT_EQ(c.dbf.GetString("CODE"), "");
}

TEST(MemDbfLocate, LongValueIsCutWhereTheWriterCuts) {
  DbfImage t({{"NAME", 'C', 5}});
  t.Add({"x"});
  Cursor c(t.Bytes());
  c.dbf.Go(1);
  c.dbf.SetString("NAME", "ab中文");  // 6 bytes: the second character does not fit
  EXPECT_EQ(c.dbf.GetString("NAME", false), "ab中 ");
  // The search value goes through the same cut as the write, so the 6-byte value matches the 5
  // bytes stored.
  EXPECT_EQ(c.dbf.LocateFirst("NAME", '=', "ab中文"), 0);
}

// An image cut short after the cursor counted its records (a reload on another thread):
// the search reads what is left of a record and blanks for the rest, as a field read does.
TEST(MemDbfLocate, RecordsTheImageNoLongerHoldsReadAsBlanks) {
  const std::string whole = MenuBytes(3);
  const size_t header = whole.size() - 1 - 3 * 20;  // records of 20 bytes, then the end marker
  struct Case {
    const char* field;
    char op;
    const char* value;
    int result;
    int recNo;
  } cases[] = {
      {"CODE", '=', "A0", 0, 2},     // record 2 keeps "A0" of its code
      {"CODE", '=', "A002", 1, 4},
      {"CODE", '=', "", 0, 3},       // record 3 is gone: a blank code
      {"QTY", '=', "0", 0, 2},       // a number field of blanks reads 0
      {"CODE", '$', "A00", 0, 1},
  };
  // The cursor counts 3 records from the whole image before the cut. The search still visits
  // records 1-3 and ends on 4 when nothing matches.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.field) + " " + k.op + " '" + k.value + "'");
    Cursor c(whole);
    c.dbf.Go(1);
    c.image.SetBytes(whole.substr(0, header + 20 + 3));  // the delete flag and "A0" of record 2
    EXPECT_EQ(c.dbf.Locate(k.field, k.op, k.value), k.result);
    EXPECT_EQ(c.dbf.GetRecNo(), k.recNo);
  }
}

// ---------------------------------------------------------------------------
// Field reads and writes

TEST(MemDbfFields, ReadsByType) {
  // GetString trims, and GetString(name, false) returns the field at its full width. GetInt reads
  // a leading number from C and N fields, so " 12.5 " gives 12 and "x" gives 0. On L fields only
  // the stored "Y" and "T" read as true or 1; a lower-case "t" reads false and 0.
  DbfImage t({{"CODE", 'C', 6}, {"QTY", 'N', 6}, {"FLAG", 'L', 1}, {"MEMO", 'M', 4}});
  t.Add({" 12.5 ", "12.50", "Y", "ab"}).Add({"", "", "t", ""}).Add({"x", "-7", "T", ""});
  Cursor c(t.Bytes());
  struct Case {
    int rec;
    const char* field;
    const char* text;
    const char* raw;
    int number;
    bool flag;
  } cases[] = {
      {1, "CODE", "12.5", " 12.5 ", 12, false},
      {1, "QTY", "12.50", " 12.50", 12, false},
      {1, "FLAG", "Y", "Y", 1, true},
      {1, "MEMO", "ab", "ab  ", 0, false},
      {2, "QTY", "", "      ", 0, false},
      {2, "FLAG", "t", "t", 0, false},
      {3, "QTY", "-7", "    -7", -7, false},
      {3, "FLAG", "T", "T", 1, true},
      {3, "CODE", "x", "x     ", 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.rec) + " " + k.field);
    c.dbf.Go(k.rec);
    EXPECT_EQ(c.dbf.GetString(k.field), k.text);
    EXPECT_EQ(c.dbf.GetString(k.field, false), k.raw);
    EXPECT_EQ(c.dbf.GetInt(k.field), k.number);
    EXPECT_EQ(c.dbf.GetBool(k.field), k.flag);
    // The zeroed buffer lets the raw bytes, at most 6 here, read back as a C string.
    char raw[16] = {};
    c.dbf.GetRaw(k.field, raw);
    EXPECT_EQ(std::string(raw), k.raw);
  }
}

TEST(MemDbfFields, NoCurrentRecordReadsNothingAndWritesNothing) {
  Cursor c(MenuBytes(3));
  std::string before = c.Bytes();
  // The check covers two ways of having no current record: record 0 after Go(0), and past the last
  // record after a failed search. Reads give empty values and leave the raw buffer as it was, and
  // no write, Delete or Remove changes the image.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(c.dbf.GetString("CODE"), "");
    EXPECT_EQ(c.dbf.GetInt("QTY"), 0);
    EXPECT_FALSE(c.dbf.GetBool("FLAG"));
    EXPECT_EQ(c.dbf.ReadRecords(1), "");
    char raw[8] = "keep";
    c.dbf.GetRaw("CODE", raw);
    EXPECT_STREQ(raw, "keep");
    c.dbf.SetString("CODE", "ZZZZ");
    c.dbf.SetInt("QTY", 9);
    c.dbf.SetBool("FLAG", true);
    c.dbf.Delete();
    c.dbf.Remove();
    EXPECT_EQ(c.Bytes(), before);
  };
  c.dbf.Go(0);
  check("before the first record");
  c.dbf.LocateFirst("CODE", '=', "none");
  check("after a failed search");
}

TEST(MemDbfFields, Writes) {
  struct Case {
    const char* name;
    std::function<void(CMemDbf&)> write;
    const char* field;
    const char* stored;
  } cases[] = {
      {"long text cut", [](CMemDbf& d) { d.SetString("NAME", "abcdefghijkl"); }, "NAME", "abcdefghij"},
      {"short text padded", [](CMemDbf& d) { d.SetString("NAME", " ab"); }, "NAME", " ab       "},
      {"half character becomes a blank", [](CMemDbf& d) { d.SetString("CODE", "a中文"); }, "CODE", "a中 "},
      {"int into C", [](CMemDbf& d) { d.SetInt("CODE", -5); }, "CODE", "  -5"},
      {"int into N", [](CMemDbf& d) { d.SetInt("QTY", 12); }, "QTY", "  12"},
      {"a wide int is refused, never cut", [](CMemDbf& d) { d.SetInt("QTY", 123456); }, "QTY", "   2"},
      {"int into L", [](CMemDbf& d) { d.SetInt("FLAG", 3); }, "FLAG", "T"},
      {"zero into L", [](CMemDbf& d) { d.SetInt("FLAG", 0); }, "FLAG", " "},
      {"bool false", [](CMemDbf& d) { d.SetBool("FLAG", false); }, "FLAG", "F"},
      {"bool into C writes one byte", [](CMemDbf& d) { d.SetBool("CODE", true); }, "CODE", "T002"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cursor c(MenuBytes(3));
    size_t length = c.Bytes().size();
    c.dbf.Go(2);
    k.write(c.dbf);
    EXPECT_EQ(c.dbf.GetString(k.field, false), k.stored);
    EXPECT_EQ(c.Bytes().size(), length);
    c.dbf.Go(1);
    EXPECT_EQ(c.dbf.GetString("CODE"), "A001");  // neighbours untouched
    c.dbf.Go(3);
    EXPECT_EQ(c.dbf.GetString("CODE"), "A003");
  }
}

// SetFields writes each named field in turn and skips NOPE. The caller's vector is expected to
// change: the CODE and QTY entries come back with blanks added. FLAG's "true" and the unknown
// field's "x" stay as given, while FLAG stores "T" and NAME is cut to its width. The empty values
// of the second call leave QTY blank.
TEST(MemDbfFields, SetFieldsPadsTheCallersValues) {
  Cursor c(MenuBytes(2));
  c.dbf.Go(2);
  std::vector<std::string> names{"CODE", "QTY", "FLAG", "NOPE", "NAME"};
  const ExpectUnknownField unknown("NOPE");
  std::vector<std::string> values{"B7", "42", "true", "x", "长名字长名字"};
  c.dbf.SetFields(names, values);
  EXPECT_EQ(c.dbf.GetString("CODE", false), "B7  ");
  EXPECT_EQ(c.dbf.GetString("QTY", false), "  42");
  EXPECT_EQ(c.dbf.GetString("FLAG", false), "T");
  EXPECT_EQ(c.dbf.GetString("NAME", false), "长名字长名");
  EXPECT_EQ(values[0], "B7    ");
  EXPECT_EQ(values[1], "  42");
  EXPECT_EQ(values[2], "true");
  EXPECT_EQ(values[3], "x");
  values = {"", "", "F", "", ""};
  c.dbf.SetFields(names, values);
  EXPECT_EQ(c.dbf.GetString("FLAG", false), "F");
  EXPECT_EQ(c.dbf.GetString("QTY", false), "    ");
}

TEST(MemDbfFields, ReadRecordsAndReadRecord) {
  Cursor c(MenuBytes(3));
  int rl = c.dbf.GetRecordLength();
  c.dbf.Go(2);
  // From record 2, two records are the 2 × 20 bytes after the header and the first record, the
  // same text RecordText returns. From record 3, the request stops after record 3 and the 1-byte
  // end marker, 21 bytes in all.
  std::string two = c.dbf.ReadRecords(2);
  EXPECT_EQ(two, c.Bytes().substr(static_cast<size_t>(c.dbf.GetHeaderLength() + rl), 2 * static_cast<size_t>(rl)));
  EXPECT_EQ(c.dbf.RecordText(), two);
  // Asking for more than exists stops at the image's end.
  c.dbf.Go(3);
  EXPECT_EQ(c.dbf.ReadRecords(1000).size(), static_cast<size_t>(rl) + 1);
  std::string rec(static_cast<size_t>(rl), '\0');
  c.dbf.ReadRecord(rec.data());
  // ReadRecord copies the current record whole with the delete flag first, so CODE occupies bytes
  // 1-4.
  EXPECT_EQ(rec.substr(1, 4), "A003");
}

// ---------------------------------------------------------------------------
// Appends, deletion, Remove, Pack, Zap: what each leaves at the image's end.

std::vector<std::string> Codes(CMemDbf& d) {
  // The walk runs from GoTop to Eof, so deleted records are included and the cursor ends past the
  // last record.
  std::vector<std::string> out;
  for (d.GoTop(); !d.IsEof(); d.Skip(1)) out.push_back(d.GetString("CODE"));
  return out;
}

// Whether or not the image had an end marker, the blank record becomes the image's end: hl + 3 ×
// rl bytes with no marker after it. The count becomes 3, the cursor stands on the new record, and
// all 20 bytes, the delete flag included, are blanks.
TEST(MemDbfChanges, AppendBlankEndsAfterTheRecord) {
  for (bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "image with end marker" : "image without end marker");
    Cursor c(MenuBytes(2, marker));
    c.dbf.AppendBlank();
    int hl = c.dbf.GetHeaderLength(), rl = c.dbf.GetRecordLength();
    EXPECT_EQ(c.Bytes().size(), static_cast<size_t>(hl + 3 * rl));
    EXPECT_EQ(DbfImage::GetCount(c.Bytes()), 3u);
    EXPECT_EQ(c.dbf.GetRecNo(), 3);
    EXPECT_FALSE(c.dbf.GetEofFlag() || c.dbf.GetBofFlag());
    EXPECT_EQ(c.Bytes().substr(static_cast<size_t>(hl + 2 * rl)), std::string(static_cast<size_t>(rl), ' '));
  }
}

TEST(MemDbfChanges, AppendBlankToEmptyImage) {
  Cursor c(MenuBytes(0));
  c.dbf.AppendBlank();
  c.dbf.SetString("CODE", "N001");
  EXPECT_FALSE(c.dbf.IsEmptied());
  EXPECT_EQ(Codes(c.dbf), (std::vector<std::string>{"N001"}));
}

// data holds two whole records and a 5-byte fragment. A count of 3 makes the fragment a third
// record, blank-padded to 20 bytes, so B003 lands in record 5 with a blank NAME. Counts of 0, -1
// or one above kMaxAppend change nothing.
TEST(MemDbfChanges, AppendRecords) {
  Cursor c(MenuBytes(2));
  DbfImage t = Menu();
  std::string data = t.Record({"B001"}) + t.Record({"B002"}) + " B003";
  c.dbf.AppendRecords(data, 3);
  int hl = c.dbf.GetHeaderLength(), rl = c.dbf.GetRecordLength();
  EXPECT_EQ(c.Bytes().size(), static_cast<size_t>(hl + 5 * rl));
  EXPECT_EQ(DbfImage::GetCount(c.Bytes()), 5u);
  EXPECT_EQ(c.dbf.GetRecNo(), 5);
  EXPECT_EQ(c.dbf.GetString("NAME", false), std::string(10, ' '));  // blank-padded
  EXPECT_EQ(Codes(c.dbf), (std::vector<std::string>{"A001", "A002", "B001", "B002", "B003"}));

  std::string before = c.Bytes();
  for (int n : {0, -1, CMemDbf::kMaxAppend + 1}) {
    c.dbf.AppendRecords(data, n);
    EXPECT_EQ(c.Bytes(), before) << n;
  }
}

// Remove closes the gap, writes a count of 2 and ends the image with the marker: hl + 2 × 20 + 1
// bytes. The cursor keeps the same number, which now holds the next record, or stands on 3 with
// EOF after the last record goes. Removing the only record leaves count 0 on record 1 at EOF.
TEST(MemDbfChanges, Remove) {
  struct Case {
    int at;
    std::vector<std::string> left;
    int recNo;
    bool eof;
  } cases[] = {
      {2, {"A001", "A003"}, 2, false},
      {3, {"A001", "A002"}, 3, true},
      {1, {"A002", "A003"}, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at);
    Cursor c(MenuBytes(3, false));
    c.dbf.Go(k.at);
    c.dbf.Remove();
    EXPECT_EQ(c.dbf.GetRecNo(), k.recNo);
    EXPECT_EQ(c.dbf.GetEofFlag(), k.eof);
    EXPECT_FALSE(c.dbf.GetBofFlag());
    int hl = c.dbf.GetHeaderLength(), rl = c.dbf.GetRecordLength();
    EXPECT_EQ(c.Bytes().size(), static_cast<size_t>(hl + 2 * rl + 1));
    EXPECT_EQ(c.Bytes().back(), '\x1A');
    EXPECT_EQ(DbfImage::GetCount(c.Bytes()), 2u);
    EXPECT_EQ(Codes(c.dbf), k.left);
  }
  Cursor last(MenuBytes(1));
  last.dbf.Remove();
  EXPECT_EQ(last.dbf.GetCount(), 0);
  EXPECT_EQ(last.dbf.GetRecNo(), 1);
  EXPECT_TRUE(last.dbf.IsEof());
  EXPECT_EQ(last.Bytes().size(), static_cast<size_t>(last.dbf.GetHeaderLength() + 1));
}

// Pack returns true only when it removed a deleted record; with none deleted the image stays byte
// for byte. After a pack the image holds the kept records and the marker, the count byte matches
// them, and GoTop gives record 1. An empty image has nothing to pack.
TEST(MemDbfChanges, Pack) {
  struct Case {
    const char* name;
    std::vector<int> deleted;
    bool result;
    std::vector<std::string> left;
  } cases[] = {
      {"2 and 4 of 5", {2, 4}, true, {"A001", "A003", "A005"}},
      {"the last", {5}, true, {"A001", "A002", "A003", "A004"}},
      {"all", {1, 2, 3, 4, 5}, true, {}},
      {"none", {}, false, {"A001", "A002", "A003", "A004", "A005"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cursor c(MenuBytes(5, false));
    for (int r : k.deleted) {
      c.dbf.Go(r);
      c.dbf.Delete();
    }
    std::string before = c.Bytes();
    c.dbf.Go(3);
    EXPECT_EQ(c.dbf.Pack(), k.result);
    EXPECT_EQ(Codes(c.dbf), k.left);
    if (!k.result) {
      EXPECT_EQ(c.Bytes(), before);
      continue;
    }
    int hl = c.dbf.GetHeaderLength(), rl = c.dbf.GetRecordLength();
    size_t kept = k.left.size();
    EXPECT_EQ(c.Bytes().size(), hl + kept * rl + 1);
    EXPECT_EQ(c.Bytes().back(), '\x1A');
    EXPECT_EQ(DbfImage::GetCount(c.Bytes()), kept);
    c.dbf.GoTop();
    EXPECT_EQ(c.dbf.GetRecNo(), 1);
  }
  Cursor empty(MenuBytes(0));
  EXPECT_FALSE(empty.dbf.Pack());
}

// Delete writes '*' into the record's first byte only; the record stays readable and counted.
TEST(MemDbfChanges, DeleteMarksOnlyTheMark) {
  Cursor c(MenuBytes(2));
  c.dbf.Go(2);
  c.dbf.Delete();
  int hl = c.dbf.GetHeaderLength(), rl = c.dbf.GetRecordLength();
  EXPECT_EQ(c.Bytes()[static_cast<size_t>(hl + rl)], '*');
  EXPECT_EQ(c.dbf.GetString("CODE"), "A002");
  EXPECT_EQ(c.dbf.GetCount(), 2);
}

// Zap keeps the header, writes a count of 0 and ends with the marker: hl + 1 bytes. An image with
// no records and no marker is left as it was.
TEST(MemDbfChanges, Zap) {
  Cursor c(MenuBytes(4));
  c.dbf.Zap();
  int hl = c.dbf.GetHeaderLength();
  EXPECT_EQ(c.Bytes().size(), static_cast<size_t>(hl + 1));
  EXPECT_EQ(c.Bytes().back(), '\x1A');
  EXPECT_EQ(DbfImage::GetCount(c.Bytes()), 0u);
  EXPECT_EQ(c.dbf.GetRecNo(), 1);
  EXPECT_TRUE(c.dbf.GetEofFlag() && c.dbf.GetBofFlag() && c.dbf.IsEmptied());
  c.dbf.Go(1);  // the new length was taken as seen: nothing changes
  EXPECT_EQ(c.dbf.GetRecNo(), 1);

  std::string bytes = MenuBytes(0, false);
  Cursor empty(bytes);
  empty.dbf.Zap();
  EXPECT_EQ(empty.Bytes(), bytes);
}

// ---------------------------------------------------------------------------
// Damaged images: only whole records inside the image are read, nothing outside it.

TEST(MemDbfDamaged, ReadsOnlyWhatTheImageHolds) {
  const std::string good = MenuBytes(5, false);
  // The image is 161 + 5 × 20 = 261 bytes. With a record length of 6, (261 - 161) / 6 gives 16
  // whole records. A header length of 60000 leaves room for none. A count of 0xFFFFFFFF falls back
  // to the 5 records present. Cutting to hl + 2 × 20 + 7 bytes keeps 2.
  const size_t hl = 32 + 4 * 32 + 1, rl = 1 + 4 + 10 + 4 + 1;
  auto cutTo = [](std::string b, size_t n) { b.resize(n); return b; };
  auto patch = [](std::string b, size_t at, char v) { b[at] = v; return b; };
  struct Case {
    const char* name;
    std::string bytes;
    int count;
  } cases[] = {
      {"header length past the end", [&] { std::string b = good; DbfImage::PutHeaderLength(b, 60000); return b; }(), 0},
      {"record length 0", [&] { std::string b = good; DbfImage::PutRecordLength(b, 0); return b; }(), 0},
      {"record length shorter than its fields", [&] { std::string b = good; DbfImage::PutRecordLength(b, 6); return b; }(), 16},
      {"count larger than the image", [&] { std::string b = good; DbfImage::PutCount(b, 0xFFFFFFFF); return b; }(), 5},
      {"half a record at the end", cutTo(good, hl + 2 * rl + 7), 2},
      {"header length below 32", [&] { std::string b = good; DbfImage::PutHeaderLength(b, 10); return b; }(), 0},
      {"shorter than a header", cutTo(good, 20), 0},
      {"descriptor cut short", cutTo(good, 40), 0},
      {"field far past the record", patch(good, 32 + 32 + 14, 0x7F), 5},   // NAME at 0x7F0000+
      {"field longer than the record", patch(good, 32 + 32 + 16, static_cast<char>(200)), 5},
      {"empty image", std::string(), 0},
  };
  // A damaged header may describe none of the fields asked for.
  const ExpectUnknownField anyName("");
  // Every damaged image is walked record by record, reading every field in every form, with raw
  // reads into a 300-byte buffer. No string may be longer than the record. Searches then run, and
  // field writes into record 1 must keep the image length and every byte from record 2 on.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cursor c(k.bytes);
    EXPECT_EQ(c.dbf.GetCount(), k.count);
    for (c.dbf.GoTop(); !c.dbf.IsEof(); c.dbf.Skip(1)) {
      for (const char* f : {"CODE", "NAME", "QTY", "FLAG"}) {
        std::string s = c.dbf.GetString(f, false);
        EXPECT_LE(s.size(), static_cast<size_t>(c.dbf.GetRecordLength()));
        c.dbf.GetInt(f);
        c.dbf.GetBool(f);
        std::string raw(300, '\0');
        c.dbf.GetRaw(f, raw.data());
      }
      std::string rec(static_cast<size_t>(c.dbf.GetRecordLength()), '\0');
      c.dbf.ReadRecord(rec.data());
      c.dbf.ReadRecords(3);
    }
    c.dbf.LocateFirst("NAME", '=', "dish3");
    c.dbf.LocateByIndex("CODE", '=', "A003");
    c.dbf.LocateByIndex("NAME", '=', "dish4");
    // Field writes never grow the image nor reach the next record.
    std::string before = c.Bytes();
    c.dbf.GoTop();
    c.dbf.SetString("NAME", "zzzzzzzzzzzz");
    c.dbf.SetInt("QTY", 1);
    EXPECT_EQ(c.Bytes().size(), before.size());
    if (c.dbf.GetCount() > 1) {
      int rl2 = c.dbf.GetRecordLength(), hl2 = c.dbf.GetHeaderLength();
      EXPECT_EQ(c.Bytes().substr(static_cast<size_t>(hl2 + rl2)), before.substr(static_cast<size_t>(hl2 + rl2)));
    }
  }
}

// With a record length of 0 the header is unsound, so appends, Zap and Pack leave every byte as it
// was.
TEST(MemDbfDamaged, UnsoundHeaderIsNeverWritten) {
  std::string bytes = MenuBytes(3);
  DbfImage::PutRecordLength(bytes, 0);
  Cursor c(bytes);
  c.dbf.AppendBlank();
  c.dbf.AppendRecords("xxxx", 1);
  c.dbf.Zap();
  EXPECT_FALSE(c.dbf.Pack());
  EXPECT_EQ(c.Bytes(), bytes);
}

// Mended: a cursor whose count is older than the image (another cursor appended since)
// recounts before it changes the image, so the other cursor's record is neither cut off
// nor overwritten.
TEST(MemDbfChanges, ChangesThroughAStaleCursorKeepAnotherCursorsAppend) {
  // In each case another cursor first appends NEW1 behind c, which still counts the original
  // records. A fresh cursor then reads the result. NEW1 survives every change but Zap, and both
  // the count byte and c's own count match the records left. In the Zap case c saw 0 records, yet
  // it still clears NEW1.
  DbfImage t = Menu();
  struct Case {
    const char* name;
    int records;
    std::function<void(CMemDbf&)> change;
    std::vector<std::string> left;
  } cases[] = {
      {"AppendBlank", 3, [](CMemDbf& d) { d.AppendBlank(); d.SetString("CODE", "B001"); },
       {"A001", "A002", "A003", "NEW1", "B001"}},
      {"AppendRecords", 3, [&](CMemDbf& d) { d.AppendRecords(t.Record({"B001"}) + t.Record({"B002"}), 2); },
       {"A001", "A002", "A003", "NEW1", "B001", "B002"}},
      {"Remove", 3, [](CMemDbf& d) { d.Go(2); d.Remove(); }, {"A001", "A003", "NEW1"}},
      {"Pack", 3, [](CMemDbf& d) { d.Go(2); d.Delete(); EXPECT_TRUE(d.Pack()); }, {"A001", "A003", "NEW1"}},
      {"Zap of an image that looked empty", 0, [](CMemDbf& d) { d.Zap(); }, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cursor c(MenuBytes(k.records));
    CMemDbf other;
    other.Attach(&c.image, 0);
    other.AppendBlank();
    other.SetString("CODE", "NEW1");
    ASSERT_EQ(c.dbf.GetCount(), k.records);  // not refreshed yet
    k.change(c.dbf);
    CMemDbf check;
    check.Attach(&c.image, 0);
    EXPECT_EQ(Codes(check), k.left);
    EXPECT_EQ(DbfImage::GetCount(c.Bytes()), k.left.size());
    EXPECT_EQ(c.dbf.GetCount(), static_cast<int>(k.left.size()));
  }
}

// The other cursor removes two records, leaving 3, while c still believes in 5. GoBottom stands c
// on 5 without recounting. Writes, Delete and Remove at record 5 lie past the image's records, so
// nothing is written, Pack returns false and the field reads "".
TEST(MemDbfDamaged, StaleCountNeverGrowsTheImage) {
  Cursor c(MenuBytes(5));
  CMemDbf other;
  other.Attach(&c.image, 0);
  other.Go(1);
  other.Remove();
  other.Remove();
  std::string before = c.Bytes();
  c.dbf.GoBottom();  // still 5: GoBottom does not refresh
  ASSERT_EQ(c.dbf.GetRecNo(), 5);
  c.dbf.SetString("CODE", "ZZZZ");
  c.dbf.Delete();
  c.dbf.Remove();
  EXPECT_FALSE(c.dbf.Pack());
  EXPECT_EQ(c.dbf.GetString("CODE"), "");
  EXPECT_EQ(c.Bytes(), before);
}

}  // namespace

namespace {

// Record 2 of the menu holds code B002 with its name kept; records 1 and 3 are as made.
void ExpectOnlyTheSecondCodeChanged(Cursor& c) {
  // Moves the cursor among records 1-3 and leaves it on 3.
  c.dbf.Go(2);
  EXPECT_EQ(c.dbf.GetString("CODE"), "B002");
  EXPECT_EQ(c.dbf.GetString("NAME"), "dish2");
  c.dbf.Go(1);
  EXPECT_EQ(c.dbf.GetString("CODE"), "A001");
  c.dbf.Go(3);
  EXPECT_EQ(c.dbf.GetString("CODE"), "A003");
}

}  // namespace

// A record written whole goes where the current record stands and nowhere else; a size
// other than the record's, or no current record, writes nothing.
TEST(MemDbfWrite, WriteRecordReplacesTheCurrentRecordWhole) {
  // The record is read from record 2, and "B002" replaces bytes 1-4, after the delete flag. Copies
  // one byte short or long are refused, and so is a write with no current record. Only the
  // exact-length write on record 2 changes the image.
  Cursor c(MenuBytes(3));
  c.dbf.Go(2);
  std::string record(static_cast<size_t>(c.dbf.GetRecordLength()), ' ');
  c.dbf.ReadRecord(record.data());
  record.replace(1, 4, "B002");
  const std::string before = c.Bytes();
  struct Case {
    const char* what;
    std::string bytes;
    int at;
    bool written;
  } cases[] = {
      {"one byte short", record.substr(1), 2, false},
      {"one byte long", record + " ", 2, false},
      {"past the last record", record, 0, false},
      {"the record whole", record, 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.at > 0) {
      c.dbf.Go(k.at);
    } else {
      c.dbf.GoBottom();
      c.dbf.Skip(1);  // at the end: no current record
    }
    EXPECT_EQ(c.dbf.WriteRecord(k.bytes), k.written);
    if (!k.written) {
      EXPECT_EQ(c.Bytes(), before);
    }
  }
  ExpectOnlyTheSecondCodeChanged(c);
}

// Part of a record written at an offset goes into the current record there and nowhere
// else; bytes reaching past the record, none at all, or no current record write nothing.
TEST(MemDbfWrite, WriteRecordPartWritesOnlyWithinTheCurrentRecord) {
  // The record length is 20. Offset 17 with 4 bytes ends one byte past the record, and offset 20
  // starts past it. An empty write is refused, and writing "B002" at offset 1 of record 2 replaces
  // only the code.
  Cursor c(MenuBytes(3));
  const size_t length = static_cast<size_t>(c.dbf.GetRecordLength());
  const std::string before = c.Bytes();
  struct Case {
    const char* what;
    size_t offset;
    std::string bytes;
    int at;
  } refused[] = {
      {"one byte past the record", length - 3, "ABCD", 2},
      {"an offset past the record", length, "A", 2},
      {"nothing", 1, "", 2},
      {"past the last record", 1, "B002", 0},
  };
  for (const Case& k : refused) {
    SCOPED_TRACE(k.what);
    if (k.at > 0) {
      c.dbf.Go(k.at);
    } else {
      c.dbf.GoBottom();
      c.dbf.Skip(1);
    }
    EXPECT_FALSE(c.dbf.WriteRecordPart(k.offset, k.bytes));
    EXPECT_EQ(c.Bytes(), before);
  }
  c.dbf.Go(2);
  EXPECT_TRUE(c.dbf.WriteRecordPart(1, "B002"));
  ExpectOnlyTheSecondCodeChanged(c);
}

// A number is written right-aligned in its width or refused whole, the text it was
// given left as it was.
TEST(FieldTextFormat, NumbersFitOrAreRefused) {
  // The width must hold the whole decimal text with its sign: -42 needs 3, 12345 needs 5 and
  // INT64_MIN needs 20, while a width of 0 holds nothing. Shorter text is right-aligned with
  // leading blanks, and a refusal leaves out holding "kept".
  struct Case {
    int64_t value;
    size_t width;
    bool fits;
    const char* text;
  } cases[] = {
      {0, 1, true, "0"},
      {42, 5, true, "   42"},
      {-42, 3, true, "-42"},
      {-42, 2, false, "kept"},
      {12345, 4, false, "kept"},
      {12345, 15, true, "          12345"},
      {INT64_MAX, 19, true, "9223372036854775807"},
      {INT64_MIN, 20, true, "-9223372036854775808"},
      {INT64_MIN, 19, false, "kept"},
      {7, 0, false, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
    std::string out = "kept";
    EXPECT_EQ(fieldtext::FormatInt64(c.value, c.width, &out), c.fits);
    EXPECT_EQ(out, c.text);
  }
}
