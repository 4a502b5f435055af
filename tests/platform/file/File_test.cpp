// The disk file: open modes and causes, share modes and byte-range locks within one
// process, the per-thread last-error code.
#include "platform/file/File.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "platform/system/StationConfig.h"
#include "tests/support/TempDir.h"

namespace {

// kShared lets any number of handles hold the file together for reading and writing, while
// kExclusive refuses every other open as long as it is held.
constexpr unsigned kShared = CFile::modeReadWrite | CFile::shareDenyNone;
constexpr unsigned kExclusive = CFile::modeReadWrite | CFile::shareExclusive;

// Each test gets a fresh temporary folder holding t.KUV with the ten bytes "0123456789", which the
// lengths, seeks and lock ranges below count from.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from an empty station configuration, so the drive-letter path in the cases below has
    // no mapping to resolve.
    StationConfig::LoadText("");
    WriteTextFile(dir_ / "t.KUV", "0123456789");
  }
  TempDir dir_;
};

}  // namespace

TEST_F(FileTest, OpenFailuresGiveTheirCause) {
  WriteTextFile(dir_ / "ro.KUV", "x");
  // Read-only for everyone, so a read-write open must be refused unless the test runs as root,
  // while a read-only open still succeeds.
  chmod((dir_ / "ro.KUV").c_str(), 0444);
  mkdir((dir_ / "sub").c_str(), 0777);
  struct Case {
    const char* what;
    std::string path;
    unsigned flags;
    int cause;
  } cases[] = {
      {"missing file", dir_ / "none.KUV", kShared, causeFileNotFound},
      {"missing folder", dir_ / "nodir/none.KUV", kShared, causeBadPath},
      {"missing folder, create", dir_ / "nodir/none.KUV", kShared | CFile::modeCreate, causeBadPath},
      {"folder as file", dir_ / "sub", CFile::modeRead | CFile::shareDenyNone, causeAccessDenied},
      {"unmapped drive", "Q:\\kuv\\t.KUV", kShared, causeBadPath},
  };
  // Each failed open must return false, leave the object closed and record the specific cause in
  // the exception passed in.
  for (const Case& c : cases) {
    CFile f;
    CFileException ex;
    EXPECT_FALSE(f.Open(c.path, c.flags, &ex)) << c.what;
    EXPECT_EQ(ex.m_cause, c.cause) << c.what;
    EXPECT_FALSE(f.IsOpen()) << c.what;
  }
  if (geteuid() != 0) {  // root may write anything
    CFile f;
    CFileException ex;
    EXPECT_FALSE(f.Open(dir_ / "ro.KUV", kShared, &ex));
    EXPECT_EQ(ex.m_cause, causeAccessDenied);
  }
  // Only read access is asked for here, so the 0444 mode does not refuse it.
  CFile ro;
  EXPECT_TRUE(ro.Open(dir_ / "ro.KUV", CFile::modeRead | CFile::shareDenyNone));
}

// With modeNoTruncate, modeCreate keeps the 10 existing bytes; the same open without it empties
// the file, so writing three bytes leaves exactly "abc".
TEST_F(FileTest, CreateTruncatesUnlessNoTruncate) {
  CFile f;
  ASSERT_TRUE(f.Open(dir_ / "t.KUV", CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::shareDenyNone));
  EXPECT_EQ(f.GetLength(), 10u);
  f.Close();
  ASSERT_TRUE(f.Open(dir_ / "t.KUV", CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone));
  EXPECT_EQ(f.GetLength(), 0u);
  f.Write("abc", 3);
  f.Close();
  EXPECT_EQ(ReadTextFile(dir_ / "t.KUV"), "abc");
}

