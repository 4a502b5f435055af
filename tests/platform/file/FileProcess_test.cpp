// Share modes and byte-range locks between processes: forked children stand in for
// other stations.
#include <gtest/gtest.h>

#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

// kShared lets other opens of the file go ahead; kExclusive refuses every other open while it is
// held.
constexpr unsigned kShared = CFile::modeReadWrite | CFile::shareDenyNone;
constexpr unsigned kExclusive = CFile::modeReadWrite | CFile::shareExclusive;

class FileProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig::LoadText("");
    path_ = dir_ / "t.KUV";
    // 64 bytes of content, so the byte ranges locked and read below lie inside the file.
    WriteTextFile(path_, std::string(64, 'x'));
  }
  TempDir dir_;
  std::string path_;
};

}  // namespace

TEST_F(FileProcessTest, ExclusiveOpenFailsWhileAnotherProcessHasTheFileOpen) {
  ProcessSignal ready, done;
  // The child returns 0 after opening and being told done, 1 when its open fails and 2 when
  // waiting fails; child.Wait() hands that value back.
  ChildProcess child([&] {
    CFile f;
    if (!f.Open(path_, CFile::modeRead | CFile::shareDenyNone)) return 1;
    ready.Send();
    return done.Wait() ? 0 : 2;
  });
  ASSERT_TRUE(ready.Wait());
  CFile mine;
  CFileException ex;
  EXPECT_FALSE(mine.Open(path_, kExclusive, &ex));
  // The refusal is reported as a sharing violation in the exception passed to Open.
  EXPECT_EQ(ex.m_cause, causeSharingViolation);
  EXPECT_TRUE(mine.Open(path_, kShared));  // sharing opens still work
  mine.Close();
  done.Send();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(mine.Open(path_, kExclusive));  // the child has gone
}

TEST_F(FileProcessTest, EveryOpenFailsWhileAnotherProcessHoldsTheFileExclusively) {
  ProcessSignal ready, done;
  ChildProcess child([&] {
    CFile f;
    if (!f.Open(path_, kExclusive)) return 1;
    ready.Send();
    return done.Wait() ? 0 : 2;
  });
  ASSERT_TRUE(ready.Wait());
  // Every mode, including a create that would truncate, is refused with a sharing violation.
  for (unsigned flags : {kShared, kExclusive, unsigned(CFile::modeRead | CFile::shareDenyNone),
                         unsigned(CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone)}) {
    CFile mine;
    CFileException ex;
    EXPECT_FALSE(mine.Open(path_, flags, &ex)) << flags;
    EXPECT_EQ(ex.m_cause, causeSharingViolation) << flags;
  }
  EXPECT_EQ(ReadTextFile(path_).size(), 64u);  // the refused create truncated nothing
  done.Send();
  EXPECT_EQ(child.Wait(), 0);
  CFile mine;
  EXPECT_TRUE(mine.Open(path_, kShared));
}

TEST_F(FileProcessTest, ByteLocksAreHeldAcrossProcessesAndReleasedAtExit) {
  ProcessSignal ready, done;
  ChildProcess child([&] {
    CFile f;
    if (!f.Open(path_, kShared) || f.TryLock(0, 1) != 0) return 1;
    ready.Send();
    done.Wait();
    return 0;  // exits holding the lock: the system releases it
  });
  ASSERT_TRUE(ready.Wait());
  CFile mine;
  ASSERT_TRUE(mine.Open(path_, kShared));
  // Bytes 0 to 3 overlap the child's byte 0 and are refused; bytes 4 to 7 do not overlap and lock.
  EXPECT_EQ(mine.TryLock(0, 4), sysLockViolation);
  EXPECT_EQ(mine.TryLock(4, 4), 0);
  char buf[8];
  EXPECT_EQ(mine.Read(buf, 8), 8u);  // reads are not refused
  done.Send();
  EXPECT_EQ(child.Wait(), 0);
  // With the child gone its lock is released, so the overlapping range now locks.
  EXPECT_EQ(mine.TryLock(0, 4), 0);
}
