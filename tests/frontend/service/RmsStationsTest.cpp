// Two stations on one shop, as real processes: a table opened on one reaches the
// other's map through that station's watcher; a room held by one shows its holder on
// the other.
#include <thread>

#include "tests/frontend/service/RmsFixture.h"
#include "tests/support/Process.h"

namespace rmstest {
namespace {

using RmsStationsTest = RmsTest;

TEST_F(RmsStationsTest, AnOpenedTableReachesTheSecondStationThroughItsWatcher) {
  ProcessSignal opened;
  // The second station: its images were loaded before the table was opened.
  ChildProcess second([&] {
    station_no = "0002";
    ui::headless::Use();
    if (!opened.Wait()) return 10;
    CRms map;
    int before = -1, after = -1;
    bool ticked = false;
    std::thread watcher;
    h::Call([&] {
      before = map.tile(map.TileOfRoom("A07")).picture;
      watcher = std::thread([] { WatchThread(nullptr); });
      // The watcher's refresh tick comes after two of its one-second passes.
      for (int waited = 0; waited < 20000 && refresh_tick.load() == 0; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ticked = refresh_tick.load() != 0;
    });
    h::Advance(2000);
    h::Call([&] {
      after = map.tile(map.TileOfRoom("A07")).picture;
      h::SaveScreen(BinaryDir() + "/rms_second_station.png");
    });
    RunMap(map);
    BackgroundThreadsStop() = true;
    if (watcher.joinable()) watcher.join();
    if (!ticked) return 11;
    if (before != 11) return 12;
    if (after != 13) return 13;
    return 0;
  });

  CRms map;
  TypeKeys("A07");
  h::Key(VK_RETURN);
  TypeKeys("0000422222");  // the log-in prompt: 孙服务
  TypeKeys("4");           // the guests prompt
  h::Key(VK_RETURN);
  EXPECT_EQ(RunMap(map), IDOK);
  EXPECT_EQ(ReadroomField("A07", "status"), "3");
  EXPECT_EQ(ReadroomField("A07", "poll"), "4");
  opened.Send();
  EXPECT_EQ(second.Wait(), 0);
}

TEST_F(RmsStationsTest, ARoomHeldByAnotherStationShowsItsHolder) {
  ProcessSignal locked, release;
  ChildProcess other([&] {
    station_no = "0002";
    LogInOperator("0000100005", "周服务");
    CProc proc;
    const int r = proc.LockRoom("A08");
    locked.Send(r == 0 ? '!' : 'x');
    release.Wait();
    proc.UnlockRoom();
    return r;
  });
  char c = 0;
  ASSERT_TRUE(locked.Wait(20000, &c));
  ASSERT_EQ(c, '!');
  images.station.Replace(std::string());
  ASSERT_EQ(CProc::LoadFileImage(&images.station, "Y:\\zovur\\shop\\station.KUV", 0), 0);
  CProc waiter;
  ASSERT_EQ(waiter.WorkerLogin("00004", "22222", false), 0);
  refresh_tick = 1;  // the watcher's tick: the map reads the holder mark
  CRms map;
  std::vector<std::string> prompts;
  ClickTile("A08");
  NotePrompt(&prompts);
  h::Key(VK_RETURN);
  // A held room is no file error: the message line goes on showing the time.
  int error = -1;
  std::string line;
  h::Advance(1000);
  h::Call([&] {
    error = LastErrorCode();
    line = map.message_line();
  });
  RunMap(map);
  release.Send();
  EXPECT_EQ(error, 0);
  EXPECT_EQ(line.size(), 8u) << GbkToUtf8(line);
  EXPECT_EQ(other.Wait(), 0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("二楼点菜机"), std::string::npos) << GbkToUtf8(prompts[0]);
  EXPECT_NE(prompts[0].find("周服务"), std::string::npos) << GbkToUtf8(prompts[0]);
  EXPECT_EQ(hold_request.load(), 0);
  EXPECT_EQ(menu_level.load(), 1);
}

}  // namespace
}  // namespace rmstest
