// libFuzzer target: the input bytes become a table file; CDbf opens it shared and then
// exclusively, walks it, reads every field, searches with every operator, and then
// writes, appends, deletes, packs and empties it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/QFile.h"

namespace {

using fuzzfiles::WriteFile;

// Installs the no-op sleep hook once, on the first call, before the shared fuzz folder is handed
// out, so no table is opened before the hook is in place.
const std::string& Folder() {
  static const bool quiet = [] {
    CQFile::SetSleepHook([](unsigned) {});  // a refused lock cannot happen here; never sleep
    return true;
  }();
  (void)quiet;
  return fuzzfiles::Folder();
}

void Walk(CDbf& d, const std::string& value) {
  std::vector<std::string> names;
  for (int i = 1; i <= d.FieldCount(); ++i) names.push_back(d.FieldName(i));
  int steps = 0;
  // The 5000-step cap ends the walk even when the header claims far more records than the bytes
  // hold.
  for (d.GoTop(); !d.IsEof() && steps < 5000; d.Skip(1), ++steps) {
    for (const std::string& n : names) {
      (void)d.GetString(n, true);
      (void)d.GetString(n, false);
      (void)d.GetInt(n);
    }
    (void)d.GetRecords(2);
  }
  // Steps back past the top, then jumps to the end and to record 2, which may lie beyond a shorter
  // table.
  d.Skip(-3);
  d.GoBottom();
  d.Go(2);
  d.Skip(-1);
  if (!names.empty()) {
    // Each of the six operator characters is tried, with the first field for LocateFirst and the
    // last for LocateNext.
    for (char op : std::string("=#$><?")) {
      d.LocateFirst(names.front(), op, value);
      d.LocateNext(names.back(), op, value);
    }
  }
  d.LocateFirst("NOPE", '=', value);
  (void)d.ReadCount();
  (void)d.ReadHeader();
}

void Change(CDbf& d, const std::string& value) {
  // A CFileException from any step ends the sequence for this input.
  try {
    d.GoTop();
    for (int i = 1; i <= d.FieldCount(); ++i) {
      std::string n = d.FieldName(i);
      d.SetString(n, value);
      d.SetInt(n, -12345);
      d.SetBool(n, true);
    }
    d.PutRecord(value);
    d.Delete();
    d.Skip(1);
    d.Delete();
    d.AppendBlank();
    d.AppendRecords(value, 2);
    Walk(d, value);
    d.Pack();
    Walk(d, value);
    d.Zap();
    d.AppendBlank();
    Walk(d, value);
  } catch (const CFileException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/t.KUV";
  if (!WriteFile(path, data, size)) return 0;
  // The search and write value comes from the second half of the input, at most 24 bytes: size 100
  // gives bytes 50 to 73, and size 0 gives an empty value.
  std::string value(reinterpret_cast<const char*>(data) + size / 2, std::min<size_t>(size - size / 2, 24));
  {
    CDbf d;
    if (d.Open(path, false) == 0) {
      Walk(d, value);
      Change(d, value);
    }
  }
  // The shared pass has changed the file, so it is written again before the exclusive open.
  if (!WriteFile(path, data, size)) return 0;
  {
    CDbf d;
    if (d.Open(path, true) == 0) Change(d, value);
  }
  // Clears the error code so the next input starts from 0.
  LastErrorCode() = 0;
  return 0;
}
