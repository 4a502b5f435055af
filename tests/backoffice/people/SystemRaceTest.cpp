// Two back offices on the code tables at once: one payment number added by both is one
// record, and every flip of an extend flag by either lands.
#include "tests/backoffice/people/SystemFixture.h"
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
