// Without leag_repl no key of the member screen writes, from the keyboard or from its
// soft key; publishing (47) needs no right.
#include <vector>

#include "tests/backoffice/people/MemberFixture.h"

namespace members {
namespace {

// The three files the screen may write, with their bytes.
std::vector<std::string> Files(const BexInstallation& inst) {
  return {inst.Read(kMembers), inst.Read(kTypes), RenewalBytes(inst)};
}

TEST_F(MemberScreen, WithoutTheWriteRightNothingIsWritten) {
  state().oper.leag_repl = 0;
  const std::vector<std::string> before = Files(inst_);
  ASSERT_FALSE(before[0].empty());
  ASSERT_FALSE(before[1].empty());
  std::vector<UINT> writing = {VK_INSERT, VK_DELETE};
  for (UINT k = 'A'; k <= 'M'; ++k) writing.push_back(k);
  const int result = Run([&](bex::CLeaguer& s) {
    ClickLine(0);
    // Page 21: the keys, then the soft keys 新增会员, 挂失/恢复, 会员类型, 卡状态.
    for (UINT k : writing) hl::Key(k);
    for (int x : {20, 148, 404, 532}) hl::Click(x + 60, 540 + 19);
    hl::Key(VK_F2);
    hl::Call([&] { EXPECT_EQ(state().menu_level, 22); });
    // Page 22: the same keys, the detail keys 11 to 16 and their soft keys, 挂失/恢复.
    for (UINT k : writing) hl::Key(k);
    // (the codes 11 to 16 are the soft keys'; on the keyboard 13 is Enter and 16 Shift)
    hl::Call([&] {
      for (UINT k = 11; k <= 16; ++k) s.HandleKey(k, FALSE);
    });
    for (int i = 0; i < 6; ++i) hl::Click(20 + i * 128 + 60, 540 + 19);
    hl::Click(404 + 60, 490 + 19);
    hl::Call([&] {
      EXPECT_EQ(s.current_member(), "8800000001");
      EXPECT_TRUE(Files(inst_) == before) << "a file changed without the right";
    });
    // Publishing needs no right.
    hl::Key(47);
  });
  EXPECT_EQ(result, IDCANCEL) << "a prompt opened";
  const std::vector<std::string> after = Files(inst_);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(Renewed("leaguer.kuv"), 1);
}

// Keys 11 to 16 belong to the detail page: on the list they do nothing, even with the right.
TEST_F(MemberScreen, DetailKeysDoNothingOnTheList) {
  const std::vector<std::string> before = Files(inst_);
  const int result = Run([&](bex::CLeaguer& s) {
    ClickLine(0);
    hl::Call([&] {
      for (UINT k = 11; k <= 16; ++k) s.HandleKey(k, FALSE);
    });
  });
  EXPECT_EQ(result, IDCANCEL) << "a prompt opened";
  EXPECT_TRUE(Files(inst_) == before);
}

}  // namespace
}  // namespace members
