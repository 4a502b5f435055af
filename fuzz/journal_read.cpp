// A journal of any bytes where an operation keeps it: the lenient reader and the whole
// reader never crash; a journal taken as whole holds each asked name once and is, written
// out again, the same bytes; one taken as damaged says why and, set aside, lies whole
// under its new name with nothing left at the old one.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/core/Journal.h"
#include "fuzz/FuzzFiles.h"
#include "platform/file/FileSystem.h"

namespace {

using fuzzfiles::Folder;
using fuzzfiles::WriteFile;

std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/foodcopy.jnl";
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (!WriteFile(path, data, size)) abort();

  journal::Entries loose;
  if (!journal::Read(path, &loose)) __builtin_trap();
  for (const auto& [name, value] : loose.Items())
    if (name.find('\n') != std::string::npos || value.find('\n') != std::string::npos) __builtin_trap();

  const std::vector<std::string> names = {"from", "to", "record"};
  journal::Entries whole;
  std::string fault;
  switch (journal::Take(path, names, &whole, &fault)) {
    case journal::Found::kWhole: {
      if (!fault.empty() || whole.Items().size() != names.size()) __builtin_trap();
      for (const std::string& name : names)
        if (whole.Get(name) != loose.Get(name)) __builtin_trap();
      // Written out again: the same bytes, taken as whole again.
      const std::string again = Folder() + "/again.jnl";
      if (!journal::Write(again, whole) || ReadFile(again) != input) __builtin_trap();
      journal::Entries twice;
      if (journal::Take(again, names, &twice, &fault) != journal::Found::kWhole) __builtin_trap();
      std::string bytes;
      if (journal::FromHex(whole.Get("record"), &bytes) && journal::ToHex(bytes).size() != whole.Get("record").size())
        __builtin_trap();
      break;
    }
    case journal::Found::kDamaged: {
      if (fault.empty()) __builtin_trap();
      const std::string said = journal::SetAside(path, fault);
      if (said.find(fault) == std::string::npos) __builtin_trap();
      if (GetFileAttributes(path) != kNoFile || ReadFile(path + ".bad") != input) __builtin_trap();
      unlink((path + ".bad").c_str());
      break;
    }
    case journal::Found::kNone:
    case journal::Found::kUnreadable: __builtin_trap();
  }
  unlink(path.c_str());
  return 0;
}
