// The file layer's reads and writes that never raise, the write lock and
// its retries, and the last-error code.
#include "storage/QFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "tests/storage/DbfTestTables.h"
#include "tests/support/Process.h"

using namespace dbftest;

namespace {

// Both handles open the same ten-byte file with sharing, so locks taken through b_ are what a_'s
// calls run into.
class QFileTest : public DbfTest {
 protected:
  void SetUp() override {
    DbfTest::SetUp();
    WriteTextFile(dir_ / "q.KUV", "0123456789");
    ASSERT_TRUE(a_.Open("Y:\\q.KUV", CFile::modeReadWrite | CFile::shareDenyNone));
    ASSERT_TRUE(b_.Open("Y:\\q.KUV", CFile::modeReadWrite | CFile::shareDenyNone));
  }
  CQFile a_, b_;
};

}  // namespace

// Because b_ holds byte 0, any lock attempt by a_ would be refused and would pause. No attempts,
// no pauses and an untouched code of 77 show that zero-length calls return before locking or
// calling the system.
TEST_F(QFileTest, ZeroBytesMakeNoCallAndTakeNoLock) {
  ASSERT_EQ(b_.TryLock(0, 1), 0);
  SleepRecorder sleeps;
  LastErrorCode() = 77;
  char buf[1];
  EXPECT_EQ(a_.QRead(buf, 0), 0u);
  EXPECT_EQ(a_.QWrite("x", 0), 0u);
  EXPECT_EQ(a_.TotalLockAttempts(), 0u);
  EXPECT_TRUE(sleeps.sleeps.empty());
  EXPECT_EQ(LastErrorCode(), 77);
}

TEST_F(QFileTest, WriteTakesAndReleasesTheWriteLock) {
  a_.Seek(5, CFile::begin);
  // Writing two bytes at offset 5 replaces bytes 5 and 6, and the free range locks on the first
  // attempt.
  EXPECT_EQ(a_.QWrite("ab", 2), 2u);
  EXPECT_EQ(a_.LastLockAttempts(), 1u);
  EXPECT_EQ(ReadTextFile(dir_ / "q.KUV"), "01234ab789");
  EXPECT_EQ(b_.TryLock(0, 4), 0);  // released after the write
}

// When byte 0 is held elsewhere, QWrite retries in short pauses and finally returns 0 with last
// error 11, leaving the file unchanged.
TEST_F(QFileTest, RefusedWriteLockWaitsItsTotalInShortPausesAndWritesNothing) {
  ASSERT_EQ(b_.TryLock(0, 1), 0);  // another holder of byte 0 (the header lock)
  SleepRecorder sleeps;
  LastErrorCode() = 0;
  a_.Seek(5, CFile::begin);
  EXPECT_EQ(a_.QWrite("ab", 2), 0u);
  EXPECT_EQ(WholeWaitInShortPauses(sleeps.sleeps), "");
  EXPECT_EQ(a_.LastLockAttempts(), sleeps.sleeps.size() + 1);  // one more try after the last pause
  EXPECT_GT(a_.LastLockAttempts(), 60u);
  EXPECT_EQ(LastErrorCode(), 11);
  EXPECT_EQ(ReadTextFile(dir_ / "q.KUV"), "0123456789");
}

