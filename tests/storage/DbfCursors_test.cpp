// Two cursors of one process on one table, searches for text cut at the field width,
// and a header that turns out damaged when it is read again.
#include <gtest/gtest.h>

#include "storage/MemDbf.h"
#include "tests/storage/DbfTestTables.h"
#include "tests/support/UnknownFields.h"

using namespace dbftest;

// A second handle in the same process is another holder: while one cursor holds the
// header lock, the other's field write gives up and its append waits.
TEST_F(DbfTest, TwoCursorsOfOneProcessAreTwoHolders) {
  DbfImage img = Menu();
  std::string path = Put("t.KUV", img.Add({"1", "tea"}));
  CDbf holder, writer;
  ASSERT_EQ(holder.Open(path), 0);
  ASSERT_EQ(writer.Open(path), 0);
  holder.LockHeader();
  std::string before = Bytes("t.KUV");
  {
    SleepRecorder sleeps;
    writer.GoTop();
    LastErrorCode() = 0;
    EXPECT_FALSE(writer.SetString("NAME", "coffee"));
    EXPECT_EQ(WholeWaitInShortPauses(sleeps.sleeps), "");
    EXPECT_EQ(LastErrorCode(), 11);
    EXPECT_EQ(Bytes("t.KUV"), before);
  }
  // The append waits without limit: the holder lets go during its second round.
  unsigned firstRound = 0;
  SleepRecorder sleeps([&](int call) {
    if (firstRound == 0 && writer.File().LastLockAttempts() == 1 && call > 1) firstRound = call - 1;
    if (firstRound != 0 && call == static_cast<int>(firstRound) + 3) holder.UnlockHeader();
  });
  writer.AppendRecords(img.Record({"2", "rice"}), 1);
  ASSERT_NE(firstRound, 0u);
  EXPECT_EQ(sleeps.sleeps.size(), firstRound + 3);
  EXPECT_EQ(writer.RecordCount(), 2u);
  EXPECT_EQ(DbfImage::GetCount(Bytes("t.KUV")), 2u);
  EXPECT_EQ(writer.GetString("NAME"), "rice");
}

// A value longer than its field is cut for the search where the writer cuts it, on a
// character boundary, so a record is found by the value it was written with, by both
// cursors alike.
TEST_F(DbfTest, ALongTextValueFindsTheRecordWrittenWithIt) {
  const std::string zhongwen = "\xD6\xD0\xCE\xC4";  // two double-byte characters
  struct Case {
    const char* what;
    std::string value;
    std::string stored;  // the field's bytes after SetString
  } cases[] = {
      {"cut inside the second character", zhongwen, "\xD6\xD0 "},
      {"cut after a whole character", "a" + zhongwen, "a\xD6\xD0"},
      {"cut inside the first character", "ab" + zhongwen, "ab "},
      {"fits", "\xCE\xC4", "\xCE\xC4 "},
  };
  DbfImage img({{"NO", 'C', 2}, {"NAMC", 'C', 3}});
  for (int i = 0; i < 6; ++i) img.Add({std::to_string(i), "zz"});
  std::string path = Put("t.KUV", img);
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    d.Go(static_cast<int>(k) + 2);
    d.SetString("NAMC", c.value);
    EXPECT_EQ(d.GetString("NAMC", false), c.stored) << c.what;
  }
  CMemFile image(Bytes("t.KUV"));
  CMemDbf m;
  m.Attach(&image);
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(d.LocateFirst("NAMC", '=', c.value), 0) << c.what;
    EXPECT_EQ(d.RecNo(), k + 2) << c.what;
    EXPECT_EQ(m.LocateFirst("NAMC", '=', c.value), 0) << c.what;
    EXPECT_EQ(m.GetRecNo(), static_cast<int>(k) + 2) << c.what;
    EXPECT_EQ(d.LocateFirst("NAMC", '#', c.value), 0) << c.what;
    EXPECT_EQ(d.RecNo(), 1u) << c.what;
  }
}

// A table whose header is found damaged when read again is closed, as a failed open
// leaves it, and no write lands at a position the broken header would give.
TEST_F(DbfTest, AHeaderDamagedOnAReReadClosesTheCursor) {
  struct Case {
    const char* what;
    void (*damage)(std::string&);
  } cases[] = {
      {"record length 0", [](std::string& b) { DbfImage::PutRecordLength(b, 0); }},
      {"header length below 32", [](std::string& b) { DbfImage::PutHeaderLength(b, 4); }},
      {"header length past the end", [](std::string& b) { DbfImage::PutHeaderLength(b, 60000); }},
  };
  for (const Case& c : cases) {
    DbfImage img = Menu();
    std::string path = Put("t.KUV", img.Add({"1", "tea"}).Add({"2", "rice"}));
    CDbf d;
    ASSERT_EQ(d.Open(path), 0) << c.what;
    d.Go(2);
    std::string bytes = Bytes("t.KUV");
    c.damage(bytes);
    {
      CFile f;
      ASSERT_TRUE(f.Open(path, CFile::modeReadWrite | CFile::shareDenyNone)) << c.what;
      f.Write(bytes.data(), 12);
    }
    EXPECT_EQ(d.ReadHeader(), causeInvalidFile) << c.what;
    EXPECT_FALSE(d.IsOpen()) << c.what;
    EXPECT_EQ(d.RecordCount(), 0u) << c.what;
    {
      // A closed cursor knows no field.
      const ExpectUnknownField closed("NAME");
      EXPECT_EQ(d.FindField("NAME"), 1) << c.what;
    }
    EXPECT_FALSE(d.Delete()) << c.what;
    d.PutRecord("*xxxxxxxx");
    d.AppendBlank();
    d.AppendRecords(img.Record({"3"}), 1);
    EXPECT_FALSE(d.Pack()) << c.what;
    d.Zap();
    EXPECT_EQ(Bytes("t.KUV"), bytes) << c.what;
    // Closed for good: an exclusive open succeeds.
    CFile f;
    EXPECT_TRUE(f.Open(path, CFile::modeReadWrite | CFile::shareExclusive)) << c.what;
  }
}
