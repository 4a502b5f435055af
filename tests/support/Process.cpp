#include "tests/support/Process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <exception>

#include <signal.h>

#include "platform/file/WriteHook.h"

ChildProcess::ChildProcess(std::function<int()> body) {
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    std::fflush(nullptr);
    _exit(code);
  }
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
  close(fds[1]);
  const int status = child.Wait(timeoutMs);
  end.timedOut = status == ChildProcess::kTimedOut;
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
    const bool spaced = inner > 0 && total > 2 * edge && (n - edge) % std::max<uint64_t>(1, (total - 2 * edge) / inner) == 0;
    if (nearEnd || spaced) at.push_back(n);
  }
  return at;
}
