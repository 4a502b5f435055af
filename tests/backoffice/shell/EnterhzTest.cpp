// The back office's text-entry dialog: its two painted buttons, Enter and Esc, and the
// text typed through the input method.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "backoffice/shell/Enterhz.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

namespace h = ui::headless;

std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The dialog is centred on the 800 by 600 screen.
constexpr int kLeft = (800 - 408) / 2, kTop = (600 - 328) / 2;
const CPoint kCancel(kLeft + 80, kTop + 280), kConfirm(kLeft + 280, kTop + 280);

class EnterhzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.UseScreen();
  }
  BexInstallation inst;
};

TEST_F(EnterhzTest, ButtonsEnterAndEsc) {
  struct Case {
    const char* name;
    std::function<void()> script;
    int result;  // DoModal's; -1: still open when the script ran out
    int confirmed;
    std::string text;
  } cases[] = {
      {"正确 with the text unchanged", [] { h::Click(kConfirm.x, kConfirm.y); }, IDOK, 1, "宫保"},
      {"取消 after typing",
       [] {
         h::Type(Utf8(u8"鸡丁"));
         h::Click(kCancel.x, kCancel.y);
       },
       IDOK, 0, "宫保鸡丁"},
      {"pressed on 正确, released on 取消: still open",
       [] {
         h::MouseDown(kConfirm.x, kConfirm.y);
         h::MouseUp(kCancel.x, kCancel.y);
       },
       -1, 0, "宫保"},
      {"released outside both: still open",
       [] {
         h::MouseDown(kCancel.x, kCancel.y);
         h::MouseUp(kLeft + 200, kTop + 50);
       },
       -1, 0, "宫保"},
      {"Enter ends unconfirmed, the text copied",
       [] {
         h::Type(Utf8(u8"鸡丁"));
         h::Key(VK_RETURN);
       },
       IDOK, 0, "宫保鸡丁"},
      {"Esc cancels", [] { h::Key(VK_ESCAPE); }, IDCANCEL, 0, "宫保"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    bex::CEnterhz dlg(nullptr);
    dlg.prompt = "食品名称";
    dlg.edit_text = "宫保";
    c.script();
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.confirmed, c.confirmed);
    EXPECT_EQ(dlg.edit_text, c.text);
  }
}

// Pictures: the dialog with a dish name typed, and 正确 held down.
TEST_F(EnterhzTest, Pictures) {
  const std::string typed = BinaryDir() + "/bex_enterhz_typed.png";
  const std::string held = BinaryDir() + "/bex_enterhz_held.png";
  bex::CEnterhz dlg(nullptr);
  dlg.prompt = "食品名称\n(最多二十个汉字)";
  h::Type(Utf8(u8"宫保鸡丁"));
  h::Call([&] { EXPECT_TRUE(h::SaveScreen(typed)); });
  COLORREF up = 0;
  h::Call([&] { up = h::Pixel(kConfirm.x, kConfirm.y - 15); });
  h::MouseDown(kConfirm.x, kConfirm.y);
  h::Call([&] {
    EXPECT_TRUE(h::SaveScreen(held));
    EXPECT_NE(h::Pixel(kConfirm.x, kConfirm.y - 15), up);
  });
  h::MouseUp(kConfirm.x, kConfirm.y);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.confirmed, 1);
  EXPECT_EQ(dlg.edit_text, "宫保鸡丁");
}

// A character GBK cannot hold is refused with a message naming it; the edit keeps its text.
TEST_F(EnterhzTest, ACharacterWithoutGbkIsRefusedWithAMessage) {
  const std::string png = BinaryDir() + "/bex_enterhz_refused.png";
  bex::CEnterhz dlg(nullptr);
  dlg.edit_text = "宫保";
  h::Type(Utf8(u8"鸡한"));
  h::Call([&] { EXPECT_TRUE(h::SaveScreen(png)); });
  h::Key(VK_RETURN);  // closes the message; the dialog stays
  h::Type(Utf8(u8"丁"));
  h::Click(kConfirm.x, kConfirm.y);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.confirmed, 1);
  EXPECT_EQ(dlg.edit_text, "宫保丁");
}

// The input method's composition shows in the edit but is not text until committed.
TEST_F(EnterhzTest, CompositionShownThenCommitted) {
  const std::string png = BinaryDir() + "/bex_enterhz_composing.png";
  bex::CEnterhz dlg(nullptr);
  dlg.edit_text = "宫保";
  std::string during;
  h::Compose(Utf8(u8"鸡丁"));
  h::Call([&] {
    EXPECT_TRUE(h::SaveScreen(png));
    during = dlg.GetDlgItem(bex::CEnterhz::IDC_TEXT)->GetWindowText();
  });
  h::Type(Utf8(u8"鸡丁"));
  h::Click(kConfirm.x, kConfirm.y);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(during, "宫保");
  EXPECT_EQ(dlg.edit_text, "宫保鸡丁");
}

// The input method is on in the edit and is told where the caret stands as it moves.
TEST_F(EnterhzTest, TheInputMethodFollowsTheCaret) {
  bex::CEnterhz dlg(nullptr);
  CRect before, after;
  bool on = false;
  h::Call([&] {
    on = h::TextInputOn();
    before = h::TextInputRect();
  });
  h::Type(Utf8(u8"宫保鸡丁"));
  h::Call([&] { after = h::TextInputRect(); });
  h::Key(VK_ESCAPE);
  dlg.DoModal();
  EXPECT_TRUE(on);
  // Inside the edit (14, 122; 380 by 102 within the dialog), at its first line.
  const CRect edit(kLeft + 14, kTop + 122, kLeft + 14 + 380, kTop + 122 + 102);
  EXPECT_TRUE(edit.PtInRect(before.TopLeft())) << before.left << "," << before.top;
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.left - before.left, 4 * 24) << "four characters of the 24-pixel font further";
}

// Code entry without an input method, as an input script drives it: F2, four digits of a
// 区位 code, F2 again to leave.
TEST_F(EnterhzTest, CodeEntryThroughKeys) {
  struct Case {
    const char* name;
    const char* script;  // a refusal's message is closed by Enter
    std::string text;
  } cases[] = {
      {"1601 gives 啊", "key F2\nkeys 1601\nkey F2\n", "宫啊"},
      {"two in a row, the keypad's digits too", "key F2\nkeys 1601\nkey Keypad 1\nkey Keypad 6\nkeys 02\n",
       "宫啊阿"},
      {"a code outside the table is refused", "key F2\nkeys 1001\nkey Return\nkeys 9501\nkey Return\nkey F2\n",
       "宫"},
      {"Backspace takes back a digit", "key F2\nkeys 169\nkey Backspace\nkeys 01\n", "宫啊"},
      {"leaving drops the digits and typing is text again", "key F2\nkeys 16\nkey F2\ntype 12\n", "宫12"},
      {"typed digits' text is not typed twice in code entry", "key F2\nkeys 16\ntype 16\nkeys 01\n",
       "宫啊"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    const std::string path = BinaryDir() + "/enterhz_code.txt";
    std::ofstream(path) << c.script;
    std::string error;
    ASSERT_TRUE(h::QueueScriptFile(path, &error)) << error;
    bex::CEnterhz dlg(nullptr);
    dlg.edit_text = "宫";
    h::Click(kConfirm.x, kConfirm.y);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Only the click on 正确 ended it: each refusal's Enter closed its message.
    EXPECT_EQ(dlg.confirmed, 1);
    EXPECT_EQ(dlg.edit_text, c.text);
  }
}

}  // namespace
