// Damaged table files (mended): they fail to open with causeInvalidFile, or read only
// the whole records they hold; they never crash and never read outside a buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "storage/MemDbf.h"
#include "tests/storage/DbfTestTables.h"
#include "tests/support/UnknownFields.h"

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

// Headers that disagree with their file. Both cursors read such a table (up to the
// whole records it holds) but write nothing through it, and the disk cursor's failures
// name the table with causeInvalidFile.
TEST_F(DbfTest, HeadersThatDisagreeWithTheFileAreReadButNeverWritten) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* first;       // NAME of the first record as the disk cursor reads it
    const char* imageFirst;  // and as the image cursor reads it (records by the length)
  } cases[] = {
      {"record length too large by 1", [](std::string& b) { DbfImage::PutRecordLength(b, 17); }, "tea", "tea"},
      {"record length too large by 65000", [](std::string& b) { DbfImage::PutRecordLength(b, 16 + 65000); }, "", ""},
      {"header length one past the descriptors", [](std::string& b) { DbfImage::PutHeaderLength(b, 162); }, "ea", "ea"},
      {"header length one short of the descriptors", [](std::string& b) { DbfImage::PutHeaderLength(b, 160); }, "tea",
       "tea"},
      {"count past the end", [](std::string& b) { DbfImage::PutCount(b, 5); }, "tea", "tea"},
      {"count 0xFFFFFFFF", [](std::string& b) { DbfImage::PutCount(b, 0xFFFFFFFFu); }, "tea", "tea"},
      {"last record cut in half", [](std::string& b) { b.resize(b.size() - 9); }, "tea", "tea"},
      {"count short of the records", [](std::string& b) { DbfImage::PutCount(b, 2); }, "tea", "tea"},
      {"count 0 before three records", [](std::string& b) { DbfImage::PutCount(b, 0); }, "", "tea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Good();
    c.damage(bytes);
    const std::string path = PutBytes("bad.KUV", bytes);
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    EXPECT_TRUE(d.Damaged());
    d.GoTop();
    EXPECT_EQ(d.GetString("NAME"), c.first);
    // Every write is refused with causeInvalidFile.
    LastErrorCode() = 0;
    EXPECT_FALSE(d.SetString("NAME", "fish"));
    if (d.RecordCount() > 0) {
      EXPECT_EQ(FailureCause(), causeInvalidFile);
    }
    EXPECT_FALSE(d.SetInt("AMOUNT", 1));
    EXPECT_FALSE(d.SetMoney("AMOUNT", 1));
    EXPECT_FALSE(d.SetBool("FLAG", false));
    EXPECT_FALSE(d.PutRecord(Menu().Record({"9", "new"})));
    EXPECT_FALSE(d.Delete());
    EXPECT_FALSE(d.Pack());
    for (const std::function<void()>& write : std::vector<std::function<void()>>{
             [&] { d.AppendBlank(); }, [&] { d.AppendRecords(Menu().Record({"9", "new"}), 1); }, [&] { d.Zap(); }}) {
      try {
        write();
        ADD_FAILURE() << "a write went through";
      } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, causeInvalidFile);
        EXPECT_EQ(e.m_strFileName, path);  // the message names the table
      }
    }
    EXPECT_EQ(Bytes("bad.KUV"), bytes);
    // The header lock went with the refused append: another station's lock is granted.
    CQFile other;
    ASSERT_TRUE(other.Open(dir_ / "bad.KUV", CFile::modeReadWrite | CFile::shareDenyNone));
    EXPECT_EQ(other.LockRange(0, 1, 0), 0u);
    other.UnlockRange(0, 1);

    CMemFile image(bytes);
    CMemDbf m;
    m.Attach(&image);
    EXPECT_TRUE(m.IsDamaged());
    m.GoTop();
    EXPECT_EQ(m.GetString("NAME"), c.imageFirst);
    m.SetString("NAME", "fish");
    m.SetInt("AMOUNT", 1);
    EXPECT_FALSE(m.SetMoney("AMOUNT", 1));
    std::vector<std::string> names = {"NAME"}, values = {"fish"};
    m.SetFields(names, values);
    m.Delete();
    m.Remove();
    m.AppendBlank();
    m.AppendRecords(Menu().Record({"9", "new"}), 1);
    EXPECT_FALSE(m.Pack());
    m.Zap();
    EXPECT_EQ(image.Bytes(), bytes);
  }
}

// Tables that agree with their file stay writable: the records end at an end marker where
// a record begins (a station killed in an append or a zap leaves one), for both cursors;
// a table may end without a marker or one byte after the last record, and a Visual
// FoxPro header is longer.
TEST_F(DbfTest, SoundVariantsOpenAndWrite) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> change;
    uint32_t records;
  } cases[] = {
      {"as written", [](std::string&) {}, 3},
      {"no end marker", [](std::string& b) { b.pop_back(); }, 3},
      {"a zero byte after the records", [](std::string& b) { b.back() = '\0'; }, 3},
      {"count 2, an end marker where record 3 begins",
       [](std::string& b) {
         DbfImage::PutCount(b, 2);
         b[161 + 2 * 16] = 0x1A;
       },
       2},
      {"count 3, an end marker where record 2 begins", [](std::string& b) { b[161 + 16] = 0x1A; }, 1},
      {"Visual FoxPro header",
       [](std::string& b) {
         b.insert(161, std::string(263, '\0'));
         DbfImage::PutHeaderLength(b, 161 + 263);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Good();
    c.change(bytes);
    const std::string path = PutBytes("ok.KUV", bytes);
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    EXPECT_FALSE(d.Damaged());
    EXPECT_EQ(d.RecordCount(), c.records);
    d.GoTop();
    EXPECT_TRUE(d.SetString("NAME", "fish"));
    d.AppendRecords(Menu().Record({"9", "new"}), 1);
    EXPECT_EQ(d.RecordCount(), c.records + 1);
    CDbf again;
    ASSERT_EQ(again.Open(path), 0);
    EXPECT_FALSE(again.Damaged());
    EXPECT_EQ(again.RecordCount(), c.records + 1);
    again.GoTop();
    EXPECT_EQ(again.GetString("NAME"), "fish");
    again.Go(static_cast<int>(c.records + 1));
    EXPECT_EQ(again.GetString("NAME"), "new");

    // The image cursor reads the same records, before the append and after it.
    for (const auto& [table, records] : {std::pair{bytes, c.records}, std::pair{Bytes("ok.KUV"), c.records + 1}}) {
      CMemFile image(table);
      CMemDbf m;
      m.Attach(&image);
      EXPECT_FALSE(m.IsDamaged());
      EXPECT_EQ(m.GetCount(), static_cast<int>(records));
    }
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
  {
    const ExpectUnknownField third("AMOUNT");
    EXPECT_EQ(d.FindField("AMOUNT"), 1);
  }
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
