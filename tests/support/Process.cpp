/*
 * Forks child processes that stand in for other stations and paces them through pipes.
 * ChildProcess reaps its child with a polled, time-limited wait, which also hands the child's
 * unknown-field reports to the parent. ProcessSignal carries single bytes one way, RunKilledAt
 * arms the write hook in the child and reads back its write count, and StationServer relays
 * request and answer lines. Pipes and signals must exist before the fork so that both processes
 * share them.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/file/WriteHook.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnknownFields.h"

ChildProcess::ChildProcess(std::function<int()> body) {
  int reports[2] = {-1, -1};
  // On failure both ends are -1, and the child then runs without reporting.
  if (pipe2(reports, O_CLOEXEC) != 0) reports[0] = reports[1] = -1;
  // Flushing first keeps each process from writing out the same stdio buffers.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    if (reports[0] >= 0) close(reports[0]);
    if (reports[1] >= 0) unknownfields::ReportTo(reports[1]);
    int code = 99;
    try {
      code = body();
    } catch (...) {
      // An escaping exception ends the child with 98 instead of unwinding into the parent's code.
      code = 98;
    }
    std::fflush(nullptr);
    _exit(code);
  }
  // The parent keeps only the read end; on a failed fork it keeps nothing.
  if (reports[1] >= 0) close(reports[1]);
  if (pid_ < 0 && reports[0] >= 0) close(reports[0]);
  else reports_ = reports[0];
}

ChildProcess::~ChildProcess() {
  if (!waited_) Wait();
}

int ChildProcess::Wait(int timeoutMs) {
  if (pid_ < 0) return -1;
  if (!waited_) {
    int st = 0;
    pid_t r = 0;
    bool timedOut = false;
    // Polled, so that a child that hangs fails the test instead of hanging the run.
    for (int waitedMs = 0;;) {
      r = waitpid(pid_, &st, WNOHANG);
      // r == 0 means the child is still running; an interrupted call is retried.
      if (r != 0 && !(r < 0 && errno == EINTR)) break;
      if (r == 0 && waitedMs >= timeoutMs) {
        kill(pid_, SIGKILL);
        timedOut = true;
        do {
          r = waitpid(pid_, &st, 0);
        } while (r < 0 && errno == EINTR);
        break;
      }
      usleep(waitedMs < 100 ? 200 : 2000);
      waitedMs += waitedMs < 100 ? 1 : 2;
    }
    waited_ = true;
    if (timedOut) status_ = kTimedOut;
    else if (r < 0) status_ = -1;
    else if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) status_ = 128 + WTERMSIG(st);
    if (reports_ >= 0) {
      unknownfields::FailOnReports(reports_);
      close(reports_);
      reports_ = -1;
    }
  }
  return status_;
}

int RunInChild(std::function<int()> body) {
  ChildProcess child(std::move(body));
  return child.Wait();
}

ProcessSignal::ProcessSignal() {
  if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
}

ProcessSignal::~ProcessSignal() {
  if (fds_[0] >= 0) close(fds_[0]);
  if (fds_[1] >= 0) close(fds_[1]);
}

void ProcessSignal::Send(char c) {
  ssize_t r;
  do {
    r = write(fds_[1], &c, 1);
  } while (r < 0 && errno == EINTR);
}

bool ProcessSignal::Wait(int timeoutMs, char* c) {
  struct pollfd p = {fds_[0], POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return false;
  char b;
  // Each Wait consumes one byte, so one Send wakes one Wait; a timeout of 0 only checks.
  if (read(fds_[0], &b, 1) != 1) return false;
  if (c) *c = b;
  return true;
}

StationEnd RunKilledAt(uint64_t n, std::function<int()> body, int timeoutMs) {
  int fds[2];
  StationEnd end;
  if (pipe(fds) != 0) return end;
  ChildProcess child([&] {
    close(fds[0]);
    writehook::Reset();
    writehook::KillBefore(n);
    const int code = body();
    writehook::KillBefore(0);
    const uint64_t writes = writehook::Count();
    ssize_t w = write(fds[1], &writes, sizeof writes);
    (void)w;
    return code;
  });
  // Closing the parent's write end lets the read below see end of file when the child wrote
  // nothing.
  close(fds[1]);
  const int status = child.Wait(timeoutMs);
  end.timedOut = status == ChildProcess::kTimedOut;
  // A time-out reports kTimedOut rather than 137, so it never counts as killed.
  end.killed = status == 128 + SIGKILL && !end.timedOut;
  if (!end.timedOut && !end.killed) {
    end.exitCode = status;
    uint64_t writes = 0;
    if (read(fds[0], &writes, sizeof writes) == static_cast<ssize_t>(sizeof writes)) end.writes = writes;
  }
  close(fds[0]);
  return end;
}

uint64_t CountWrites(std::function<int()> body, int timeoutMs) {
  return RunKilledAt(0, std::move(body), timeoutMs).writes;
}

std::vector<uint64_t> SpreadOver(uint64_t total, int inner) {
  std::vector<uint64_t> at;
  const uint64_t edge = 4;
  for (uint64_t n = 1; n <= total; ++n) {
    const bool nearEnd = n <= edge || n + edge > total;
    // With total 20 and inner 4 the step is (20 - 8) / 4 = 3, giving 1-4, 7, 10, 13, 16 and 17-20.
    // With total 8 or less, every number is near an end.
    const bool spaced = inner > 0 && total > 2 * edge && (n - edge) % std::max<uint64_t>(1, (total - 2 * edge) / inner) == 0;
    if (nearEnd || spaced) at.push_back(n);
  }
  return at;
}

namespace {

// One line (without its '\n') from fd within the time limit; false on time-out or end.
bool ReadLine(int fd, std::string* line, int timeoutMs) {
  line->clear();
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int r;
    do {
      r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    char c;
    ssize_t n;
    do {
      // Reading one byte at a time means nothing after the newline is taken from the pipe before
      // the next call.
      n = read(fd, &c, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) return false;
    if (c == '\n') return true;
    line->push_back(c);
  }
}

void WriteLine(int fd, const std::string& text) {
  std::string line = text + "\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

StationServer::StationServer(std::function<std::string(const std::string& request)> handler) {
  if (pipe(toChild_) != 0 || pipe(fromChild_) != 0) return;
  signal(SIGPIPE, SIG_IGN);  // a child that died answers "<no answer>", not a dead test
  child_ = std::make_unique<ChildProcess>([this, handler] {
    close(toChild_[1]);
    close(fromChild_[0]);
    std::string request;
    while (ReadLine(toChild_[0], &request, 300000)) WriteLine(fromChild_[1], handler(request));
    return 0;
  });
  close(toChild_[0]);
  // The parent drops the child's ends, so a dead child gives end of file at once instead of a wait
  // for the time limit.
  close(fromChild_[1]);
  toChild_[0] = fromChild_[1] = -1;
}

StationServer::~StationServer() {
  if (toChild_[1] >= 0) close(toChild_[1]);  // the child reads the end and leaves
  if (child_) child_->Wait();
  if (fromChild_[0] >= 0) close(fromChild_[0]);
}

std::string StationServer::Ask(const std::string& request, int timeoutMs) {
  WriteLine(toChild_[1], request);
  std::string reply;
  if (!ReadLine(fromChild_[0], &reply, timeoutMs)) return "<no answer>";
  return reply;
}

int RunShell(const std::string& command) {
  TempDir rc;
  // Writing $? to a file yields the plain exit code rather than the wait status std::system
  // returns.
  if (std::system(("(" + command + "); echo $? > " + rc / "rc").c_str()) == -1) return -1;
  return std::atoi(ReadTextFile(rc / "rc").c_str());
}
