// Damaged table files (mended): they fail to open with causeInvalidFile, or read only
// the whole records they hold; they never crash and never read outside a buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/storage/DbfTestTables.h"

using namespace dbftest;

namespace {

std::string Good() {
  DbfImage img = Menu();
  img.Add({"1", "tea", "5", "T"}).Add({"2", "rice", "7", "F"}).Add({"3", "soup", "9", "T"});
  return img.Bytes();
}

void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

TEST_F(DbfTest, DamagedHeadersFailToOpenWithACause) {
  struct Case {
    const char* what;
    std::function<std::string()> bytes;
  } cases[] = {
      {"empty file", [] { return std::string(); }},
      {"shorter than a header", [] { return Good().substr(0, 20); }},
      {"header length below 32", [] { std::string b = Good(); DbfImage::PutHeaderLength(b, 10); return b; }},
      {"header length past the end of the file", [] { std::string b = Good(); DbfImage::PutHeaderLength(b, 5000); return b; }},
      {"descriptors cut off", [] { return Good().substr(0, 100); }},
      {"record length 0", [] { std::string b = Good(); DbfImage::PutRecordLength(b, 0); return b; }},
      {"record length shorter than its fields", [] { std::string b = Good(); DbfImage::PutRecordLength(b, 10); return b; }},
      {"a field reaching past the record", [] { std::string b = Good(); Put32(b, 32 + 32 * 3 + 12, 200); return b; }},
      {"a displacement near 2^32", [] { std::string b = Good(); Put32(b, 32 + 12, 0xFFFFFFF0u); return b; }},
  };
  for (const Case& c : cases) {
    std::string path = PutBytes("bad.KUV", c.bytes());
    CDbf d;
    EXPECT_EQ(d.Open(path), causeInvalidFile) << c.what;
    EXPECT_FALSE(d.IsOpen()) << c.what;
    EXPECT_EQ(d.GetString("NO"), "") << c.what;
    d.GoTop();
    d.AppendBlank();
    EXPECT_FALSE(d.Pack());
    d.Zap();
    EXPECT_EQ(Bytes("bad.KUV"), c.bytes()) << c.what;  // a failed open changes nothing
    // The damaged file is closed again: an exclusive open succeeds at once.
    CFile f;
    EXPECT_TRUE(f.Open(dir_ / "bad.KUV", CFile::modeReadWrite | CFile::shareExclusive)) << c.what;
  }
}

TEST_F(DbfTest, CountsLargerThanTheFileReadOnlyWholeRecords) {
  struct Case {
    const char* what;
    uint32_t count;
    size_t cutBytes;  // bytes taken off the end of the file
    uint32_t physical;
  } cases[] = {
      {"count 5, three records", 5, 0, 3},
      {"count 0xFFFFFFFF", 0xFFFFFFFFu, 0, 3},
      {"last record cut in half", 3, 9, 2},  // marker + 8 bytes of record 3
      {"count below the records", 2, 0, 2},
  };
  for (const Case& c : cases) {
    std::string b = Good();
    DbfImage::PutCount(b, c.count);
    b.resize(b.size() - c.cutBytes);
    std::string path = PutBytes("big.KUV", b);
    CDbf d;
    ASSERT_EQ(d.Open(path), 0) << c.what;
    EXPECT_EQ(d.RecordCount(), c.physical) << c.what;
    std::vector<std::string> names;
    for (d.GoTop(); !d.IsEof(); d.Skip(1)) names.push_back(d.GetString("NAME"));
    EXPECT_EQ(names.size(), c.physical) << c.what;
    d.Go(1000);
    EXPECT_EQ(d.RecNo(), c.physical) << c.what;
    EXPECT_EQ(d.LocateFirst("NAME", '=', "none"), 1) << c.what;
    // An append goes right after the whole records, never at the damaged count.
    d.AppendRecords(Menu().Record({"9", "new"}), 1);
    EXPECT_EQ(d.RecordCount(), c.physical + 1) << c.what;
    EXPECT_EQ(d.GetString("NAME"), "new") << c.what;
    EXPECT_EQ(DbfImage::GetCount(Bytes("big.KUV")), c.physical + 1) << c.what;
  }
}

TEST_F(DbfTest, OddButSafeHeaders) {
  // Field names that stop the descriptor list early, zero-length fields, no 0x0D.
  std::string b = Good();
  b[32 + 32 * 2] = 0x0D;  // the list ends after two fields
  std::string path = PutBytes("odd.KUV", b);
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_EQ(d.FieldCount(), 2);
  EXPECT_EQ(d.FindField("AMOUNT"), 1);
  d.GoTop();
  EXPECT_EQ(d.GetString("NAME"), "tea");

  DbfImage zero({{"A", 'C', 0}, {"B", 'L', 0}, {"C", 'C', 2}});
  path = Put("zero.KUV", zero.AddRaw(" ok"));
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  EXPECT_EQ(d.GetString("A"), "");
  EXPECT_EQ(d.GetInt("B"), 0);
  d.SetString("A", "x");
  d.SetBool("B", true);
  d.SetInt("B", 1);
  EXPECT_EQ(d.LocateFirst("B", '=', "T"), 1);
  d.GoTop();
  EXPECT_EQ(d.GetString("C"), "ok");
  EXPECT_EQ(Bytes("zero.KUV").substr(static_cast<size_t>(zero.HeaderLength()), 3), " ok");
}
