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
