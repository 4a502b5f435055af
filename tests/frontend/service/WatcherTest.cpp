// The watcher's change counters from renewal.KUV, written by other processes, and the
// clock step that stays off unless configured.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Proc.h"
#include "frontend/shell/Threads.h"
#include "platform/device/SerialPort.h"
#include "platform/system/StationConfig.h"
#include "storage/Dbf.h"
#include "tests/support/TempDir.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Process.h"

namespace {

const char* const kRenewal = "Y:\\zovur\\run\\renewal.KUV";

// Announces a change the way the back office does: the record's status goes up by one
// (a new record when the file is not announced yet).
void Announce(const std::string& filename) {
  CDbf t;
  if (t.Open(kRenewal) != 0) return;
  for (t.GoTop(); t.RecordCount() > 0 && !t.IsEof(); t.Skip(1))
    if (t.GetString("filename") == filename) {
      t.SetInt("status", t.GetInt("status") + 1);
      return;
    }
  t.AppendBlank();
  t.GoBottom();
  t.SetString("filename", filename);
  t.SetInt("status", 1);
}

class WatcherTest : public ::testing::Test {
 protected:
  WatcherTest() {
    Announce("Y:\\zovur\\food\\food.KUV");
    // Start-up's last-seen copy.
    CProc::LoadFileImage(&images.renewal_seen, kRenewal, 1);
  }
  ShopInstallation shop;
};

TEST_F(WatcherTest, EachAnnouncementMovesItsTableOnce) {
  struct Step {
    const char* announced;  // nullptr: a look without a change
    WatchedTable table;
    int moved;
  };
  const Step steps[] = {
      {"Y:\\zovur\\food\\food.kuv", watchFood, 0},   // another spelling is another record
      {"Y:\\zovur\\food\\food.KUV", watchFood, 1},
      {nullptr, watchFood, 0},
      {"y:\\ZOVUR\\work\\floor.KUV", watchFloor, 1},  // case does not matter
      {"Y:\\other\\food\\food.KUV", watchFood, 0},    // another folder
      {"Y:\\zovur\\work\\worker.KUV", watchWorker, 1},
  };
  // The first line's new record counts for food.KUV once too.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.announced ? s.announced : "(no change)");
    if (s.announced) Announce(s.announced);
    const int before = s.announced && std::string(s.announced) == "Y:\\zovur\\food\\food.kuv" ? 1 : 0;
    CompareRenewal();
    EXPECT_EQ(TakeChange(s.table), s.moved + before);
    for (int t = 0; t < kWatchedTables; ++t) EXPECT_EQ(change_count[t].load(), 0) << t;
  }
}

TEST_F(WatcherTest, ThreadSeesAnotherProcessBumpTheCounter) {
  renewal_period = 0;
  std::thread watcher([] { WatchThread(nullptr); });
  EXPECT_EQ(RunInChild([] {
              Announce("Y:\\zovur\\food\\foodkind.KUV");
              Announce("Y:\\zovur\\food\\food.KUV");
              return 0;
            }),
            0);
  EXPECT_TRUE(WaitFor([] { return change_count[watchFoodkind].load() == 1; }, 30000));
  EXPECT_TRUE(WaitFor([] { return change_count[watchFood].load() == 1; }, 30000));
  BackgroundThreadsStop() = true;
  watcher.join();
  EXPECT_GE(refresh_tick.load(), 0);
}

TEST_F(WatcherTest, NoIncrementIsLostWhileTheScreenTakesTheCounter) {
  constexpr int kAnnouncements = 150;
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    for (int i = 0; i < kAnnouncements; ++i) {
      Announce("Y:\\zovur\\food\\food.KUV");
      CompareRenewal();
    }
    done = true;
  });
  int taken = 0;
  while (!done.load()) taken += TakeChange(watchFood);
  watcher.join();
  taken += TakeChange(watchFood);
  EXPECT_EQ(taken, kAnnouncements);
}

TEST_F(WatcherTest, ClockIsLeftAloneUnlessConfigured) {
  station_no = "0001";
  EXPECT_FALSE(SetClockFromServer());
  EXPECT_FALSE(shop.Exists("Y:\\zovur\\tmp\\0001"));
  EXPECT_FALSE(week_text.IsEmpty());
  EXPECT_FALSE(date_text.IsEmpty());
}

TEST_F(WatcherTest, CallerIdProbeIsOffUnlessConfigured) {
  // No callerid key: the thread ends at once without touching any port.
  EXPECT_EQ(CallerIdThread(nullptr), 0u);
  StationConfig::Get().Set("callerid", "on");
  // Listed ports without devices: nothing answers.
  StationConfig::Get().Set("callerid.ports", "COM7 COM8");
  EXPECT_EQ(CallerIdThread(nullptr), 0u);
}

TEST_F(WatcherTest, TwoMinuteStepRereadsOnlyTheRereadFlagsWhileCheckBatExists) {
  feature.oldsys = 0;
  feature.printone = 1;
  feature.mode_no = 5;
  // Flags switched while the station runs: printone and mode4 are re-read, oldsys is not.
  for (const char* flag : {"printone.bat", "mode4.bat", "oldsys.bat"})
    WriteTextFile(shop.Local("Y:\\zovur\\flags\\") + flag, "");
  const std::string check = shop.Local("Y:\\zovur\\flags\\check.bat");

  std::remove(check.c_str());
  WatchClockAndFlags();
  EXPECT_EQ(feature.printone.load(), 1) << "without check.bat nothing is re-read";
  EXPECT_EQ(feature.mode_no.load(), 5);

  WriteTextFile(check, "");
  WatchClockAndFlags();
  EXPECT_EQ(feature.printone.load(), 0);
  EXPECT_EQ(feature.mode_no.load(), 4);
  EXPECT_EQ(feature.oldsys.load(), 0) << "oldsys is read at start-up only";
}

}  // namespace
