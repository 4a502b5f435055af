#pragma once
// Tables shared by the disk cursor tests (Dbf*_test.cpp, QFile*_test.cpp).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/Sleep.h"
#include "platform/system/StationConfig.h"
#include "storage/FieldText.h"
#include "storage/Dbf.h"
#include "storage/QFile.h"
#include "tests/support/DbfImage.h"
#include "tests/support/TempDir.h"

namespace dbftest {

// no C4, name C6, amount N4, flag L1: record length 16, header length 161.
inline DbfImage Menu() {
  return DbfImage({{"NO", 'C', 4}, {"NAME", 'C', 6}, {"AMOUNT", 'N', 4}, {"FLAG", 'L', 1}});
}

// Records the sleeps of refused lock attempts instead of sleeping, for the life of the object.
class SleepRecorder {
 public:
  explicit SleepRecorder(std::function<void(int call)> onSleep = {}) {
    CQFile::SetSleepHook([this, onSleep](unsigned ms) {
      sleeps.push_back(ms);
      if (onSleep) onSleep(static_cast<int>(sleeps.size()));
    });
  }
  ~SleepRecorder() { CQFile::SetSleepHook({}); }
  std::vector<unsigned> sleeps;
};

// A refused lock waits its whole total in short pauses: (retries + 1) x 100 ms, each pause
// a few milliseconds. "" when the pauses are so, else what is wrong.
inline std::string WholeWaitInShortPauses(const std::vector<unsigned>& pauses, unsigned retries = 10) {
  unsigned total = 0, longest = 0;
  for (unsigned p : pauses) {
    total += p;
    longest = std::max(longest, p);
  }
  if (total != (retries + 1) * CQFile::kMillisecondsPerRetry) return "waited " + std::to_string(total) + " ms";
  if (longest > 2 * CQFile::kLongestPause) return "a pause of " + std::to_string(longest) + " ms";
  if (pauses.empty() || pauses.front() > 2) return "the first pause is not short";
  return "";
}

class DbfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StationConfig::LoadText("drive.Y = " + dir_.path() + "\n");
    LastErrorCode() = 0;
  }
  void TearDown() override {
    CQFile::SetSleepHook({});
    CDbf::SetAppendHook({});
    StationConfig::Reset();
  }
  // Writes a table under the temp folder; returns its Windows path on drive Y.
  std::string Put(const std::string& name, const DbfImage& image, bool endMarker = true) {
    image.WriteTo(dir_ / name, endMarker);
    return "Y:\\" + name;
  }
  std::string PutBytes(const std::string& name, const std::string& bytes) {
    WriteTextFile(dir_ / name, bytes);
    return "Y:\\" + name;
  }
  std::string Bytes(const std::string& name) const { return ReadTextFile(dir_ / name); }
  TempDir dir_;
};

}  // namespace dbftest