TEST_F(QFileTest, LockRangeTable) {
  struct Case {
    const char* what;
    unsigned retries;
    int releaseAfter;  // the other holder lets go after this many refusals (0: never)
    unsigned result;
    unsigned attempts;  // 0: as many as the pauses allow
  } cases[] = {
      {"free at once", 10, -1, 0, 1},
      {"never free, 10 retries", 10, 0, 11, 0},
      {"never free, no retries", 0, 0, 1, 0},
      {"free after 3 refusals", 10, 3, 0, 4},
      {"free after 40 refusals", 10, 40, 0, 41},
  };
  for (const Case& c : cases) {
    // A releaseAfter of -1 means b_ never takes the lock, so the first attempt succeeds.
    if (c.releaseAfter >= 0) {
      ASSERT_EQ(b_.TryLock(0, 1), 0) << c.what;
    }
    // The callback runs on each pause with its count. Releasing at pause N lets attempt N+1
    // succeed, so a release after 3 refusals gives 4 attempts. The 40-refusal case succeeds even
    // with only 10 retries.
    SleepRecorder sleeps([&](int call) {
      if (call == c.releaseAfter) b_.Unlock(0, 1);
    });
    // The failing rows expect retries plus one: 11 for 10 retries and 1 for none.
    EXPECT_EQ(a_.LockRange(0, 4, c.retries), c.result) << c.what;
    if (c.attempts != 0) {
      EXPECT_EQ(a_.LastLockAttempts(), c.attempts) << c.what;
    }
    // Every attempt after the first is preceded by exactly one pause.
    EXPECT_EQ(sleeps.sleeps.size(), a_.LastLockAttempts() - 1) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(LastErrorCode(), sysLockViolation) << c.what;
      EXPECT_EQ(WholeWaitInShortPauses(sleeps.sleeps, c.retries), "") << c.what;
    }
    // Releasing both sides lets each case start with nothing held.
    a_.Unlock(0, 4);
    b_.Unlock(0, 1);
  }
}

TEST_F(QFileTest, NoLockFlagWritesWithoutLocking) {
  ASSERT_EQ(b_.TryLock(0, 4), 0);
  // With m_bNoLock set, the write at offset 8 goes through despite b_'s lock on bytes 0 to 3, and
  // no lock attempt is made.
  a_.m_bNoLock = true;
  a_.Seek(8, CFile::begin);
  EXPECT_EQ(a_.QWrite("zz", 2), 2u);
  EXPECT_EQ(a_.TotalLockAttempts(), 0u);
  EXPECT_EQ(ReadTextFile(dir_ / "q.KUV"), "01234567zz");
}

TEST_F(QFileTest, UnlockOfARangeNotLockedClearsTheLastError) {
  // UnlockRange on a range that is not locked sets the last error to 0, whatever it held before.
  for (int before : {0, 11, 13, 158}) {
    LastErrorCode() = before;
    a_.UnlockRange(0, 4);
    EXPECT_EQ(LastErrorCode(), 0) << before;
  }
}

TEST_F(QFileTest, ReadsNeverRaise) {
  SleepRecorder sleeps;
  char buf[20] = {};
  a_.Seek(6, CFile::begin);
  // From offset 6 only 4 of the 10 bytes remain, so the 20-byte read returns 4.
  EXPECT_EQ(a_.QRead(buf, 20), 4u);
  EXPECT_EQ(std::string(buf, 4), "6789");
  ASSERT_EQ(b_.TryLock(0, 4), 0);  // reads are not refused by locks
  a_.Seek(0, CFile::begin);
  EXPECT_EQ(a_.QRead(buf, 4), 4u);
  CQFile closed;
  LastErrorCode() = 0;
  // A handle that was never opened returns 0 from both calls. A read sets sysInvalidHandle, and a
  // write sets some nonzero code.
  EXPECT_EQ(closed.QRead(buf, 4), 0u);
  EXPECT_EQ(LastErrorCode(), sysInvalidHandle);
  EXPECT_EQ(closed.QWrite(buf, 4), 0u);
  EXPECT_NE(LastErrorCode(), 0);
}

TEST_F(QFileTest, ShortWriteLeavesThirteen) {
  std::string local = dir_ / "q.KUV";
  // The child ignores SIGXFSZ and caps file size at 12 bytes, so the 6-byte write at offset 8
  // stores only 4 bytes and leaves error 13. The return codes 1, 2, 3 and 10+n tell which step
  // failed.
  int code = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    CQFile f;
    if (!f.Open(local, CFile::modeReadWrite | CFile::shareDenyNone)) return 1;
    struct rlimit lim = {12, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
    f.Seek(8, CFile::begin);
    LastErrorCode() = 0;
    unsigned n = f.QWrite("abcdef", 6);
    if (n != 4) return 10 + static_cast<int>(n);
    return LastErrorCode() == 13 ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadTextFile(dir_ / "q.KUV"), "01234567abcd");
}
