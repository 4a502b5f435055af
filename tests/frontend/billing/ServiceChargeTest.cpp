// Service-charge windows by date, time and repeat period, and the room-status rule.
#include <gtest/gtest.h>

#include <ctime>

#include "common/core/Clock.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/LocalTime.h"

namespace {

// g_now is the time the code under test reads once SetUp installs FixedNow; each case sets it
// before loading.
std::time_t g_now = 0;
std::time_t FixedNow() { return g_now; }


// Column layouts of the room-type table and the service-window table; the rows added below give
// their values in these columns' order.
const std::vector<DbfField> kStyles = {{"STYLE_NO", 'C', 1}, {"STYLE_NAMC", 'C', 10}, {"STYLE_NAME", 'C', 10},
                                       {"COVER", 'N', 1},    {"COVER_RATE", 'N', 3},  {"COVER_AGIO", 'N', 1},
                                       {"EXTEND", 'N', 1}};
const std::vector<DbfField> kWindows = {{"STYLE_NO", 'C', 1}, {"START_DATE", 'C', 10}, {"START_TIME", 'C', 8},
                                        {"END_TIME", 'C', 8}, {"WHEEL_DAY", 'N', 3},   {"COVER_RATE", 'N', 3},
                                        {"COVER_AGIO", 'N', 1}};

class ServiceChargeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClockSource(FixedNow); }
  void TearDown() override { SetClockSource(nullptr); }

  // Room type "2" (extend as given, 10 percent), one window per row, saved to disk too.
  void Install(int extend, const std::vector<std::vector<std::string>>& windows) {
    DbfImage styles(kStyles);
    styles.Add({"1", "大厅", "Hall", "0", "0", "0", "0"});
    // Type "1" has COVER 0; type "2" has COVER 1, rate 10 and COVER_AGIO 1. So 10 and 1 are
    // expected whenever no type "2" window covers the moment.
    styles.Add({"2", "包房", "Room", "1", "10", "1", std::to_string(extend)});
    images.roomstyl.Replace(styles.Bytes());
    DbfImage table(kWindows);
    for (const auto& w : windows) table.Add(w);
    // The window table goes both into this station's image and into the work file on disk, so each
    // case can check the rolled date in both places.
    images.roomserv.Replace(table.Bytes());
    table.WriteTo(shop.Local("Y:\\zovur\\work\\roomserv.KUV"));
  }

  ShopInstallation shop;
  CProc proc;
};

