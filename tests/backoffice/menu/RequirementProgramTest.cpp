// The real bex program playing a script on the demo shop's requirement tastes, as an
// operator types: the new number and Enter, then Enter on the one confirmation.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "storage/Dbf.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

// need_no + feel_no and the first name of every record of needfeel.kuv, in order.
std::vector<std::string> RequirementTastes() {
  std::vector<std::string> rows;
  CDbf t;
  if (t.Open("Y:\\zovur\\food\\needfeel.kuv") != 0) return {"<not opened>"};
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    t.Go(static_cast<int>(r));
    rows.push_back(t.GetString("need_no") + t.GetString("feel_no") + " " + t.GetString("feel_namc", true));
  }
  return rows;
}

// 菜单文员 opens 菜谱管理 and its requirement tastes (F6), where the first taste, 101
// 微辣, is chosen; the renumber (35) to 05, confirmed; both Escapes back out. A box
// shown on the way would take a key: the confirmation would then be answered Esc.
TEST(RequirementProgram, RenumberTypedAndConfirmedOnce) {
  BexInstallation inst("station = 1\nbex.script = script.txt\n");
  inst.InstallProgram("bex");
  std::vector<std::string> expected = RequirementTastes();
  ASSERT_GE(expected.size(), 1u);
  ASSERT_EQ(expected[0], "101 微辣");
  expected[0] = "105 微辣";
  std::ofstream(inst.program() + "script.txt") <<
      "wait 1100\nkeys 0000220001\nwait 1000\nclick 257 169\nwait 500\nkey F6\nwait 300\n"
      "vk 35\nwait 300\nkeys 05\nkey Return\nwait 300\nkey Return\nwait 300\n"
      "key Escape\nwait 300\nkey Escape\n";
  std::string err;
  EXPECT_EQ(inst.RunProgram("bex", &err), 0);
  // Every box of bex goes to its standard error too.
  EXPECT_EQ(err, "");
  EXPECT_EQ(RequirementTastes(), expected);
}

}  // namespace
