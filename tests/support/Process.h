#pragma once
// Real child processes standing in for other stations, and pipes to pace them.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Forks; the child runs body and leaves with its result as exit code (through _exit, so
// no test-framework state of the parent runs twice). Never use gtest assertions in body.
// An unknown field name the child looks up fails the parent's test when it waits.
class ChildProcess {
 public:
  explicit ChildProcess(std::function<int()> body);
  ~ChildProcess();  // waits for the child when Wait was not called
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // The child's exit code; 128 + signal number when a signal ended it; -1 on a failed fork.
  // A child still running after timeoutMs is killed with SIGKILL and reported as kTimedOut.
  int Wait(int timeoutMs = kDefaultTimeoutMs);
  static constexpr int kDefaultTimeoutMs = 120000;
  static constexpr int kTimedOut = -2;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool waited_ = false;
  int reports_ = -1;  // the child's unknown field names
};

// Starts body in a child and waits for it.
int RunInChild(std::function<int()> body);

// Runs a shell command line; its exit code as the shell reports it (-1 when no shell ran).
int RunShell(const std::string& command);

// Kill tests through the file layer's write hook (platform/file/WriteHook.h).
// RunKilledAt forks a station that counts its changes to disk from 0, runs body and is
// killed with SIGKILL just before its n-th change (n 0: never). The test then opens what
// the station left. Fork before the test process starts any thread.
struct StationEnd {
  bool killed = false;    // SIGKILL ended it (the hook fired)
  bool timedOut = false;  // still running after the time limit (then killed)
  int exitCode = -1;      // body's result when it ran to its end
  uint64_t writes = 0;    // changes made, when it ran to its end
};
StationEnd RunKilledAt(uint64_t n, std::function<int()> body, int timeoutMs = ChildProcess::kDefaultTimeoutMs);
// The changes body makes to disk, run once in a child to its end (0 when it did not end).
// Run it on a fresh copy of the files, as its changes stay.
uint64_t CountWrites(std::function<int()> body, int timeoutMs = ChildProcess::kDefaultTimeoutMs);
// The change numbers 1..total spread over the run: every one of the first and the last
// few, and about `inner` more evenly spaced between.
std::vector<uint64_t> SpreadOver(uint64_t total, int inner = 40);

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

// Another station forked at construction that runs round() over and over until Stop:
// Stop returns the sum of the rounds' results, at most 100 (the faults it met).
class RepeatingChild {
 public:
  explicit RepeatingChild(std::function<int()> round)
      : child_([this, round] {
          int faults = 0;
          while (!stop_.Wait(0) && faults < 100) faults += round();
          return faults > 100 ? 100 : faults;
        }) {}
  int Stop() {
    stop_.Send();
    return child_.Wait();
  }

 private:
  ProcessSignal stop_;
  ChildProcess child_;
};

// Another station forked at construction, so that a test can make it before it starts
// any thread of its own and still use it later: each Ask sends one request line to the
// child, which answers with handler(request); its state (a room it claimed, a lock it
// holds) stays between requests. The child ends when the server is destroyed.
class StationServer {
 public:
  explicit StationServer(std::function<std::string(const std::string& request)> handler);
  ~StationServer();
  StationServer(const StationServer&) = delete;
  StationServer& operator=(const StationServer&) = delete;
  // The child's answer, or "<no answer>" when none came within the time limit.
  std::string Ask(const std::string& request, int timeoutMs = 20000);

 private:
  int toChild_[2] = {-1, -1};
  int fromChild_[2] = {-1, -1};
  std::unique_ptr<ChildProcess> child_;
};
