// Booking day files shared by stations: two stations booking the same new days at once,
// and a station killed while it makes days.
#include <csignal>
#include <filesystem>

#include "tests/frontend/service/BookFixture.h"
#include "tests/support/Process.h"

namespace booktest {
namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 40;

BookDate RoundDay(int round) { return bookday::AddDays({2031, 1, 1}, round); }

// One station: on each of the rounds' days it opens the bookings screen (which makes
// the day when it is new) and books its room.
int BookEveryRound(ProcessSignal& go, int room, const std::string& name) {
  alarm(120);
  ui::headless::Use();
  if (!go.Wait()) return 2;
  for (int round = 0; round < kRounds; ++round) {
    const BookDate d = RoundDay(round);
    FixedMoment() = LocalMoment(d.year, d.month, d.day, 18, 0, 0);
    menu_level = 23;
    CBook book;
    SelectRecord(room);
    h::Key('3');
    h::Type(name);
    h::Key(VK_RETURN);
    h::Key('0');
    if (!book.LoadResources() || book.DoModal() != IDOK) return 10 + round;
  }
  return 0;
}

TEST_F(BookTest, TwoStationsBookingNewDaysAtOnceKeepBothBookings) {
  UseLayout(10);
  WriteTable(Template(), BookroomCsv(NumberedRooms(5)));
  ProcessSignal go;
  ChildProcess first([&] { return BookEveryRound(go, 2, "Alpha"); });
  ChildProcess second([&] {
    station_no = "0002";
    return BookEveryRound(go, 4, "Bravo");
  });
  go.Send();
  go.Send();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Column(Day(RoundDay(round), 2), "book_com"), (std::vector<std::string>{"", "Alpha", "", "Bravo", ""}));
  }
}

TEST_F(BookTest, AStationKilledWhileMakingDaysLeavesNoDayOrAWholeOne) {
  // A large template: the copy takes long enough to be caught half way.
  WriteTable(Template(), BookroomCsv(NumberedRooms(999)));
  std::string templ;
  ASSERT_TRUE(ReadWholeFile(Template(), &templ));
  const std::string book = shop.Local("Y:\\zovur\\book");
  // The days this test makes (the demo's own days lie before them).
  auto made = [](const fs::directory_entry& e) { return e.is_directory() && e.path().filename().string() >= "2032"; };
  int days = 0, whole = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ProcessSignal started;
    ChildProcess maker([&] {
      alarm(60);
      started.Send();
      for (int n = 0;; ++n) {
        TableImage image;
        bookday::LoadOrCreateDay(&image, "Y:\\zovur\\book", bookday::AddDays({2032, 1, 1}, n + 1000 * attempt), 1);
      }
      return 0;
    });
    ASSERT_TRUE(started.Wait());
    // Let it make a few days, then stop it dead wherever it is.
    const size_t wanted = static_cast<size_t>(days) + 3 + static_cast<size_t>(attempt);
    WaitFor([&] {
      size_t folders = 0;
      for (const fs::directory_entry& e : fs::directory_iterator(book)) folders += made(e);
      return folders >= wanted;
    });
    kill(maker.pid(), SIGKILL);
    EXPECT_EQ(maker.Wait(), 128 + SIGKILL);
    days = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(book)) {
      if (!made(e)) continue;
      ++days;
      const fs::path file = e.path() / "bookroom.KUV";
      if (!fs::exists(file)) continue;
      std::string bytes = ReadTextFile(file.string());
      EXPECT_EQ(bytes.size(), templ.size()) << file;
      EXPECT_TRUE(bytes == templ) << file;
      ++whole;
    }
  }
  EXPECT_GE(whole, 3);
}

}  // namespace
}  // namespace booktest