TEST_F(ServiceChargeTest, WindowsByDateTimeAndPeriod) {
  struct Case {
    const char* name;
    std::time_t now;
    const char* style;
    int extend;
    std::vector<std::string> window;  // style, date, from, to, wheel, rate, agio
    int rate, agio;                   // what applies
    const char* dateAfter;            // the window's date afterwards, image and file
  };
  // Worked example, first case: the window dated 2026.12.01 repeats daily (wheel 1), so at
  // 2026.12.03 19:00 its date rolls to 12.03, and 19:00 lies inside 18:00 to 20:00, giving rate 25
  // and agio 0. In the weekly case 03.01 rolls by 7 days past 03.08 to 03.15, after 03.11, so the
  // type's 10 and 1 apply. The yearly case uses wheel 0 and the monthly case uses -1.
  const Case cases[] = {
      {"rolled two days and applies", LocalMoment(2026, 12, 3, 19, 0, 0), "2", 1,
       {"2", "2026.12.01", "18:00:00", "20:00:00", "1", "25", "0"}, 25, 0, "2026.12.03"},
      {"end is exclusive", LocalMoment(2026, 12, 3, 20, 0, 0), "2", 1,
       {"2", "2026.12.01", "18:00:00", "20:00:00", "1", "25", "0"}, 10, 1, "2026.12.03"},
      {"start is exclusive", LocalMoment(2026, 12, 3, 18, 0, 0), "2", 1,
       {"2", "2026.12.03", "18:00:00", "20:00:00", "1", "25", "0"}, 10, 1, "2026.12.03"},
      {"weekly window ten days ago", LocalMoment(2026, 3, 11, 12, 0, 0), "2", 1,
       {"2", "2026.03.01", "00:00:00", "23:59:59", "7", "30", "0"}, 10, 1, "2026.03.15"},
      {"monthly window", LocalMoment(2026, 3, 11, 12, 0, 0), "2", 1,
       {"2", "2026.01.20", "00:00:00", "23:59:59", "-1", "30", "0"}, 10, 1, "2026.04.01"},
      {"yearly window", LocalMoment(2026, 3, 11, 12, 0, 0), "2", 1,
       {"2", "2025.03.11", "11:00:00", "13:00:00", "0", "40", "1"}, 40, 1, "2026.03.11"},
      {"another type is rolled, never applied", LocalMoment(2026, 12, 3, 19, 0, 0), "2", 1,
       {"1", "2026.12.01", "18:00:00", "20:00:00", "1", "25", "0"}, 10, 1, "2026.12.03"},
      {"extend 0 reads no window", LocalMoment(2026, 12, 3, 19, 0, 0), "2", 0,
       {"2", "2026.12.01", "18:00:00", "20:00:00", "1", "25", "0"}, 10, 1, "2026.12.01"},
      {"blank date is skipped", LocalMoment(2026, 12, 3, 19, 0, 0), "2", 1,
       {"2", "", "18:00:00", "20:00:00", "1", "25", "0"}, 10, 1, ""},
      {"invalid date is skipped", LocalMoment(2026, 12, 3, 19, 0, 0), "2", 1,
       {"2", "2026.13.45", "18:00:00", "20:00:00", "1", "25", "0"}, 10, 1, "2026.13.45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_now = c.now;
    Install(c.extend, {c.window});
    cur_style_no = c.style;
    proc.LoadServiceCharge();
    // cover is 1 in every case because it comes from type "2"'s COVER column; the window table has
    // no such column.
    EXPECT_EQ(proc.cover, 1);
    EXPECT_EQ(proc.cover_rate, c.rate);
    EXPECT_EQ(proc.cover_agio, c.agio);
    CMemDbf image;
    image.Attach(&images.roomserv);
    image.GoTop();
    EXPECT_EQ(image.GetString("start_date"), c.dateAfter);
    EXPECT_EQ(Column("Y:\\zovur\\work\\roomserv.KUV", "start_date"), std::vector<std::string>{c.dateAfter});
  }
}

// All three fields start at 9, so reading 0 shows that LoadServiceCharge writes zeros for a type
// with no row in the style table.
TEST_F(ServiceChargeTest, UnknownTypeHasNoCharge) {
  g_now = LocalMoment(2026, 1, 1, 12, 0, 0);
  Install(1, {});
  cur_style_no = "7";
  proc.cover = proc.cover_rate = proc.cover_agio = 9;
  proc.LoadServiceCharge();
  EXPECT_EQ(proc.cover, 0);
  EXPECT_EQ(proc.cover_rate, 0);
  EXPECT_EQ(proc.cover_agio, 0);
}

// Across these cases, a request of 0 or 1 replaces a stored 5 or 6 but not a stored 3, and a
// request above 1 replaces any stored status. bill_amt is expected blank after every request of 1
// or less, even for 3 to 1, where the status stays 3.
TEST_F(ServiceChargeTest, RoomStatusFreesOnlySettledRooms) {
  struct Case {
    int stored, requested;
    const char* after;
  };
  for (const Case c : {Case{3, 1, "3"}, Case{5, 1, "1"}, Case{6, 0, "0"}, Case{1, 5, "5"}, Case{0, 3, "3"},
                       Case{5, 2, "2"}}) {
    SCOPED_TRACE(std::to_string(c.stored) + "->" + std::to_string(c.requested));
    {
      // The braces end t before SetRoomStatus reads the same table.
      CDbf t;
      ASSERT_EQ(t.Open("Y:\\zovur\\run\\readroom.KUV"), 0);
      t.GoTop();
      t.SetInt("status", c.stored);
      t.SetInt("bill_amt", 1234);
    }
    // The result is the status the room has afterwards, not the one asked for.
    EXPECT_EQ(proc.SetRoomStatus("A01", c.requested), std::atoi(c.after));
    EXPECT_EQ(ReadroomField("A01", "status"), c.after);
    EXPECT_EQ(ReadroomField("A01", "bill_amt"), c.requested <= 1 ? "" : "1234");
  }
  EXPECT_EQ(proc.SetRoomStatus("ZZZ", 4), -1);
}

TEST_F(ServiceChargeTest, AMissingRoomTableDoesNotHangTheStatusWrite) {
  ASSERT_TRUE(DeleteFile("Y:\\zovur\\run\\readroom.KUV"));
  // Cleared first so the code checked afterwards can only come from this call.
  LastErrorCode() = 0;
  EXPECT_EQ(proc.SetRoomStatus("A01", 1), -1);
  EXPECT_EQ(LastErrorCode(), causeFileNotFound);
}

// Both type "2" windows cover 12:00, and the first in table order gives 15 and 0 rather than the
// second's 35 and 1. The type "1" window dated 05.10 with wheel 1 is still rolled to 05.20. With
// the file deleted, that date stays in the image and no file is written back.
TEST_F(ServiceChargeTest, WindowsOfTheTypeApplyInTableOrderAndSurviveAFailedSave) {
  g_now = LocalMoment(2026, 5, 20, 12, 0, 0);
  Install(1, {{"2", "2026.05.20", "11:00:00", "13:00:00", "1", "15", "0"},
              {"2", "2026.05.20", "10:00:00", "14:00:00", "1", "35", "1"},
              {"1", "2026.05.10", "11:00:00", "13:00:00", "1", "50", "1"}});
  // The windows file is gone: the rolled date stays in this station's image only.
  ASSERT_TRUE(DeleteFile("Y:\\zovur\\work\\roomserv.KUV"));
  cur_style_no = "2";
  proc.LoadServiceCharge();
  EXPECT_EQ(proc.cover_rate, 15);
  EXPECT_EQ(proc.cover_agio, 0);
  CMemDbf image;
  image.Attach(&images.roomserv);
  image.Go(3);
  EXPECT_EQ(image.GetString("start_date"), "2026.05.20");
  EXPECT_FALSE(shop.Exists("Y:\\zovur\\work\\roomserv.KUV"));
}

}  // namespace
