// The food editors' prompts over the menu screen, reached from bex's main menu as
// 菜单文员: pictures of the pause confirmation, the delete question and the refusal of
// a dish on an open table (bex_food_pause.png, bex_food_delete.png,
// bex_food_open_table.png in the build folder).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/app/BexDlg.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/State.h"
#include "tests/backoffice/menu/FoodFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace foodtest;
using bex::state;

class FoodScreen : public BexScreenTest {};

TEST_F(FoodScreen, PicturesOfThePrompts) {
  RestoreMenu(inst_);
  SetAllOnDisk("foodgrp.kuv", "food_no", "0208", "****", &state().images.foodgrp);
  OpenTableA03(inst_, false);
  state().oper = bex::Operator{};
  bex::CBexDlg dlg;
  std::vector<std::string> seen;  // the prompt's mode at each picture
  auto picture = [&](const std::string& name) {
    hl::Advance(100);
    hl::Call([&seen, name] {
      auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      seen.push_back(name + " " + (prompt ? std::to_string(prompt->prompt_mode) : "-"));
      EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_food_" + name + ".png"));
    });
  };
  auto find = [](const std::string& food) {
    hl::Key(111);
    Keys(food)();
    hl::Key(VK_RETURN);
  };
  hl::Advance(1100);
  Keys("0000220001")();  // 菜单文员
  hl::Advance(1000);
  hl::Click(257, 169);  // 菜谱管理
  hl::Advance(200);
  find("0202");
  hl::Key('W');
  picture("pause");
  hl::Key(VK_ESCAPE);
  find("0208");
  hl::Key(46);
  picture("delete");
  hl::Key(VK_ESCAPE);
  find("0201");
  hl::Key('A');
  Keys("0299\r")();
  hl::Key(VK_RETURN);
  picture("open_table");
  hl::Key(VK_RETURN);
  hl::Key(VK_ESCAPE);
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<std::string>{"pause 17", "delete 24", "open_table 91"}));
  EXPECT_EQ(CountOnDisk("food.kuv", "0201"), 1);
  EXPECT_EQ(CountOnDisk("food.kuv", "0208"), 1);
  EXPECT_EQ(OnDisk("food.kuv", "0202", "pause"), "0");
}

}  // namespace
