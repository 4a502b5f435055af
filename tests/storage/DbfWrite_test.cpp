// The disk cursor: field access, whole records, appends, deletion, pack and zap.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "platform/system/Measuring.h"
#include "tests/storage/DbfTestTables.h"
#include "tests/support/Process.h"
#include "tests/support/UnknownFields.h"

using namespace dbftest;

namespace {

// The bytes of field `offset`/`len` of record `rec` in a table file's bytes.
std::string FieldBytes(const std::string& file, const DbfImage& img, int rec, int offset, int len) {
  // The bytes start at header + (rec - 1) × record length + offset. Offset 0 is the deletion flag,
  // so Menu's NO starts at offset 1; for example, NO of record 2 is at 161 + 16 + 1 = 178.
  return file.substr(static_cast<size_t>(img.HeaderLength() + (rec - 1) * img.RecordLength() + offset),
                     static_cast<size_t>(len));
}

}  // namespace

TEST_F(DbfTest, GettersWithoutACurrentRecordGiveNothing) {
  std::string empty = Put("empty.KUV", Menu());
  std::string full = Put("full.KUV", Menu().Add({"1", "tea", "12", "T"}));
  CDbf e, f;
  ASSERT_EQ(e.Open(empty), 0);
  ASSERT_EQ(f.Open(full), 0);
  struct Case {
    const char* what;
    CDbf* d;
    std::function<void(CDbf&)> setup;
    const char* field;
    bool current;
  } cases[] = {
      {"emptied table", &e, [](CDbf& c) { c.Go(1); }, "NO", false},
      {"unknown field", &f, [](CDbf& c) { c.GoTop(); }, "NOPE", true},
      {"after a failed Locate", &f, [](CDbf& c) { c.LocateFirst("NO", '=', "9"); }, "NO", false},
      {"before the first record", &f, [](CDbf& c) { c.GoTop(); c.Skip(-1); }, "AMOUNT", false},
  };
  // This expectation stays in scope for the whole loop and covers the case that reads the field
  // "NOPE".
  const ExpectUnknownField unknown("NOPE");
  for (const Case& c : cases) {
    // The cases run in order on the shared cursors e and f, and each setup positions the cursor
    // before the reads.
    c.setup(*c.d);
    EXPECT_EQ(c.d->GetString(c.field), "") << c.what;
    EXPECT_EQ(c.d->GetInt(c.field), 0) << c.what;
    // GetRecords returns the record only when there is a current record; the unknown-field case
    // still has one.
    EXPECT_EQ(c.d->GetRecords(1).empty(), !c.current) << c.what;
  }
}

TEST_F(DbfTest, GetStringAndGetInt) {
  DbfImage img({{"NAME", 'C', 6}, {"AMOUNT", 'N', 6}, {"FLAG", 'L', 1}, {"CODE", 'C', 4}, {"RAW", 'X', 2}});
  // Each raw record starts with its deletion flag, followed by NAME 6, AMOUNT 6, FLAG 1, CODE 4
  // and RAW 2.
  img.AddRaw(std::string(" ") + " a b  " + " 12.50" + "T" + "-7x " + "zz");
  img.AddRaw(std::string(" ") + std::string("ab\0cd ", 6) + "      " + "F" + "    " + "zz");
  std::string path = Put("g.KUV", img);
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  EXPECT_EQ(d.GetString("NAME"), "a b");
  EXPECT_EQ(d.GetString("NAME", false), " a b  ");
  // " 12.50" is read as 12: only the whole part is kept.
  EXPECT_EQ(d.GetInt("AMOUNT"), 12);
  EXPECT_EQ(d.GetInt("FLAG"), 1);
  // "-7x " gives -7, taken from the leading number.
  EXPECT_EQ(d.GetInt("CODE"), -7);
  // The field of type X gives 0 as a number but its bytes as text.
  EXPECT_EQ(d.GetInt("RAW"), 0);
  EXPECT_EQ(d.GetString("RAW"), "zz");
  d.Skip(1);
  EXPECT_EQ(d.GetString("NAME", false), "ab");  // text ends at a NUL byte
  // A blank number reads as 0, and FLAG "F" reads as 0.
  EXPECT_EQ(d.GetInt("AMOUNT"), 0);
  EXPECT_EQ(d.GetInt("FLAG"), 0);
}

