#pragma once
// A field name that a table cursor does not know fails the running test, whatever the
// program's debug switch: a program that asks for a field its table lacks reads and
// writes nothing there. Every test binary watches (UnknownFieldWatch.cpp). A test that
// looks such a name up on purpose says so for a scope:
//   const ExpectUnknownField expected("NO_SUCH");
// The name (any case) is expected while the object lives; the object's end fails the
// test when the name was never looked up. A disk cursor reports its table's path before
// the name: a report ending in the name counts (so "" expects any name, as for a table
// that has no fields at all). A case of a table expects the name only when `when` holds.
#include <string>

class ExpectUnknownField {
 public:
  explicit ExpectUnknownField(const std::string& name, bool when = true);
  ~ExpectUnknownField();
  ExpectUnknownField(const ExpectUnknownField&) = delete;
  ExpectUnknownField& operator=(const ExpectUnknownField&) = delete;
  // How often the name was looked up so far.
  int seen() const;

 private:
  std::string name_;
  bool active_;
};

namespace unknownfields {

// Installs the watch: each unexpected name fails the running test.
void Watch();
// In a forked child (ChildProcess): the names it did not expect go to fd, each once,
// instead of failing there, where nobody reads the child's test results.
void ReportTo(int fd);
// In the parent, once the child has ended: each name the child reported on fd fails the
// running test.
void FailOnReports(int fd);
// A real program run has no watch, but bex shows every unknown field in a box, which
// it also writes on standard error: each such line of its output fails the running test.
void FailOnProgramOutput(const std::string& output);

}  // namespace unknownfields
