#include "tests/support/Process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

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

int ChildProcess::Wait() {
  if (pid_ < 0) return -1;
  if (!waited_) {
    int st = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &st, 0);
    } while (r < 0 && errno == EINTR);
    waited_ = true;
    if (r < 0) status_ = -1;
    else if (WIFEXITED(st)) status_ = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) status_ = 128 + WTERMSIG(st);
  }
  return status_;
}

int ChildProcess::Wait(int timeoutMs) {
  if (pid_ < 0 || waited_) return Wait();
  for (int waited = 0;; waited += 5) {
    int st = 0;
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      waited_ = true;
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
      return status_;
    }
    if (r < 0 && errno != EINTR) {
      waited_ = true;
      return status_ = -1;
    }
    if (waited >= timeoutMs) {
      kill(pid_, SIGKILL);
      return Wait();
    }
    usleep(5000);
  }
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
