// The working date set in the back office, then the day closed by a real station: the
// day is archived under the date set and today moves on one day. A close killed half way
// keeps the date from moving until the close, run again, has finished.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "backoffice/people/System.h"
#include "storage/Dbf.h"
#include "tests/day/DayCashier.h"
#include "tests/day/DayRig.h"

namespace {

namespace fs = std::filesystem;

std::string Today() {
  CDbf a;
  if (a.Open("Y:\\zovur\\run\\accounts.KUV") != 0) return "<no file>";
  a.GoTop();
  const std::string today = a.IsEof() ? "" : a.GetString("today");
  a.Close();
  return today;
}

// Every bill of the day paid, so the day may close.
void PayEveryBill() {
  CDbf log;
  ASSERT_EQ(log.Open("Y:\\zovur\\day\\bill_log.KUV"), 0);
  for (uint32_t r = 1; r <= log.RecordCount(); ++r) {
    log.Go(static_cast<int>(r));
    log.SetMoney("pay_sum", log.GetMoney("bill_sum"));
  }
  log.Close();
}

TEST(Day, WorkingDateAndTheClose) {
  day::DayRig rig;
  // A day with one bill: A01 ordered and settled on station 0001, its bill then paid.
  const day::Table a01 = {"0001", "A01", 55, 74, "", "0000188888", {"0101"}};
  ASSERT_EQ(rig.RunStation("0001", day::OrderAndSettleScript(a01), "a01"), 0);
  PayEveryBill();
  bex::WorkingDay wd;
  ASSERT_TRUE(wd.Find("Y:\\zovur\\work"));
  EXPECT_EQ(wd.Write("2024.06.05"), "");
  EXPECT_EQ(Today(), "2024.06.05");

  // The close killed at later and later writes until it stops half way, its journal kept.
  const std::string journal = rig.Local("Y:\\zovur\\day\\dayclose.jnl");
  bool half = false;
  for (int at = 6; at < 4000 && !half; at = at * 3 / 2) {
    const pid_t pid = rig.StartStation("0001", day::CloseDayScript(), "close" + std::to_string(at),
                                       {"KUV_WRITE_KILL_AT=" + std::to_string(at)});
    const int rc = day::DayRig::Wait(pid, 120000);
    half = fs::exists(journal);
    std::printf("day: the close killed before write %d: %s, journal %s, today %s\n", at,
                rc == 128 + SIGKILL ? "killed" : "ended", half ? "kept" : "none", Today().c_str());
    ASSERT_EQ(rc, 128 + SIGKILL) << "the close ended before write " << at;
  }
  ASSERT_TRUE(half);
  EXPECT_EQ(wd.Write("2024.06.09"), "日结尚未完成(日结正在进行或曾中断),\n请先在前台完成日结,再修改工作日期!");
  EXPECT_EQ(Today(), "2024.06.05");

  // Run again, the close resumes (one more key) and finishes under the date set.
  ASSERT_EQ(rig.RunStation("0001", day::CloseDayScript() + "key Return\nwait 1000\nsleep 3000\nwait 1000\n", "resume"),
            0);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_TRUE(fs::exists(rig.Local("Y:\\zovur\\history\\2024\\06\\05\\bill_log.KUV")));
  EXPECT_EQ(Today(), "2024.06.06");
  EXPECT_EQ(wd.Write("2024.06.10"), "");
  EXPECT_EQ(Today(), "2024.06.10");
}

}  // namespace
