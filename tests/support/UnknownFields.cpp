#include "tests/support/UnknownFields.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace {

struct Expected {
  std::string upper;
  int seen = 0;
};

// The expectations in force, and what a child reported already. Cursors run on several
// threads, which may outlive the tests: these are never destroyed.
std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<Expected>& ExpectedNames() {
  static auto* names = new std::vector<Expected>;
  return *names;
}
std::set<std::string>& SentToParent() {
  static auto* sent = new std::set<std::string>;
  return *sent;
}
int parentFd = -1;  // set in a child before it runs anything of the program

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name nobody expected, the lock held: the test fails, or a child tells its parent.
void Unexpected(const std::string& upperName, const char* where) {
  if (parentFd < 0) {
    ADD_FAILURE() << "unknown field \"" << GbkToUtf8(upperName) << "\" looked up" << where;
    return;
  }
  if (!SentToParent().insert(upperName).second) return;
  const std::string line = upperName + "\n";
  // Never blocks: a full pipe drops the name; the parent has met enough by then.
  ssize_t n;
  do {
    n = write(parentFd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
}

void Observe(const std::string& upperName) {
  std::lock_guard<std::mutex> hold(Lock());
  for (Expected& e : ExpectedNames())
    if (EndsWith(upperName, e.upper)) {
      ++e.seen;
      return;
    }
  Unexpected(upperName, "");
}

}  // namespace

ExpectUnknownField::ExpectUnknownField(const std::string& name, bool when)
    : name_(fieldtext::Upper(name)), active_(when) {
  if (!active_) return;
  std::lock_guard<std::mutex> hold(Lock());
  ExpectedNames().push_back({name_, 0});
}

ExpectUnknownField::~ExpectUnknownField() {
  if (!active_) return;
  int seen = 0;
  {
    std::lock_guard<std::mutex> hold(Lock());
    auto& names = ExpectedNames();
    for (auto e = names.end(); e != names.begin();) {
      if ((--e)->upper != name_) continue;
      seen = e->seen;
      names.erase(e);
      break;
    }
  }
  EXPECT_GT(seen, 0) << "the unknown field \"" << GbkToUtf8(name_) << "\" was expected but never looked up";
}

int ExpectUnknownField::seen() const {
  if (!active_) return 0;
  std::lock_guard<std::mutex> hold(Lock());
  for (auto e = ExpectedNames().rbegin(); e != ExpectedNames().rend(); ++e)
    if (e->upper == name_) return e->seen;
  return 0;
}

namespace unknownfields {

void Watch() { storage::UnknownFieldObserver() = &Observe; }

void ReportTo(int fd) {
  std::lock_guard<std::mutex> hold(Lock());
  SentToParent().clear();
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  parentFd = fd;
}

void FailOnReports(int fd) {
  // The child has ended: what it wrote is in the pipe. A grandchild may still hold the
  // write end, so nothing waits for the pipe's end.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    else if (n < 0 && errno == EINTR) continue;
    else break;
  }
  std::lock_guard<std::mutex> hold(Lock());
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    Unexpected(text.substr(start, end - start), " in a child process");
}

void FailOnProgramOutput(const std::string& output) {
  const std::string box = reinterpret_cast<const char*>(u8"字段名称不对!");
  for (size_t at = output.find(box); at != std::string::npos; at = output.find(box, at + 1)) {
    const size_t start = output.rfind('\n', at);
    const size_t from = start == std::string::npos ? 0 : start + 1;
    ADD_FAILURE() << "a program looked up an unknown field: " << output.substr(from, output.find('\n', at) - from);
  }
}

}  // namespace unknownfields
