// The real bex program: one copy per machine, its exit statuses, and started by the
// front end's 后台管理 with a script of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/Program.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

TEST(BexProgram, ExitStatuses) {
  struct Case {
    const char* name;
    std::string conf;
    const char* remove;
    int status;
    const char* err;
  } cases[] = {
      {"the main window closed by Esc", "bex.script = script.txt\n", nullptr, 0, ""},
      {"a settings table missing", "bex.script = script.txt\n", "Y:\\zovur\\shop\\station.KUV", 1, "station.kuv"},
      {"the workshop table missing", "bex.script = script.txt\n", "Y:\\zovur\\work\\workshop.KUV", 1, "workshop.kuv"},
      {"the script cannot be read", "bex.script = nowhere.txt\n", nullptr, 2, "nowhere.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BexInstallation inst("station = 1\n" + c.conf);
    inst.InstallProgram("bex");
    std::ofstream(inst.program() + "script.txt") << "wait 1100\nshot shot.png\nkey Escape\n";
    if (c.remove) inst.Remove(c.remove);
    std::string err;
    EXPECT_EQ(inst.RunProgram("bex", &err), c.status);
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
    // Only a run that reached its main window pictured it.
    EXPECT_EQ(fs::exists(inst.program() + "shot.png"), c.status == 0);
  }
}

// A script that runs out at the login prompt, or after a wrong password, ends bex: no
// fresh prompt is opened for input that will never come.
TEST(BexProgram, AScriptEndingAtTheLoginEndsTheProgram) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"ending at the login", "wait 1100\n"},
      {"ending after a wrong password", "wait 1100\nkeys 0000112345\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BexInstallation inst("station = 1\n");
    inst.InstallProgram("bex");
    std::ofstream(inst.conf(), std::ios::app) << "bex.script = " << inst.program() << "script.txt\n";
    std::ofstream(inst.program() + "script.txt") << c.script;
    setenv("KUV_CONF", inst.conf().c_str(), 1);
    const std::string path = inst.program() + "bex";
    ChildProcess bex([&] {
      execl(path.c_str(), "bex", static_cast<char*>(nullptr));
      return 127;
    });
    // Start-up takes well under this bound; a program waiting for ever never meets it.
    EXPECT_EQ(bex.Wait(5000), 0);
    unsetenv("KUV_CONF");
  }
}

// The first copy waits inside its main window (its picture goes into a pipe nobody
// reads yet) while a second copy starts: the second ends at once without a window, and
// the first then finishes its run.
TEST(BexProgram, OneCopyPerMachine) {
  BexInstallation inst("station = 1\n");
  inst.InstallProgram("bex");
  std::ofstream(inst.conf(), std::ios::app) << "bex.script = " << inst.program() << "script.txt\n";
  const std::string fifo = inst.program() + "first.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(inst.program() + "script.txt") << "wait 1100\nshot " << fifo << "\nkey Escape\n";
  setenv("KUV_CONF", inst.conf().c_str(), 1);
  const std::string path = inst.program() + "bex";
  ChildProcess first([&] {
    execl(path.c_str(), "bex", static_cast<char*>(nullptr));
    return 127;
  });
  // The first copy holds the machine once the kernel lists a lock on its lock file;
  // it then waits inside its main window until its picture is read.
  const std::string lock = inst.root() + "/lock/bex.lock";
  bool held = false;
  for (int i = 0; i < 3000 && !held; ++i) {
    struct stat st;
    if (stat(lock.c_str(), &st) == 0) {
      std::ifstream locks("/proc/locks");
      const std::string inode = ":" + std::to_string(st.st_ino) + " ";
      for (std::string line; !held && std::getline(locks, line);) held = line.find(inode) != std::string::npos;
    }
    if (!held) usleep(10000);
  }
  ASSERT_TRUE(held) << "the first copy never held the machine";
  std::string err;
  EXPECT_EQ(inst.RunProgram("bex", &err), 0);
  EXPECT_EQ(err, "");
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 30000), 1) << "the first copy never drew its window";
  // The first copy goes on undisturbed: its whole picture, then Esc.
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else {
      pollfd q{fd, POLLIN, 0};
      if (poll(&q, 1, 30000) != 1) break;
    }
  }
  close(fd);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // One picture: the second copy drew nothing into the pipe.
  EXPECT_EQ(bytes.find("IEND"), bytes.rfind("IEND"));
  EXPECT_EQ(first.Wait(60000), 0);
  unsetenv("KUV_CONF");
}

// The front end's 后台管理 starts bex from the program folder and waits; bex plays its
// own script (a picture, Esc), not the front end's, and the front end's script goes on
// from its main menu.
TEST(BexProgram, StartedByTheFrontEnd) {
  BexInstallation inst("station = 1\nscript = kuv.txt\nbex.script = bex.txt\n");
  inst.InstallProgram("bex");
  inst.InstallProgram("KUV");
  const std::string dir = BinaryDir() + "/bex-from-kuv";
  fs::create_directories(dir);
  for (const char* f : {"/bex.png", "/kuv.png"}) fs::remove(dir + f);
  std::ofstream(inst.program() + "kuv.txt") << "wait 1100\nclick 670 180\nwait 1100\nshot " << dir << "/kuv.png\n";
  std::ofstream(inst.program() + "bex.txt") << "wait 1100\nshot " << dir << "/bex.png\nkey Escape\n";
  std::string err;
  EXPECT_EQ(inst.RunProgram("KUV", &err), 0) << err;
  EXPECT_TRUE(fs::exists(dir + "/bex.png"));
  EXPECT_TRUE(fs::exists(dir + "/kuv.png"));
}

}  // namespace
