#pragma once
// Real child processes standing in for other stations, and pipes to pace them.
#include <sys/types.h>

#include <functional>

// Forks; the child runs body and leaves with its result as exit code (through _exit, so
// no test-framework state of the parent runs twice). Never use gtest assertions in body.
class ChildProcess {
 public:
  explicit ChildProcess(std::function<int()> body);
  ~ChildProcess();  // waits for the child when Wait was not called
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // The child's exit code; 128 + signal number when a signal ended it; -1 on a failed fork.
  int Wait();
  // The same within timeoutMs; a child still running then is killed (137).
  int Wait(int timeoutMs);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool waited_ = false;
};

// Starts body in a child and waits for it.
int RunInChild(std::function<int()> body);

// A one-way signal between processes (a pipe): create it before forking.
class ProcessSignal {
 public:
  ProcessSignal();
  ~ProcessSignal();
  ProcessSignal(const ProcessSignal&) = delete;
  ProcessSignal& operator=(const ProcessSignal&) = delete;
  void Send(char c = '!');
  // true when a byte arrived within the time-out (stored in *c when given).
  bool Wait(int timeoutMs = 20000, char* c = nullptr);

 private:
  int fds_[2] = {-1, -1};
};