TEST_F(FileTest, AccessModesAreEnforced) {
  CFile f;
  ASSERT_TRUE(f.Open(dir_ / "t.KUV", CFile::modeRead | CFile::shareDenyNone));
  int err = 0;
  // On a read-only handle, WriteSome reports the refusal as -1 with the code in err, while Write
  // throws CFileException for the same refusal.
  EXPECT_EQ(f.WriteSome("x", 1, &err), -1);
  EXPECT_EQ(err, sysAccessDenied);
  EXPECT_THROW(f.Write("x", 1), CFileException);
  char buf[4];
  EXPECT_EQ(f.Read(buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Seeking 2 before the end of 10 bytes gives position 8, so a 4-byte read then returns only the
  // 2 bytes left.
  EXPECT_EQ(f.Seek(-2, CFile::end), 8u);
  EXPECT_EQ(f.Read(buf, 4), 2u);
  EXPECT_THROW(f.Seek(-20, CFile::begin), CFileException);
}

TEST_F(FileTest, ShareModesWithinOneProcess) {
  CFile shared1, shared2, excl;
  CFileException ex;
  ASSERT_TRUE(shared1.Open(dir_ / "t.KUV", kShared));
  ASSERT_TRUE(shared2.Open(dir_ / "t.KUV", CFile::modeRead | CFile::shareDenyNone));
  // A shared holder blocks an exclusive open, and once the exclusive open succeeds it blocks every
  // later open, including read-only sharing ones.
  EXPECT_FALSE(excl.Open(dir_ / "t.KUV", kExclusive, &ex));
  EXPECT_EQ(ex.m_cause, causeSharingViolation);
  shared1.Close();
  shared2.Close();
  ASSERT_TRUE(excl.Open(dir_ / "t.KUV", kExclusive));
  for (unsigned flags : {kShared, kExclusive, unsigned(CFile::modeRead | CFile::shareDenyNone)}) {
    CFile other;
    CFileException e2;
    EXPECT_FALSE(other.Open(dir_ / "t.KUV", flags, &e2));
    EXPECT_EQ(e2.m_cause, causeSharingViolation);
  }
  // A refused create must not have truncated the file.
  CFile creator;
  EXPECT_FALSE(creator.Open(dir_ / "t.KUV", CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone));
  EXPECT_EQ(excl.GetLength(), 10u);
  excl.Close();
  // The shared1 object, closed earlier, can be opened again once the exclusive holder has gone.
  EXPECT_TRUE(shared1.Open(dir_ / "t.KUV", kShared));
}

TEST_F(FileTest, LocksBelongToOneHandle) {
  CFile a, b;
  ASSERT_TRUE(a.Open(dir_ / "t.KUV", kShared));
  ASSERT_TRUE(b.Open(dir_ / "t.KUV", kShared));
  // TryLock and Unlock take an offset and a length and return 0 on success or a sys error code.
  EXPECT_EQ(a.TryLock(0, 1), 0);
  EXPECT_EQ(b.TryLock(0, 4), sysLockViolation);   // overlaps a's byte 0
  EXPECT_EQ(a.TryLock(0, 4), sysLockViolation);   // a's own lock over byte 0, as Windows refuses
  EXPECT_EQ(b.TryLock(1, 3), 0);                  // no overlap
  EXPECT_EQ(b.Unlock(0, 1), sysNotLocked);        // held by a, not by b
  EXPECT_EQ(a.Unlock(0, 4), sysNotLocked);        // not exactly the range a holds
  EXPECT_EQ(a.Unlock(0, 1), 0);
  EXPECT_EQ(a.Unlock(0, 1), sysNotLocked);        // already released
  EXPECT_EQ(b.Unlock(1, 3), 0);
  EXPECT_EQ(b.TryLock(0, 4), 0);
  // Reads are never refused by another handle's lock.
  char buf[10];
  a.SeekToBegin();
  EXPECT_EQ(a.Read(buf, 10), 10u);
  // Closing releases the handle's locks.
  b.Close();
  EXPECT_EQ(a.TryLock(0, 4), 0);
}

TEST_F(FileTest, LockArgumentsOutsideTheFileRange) {
  // A zero-length range and the reserved offset are refused as invalid parameters, and a handle
  // that was never opened reports sysInvalidHandle.
  CFile a;
  ASSERT_TRUE(a.Open(dir_ / "t.KUV", kShared));
  EXPECT_EQ(a.TryLock(0, 0), sysInvalidParameter);
  EXPECT_EQ(a.TryLock(1ull << 62, 1), sysInvalidParameter);  // the share sentinel
  EXPECT_EQ(a.TryLock(1000000, 4), 0);                       // beyond the end is allowed
  CFile closed;
  EXPECT_EQ(closed.TryLock(0, 1), sysInvalidHandle);
}

TEST_F(FileTest, LastErrorCodeIsPerThread) {
  // LastErrorCode returns the calling thread's own value, so a new thread starts at 0 and its
  // write of 13 never reaches this thread; it is cleared to 0 at the end for later tests.
  LastErrorCode() = 11;
  int seen = -1;
  std::thread t([&] {
    seen = LastErrorCode();
    LastErrorCode() = 13;
  });
  t.join();
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(LastErrorCode(), 11);
  LastErrorCode() = 0;
}

// Errors pass through two tables: SysErrorFromErrno turns errno into a sys code, then
// CauseFromSysError turns that into an exception cause; sharing violation has no errno row here,
// so it is checked on the second table alone.
TEST(FileErrors, ErrnoAndCauseTables) {
  struct Case {
    int err;
    int sys;
    int cause;
  } cases[] = {
      {ENOENT, sysFileNotFound, causeFileNotFound}, {ENOTDIR, sysPathNotFound, causeBadPath},
      {EMFILE, sysTooManyOpenFiles, causeTooManyOpenFiles}, {EACCES, sysAccessDenied, causeAccessDenied},
      {EAGAIN, sysLockViolation, causeLockViolation}, {ENOSPC, sysDiskFull, causeDiskFull},
      {EIO, sysIoDevice, causeHardIO}, {ENOTEMPTY, sysDirNotEmpty, causeRemoveCurrentDir},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysErrorFromErrno(c.err), c.sys) << c.err;
    EXPECT_EQ(CauseFromSysError(c.sys), c.cause) << c.err;
  }
  EXPECT_EQ(CauseFromSysError(sysSharingViolation), causeSharingViolation);
}