TEST_F(DbfTest, FieldWritesTable) {
  // The record is 13 bytes: NAME at offset 1, AMOUNT at 5, FLAG at 9 and NAMC at 10.
  DbfImage img({{"NAME", 'C', 4}, {"AMOUNT", 'N', 4}, {"FLAG", 'L', 1}, {"NAMC", 'C', 3}});
  img.Add({"xxxx", "9999", "F", "yyy"});
  std::string path = Put("w.KUV", img);
  struct Case {
    const char* what;
    std::function<void(CDbf&)> op;
    int offset;
    std::string bytes;
    int readBack;
  } cases[] = {
      {"SetString longer than the field", [](CDbf& c) { c.SetString("NAME", "abcdef"); }, 1, "abcd", 0},
      {"SetString shorter", [](CDbf& c) { c.SetString("NAME", "ab"); }, 1, "ab  ", 0},
      {"SetString not trimmed", [](CDbf& c) { c.SetString("NAME", " a"); }, 1, " a  ", 0},
      {"SetInt(-5) into C4", [](CDbf& c) { c.SetInt("NAME", -5); }, 1, "  -5", -5},
      {"SetInt(12) into N4", [](CDbf& c) { c.SetInt("AMOUNT", 12); }, 5, "  12", 12},
      {"SetInt six digits into N4: refused, never cut", [](CDbf& c) { c.SetInt("AMOUNT", 123456); }, 5, "  12", 12},
      {"SetInt(1) into L", [](CDbf& c) { c.SetInt("FLAG", 7); }, 9, "T", 1},
      {"SetInt(0) into L", [](CDbf& c) { c.SetInt("FLAG", 0); }, 9, " ", 0},
      {"SetBool true", [](CDbf& c) { c.SetBool("FLAG", true); }, 9, "T", 1},
      {"SetBool false", [](CDbf& c) { c.SetBool("FLAG", false); }, 9, "F", 0},
      // Mended: a cut never leaves half a double-byte character ("中文" into 3 bytes).
      {"SetString cut at a character", [](CDbf& c) { c.SetString("NAMC", "\xD6\xD0\xCE\xC4"); }, 10, "\xD6\xD0 ", 0},
      {"SetString mixed cut", [](CDbf& c) { c.SetString("NAMC", "a\xD6\xD0\xCE\xC4"); }, 10, "a\xD6\xD0", 0},
      {"unknown field writes nothing", [](CDbf& c) { c.SetString("NOPE", "zz"); }, 1, "  -5", -5},
  };
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  const ExpectUnknownField unknown("NOPE");
  // The cases share one record and run in order, so each case sees what the earlier ones left: the
  // refused six-digit write finds "  12", and the unknown-field case still finds "  -5".
  for (const Case& c : cases) {
    c.op(d);
    std::string file = Bytes("w.KUV");
    EXPECT_EQ(file.substr(static_cast<size_t>(img.HeaderLength() + c.offset), c.bytes.size()), c.bytes) << c.what;
    // No write changes the size: the header, one record and the end marker.
    EXPECT_EQ(file.size(), static_cast<size_t>(img.HeaderLength() + img.RecordLength() + 1)) << c.what;
    if (c.readBack) {
      // The field is chosen by offset: 1 is NAME, 5 is AMOUNT, anything else is FLAG.
      EXPECT_EQ(d.GetInt(c.offset == 1 ? "NAME" : c.offset == 5 ? "AMOUNT" : "FLAG"), c.readBack) << c.what;
    }
  }
}

