// Two back offices on the code tables at once: one payment number added by both is one
// record, and every flip of an extend flag by either lands.
#include "tests/backoffice/people/SystemFixture.h"
#include <cstdio>
#include <set>

#include "tests/support/Process.h"

namespace systemtest {
namespace {

TEST_F(SystemScreen, TwoBackOffices) {
  constexpr int kFlips = 15;
  auto office = [this](ProcessSignal* go) {
    return [this, go] {
      if (!go->Wait()) return 90;
      inst_.UseScreen();
      bex::CSystem screen;
      hl::Advance(100);
      hl::Key(VK_F5);
      hl::Key(43);
      Keys("6001");
      Enter();
      Enter();  // the message when the other added it first
      hl::Key(VK_F6);
      ClickLine(5);
      for (int i = 0; i < kFlips; ++i) {
        hl::Key(47);
        Enter();
      }
      Esc();
      screen.DoModal();
      return 0;
    };
  };
  ProcessSignal go1, go2;
  ChildProcess a(office(&go1)), b(office(&go2));
  go1.Send();
  go2.Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  EXPECT_EQ(Records(Work("payment.kuv"), {"pay_no"}), "1001;1002;1003;2001;3001;4001;4002;5001;6001;");
  // 30 flips of 06's flag, which was 1.
  EXPECT_EQ(Field(Work("agiotype.kuv"), "agio_no", "06", "extend"), "1");
}

}  // namespace
}  // namespace systemtest

namespace systemtest {
namespace {

// A station drawing bill numbers as the stations do (accounts.KUV held alone, the
// counter read and written back) while the office sets the working date: every number
// unique, the counter at the last one, the new date kept.
TEST_F(SystemScreen, DateSetWhileBillNumbersAreDrawn) {
  constexpr int kDraws = 150;
  ProcessSignal go;
  ChildProcess station([&] {
    if (!go.Wait()) return 90;
    std::set<int> numbers;
    for (int i = 0; i < kDraws;) {
      CDbf a;
      if (a.Open(kAccounts, true) != 0) continue;
      a.GoTop();
      const int next = fieldtext::ParseInt(a.GetString("bill_no", true)) + 1;
      char text[16];
      std::snprintf(text, sizeof text, "%05d", next);
      const bool ok = a.SetString("bill_no", text);
      a.Close();
      if (!ok || !numbers.insert(next).second) return 1;
      ++i;
    }
    return 0;
  });
  inst_.Write("Y:\\zovur\\day\\bill_log.KUV", inst_.Read("Y:\\zovur\\day\\bill_tmp.KUV"));
  std::vector<std::string> seen;
  go.Send();
  Run([&](bex::CSystem&) {
    for (const char* date : {"2024.06.02", "2024.06.03", "2024.06.04"}) {
      ClickLine(0);
      hl::Key('B');
      EntryText(date);
      Front(&seen);
    }
  });
  EXPECT_EQ(station.Wait(), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"screen", "screen", "screen"}));
  EXPECT_EQ(Records(kAccounts, {"bill_no", "today"}), "00159|2024.06.04;");
}

}  // namespace
}  // namespace systemtest
