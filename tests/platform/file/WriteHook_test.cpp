// The write hook: which changes count, a change made to fail, and a copy killed at each
// of its changes.
#include "platform/file/WriteHook.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

class WriteHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig::LoadText("drive.Y = " + dir_.path() + "\n");
    writehook::Reset();
  }
  void TearDown() override {
    writehook::Reset();
    StationConfig::Reset();
  }
  TempDir dir_;
};

}  // namespace

TEST_F(WriteHookTest, EveryKindOfChangeCountsAndMemoryFilesDoNot) {
  WriteTextFile(dir_ / "a.KUV", "old");
  struct Case {
    const char* what;
    std::function<bool()> change;
    uint64_t counted;
  } cases[] = {
      {"write", [] {
         CFile f;
         if (!f.Open("Y:\\a.KUV", CFile::modeReadWrite | CFile::shareDenyNone)) return false;
         f.Write("n", 1);
         return true;
       }, 1},
      {"truncate", [] {
         CFile f;
         if (!f.Open("Y:\\a.KUV", CFile::modeReadWrite | CFile::shareDenyNone)) return false;
         f.SetLength(1);
         return true;
       }, 1},
      {"copy: the data, then the rename", [] { return CopyFile("Y:\\a.KUV", "Y:\\b.KUV", false); }, 2},
      {"rename", [] { return MoveFile("Y:\\b.KUV", "Y:\\c.KUV"); }, 1},
      {"delete", [] { return DeleteFile("Y:\\c.KUV"); }, 1},
      {"whole-file write", [] { return WriteWholeFile("Y:\\a.KUV", "xyz"); }, 2},
      {"whole-file write in a batch", [] {
         DiskBatch batch;
         return batch.WriteWholeFile("Y:\\a.KUV", "xyz") && batch.Flush();
       }, 2},
      {"open that empties", [] {
         CFile f;
         return f.Open("Y:\\a.KUV", CFile::modeWrite | CFile::modeCreate | CFile::shareDenyNone);
       }, 1},
      {"memory file", [] {
         CMemFile m;
         m.Write("abc", 3);
         m.SetLength(1);
         return true;
       }, 0},
  };
  for (const Case& c : cases) {
    const uint64_t before = writehook::Count();
    EXPECT_TRUE(c.change()) << c.what;
    EXPECT_EQ(writehook::Count() - before, c.counted) << c.what;
  }
}

TEST_F(WriteHookTest, AChangeMadeToFailLeavesTheFileAndReportsTheCause) {
  WriteTextFile(dir_ / "a.KUV", "old");
  struct Case {
    const char* what;
    std::function<bool()> change;
    int sysError;
  } cases[] = {
      {"raising write", [] {
         CFile f;
         f.Open("Y:\\a.KUV", CFile::modeReadWrite | CFile::shareDenyNone);
         try {
           f.Write("new", 3);
         } catch (const CFileException& e) {
           LastErrorCode() = e.m_lOsError;
           return false;
         }
         return true;
       }, sysDiskFull},
      {"copy over", [] { return CopyFile("Y:\\t.KUV", "Y:\\a.KUV", false); }, sysAccessDenied},
      {"whole-file write", [] { return WriteWholeFile("Y:\\a.KUV", "new"); }, sysIoDevice},
      {"whole-file write in a batch", [] {
         DiskBatch batch;
         return batch.WriteWholeFile("Y:\\a.KUV", "new");
       }, sysIoDevice},
      {"delete", [] { return DeleteFile("Y:\\a.KUV"); }, sysAccessDenied},
  };
  WriteTextFile(dir_ / "t.KUV", "template");
  for (const Case& c : cases) {
    writehook::Reset();
    writehook::FailAt(1, c.sysError);
    LastErrorCode() = 0;
    EXPECT_FALSE(c.change()) << c.what;
    EXPECT_EQ(LastErrorCode(), c.sysError) << c.what;
    EXPECT_EQ(ReadTextFile(dir_ / "a.KUV"), "old") << c.what;
  }
  // Only the change asked for fails.
  writehook::Reset();
  writehook::FailAt(2, sysDiskFull);
  EXPECT_FALSE(CopyFile("Y:\\t.KUV", "Y:\\a.KUV", false));  // the rename is the second change
  EXPECT_TRUE(CopyFile("Y:\\t.KUV", "Y:\\a.KUV", false));
  EXPECT_EQ(ReadTextFile(dir_ / "a.KUV"), "template");
  EXPECT_EQ(ListFolder("Y:\\*").size(), 2u);  // no temporary file stays behind
}

// A station killed while it copies a template over a table leaves the old table or the
// whole copy, never an empty file.
TEST_F(WriteHookTest, ACopyKilledAtEachChangeLeavesTheOldFileOrTheWholeCopy) {
  const std::string old = std::string(70000, 'o');
  const std::string fresh = std::string(5000, 'n');
  WriteTextFile(dir_ / "tmpl.KUV", fresh);
  auto copy = [] { return CopyFile("Y:\\tmpl.KUV", "Y:\\food.KUV", false) ? 0 : 1; };
  WriteTextFile(dir_ / "food.KUV", old);
  const uint64_t total = CountWrites(copy);
  ASSERT_EQ(total, 2u);
  for (uint64_t n = 1; n <= total; ++n) {
    WriteTextFile(dir_ / "food.KUV", old);
    StationEnd end = RunKilledAt(n, copy);
    ASSERT_TRUE(end.killed) << n;
    const std::string left = ReadTextFile(dir_ / "food.KUV");
    EXPECT_TRUE(left == old || left == fresh) << "killed before change " << n << ": " << left.size() << " bytes";
  }
}

