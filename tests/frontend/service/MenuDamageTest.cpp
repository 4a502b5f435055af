// A damaged menu is not an empty menu: a menu table cut short and a quota count of
// garbage are said on the ordering screen with the table and the file-error text, and
// no dish is sold out or ordered on them.
#include <gtest/gtest.h>

#include <string>

#include "tests/frontend/service/RfdFixture.h"
#include "tests/support/TempDir.h"

namespace rfdtest {
namespace {

constexpr const char* kFood = "Y:\\zovur\\food\\food.KUV";
constexpr const char* kFoodnum = "Y:\\zovur\\food\\foodnum.KUV";

class MenuDamageTest : public RfdTest {
 protected:
  // The prompt on top at this point of the script, then Enter closes it.
  void TakePrompt(std::string* text) {
    At([text] { *text = TopPrompt(); });
    h::Key(VK_RETURN);
  }
};

TEST_F(MenuDamageTest, AMenuCutShortIsSaidOnTheOrderingScreen) {
  const std::string whole = ReadTextFile(shop.Local(kFood));
  const std::size_t header = static_cast<unsigned char>(whole[8]) | static_cast<unsigned char>(whole[9]) << 8;
  const std::size_t record = static_cast<unsigned char>(whole[10]) | static_cast<unsigned char>(whole[11]) << 8;
  struct Case {
    const char* name;
    std::size_t length;
    const char* picture;
  } cases[] = {
      {"inside the fields", 300, "menu-cut-in-fields.png"},
      {"after ten dishes", header + 10 * record + 5, "menu-cut-in-records.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(shop.Local(kFood), whole.substr(0, c.length));
    ASSERT_EQ(CProc::LoadFileImage(&images.food, kFood, 0), 0);

    TestRfd screen;
    std::string opened, keyed;
    h::Advance(50);
    const std::string picture = BinaryDir() + "/tests/frontend/service/" + c.picture;
    At([picture] { h::SaveScreen(picture); });
    TakePrompt(&opened);
    Digits("0403");  // past the cut
    TakePrompt(&keyed);
    Run(screen);

    for (const std::string& shown : {opened, keyed}) {
      EXPECT_TRUE(Shows(shown, "food.KUV")) << GbkToUtf8(shown);
      EXPECT_TRUE(Shows(shown, "无效文件!")) << GbkToUtf8(shown);
    }
    EXPECT_TRUE(Lines("food_no").empty());
  }
  // A whole menu says nothing.
  WriteTextFile(shop.Local(kFood), whole);
  ASSERT_EQ(CProc::LoadFileImage(&images.food, kFood, 0), 0);
  TestRfd screen;
  std::string opened = "none";
  h::Advance(50);
  At([&] { opened = TopPrompt(); });
  Run(screen);
  EXPECT_EQ(opened, "");
}

TEST_F(MenuDamageTest, AQuotaCountOfGarbageRefusesTheDishWithoutSellingItOut) {
  // 北京烤鸭 (0207) has a quota; its count becomes garbage.
  std::string bytes = ReadTextFile(shop.Local(kFoodnum));
  const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const std::size_t at = bytes.find("0207", header);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at + 4, 4, "ab#$");
  WriteTextFile(shop.Local(kFoodnum), bytes);

  TestRfd screen;
  std::string shown;
  Digits("0207");
  TakePrompt(&shown);
  Run(screen);
  EXPECT_TRUE(Shows(shown, "foodnum.KUV")) << GbkToUtf8(shown);
  EXPECT_TRUE(Shows(shown, "无效文件!")) << GbkToUtf8(shown);
  EXPECT_FALSE(Shows(shown, "沽清")) << GbkToUtf8(shown);
  EXPECT_TRUE(Lines("food_no").empty());
  // The count is left for the back office to mend, not written over.
  EXPECT_EQ(ReadTextFile(shop.Local(kFoodnum)), bytes);

  // Blanks are a count of 0, as a dBASE number: sold out, as before.
  bytes.replace(at + 4, 4, "    ");
  WriteTextFile(shop.Local(kFoodnum), bytes);
  CProc proc;
  foodnumstr = "扣炖食品已沽清!";
  proc.messages = "菜品";
  EXPECT_EQ(proc.DeductFoodStock("0207", 1, 0), 1);
  EXPECT_EQ(proc.messages, "菜品\n扣炖食品已沽清!");
}

}  // namespace
}  // namespace rfdtest
