/*
 * Finds the running program's own file through /proc/self/exe and starts other programs with
 * posix_spawn. ChildProgram keeps a child's result after its first Wait, so later Waits and the
 * destructor return it without waiting again; RunProgram pairs Start and Wait. RunProgramOutput
 * looks the program up along PATH, gives it /dev/null as input and collects both outputs through
 * pipes before reaping it.
 */
#include "platform/system/Program.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

std::string ProgramPath() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink does not terminate its result, and a length that fills the whole buffer may be cut
  // short, so that counts as failure, as does an empty or failed read: the path is then empty.
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return "";
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

// File names on disk are UTF-8; program text is GBK. A name GBK cannot hold stays as it is.
std::string Utf8ToProgramText(const std::string& utf8) {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Pure ASCII is the same in both encodings, so iconv is skipped.
  if (ascii) return utf8;
  iconv_t cd = ::iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  std::size_t r = ::iconv(cd, &in, &inLeft, &o, &outLeft);
  ::iconv_close(cd);
  // An unconvertible or incomplete sequence returns the UTF-8 name unchanged rather than a partial
  // conversion.
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return utf8;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::string ProgramName() {
  std::string path = ProgramPath();
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramFolder() {
  std::string path = ProgramPath();
  std::size_t slash = path.rfind('/');
  // An empty path (readlink failed) or one without a slash falls back to the working folder.
  if (slash == std::string::npos) return "./";
  return Utf8ToProgramText(path.substr(0, slash + 1));
}

ChildProgram::~ChildProgram() {
  if (running()) Wait();
}

bool ChildProgram::Start(const std::string& path, const std::vector<std::string>& args) {
  // Starting again first reaps a child still running, so none is left unwaited.
  if (running()) Wait();
  pid_ = -1;
  waited_ = false;
  status_ = kProgramNotStarted;
  error_ = 0;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // glibc reports a failed exec (missing program) as posix_spawn's own result.
  int r = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (r != 0) {
    error_ = r;
    return false;
  }
  pid_ = pid;
  return true;
}

int ChildProgram::Wait() {
  if (pid_ <= 0) return kProgramNotStarted;
  // Later calls return the stored status, since waitpid on an already reaped pid would fail.
  if (waited_) return status_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  waited_ = true;
  if (r < 0) {
    error_ = errno;
    status_ = kProgramNotStarted;
  } else if (WIFEXITED(status)) {
    status_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // e.g. a child ended by SIGKILL (9) gives 137.
    status_ = 128 + WTERMSIG(status);
  } else {
    status_ = kProgramNotStarted;
  }
  return status_;
}

int RunProgram(const std::string& path, const std::vector<std::string>& args) {
  ChildProgram child;
  if (!child.Start(path, args)) return kProgramNotStarted;
  return child.Wait();
}

ProgramOutput RunProgramOutput(const std::string& program, const std::vector<std::string>& args) {
  ProgramOutput result;
  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The pipes are close-on-exec, so the child keeps only the copies placed on 1 and 2; closing the
  // parent's write ends next lets each read reach end of file once the child ends.
  int r = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (r == 0) {
    // Both pipes are drained together, so a child filling one never waits on the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buf[4096];
        ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
          sinks[i]->append(buf, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          fds[i].fd = -1;
          --open;
        }
      }
    }
    int status = 0;
    pid_t w;
    do {
      w = ::waitpid(pid, &status, 0);
    } while (w < 0 && errno == EINTR);
    // exitCode stays kProgramNotStarted when the spawn or the wait failed.
    if (w == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (w == pid && WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  return result;
}