// A number wider than its field is refused by every writer of numbers (false, nothing
// written); one that fits is right-aligned, money too.
TEST_F(DbfTest, ANumberTooWideIsRefused) {
  // The fields sit at offsets QTY 1, PRICE 5 and TEXT 13.
  DbfImage img({{"QTY", 'N', 4}, {"PRICE", 'N', 8}, {"TEXT", 'C', 8}});
  img.Add({"7", "250", "x"});
  const std::string path = Put("n.KUV", img);
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  const std::string before = Bytes("n.KUV");
  EXPECT_FALSE(d.SetInt("QTY", 12345));
  // Nine digits do not fit in 8 characters, in a number field or in a text field.
  EXPECT_FALSE(d.SetMoney("PRICE", 123456789));
  EXPECT_FALSE(d.SetMoney("TEXT", 123456789));
  EXPECT_EQ(Bytes("n.KUV"), before);
  std::string record = d.BlankRecord();
  EXPECT_FALSE(d.FillInt(&record, "QTY", 12345));
  EXPECT_FALSE(d.FillMoney(&record, "PRICE", 123456789));
  EXPECT_EQ(record, d.BlankRecord());
  // 250 fits in TEXT and is right-aligned as "     250" at offset 13.
  EXPECT_TRUE(d.FillMoney(&record, "TEXT", 250));
  EXPECT_EQ(record.substr(13, 8), "     250");
  // Four digits fill N4 exactly, so the write is accepted.
  EXPECT_TRUE(d.SetInt("QTY", 1234));
  EXPECT_EQ(d.GetInt("QTY"), 1234);
  d.Close();
}

TEST_F(DbfTest, WritesWithoutACurrentRecordWriteNothing) {
  std::string path = Put("t.KUV", Menu().Add({"1", "tea", "5", "T"}));
  std::string before = Bytes("t.KUV");
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  // The table has one record, so this skip reaches EOF; Skip(-2) below goes before the first
  // record.
  d.Skip(1);  // EOF
  EXPECT_FALSE(d.Delete());
  d.SetString("NAME", "x");
  d.SetInt("AMOUNT", 1);
  d.SetBool("FLAG", false);
  d.PutRecord("*zzzz");
  d.Skip(-2);  // BOF
  EXPECT_FALSE(d.Delete());
  d.SetString("NAME", "x");
  // None of the writes at EOF or before the first record changed a byte.
  EXPECT_EQ(Bytes("t.KUV"), before);
}

TEST_F(DbfTest, PutRecordGetRecordsAndDelete) {
  DbfImage img = Menu();
  std::string path = Put("t.KUV", img.Add({"1"}).Add({"2"}).Add({"3"}));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.Go(2);
  // PutRecord writes from the deletion flag onward and cuts the 18 characters to the 16-byte
  // record.
  d.PutRecord(" 22  long-name-cut");
  EXPECT_EQ(FieldBytes(Bytes("t.KUV"), img, 2, 0, 16), " 22  long-name-c");
  // A shorter text is padded with spaces; the leading '*' marks record 2 as deleted.
  d.PutRecord("*9");
  EXPECT_EQ(FieldBytes(Bytes("t.KUV"), img, 2, 0, 16), "*9              ");
  d.Go(1);
  EXPECT_EQ(d.GetRecords(2), img.Record({"1"}) + "*9              ");
  EXPECT_EQ(d.RecordText(), d.GetRecords(2));
  // 3 slots × 16 = 48 bytes from record 1, even though 9 records were asked for.
  EXPECT_EQ(d.GetRecords(9).size(), 48u);  // no more than the slots that exist
  d.Go(3);
  EXPECT_TRUE(d.Delete());
  EXPECT_EQ(Bytes("t.KUV")[static_cast<size_t>(img.HeaderLength() + 2 * img.RecordLength())], '*');
  EXPECT_EQ(d.LiveCount(), 3);  // counted at open
  // ReadCount reads the file again: record 2 ("*9") and record 3 are deleted, so only record 1 is
  // live.
  EXPECT_EQ(d.ReadCount(), 1);
}

