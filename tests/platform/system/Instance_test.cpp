/*
 * Tests SingleInstance, which guards a program name with a lock file in the configured lock folder
 * so only one holder per name runs. Acquire returns acquired, alreadyRunning or failed; held
 * reports whether the handle holds the lock, Release gives it up, and the holder's process ending
 * also frees it. Attempts by other processes run through RunInChild, with Acquire's result
 * returned as the child's int result.
 */
#include "platform/system/Instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/system/StationConfig.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Points the lock folder at this test's temporary folder, and TearDown restores the empty
  // configuration so later tests use the default folder.
  void SetUp() override { StationConfig::LoadText("lockdir = " + dir_.path() + "/\n"); }
  void TearDown() override { StationConfig::LoadText(""); }
  // Another process's attempt, as its result.
  static int TryInChild(const std::string& name) {
    return RunInChild([name] {
      SingleInstance other;
      return static_cast<int>(other.Acquire(name));
    });
  }
  TempDir dir_;
};

TEST_F(SingleInstanceTest, SecondCopyLearnsAtOnceAndFirstStaysUndisturbed) {
  SingleInstance first;
  ASSERT_EQ(first.Acquire("KUV"), SingleInstance::acquired);
  EXPECT_EQ(first.path(), dir_ / "KUV.lock");
  EXPECT_EQ(TryInChild("KUV"), SingleInstance::alreadyRunning);
  EXPECT_TRUE(first.held());
  // Asking again after a refusal shows that the refused attempt did not disturb the first holder.
  EXPECT_EQ(TryInChild("KUV"), SingleInstance::alreadyRunning);  // still the holder
  // Another program of the same machine is independent: the front end starts bex.
  EXPECT_EQ(TryInChild("bex"), SingleInstance::acquired);
  first.Release();
  EXPECT_EQ(TryInChild("KUV"), SingleInstance::acquired);
}

TEST_F(SingleInstanceTest, SameProcessHandlesAreSeparateHolders) {
  SingleInstance a, b;
  ASSERT_EQ(a.Acquire("bex"), SingleInstance::acquired);
  // Two handles in one process are separate holders, so the second one is refused.
  EXPECT_EQ(b.Acquire("bex"), SingleInstance::alreadyRunning);
  EXPECT_FALSE(b.held());
}

TEST_F(SingleInstanceTest, LockEndsWithTheHolderProcess) {
  // locked tells the parent the child holds the lock, and done lets the child end, so the parent's
  // refused attempt is sure to happen while the child still holds it.
  ProcessSignal locked, done;
  ChildProcess holder([&] {
    SingleInstance mine;
    if (mine.Acquire("KUV") != SingleInstance::acquired) return 1;
    locked.Send();
    done.Wait();
    return 0;  // ends without releasing: the process end frees the lock
  });
  ASSERT_TRUE(locked.Wait());
  SingleInstance me;
  EXPECT_EQ(me.Acquire("KUV"), SingleInstance::alreadyRunning);
  done.Send();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(me.Acquire("KUV"), SingleInstance::acquired);
}

TEST_F(SingleInstanceTest, DefaultsToTheProgramNameAndFolder) {
  SingleInstance me;
  // With no name given, Acquire uses the program's own name, here the test binary's.
  ASSERT_EQ(me.Acquire(), SingleInstance::acquired);
  EXPECT_EQ(me.path(), dir_ / "test_platform_system.lock");
  StationConfig::LoadText("");
  unsetenv("XDG_RUNTIME_DIR");
  // With no lockdir setting and no XDG_RUNTIME_DIR, the lock folder is expected to be /tmp.
  EXPECT_EQ(LockFolder(), "/tmp");
}

TEST_F(SingleInstanceTest, UnusableLockFolderIsAFailureNotARunningCopy) {
  // A lock folder that does not exist gives failed, not alreadyRunning, so a caller can tell a
  // broken setup from a running copy.
  StationConfig::LoadText("lockdir = " + (dir_ / "no/such/folder") + "\n");
  SingleInstance me;
  EXPECT_EQ(me.Acquire("KUV"), SingleInstance::failed);
  EXPECT_FALSE(me.held());
}

}  // namespace
