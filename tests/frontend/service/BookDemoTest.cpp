// The demo shop's bookings, reached from the main menu through 订台 as a newcomer does:
// today's dinner with a row selected, the second page, lunch, and a booking typed in
// Chinese. The pictures are saved in the build folder.
#include "frontend/app/KUVDlg.h"
#include "tests/frontend/service/BookFixture.h"

namespace booktest {
namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST_F(BookTest, ANewcomerBooksARoomThroughTheMainMenu) {
  // The demo's day files are dated from the day the shop was built: the real clock.
  SetClockSource(nullptr);
  const BookDate today = bookday::Today();
  ASSERT_EQ(CProc::LoadFileImage(&images.system, "Y:\\zovur\\shop\\system.KUV", 1), 0);
  CProc login;
  ASSERT_EQ(login.WorkerLogin("00001", "88888", false), 0);  // 张经理
  menu_level = 0;
  menu_step = 0;

  CKUVDlg menu;
  int firstSelected = -1, page = -1, meal = -1;
  std::string selectedRow, nameTyped, remarkTyped, lunchRow;
  h::Click(391, 183);  // 订台
  SelectRecord(3);
  h::Call([&] {
    firstSelected = dynamic_cast<CBook*>(ui::Kit::Get().Top())->selected();
    auto* book = dynamic_cast<CBook*>(ui::Kit::Get().Top());
    selectedRow = book->key(book->RowOf(3)).caption;
    h::SaveScreen(BinaryDir() + "/book_demo_selected.png");
  });
  h::Key(VK_F2);
  h::Call([&] {
    page = dynamic_cast<CBook*>(ui::Kit::Get().Top())->list_page();
    h::SaveScreen(BinaryDir() + "/book_demo_page2.png");
  });
  h::Key('2');
  h::Key(VK_F4);  // the first room
  h::Call([&] {
    meal = dynamic_cast<CBook*>(ui::Kit::Get().Top())->meal();
    h::SaveScreen(BinaryDir() + "/book_demo_lunch.png");
  });
  h::Click(354, 499);  // 修改
  h::Type(U8(u8"王先生"));
  h::Key(VK_TAB);
  h::Type("6");
  h::Key(VK_TAB);
  h::Type("12:30");
  for (int i = 0; i < 4; ++i) h::Key(VK_TAB);
  h::Type(U8(u8"生日蛋糕"));
  h::Call([&] {
    nameTyped = EditText(CBookInput::kName);
    remarkTyped = EditText(CBookInput::kRemark);
    h::SaveScreen(BinaryDir() + "/book_demo_input.png");
  });
  h::Click(196 + 360, 136 + 250);  // OK
  h::Call([&] {
    auto* book = dynamic_cast<CBook*>(ui::Kit::Get().Top());
    lunchRow = book->key(book->RowOf(1)).caption;
    h::SaveScreen(BinaryDir() + "/book_demo_booked.png");
  });
  h::Click(69, 499);    // 退出: back to the menu
  h::Click(720, 530);  // the menu's exit
  menu.DoModal();

  EXPECT_EQ(firstSelected, 3);
  EXPECT_NE(selectedRow.find("李小姐"), std::string::npos) << GbkToUtf8(selectedRow);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(meal, 1);
  EXPECT_EQ(nameTyped, "王先生");
  EXPECT_EQ(remarkTyped, "生日蛋糕");
  EXPECT_NE(lunchRow.find("王先生"), std::string::npos) << GbkToUtf8(lunchRow);
  const std::string lunch = Day(today, 1);
  EXPECT_EQ(Column(lunch, "book_com")[0], "王先生");
  EXPECT_EQ(Column(lunch, "book_poll")[0], "6");
  EXPECT_EQ(Column(lunch, "remark")[0], "生日蛋糕");
  // The demo's lunch booking of 201 is still there.
  EXPECT_EQ(Column(lunch, "book_com")[12], "陈先生");
  EXPECT_EQ(menu_level.load(), 0);
}

}  // namespace
}  // namespace booktest