TEST_F(DbfTest, AppendBlankAndAppendRecords) {
  DbfImage img = Menu();
  // Record 2 is deleted, so the count at open is one live record.
  std::string path = Put("a.KUV", img.Add({"1"}).Add({"2"}, true));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  // The blank record becomes record 3 and the current record.
  d.AppendBlank();
  EXPECT_EQ(d.RecordCount(), 3u);
  EXPECT_EQ(d.RecNo(), 3u);
  EXPECT_FALSE(d.IsEof());
  EXPECT_FALSE(d.IsBof());
  EXPECT_EQ(d.LiveCount(), 1);  // unchanged by appends
  std::string file = Bytes("a.KUV");
  // 161 + 3 × 16 + 1 = 210 bytes.
  EXPECT_EQ(file.size(), static_cast<size_t>(img.HeaderLength() + 3 * 16 + 1));
  EXPECT_EQ(DbfImage::GetCount(file), 3u);
  EXPECT_EQ(FieldBytes(file, img, 3, 0, 16), std::string(16, ' '));
  d.SetString("NO", "3");

  // The third record, " 6", is shorter than 16 bytes and is padded with spaces.
  d.AppendRecords(img.Record({"4"}) + img.Record({"5"}, true) + " 6", 3);
  file = Bytes("a.KUV");
  EXPECT_EQ(file.size(), static_cast<size_t>(img.HeaderLength() + 6 * 16 + 1));
  EXPECT_EQ(file.back(), '\x1A');  // the end marker after the last record
  EXPECT_EQ(DbfImage::GetCount(file), 6u);
  EXPECT_EQ(d.RecNo(), 6u);
  EXPECT_EQ(FieldBytes(file, img, 5, 0, 2), "*5");
  EXPECT_EQ(FieldBytes(file, img, 6, 0, 16), " 6" + std::string(14, ' '));
  d.AppendBlank();
  EXPECT_EQ(Bytes("a.KUV").size(), static_cast<size_t>(img.HeaderLength() + 7 * 16 + 1));
  // The live records are 1, 3, 4, 6 and 7; records 2 and 5 are deleted.
  EXPECT_EQ(d.ReadCount(), 5);
}

TEST_F(DbfTest, AppendRecordsOutOfBoundsChangesNothing) {
  std::string path = Put("a.KUV", Menu().Add({"1"}));
  std::string before = Bytes("a.KUV");
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  d.GoTop();
  // A count of zero, a negative count and one above kMaxAppend are each rejected before anything
  // is written.
  for (int n : {0, -1, CDbf::kMaxAppend + 1}) {
    d.AppendRecords(std::string(16, 'x'), n);
    EXPECT_EQ(Bytes("a.KUV"), before) << n;
    EXPECT_EQ(d.RecNo(), 1u) << n;
    EXPECT_EQ(d.RecordCount(), 1u) << n;
  }
}

TEST_F(DbfTest, AppendOnAnExclusiveTableTakesNoLock) {
  std::string path = Put("a.KUV", Menu());
  CDbf d;
  ASSERT_EQ(d.Open(path, true), 0);
  d.AppendBlank();
  d.SetString("NO", "x");
  // An exclusive cursor writes and appends without a single lock attempt.
  EXPECT_EQ(d.File().TotalLockAttempts(), 0u);
  EXPECT_EQ(d.GetString("NO"), "x");
  EXPECT_EQ(d.RecordCount(), 1u);
}

