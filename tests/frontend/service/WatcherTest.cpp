// The watcher's change counters from renewal.KUV, written by other processes, and the
// clock step that stays off unless configured.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/shell/Threads.h"
#include "platform/device/SerialPort.h"
#include "platform/file/FileTime.h"
#include "platform/system/StationConfig.h"
#include "storage/Dbf.h"
#include "tests/support/TempDir.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"

#include <poll.h>
#include <utime.h>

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

// The passes that look at renewal.KUV, counted from start-up: every period + 1 passes,
// the first too (start-up read the last-seen copy), so a change published right after
// start-up waits one period, never one pass more.
TEST(WatcherPasses, EveryPeriodPlusOnePassesFromStartUp) {
  struct Case {
    int period;
    std::vector<int> due;  // among passes 1..12
  } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, {2, {3, 6, 9, 12}}, {3, {4, 8, 12}}, {9, {10}}};
  for (const Case& c : cases) {
    int passes = 0;
    std::vector<int> due;
    for (int pass = 1; pass <= 12; ++pass)
      if (PassDue(c.period, &passes)) due.push_back(pass);
    EXPECT_EQ(due, c.due) << "period " << c.period;
  }
  // A screen with a shorter period takes over a long count: the next pass looks.
  int passes = 40;
  EXPECT_TRUE(PassDue(2, &passes));
  EXPECT_EQ(passes, 0);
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

TEST_F(WatcherTest, ServerTimeComesFromAFreshFileNotAnOldOne) {
  const std::string path = "Y:\\zovur\\tmp\\0001";
  const std::string reference = "Y:\\zovur\\tmp\\reference";
  struct Case {
    const char* name;
    bool leftOver;  // an earlier run's file, stamped long ago, is still there
  } cases[] = {{"no file yet", false}, {"old file", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(shop.Local(path));
    if (c.leftOver) {
      WriteTextFile(shop.Local(path), "x");
      const struct utimbuf y2001 = {978307200, 978307200};
      ASSERT_EQ(utime(shop.Local(path).c_str(), &y2001), 0);
    }
    WriteTextFile(shop.Local(reference), "");
    std::int64_t now = 0, stamp = 0;
    long nowNs = 0, stampNs = 0;
    ASSERT_TRUE(GetFileWriteTime(reference, &now, &nowNs));
    ASSERT_TRUE(FileServerTime(path, &stamp, &stampNs));
    EXPECT_GE(stamp, now);
    EXPECT_EQ(std::filesystem::file_size(shop.Local(path)), 0u);
  }
}

TEST_F(WatcherTest, CallerIdProbeIsOffUnlessConfigured) {
  // No callerid key: the thread ends at once without touching any port.
  EXPECT_EQ(CallerIdThread(nullptr), 0u);
  StationConfig::Get().Set("callerid", "on");
  // Listed ports without devices: nothing answers.
  StationConfig::Get().Set("callerid.ports", "COM7 COM8");
  EXPECT_EQ(CallerIdThread(nullptr), 0u);
}

// What the port under test sent to a pseudo-terminal so far (nothing waits).
std::string Sent(Pty& pty) {
  std::string got;
  struct pollfd p = {pty.master(), POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char buf[256];
    const ssize_t n = read(pty.master(), buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

TEST_F(WatcherTest, CallerIdProbeSparesOwnPortsAndKeepsTheFirstModem) {
  struct Port {
    const char* name;
    const char* answer;  // nullptr: must never be probed
  } ports[] = {
      {"COM21", nullptr},                    // the bill port
      {"COM3", nullptr},                     // a printer port of this station
      {"COM23", "ERROR\r\n"},                // no caller-ID modem
      {"COM24", "at#cid=1\r\r\nOK\r\n"},      // echo, then OK
      {"COM25", nullptr},                    // after the modem
  };
  constexpr int kPorts = 5;
  CProc::LoadFileImage(&images.printsvr, work_path + "\\printsvr.KUV", 1);
  billport = "COM21";
  Pty pty[kPorts];
  std::vector<std::string> list;
  for (int i = 0; i < kPorts; ++i) {
    ASSERT_FALSE(pty[i].slave().empty());
    StationConfig::Get().Set(std::string("port.") + ports[i].name, pty[i].slave());
    list.push_back(ports[i].name);
  }
  // The two devices answer what they hear, in probe order.
  std::string heard[kPorts];
  std::thread devices([&] {
    for (int i = 0; i < kPorts; ++i) {
      if (!ports[i].answer) continue;
      heard[i] = pty[i].Receive(9);
      pty[i].Send(ports[i].answer);
    }
  });
  SerialPort held;
  const std::string found = FindCallerIdModem(list, &held);
  devices.join();
  EXPECT_EQ(found, "COM24");
  EXPECT_TRUE(held.valid());
  for (int i = 0; i < kPorts; ++i) {
    SCOPED_TRACE(ports[i].name);
    if (ports[i].answer)
      EXPECT_EQ(heard[i], "at#cid=1\r");
    else
      EXPECT_EQ(Sent(pty[i]), "") << "never probed";
  }
  billport = "";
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
