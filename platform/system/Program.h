#pragma once
// The running program's own file, and other programs started from it.
#include <string>
#include <vector>

// The program file's name without its folder ("KUV", "bex"); the application name.
std::string ProgramName();
// The folder of the program file, ending in '/', as program text (GBK), ready for
// "exit.bat", "netcard.kuv" or "bex" to be appended.
std::string ProgramFolder();

constexpr int kProgramNotStarted = -1;

// A program started by path, with its arguments (not counting the program itself).
class ChildProgram {
 public:
  ChildProgram() = default;
  ~ChildProgram();  // waits for a child that was started and not waited for
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // false when it cannot be started (missing or not executable); error() says why.
  bool Start(const std::string& path, const std::vector<std::string>& args = {});
  // Waits, without time-out, for the child to end: its exit code, 128 + the signal
  // number when a signal ended it, kProgramNotStarted when nothing was started.
  int Wait();
  bool running() const { return pid_ > 0 && !waited_; }
  int error() const { return error_; }

 private:
  int pid_ = -1;
  bool waited_ = false;
  int status_ = kProgramNotStarted;
  int error_ = 0;
};

// Starts a program and waits for it: its exit code as ChildProgram::Wait gives it, or
// kProgramNotStarted.
int RunProgram(const std::string& path, const std::vector<std::string>& args = {});

// What a finished program said and how it ended.
struct ProgramOutput {
  int exitCode = kProgramNotStarted;  // as ChildProgram::Wait gives it
  std::string out;                    // its standard output, as written
  std::string err;                    // its standard error, as written
};
// Starts a program, found by name along PATH when the name has no '/', with standard
// input empty, and waits for it while collecting both of its outputs.
ProgramOutput RunProgramOutput(const std::string& program, const std::vector<std::string>& args = {});