// A batch killed at each of its changes leaves each file old or whole, and the batch's
// second change (the file's own) made to fail leaves no temporary file behind.
TEST_F(WriteHookTest, ABatchKilledAtEachChangeLeavesEachFileOldOrWhole) {
  const std::string old = std::string(70000, 'o');
  const std::string fresh[] = {std::string(5000, 'n'), std::string(90000, 'm')};
  auto write = [&fresh] {
    DiskBatch batch;
    bool ok = batch.WriteWholeFile("Y:\\a.KUV", fresh[0]) && batch.WriteWholeFile("Y:\\b.KUV", fresh[1]);
    batch.FlushInBackground();
    return ok && batch.Flush() ? 0 : 1;
  };
  auto reset = [&] {
    WriteTextFile(dir_ / "a.KUV", old);
    WriteTextFile(dir_ / "b.KUV", old);
  };
  reset();
  const uint64_t total = CountWrites(write);
  ASSERT_EQ(total, 4u);
  for (uint64_t n = 1; n <= total; ++n) {
    reset();
    StationEnd end = RunKilledAt(n, write);
    ASSERT_TRUE(end.killed) << n;
    for (int i = 0; i < 2; ++i) {
      const std::string left = ReadTextFile(dir_ / (i == 0 ? "a.KUV" : "b.KUV"));
      EXPECT_TRUE(left == old || left == fresh[i]) << "killed before change " << n << ": " << left.size() << " bytes";
    }
  }
  reset();
  const size_t entries = ListFolder("Y:\\*").size();  // with what the killed ones left
  writehook::Reset();
  writehook::FailAt(2, sysDiskFull);
  EXPECT_EQ(write(), 1);
  EXPECT_EQ(ReadTextFile(dir_ / "a.KUV"), old);
  EXPECT_EQ(ListFolder("Y:\\*").size(), entries);
}

// While another holder has the target open exclusively (a room's lock file) the copy is
// refused; a holder that shares it does not stop the copy.
TEST_F(WriteHookTest, ACopyIsRefusedOnlyByAnExclusiveHolder) {
  WriteTextFile(dir_ / "tmpl.KUV", "T");
  WriteTextFile(dir_ / "a.KUV", "old");
  for (bool exclusive : {true, false}) {
    CFile holder;
    ASSERT_TRUE(holder.Open("Y:\\a.KUV", CFile::modeReadWrite | (exclusive ? CFile::shareExclusive : CFile::shareDenyNone)));
    LastErrorCode() = 0;
    EXPECT_EQ(CopyFile("Y:\\tmpl.KUV", "Y:\\a.KUV", false), !exclusive);
    EXPECT_EQ(LastErrorCode(), exclusive ? sysSharingViolation : 0);
    EXPECT_EQ(ReadTextFile(dir_ / "a.KUV"), exclusive ? "old" : "T");
  }
}

namespace {

// Runs the child program on dir with n files; env holds extra NAME=value entries. Its
// exit code, or 128 + signal.
int RunArmedChild(const std::string& dir, int n, const std::vector<std::string>& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(KUV_WRITE_HOOK_CHILD, KUV_WRITE_HOOK_CHILD, dir.c_str(), std::to_string(n).c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace

// A started program counts its changes and is killed at a chosen one from its
// environment alone: the count kept as it ends without exit handlers or is killed, the kill landing exactly before
// change n (files 1 .. (n-1)/2 whole, none after).
TEST_F(WriteHookTest, AStartedProgramIsArmedByItsEnvironment) {
  const std::string count = dir_ / "count.txt";
  ASSERT_EQ(RunArmedChild(dir_.path(), 5, {"KUV_WRITE_COUNT_FILE=" + count}), 0);
  EXPECT_EQ(std::stoi(ReadTextFile(count)), 10);
  for (int n : {1, 2, 3, 10}) {
    const std::string run = dir_ / ("run" + std::to_string(n));
    std::filesystem::create_directory(run);
    const std::string killedCount = run + "/count.txt";
    EXPECT_EQ(RunArmedChild(run, 5, {"KUV_WRITE_KILL_AT=" + std::to_string(n), "KUV_WRITE_COUNT_FILE=" + killedCount}),
              128 + SIGKILL) << n;
    EXPECT_EQ(std::stoi(ReadTextFile(killedCount)), n - 1) << n;
    for (int i = 1; i <= 5; ++i) {
      const bool whole = i <= (n - 1) / 2;
      EXPECT_EQ(std::filesystem::exists(run + "/f" + std::to_string(i) + ".KUV"), whole) << n << " file " << i;
    }
  }
  // Past its last change the kill never lands.
  EXPECT_EQ(RunArmedChild(dir_ / "run10", 5, {"KUV_WRITE_KILL_AT=11"}), 0);
}
