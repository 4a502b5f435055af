// Two back offices on one folder at once: each a process of its own with the tables
// loaded before either wrote.
#include <vector>

#include "tests/backoffice/people/MemberFixture.h"
#include "tests/support/Process.h"

namespace members {
namespace {

const std::string kChen = "8800000001";

// Runs the two offices, each after both are ready; their exit codes.
std::pair<int, int> TwoOffices(BexInstallation& inst, const std::function<void(int office, bex::CLeaguer&)>& work) {
  ProcessSignal ready[2], go[2];
  auto office = [&](int i) {
    return [&, i] {
      inst.UseScreen();
      bex::CLeaguer screen;
      ready[i].Send();
      if (!go[i].Wait()) return 10;
      work(i, screen);
      return 0;
    };
  };
  ChildProcess a(office(0)), b(office(1));
  EXPECT_TRUE(ready[0].Wait());
  EXPECT_TRUE(ready[1].Wait());
  go[0].Send();
  go[1].Send();
  return {a.Wait(), b.Wait()};
}

int Count(const std::string& no) {
  CDbf f;
  if (f.Open(kMembers, false) != 0) return -1;
  int n = 0;
  for (f.GoTop(); !f.IsEof(); f.Skip(1))
    if (fieldtext::Trim(f.GetString("leag_no", false)) == no) ++n;
  f.Close();
  return n;
}

TEST_F(MemberScreen, TwoOfficesAddOneNumber) {
  constexpr int kNumbers = 20;
  const auto ends = TwoOffices(inst_, [](int, bex::CLeaguer& s) {
    for (int i = 0; i < kNumbers; ++i) s.proc.AddMember(std::to_string(8800000900LL + i));
  });
  EXPECT_EQ(ends, std::make_pair(0, 0));
  for (int i = 0; i < kNumbers; ++i) EXPECT_EQ(Count(std::to_string(8800000900LL + i)), 1) << i;
  EXPECT_EQ(Count(""), 0);
}

TEST_F(MemberScreen, TwoOfficesToggleOneLoss) {
  // Each office reports the card lost, both from images where it is in use. The card is
  // lost, as both boxes said: the office whose write would come after the other's is
  // asked anew from the file (恢复), and that question goes unanswered.
  const auto ends = TwoOffices(inst_, [](int, bex::CLeaguer& s) {
    Enter();
    s.ToggleCardLoss(kChen);
  });
  EXPECT_EQ(ends, std::make_pair(0, 0));
  EXPECT_EQ(MemberField(kChen, "lossed"), "T");
  // And once more from one office: asked from the file, usable again.
  Run([](bex::CLeaguer& s) {
    ClickLine(0);
    hl::Key(VK_DELETE);
    Enter();
    hl::Call([&] { EXPECT_NE(Line(s, 0).substr(Line(s, 0).size() - 6), "已挂失"); });
  });
  EXPECT_EQ(MemberField(kChen, "lossed"), "F");
}

TEST_F(MemberScreen, TwoOfficesEditDifferentFields) {
  // One office writes both names (a whole record), the other the phone (one field),
  // again and again: the last of each lands.
  constexpr int kRounds = 30;
  const auto ends = TwoOffices(inst_, [](int office, bex::CLeaguer& s) {
    for (int i = 0; i < kRounds; ++i) EntryText((office == 0 ? "N" : "P") + std::to_string(i));
    for (int i = 0; i < kRounds; ++i) {
      if (office == 0) s.EditMemberName1(kChen, "");
      else s.proc.EditMemberPhone(kChen, "");
    }
  });
  EXPECT_EQ(ends, std::make_pair(0, 0));
  EXPECT_EQ(MemberField(kChen, "leag_namc"), "N" + std::to_string(kRounds - 1));
  EXPECT_EQ(MemberField(kChen, "leag_name"), "N" + std::to_string(kRounds - 1));
  EXPECT_EQ(MemberField(kChen, "phone"), "P" + std::to_string(kRounds - 1));
}

}  // namespace
}  // namespace members
