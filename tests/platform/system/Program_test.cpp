#include "platform/system/Program.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TempDir.h"

namespace {

TEST(ProgramFile, NameAndFolderOfThisProgram) {
  EXPECT_EQ(ProgramName(), "test_platform_system");
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(folder.front(), '/');
  EXPECT_TRUE(std::ifstream(folder + ProgramName()).good());
}

TEST(ChildPrograms, ExitCodesAndFailures) {
  TempDir dir;
  WriteTextFile(dir / "not-executable", "#!/bin/sh\nexit 0\n");
  struct Case {
    const char* what;
    std::string path;
    std::vector<std::string> args;
    int want;
  } cases[] = {
      {"success", "/bin/true", {}, 0},
      {"failure", "/bin/false", {}, 1},
      {"arguments reach the child", "/bin/sh", {"-c", "exit $0$1", "4", "2"}, 42},
      {"a signal ends it", "/bin/sh", {"-c", "kill -9 $$"}, 128 + 9},
      {"missing program", dir / "bex", {}, kProgramNotStarted},
      {"not executable", dir / "not-executable", {}, kProgramNotStarted},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(c.path, c.args), c.want) << c.what;
}

TEST(ChildPrograms, StartThenWait) {
  TempDir dir;
  ChildProgram child;
  EXPECT_EQ(child.Wait(), kProgramNotStarted);  // nothing started yet
  ASSERT_TRUE(child.Start("/bin/sh", {"-c", "echo done > \"$0\"; exit 3", dir / "out"}));
  EXPECT_TRUE(child.running());
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_FALSE(child.running());
  EXPECT_EQ(child.Wait(), 3);  // asking again gives the same answer
  EXPECT_EQ(ReadTextFile(dir / "out"), "done\n");

  EXPECT_FALSE(child.Start(dir / "missing"));
  EXPECT_NE(child.error(), 0);
  EXPECT_EQ(child.Wait(), kProgramNotStarted);
}

}  // namespace

// A program's two outputs come back apart and whole (more than a pipe holds, written to
// both at once), with its exit code; a program that is not there is not started.
TEST(RunProgramOutput, CollectsBothOutputsAndTheExitCode) {
  ProgramOutput r = RunProgramOutput("sh", {"-c", "echo out; echo err >&2; exit 3"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  ProgramOutput big = RunProgramOutput("sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"});
  EXPECT_EQ(big.exitCode, 0);
  EXPECT_EQ(big.out.size(), 300000u);
  EXPECT_EQ(big.err.size(), 200000u);
  // Standard input is empty, so a reader ends at once.
  EXPECT_EQ(RunProgramOutput("cat").exitCode, 0);
  EXPECT_EQ(RunProgramOutput("no-such-program-kuv").exitCode, kProgramNotStarted);
}
