// Publications against the stations that read them: the back office killed at each of
// its writes while a station's watcher reads renewal.kuv, and back-office PCs and a front
// end publishing one table at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Globals.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "common/core/Renewal.h"
#include "frontend/core/Images.h"
#include "frontend/shell/Threads.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/Process.h"

namespace {

using bex::state;

const char* const kRun = kRunFolder;
const char* const kRenewal = kRenewalPath;
// As the back office and the front end spell the menu's path.
const char* const kFood = "Y:\\zovur\\food\\food.kuv";
const char* const kFoodFrontEnd = "Y:\\zovur\\food\\food.KUV";
const char* const kOther = "Y:\\zovur\\work\\room.kuv";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PublishStationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bex::ResetState();
    state().folders.run_path = kRun;
    // The front end's folders, as a station reads them from workshop.KUV.
    run_path = kRun;
    food_path = "Y:\\zovur\\food";
    file_ = RenewalFile(inst);
  }
  void Write(const DbfImage& t) { t.WriteTo(file_); }

  // Live records by upper-case path: their statuses.
  std::map<std::string, std::vector<int>> Records() {
    std::map<std::string, std::vector<int>> out;
    CDbf t;
    EXPECT_EQ(t.Open(kRenewal), 0);
    t.GoTop();
    while (!t.IsEof() && t.RecordCount() > 0) {
      out[fieldtext::Upper(t.GetString("filename"))].push_back(t.GetInt("status"));
      t.Skip(1);
    }
    return out;
  }

  BexInstallation inst;
  std::string file_;
};

// A station's watcher looking at renewal.kuv until told to stop, then once more: its
// counter of the menu's changes, or 100 when it ever read a record without its path or
// count.
int Watch(ProcessSignal& ready, ProcessSignal& stop) {
  if (CProc::LoadFileImage(&images.renewal_seen, kRenewal, 1) != 0) return 101;
  ready.Send();
  bool last = false;
  for (;;) {
    last = stop.Wait(0);
    CompareRenewal();
    CMemDbf fresh;
    fresh.Attach(&images.renewal);
    fresh.GoTop();
    while (fresh.GetCount() > 0 && !fresh.IsEof()) {
      if (fresh.GetString("filename").empty() || fresh.GetInt("status") < 1) return 100;
      fresh.Skip(1);
    }
    if (last) return change_count[watchFood].load();
  }
}

TEST_F(PublishStationsTest, KilledAtEachWriteLeavesTheOldCountOrTheNew) {
  struct Case {
    const char* name;
    DbfImage before;
    int old_count;  // 0: no record yet
  } cases[] = {
      {"a new record", RenewalTable().Add({kOther, "2"}), 0},
      {"an existing record", RenewalTable().Add({kOther, "2"}).Add({kFoodFrontEnd, "5"}), 5},
  };
  auto publish = [] {
    bex::CProc proc;
    return proc.MarkTableRenewed(kFood) ? 0 : 1;
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.before);
    const uint64_t total = CountWrites(publish);
    ASSERT_GT(total, 0u);
    // The kills, then one run to its end.
    for (uint64_t n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE(n);
      const bool whole = n == total + 1;
      Write(c.before);
      ProcessSignal ready, stop;
      ChildProcess watcher([&] { return Watch(ready, stop); });
      ASSERT_TRUE(ready.Wait());
      const StationEnd end = RunKilledAt(whole ? 0 : n, publish);
      EXPECT_EQ(end.killed, !whole);
      stop.Send();
      // The watcher never saw a partial record; it counted the publication that ended.
      EXPECT_EQ(watcher.Wait(), whole ? 1 : 0);

      // The table opens, its count matches its whole records, the path's record holds the
      // old count or the new, and there is one.
      CDbf t;
      ASSERT_EQ(t.Open(kRenewal), 0);
      EXPECT_FALSE(t.Damaged());
      // The records every dBASE reader sees: up to the header's count or an end marker
      // where a record would begin, each whole and marked live or deleted.
      const std::string bytes = ReadFile(file_);
      const uint32_t count = DbfImage::GetCount(bytes);
      const size_t len = static_cast<size_t>(t.RecordLength());
      uint32_t seen = 0;
      for (size_t at = static_cast<size_t>(t.HeaderLength()); seen < count && at < bytes.size() && bytes[at] != 0x1A;
           at += len, ++seen) {
        ASSERT_LE(at + len, bytes.size()) << "a torn record";
        EXPECT_TRUE(bytes[at] == ' ' || bytes[at] == '*');
      }
      EXPECT_EQ(t.RecordCount(), seen);
      t.Close();
      const auto found = Records();
      auto it = found.find(fieldtext::Upper(kFood));
      if (whole) {
        ASSERT_NE(it, found.end());
        EXPECT_EQ(it->second, std::vector<int>{c.old_count + 1});
      } else if (it != found.end()) {
        ASSERT_EQ(it->second.size(), 1u);
        const int status = it->second[0];
        EXPECT_TRUE(status == c.old_count || status == c.old_count + 1) << status;
      } else {
        EXPECT_EQ(c.old_count, 0);
      }
      EXPECT_EQ(found.at(fieldtext::Upper(kOther)), std::vector<int>{2});
    }
  }
}

// Two back-office PCs and a front end pausing a dish publish the menu as fast as they
// can: one record for it, every publication counted.
TEST_F(PublishStationsTest, PublishersAtOnceCountEveryPublication) {
  constexpr int kEach = 500;
  Write(RenewalTable().Add({kOther, "2"}));
  ProcessSignal ready[3], go[3];
  auto office = [&](int i) {
    return [&, i] {
      SetMessageBoxHook([](const std::string&, const std::string&) { _exit(20); });
      ready[i].Send();
      if (!go[i].Wait()) return 10;
      bex::CProc proc;
      for (int k = 0; k < kEach; ++k)
        if (!proc.MarkTableRenewed(kFood)) return 11;
      return 0;
    };
  };
  ChildProcess a(office(0)), b(office(1));
  // The front end's pause publishes through the same routine with its own spelling.
  ChildProcess front([&] {
    ready[2].Send();
    if (!go[2].Wait()) return 10;
    for (int k = 0; k < kEach; ++k)
      if (renewal::Publish(run_path + "\\renewal.KUV", food_path + "\\food.KUV", renewal::Spelling::kWriter) != 0)
        return 12;
    return 0;
  });
  for (auto& r : ready) ASSERT_TRUE(r.Wait());
  for (auto& g : go) g.Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  EXPECT_EQ(front.Wait(), 0);
  const auto found = Records();
  EXPECT_EQ(found.size(), 2u);
  EXPECT_EQ(found.at(fieldtext::Upper(kFood)), std::vector<int>{3 * kEach});
  EXPECT_EQ(found.at(fieldtext::Upper(kOther)), std::vector<int>{2});
}

}  // namespace