TEST_F(DbfTest, PackTable) {
  DbfImage img = Menu();
  // Records 2 and 4 are marked deleted.
  for (int i = 1; i <= 5; ++i) img.Add({std::to_string(i)}, i == 2 || i == 4);
  std::string path = Put("p.KUV", img);
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_TRUE(d.Pack());
  std::string file = Bytes("p.KUV");
  // Pack leaves no end marker: 161 + 3 × 16 bytes.
  EXPECT_EQ(file.size(), static_cast<size_t>(img.HeaderLength() + 3 * 16));
  EXPECT_EQ(DbfImage::GetCount(file), 3u);
  std::vector<std::string> kept;
  for (d.GoTop(); !d.IsEof(); d.Skip(1)) kept.push_back(d.GetString("NO"));
  EXPECT_EQ(kept, (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(d.LiveCount(), 3);
  d.GoTop();
  EXPECT_EQ(d.RecNo(), 1u);

  std::string before = Bytes("p.KUV");
  // With nothing deleted, Pack returns false and leaves the bytes unchanged.
  EXPECT_FALSE(d.Pack());  // nothing deleted: unchanged
  EXPECT_EQ(Bytes("p.KUV"), before);
}

TEST_F(DbfTest, PackOfEveryRecordEmptiesTheTable) {
  DbfImage img = Menu();
  std::string path = Put("p.KUV", img.Add({"1"}, true).Add({"2"}, true));
  CDbf d;
  ASSERT_EQ(d.Open(path), 0);
  EXPECT_TRUE(d.Pack());
  // Every record was deleted, so only the header is left.
  EXPECT_EQ(Bytes("p.KUV").size(), static_cast<size_t>(img.HeaderLength()));
  EXPECT_EQ(d.RecordCount(), 0u);
  EXPECT_EQ(d.GetString("NO"), "");
  CDbf closed;
  // Pack on a cursor that was never opened returns false.
  EXPECT_FALSE(closed.Pack());
}

TEST_F(DbfTest, ZapTable) {
  for (int n : {0, 1, 40}) {
    DbfImage img = Menu();
    for (int i = 0; i < n; ++i) img.Add({std::to_string(i)});
    // The end marker is written only for even n (0 and 40), so Zap is run on files with and
    // without one.
    std::string path = Put("z.KUV", img, n % 2 == 0);
    CDbf d;
    ASSERT_EQ(d.Open(path), 0);
    d.Zap();
    std::string file = Bytes("z.KUV");
    // Zap leaves the header followed by one end-marker byte.
    ASSERT_EQ(file.size(), static_cast<size_t>(img.HeaderLength() + 1)) << n;
    EXPECT_EQ(file.back(), '\x1A') << n;
    EXPECT_EQ(DbfImage::GetCount(file), 0u) << n;
    EXPECT_EQ(d.RecNo(), 1u);
    // The emptied table is at EOF and BOF at once, with RecNo 1.
    EXPECT_TRUE(d.EofFlag());
    EXPECT_TRUE(d.IsBof());
    EXPECT_EQ(d.LiveCount(), 0);
    EXPECT_EQ(d.GetString("NO"), "");
    d.AppendBlank();
    EXPECT_EQ(d.RecordCount(), 1u);
  }
}

// A table held exclusively and unchanged since this cursor counted it is emptied without
// its records being read again (nobody else can have written it); a cursor that wrote to
// it since, or shares it with others, counts it again first. Every one leaves it empty.
TEST_F(DbfTest, ZapReadsTheRecordsAgainOnlyWhenTheyMayHaveChanged) {
  if (!SyscallCounter().Available()) GTEST_SKIP() << "the kernel does not let this process count its calls";
  DbfImage img = Menu();
  // 100000 records are enough that a recount needs many block reads, which separates the two
  // outcomes by the number of calls.
  for (int i = 0; i < 100000; ++i) img.Add({std::to_string(i % 1000), "dish"});
  const uint64_t blocks = static_cast<uint64_t>(100000) * img.RecordLength() / CDbf::kCountBlock;  // 24
  const struct {
    const char* what;
    bool exclusive;
    std::function<void(CDbf&)> before;
    bool recounted;
  } cases[] = {
      {"held, unchanged", true, [](CDbf&) {}, false},
      {"held, a field written", true, [](CDbf& d) { d.Go(7); d.SetString("NAME", "soup"); }, true},
      {"held, a record deleted", true, [](CDbf& d) { d.Go(7); d.Delete(); }, true},
      {"held, a record appended", true, [](CDbf& d) { d.AppendBlank(); }, true},
      {"held, counted again after a change", true, [](CDbf& d) { d.Go(7); d.Delete(); d.ReadCount(); }, false},
      {"shared", false, [](CDbf&) {}, true},
  };
  for (const auto& c : cases) {
    const std::string path = Put("z.KUV", img);
    CDbf d;
    ASSERT_EQ(d.Open(path, c.exclusive), 0) << c.what;
    c.before(d);
    // Only the system calls made during Zap are counted.
    SyscallCounter counter;
    d.Zap();
    const uint64_t calls = counter.Count();
    if (c.recounted) {
      // A recount reads more blocks than there are calls allowed for a Zap that does not recount.
      EXPECT_GT(calls, blocks) << c.what;
    } else {
      EXPECT_LT(calls, blocks) << c.what;
    }
    const std::string file = Bytes("z.KUV");
    EXPECT_EQ(file.size(), static_cast<size_t>(img.HeaderLength() + 1)) << c.what;
    EXPECT_EQ(DbfImage::GetCount(file), 0u) << c.what;
    EXPECT_EQ(d.RecordCount(), 0u) << c.what;
  }
}

// ---- the header lock on every path out of an append (mended) --------------------------------------

TEST_F(DbfTest, HeaderLockIsReleasedWhenAnAppendRaises) {
  std::string path = Put("a.KUV", Menu().Add({"1"}));
  std::string before = Bytes("a.KUV");
  CDbf d, other;
  ASSERT_EQ(d.Open(path), 0);
  ASSERT_EQ(other.Open(path), 0);
  // The hook throws from inside the append, standing in for a write error after the lock is taken.
  CDbf::SetAppendHook([] { throw CFileException(causeDiskFull, sysDiskFull, "hook"); });
  EXPECT_THROW(d.AppendBlank(), CFileException);
  EXPECT_THROW(d.AppendRecords(std::string(16, ' '), 1), CFileException);
  CDbf::SetAppendHook({});
  // Neither failed append changed a byte.
  EXPECT_EQ(Bytes("a.KUV"), before);
  EXPECT_EQ(other.File().TryLock(0, 1), 0);  // byte 0 is free again
  EXPECT_EQ(other.File().Unlock(0, 1), 0);
  EXPECT_FALSE(d.File().m_bNoLock);          // and the write lock is back in use
  other.GoTop();
  other.SetString("NO", "z");
  EXPECT_EQ(other.GetString("NO"), "z");
  // A single attempt shows that the write lock was granted at once.
  EXPECT_EQ(other.File().LastLockAttempts(), 1u);
}

TEST_F(DbfTest, HeaderLockIsReleasedWhenTheDiskRefusesTheAppend) {
  // A real failure: the file-size limit refuses to grow the file (EFBIG), in a child.
  std::string path = Put("a.KUV", Menu().Add({"1"}));
  // This is the host path of the file, read in the child to set the size limit.
  std::string local = dir_ / "a.KUV";
  int code = RunInChild([&] {
    // With SIGXFSZ ignored, growing past the limit fails with an error instead of ending the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // The limit is the file's current size, so any growth is refused.
    struct rlimit lim = {static_cast<rlim_t>(ReadTextFile(local).size()), RLIM_INFINITY};
    CDbf d, other;
    if (d.Open(path) != 0 || other.Open(path) != 0) return 1;
    // The limit is set after both opens, so only the append runs into it.
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
    int cause = 0;
    try {
      d.AppendBlank();
    } catch (const CFileException& e) {
      cause = e.m_cause;
    }
    // Exit codes 1 to 4 tell which step failed.
    if (cause != causeDiskFull) return 3;
    // The other cursor can take byte 0, so the failed append released the header lock.
    if (other.File().TryLock(0, 1) != 0) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(DbfTest, AnAppendInsideAHeldHeaderLockKeepsTheLock) {
  std::string path = Put("a.KUV", Menu().Add({"5"}));
  CDbf d, other;
  ASSERT_EQ(d.Open(path), 0);
  ASSERT_EQ(other.Open(path), 0);
  d.LockHeader();  // read, compute, write without another station between
  d.GoTop();
  int n = d.GetInt("NO");
  // 5 - 1 = 4 is written back while no other station can come between the read and the write.
  d.SetInt("NO", n - 1);
  d.AppendBlank();
  EXPECT_TRUE(d.HoldsHeader());
  // The other cursor is refused with sysLockViolation while the header lock is held.
  EXPECT_EQ(other.File().TryLock(0, 1), sysLockViolation);  // still held after the append
  d.SetString("NO", "new");
  d.UnlockHeader();
  EXPECT_FALSE(d.HoldsHeader());
  EXPECT_EQ(other.File().TryLock(0, 1), 0);
  other.File().Unlock(0, 1);
  d.GoTop();
  EXPECT_EQ(d.GetInt("NO"), 4);
  d.Go(2);
  EXPECT_EQ(d.GetString("NO"), "new");
  // The append and the writes inside the held header lock take no locks of their own.
  EXPECT_EQ(d.File().TotalLockAttempts(), 1u);  // one header lock, no write locks inside it
  d.UnlockHeader();  // not held: harmless
  // Unlocking a header that is not held records no error.
  EXPECT_EQ(LastErrorCode(), 0);
}
