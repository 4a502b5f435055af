// CLogin on the headless screen: every prompt mode driven by clicks and keys through
// the demo pages, card bursts on the virtual clock, and a picture of each page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/shell/Login.h"
#include "platform/ui/Headless.h"
#include "storage/MemDbf.h"
#include "tests/frontend/shell/LoginCases.h"
#include "tests/support/SkinnedScreenTest.h"
#include "tools/kuvtab/KuvTable.h"

namespace h = ui::headless;

namespace {

// The dialog is centred on the 800 x 600 headless screen, and these offsets turn page coordinates
// into screen coordinates for clicks and pixel reads.
constexpr int kLeft = (800 - CLogin::kWidth) / 2;
constexpr int kTop = (600 - CLogin::kHeight) / 2;

// Puts a prompt page made from CSV in place of the demo pages.
void UsePage(const std::string& csv) {
  // The CSV is encoded as a KUV table with a fixed date, and it replaces the showmsg image that
  // every page is loaded from. Because ASSERT only leaves this helper, callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  kuvtab::Table table;
  std::string error, bytes;
  ASSERT_TRUE(kuvtab::TableFromCsv(csv, &table, &error)) << error;
  ASSERT_TRUE(kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error)) << error;
  images.showmsg.Replace(bytes);
}

class LoginDialogTest : public SkinnedScreenTest {
 protected:
  // Each test starts from the demo pages and the default hooks, with the globals the dialog reads
  // reset.
  void SetUp() override {
    UseSkinnedScreen();
    images.showmsg.Replace(DemoShowmsgBytes());
    prompt_hooks() = DefaultPromptHooks();
    // A short idle limit keeps the idle test's virtual waits small.
    prompt_hooks().idle_limit = [] { return 5; };
    // The login hook records the user and the card flag. It accepts user 00001 with password
    // 12345, or a card login for 8800123, and it returns 0 on success and 1 on refusal.
    prompt_hooks().worker_login = [this](CProc&, const std::string& u, const std::string& p, bool card) {
      lastUser = u;
      lastCard = card;
      loggedIn = (u == "00001" && p == "12345") || (card && u == "8800123");
      return loggedIn ? 0 : 1;
    };
    prompt_hooks().logged_in = [this] { return loggedIn; };
    feature.faster = 0;
    area_list = "";
  }
  void TearDown() override {
    prompt_hooks() = DefaultPromptHooks();
    images.showmsg.Clear();
    area_list = "";
  }

  // The page as the dialog will load it, for the keys' places.
  static void LoadLike(CLoginCore& page, const CLogin& dlg) {
    page.prompt_mode = dlg.prompt_mode;
    page.message_fill = dlg.message_fill;
    CMemDbf cursor;
    cursor.Attach(&images.showmsg);
    page.LoadPage(cursor);
  }

  // Only keys with an action of 2 or more are clickable targets, and the first match is clicked at
  // the centre of its rectangle. When no key matches, the failure is recorded and the script goes
  // on.
  static void QueueClick(const CLoginCore& page, int keyCode) {
    for (int i = 0; i < page.key_count; ++i) {
      const SoftKey& k = page.keys[i];
      if (k.key == keyCode && k.action >= 2) {
        h::Click(kLeft + (k.left + k.right) / 2, kTop + (k.top + k.bottom) / 2);
        return;
      }
    }
    ADD_FAILURE() << "page " << page.prompt_mode << " has no key sending " << keyCode;
  }

  // Script tokens are split on the script's separators. "c:X" clicks the key sending character X
  // and "c#N" the key sending code N. "k:text" types each character and "k#N" sends one key code.
  // "enter" and "esc" press those keys, and "tick" and "sec" move the virtual clock by 16 ms and
  // 1000 ms.
  static void Queue(const CLoginCore& page, const std::string& script) {
    for (const std::string& t : SplitScript(script)) {
      // rfind with a start of 0 only matches at the front, so it works as a prefix test.
      if (t.rfind("c:", 0) == 0) {
        QueueClick(page, static_cast<unsigned char>(t[2]));
      } else if (t.rfind("c#", 0) == 0) {
        QueueClick(page, std::stoi(t.substr(2)));
      } else if (t.rfind("k:", 0) == 0) {
        for (char ch : t.substr(2)) h::Key(static_cast<unsigned char>(ch));
      } else if (t.rfind("k#", 0) == 0) {
        h::Key(std::stoi(t.substr(2)));
      } else if (t == "enter") {
        h::Key(VK_RETURN);
      } else if (t == "esc") {
        h::Key(VK_ESCAPE);
      } else if (t == "tick") {
        h::Advance(16);
      } else if (t == "sec") {
        h::Advance(1000);
      } else {
        ADD_FAILURE() << "bad token " << t;
      }
    }
  }

  // These record the last call to the login hook and its outcome, for the card tests to check.
  std::string lastUser;
  bool lastCard = false;
  bool loggedIn = false;
};

// For each case the input is queued first. DoModal then runs the dialog over that queue until it
// closes or the queue runs out.
TEST_F(LoginDialogTest, EveryModeThroughTheDemoPages) {
  for (const PromptCase& c : PromptCases()) {
    SCOPED_TRACE(c.name);
    h::Use();
    CLogin dlg;
    SetUpPrompt(dlg, c);
    CLoginCore page;
    LoadLike(page, dlg);
    Queue(page, c.script);
    dlg.DoModal();
    ExpectOutcome(dlg, c);
  }
}

// The card burst is typed as single keys. The check queued after it runs before Enter, proving
// that the burst alone has not logged in yet.
TEST_F(LoginDialogTest, ReaderLogsInAtEnter) {
  CLogin dlg;
  dlg.prompt_mode = 3;
  CLoginCore page;
  LoadLike(page, dlg);
  Queue(page, "k#186 k:8800123 k#16 k#191");
  h::Call([&] { EXPECT_EQ(lastUser, ""); });
  Queue(page, "enter");
  dlg.DoModal();
  EXPECT_TRUE(dlg.closed);
  EXPECT_EQ(lastUser, "8800123");
  EXPECT_TRUE(lastCard);
}

// With no Enter, 100 ms of virtual time after the burst is enough for the dialog to treat it as a
// finished card read and log in.
TEST_F(LoginDialogTest, ReaderWithoutEnterLogsInAfterTheBurstTime) {
  CLogin dlg;
  dlg.prompt_mode = 3;
  CLoginCore page;
  LoadLike(page, dlg);
  Queue(page, "k#186 k:8800123 k#16 k#191");
  h::Advance(100);
  dlg.DoModal();
  EXPECT_TRUE(dlg.closed);
  EXPECT_EQ(lastUser, "8800123");
}

// Shift is held down around 'A', so the capital must survive into the entry. The input limit of 4
// pads the result with spaces, giving "A7  ".
TEST_F(LoginDialogTest, CapitalTypedOnTheKeyboardIsKept) {
  CLogin dlg;
  dlg.prompt_mode = 19;
  dlg.input_limit = 4;
  CLoginCore page;
  LoadLike(page, dlg);
  h::KeyDown(VK_SHIFT);
  h::Key('A');
  h::KeyUp(VK_SHIFT);
  h::Advance(200);
  Queue(page, "k:7 enter");
  dlg.DoModal();
  EXPECT_TRUE(dlg.closed);
  EXPECT_EQ(dlg.typed_text, "A7  ");
}

// The first 4500 ms stay under the limit. The click then restarts the count, so the prompt is
// still open 5500 ms after it and closes within the next second.
TEST_F(LoginDialogTest, IdleTimeOutClosesAsEsc) {
  CLogin dlg;
  dlg.prompt_mode = 9;
  CLoginCore page;
  LoadLike(page, dlg);
  h::Advance(4500);
  Queue(page, "c:5");  // activity restarts the idle count
  h::Advance(5500);
  h::Call([&] { EXPECT_FALSE(dlg.closed); });
  h::Advance(1000);
  dlg.DoModal();
  EXPECT_TRUE(dlg.closed);
  // An idle close returns the same amount as Esc.
  EXPECT_EQ(dlg.amount_result, -1);
}

// F1 moves the fill text into message_text and redraws the message key's rectangle, so the pixels
// of that rectangle are compared before and after.
TEST_F(LoginDialogTest, HelpKeyShowsTheFillInTheMessageArea) {
  CLogin dlg;
  dlg.prompt_mode = 10;
  dlg.input_limit = 20;
  dlg.message_fill = "最大值为20!";
  CLoginCore page;
  LoadLike(page, dlg);
  ASSERT_NE(page.mess_index, CLoginCore::kNone);
  const SoftKey m = page.keys[page.mess_index];
  auto area = [&] {
    std::string pixels;
    for (int y = m.top; y <= m.bottom; ++y)
      for (int x = m.left; x <= m.right; ++x) pixels += std::to_string(h::Pixel(kLeft + x, kTop + y)) + ",";
    return pixels;
  };
  std::string before, after;
  h::Call([&] { before = area(); });
  h::Key(VK_F1);
  h::Call([&] {
    EXPECT_EQ(dlg.message_text, "最大值为20!");
    after = area();
  });
  dlg.DoModal();
  // The pixel check runs only when a font is available, since text drawing changes the area only
  // then.
  if (ui::FontAvailable()) {
    EXPECT_NE(before, after) << "the hint is drawn over the message area";
  }
}

// The sampled point is 3 pixels inside the OK key's corner, so it is covered by the key picture in
// both its normal and pressed states.
TEST_F(LoginDialogTest, PressedKeyShowsItsPressedPicture) {
  CLogin dlg;
  dlg.prompt_mode = 91;
  dlg.message_text = "打开文件失败!";
  CLoginCore page;
  LoadLike(page, dlg);
  const SoftKey* ok = nullptr;
  for (int i = 0; i < page.key_count; ++i)
    if (page.keys[i].key == 13) ok = &page.keys[i];
  ASSERT_NE(ok, nullptr);
  int x = kLeft + ok->left + 3, y = kTop + ok->top + 3;
  COLORREF normal = 0, pressedLook = 0;
  h::Call([&] { normal = h::Pixel(x, y); });
  h::MouseDown(x, y);
  h::Call([&] { pressedLook = h::Pixel(x, y); });
  h::MouseUp(x, y);
  dlg.DoModal();
  // The pressed picture must differ from the normal one at that point, and releasing the mouse on
  // OK still closes the dialog with result 1.
  EXPECT_NE(normal, pressedLook);
  EXPECT_TRUE(dlg.closed);
  EXPECT_EQ(dlg.result_code, 1);
}

// The OK row names show slot 10 and hide slot -5, and the Esc row names 999 and 12. The test
// expects OK's area to match the bare panel, yet a click there still closes with result 1.
TEST_F(LoginDialogTest, SkinSlotsOutsideTheArrayDrawNothing) {
  // A page naming slots 10 and -5: drawn without them, and still usable.
  std::string csv = "soft_no:C:4,soft_namc:C:20,soft_name:C:20,soft_x0:N:4,soft_y0:N:4,soft_x1:N:4,"
                    "soft_y1:N:4,soft_key:N:3,soft_level:N:3,soft_show:N:3,soft_hide:N:3,soft_memo:C:40,"
                    "sys_func:N:3,sys_proc:N:3\n"
                    "BACK,,,0,0,407,327,0,91,0,0,,0,1\n"
                    "ENTR,OK,OK,10,10,99,49,13,91,10,-5,,0,2\n"
                    "ESC ,Esc,Esc,110,10,199,49,27,91,999,12,,0,2\n";
  // UsePage asserts inside a void helper, and this wrapper stops the test when the page could not
  // be built.
  ASSERT_NO_FATAL_FAILURE(UsePage(csv));
  CLogin dlg;
  dlg.prompt_mode = 91;
  COLORREF panel = 0, key = 0;
  // (300, 12) lies outside every key and (12, 12) inside the OK key (10..99, 10..49), so equal
  // pixels mean no picture was drawn on the key.
  h::Call([&] {
    panel = h::Pixel(kLeft + 300, kTop + 12);
    key = h::Pixel(kLeft + 12, kTop + 12);
  });
  h::MouseDown(kLeft + 12, kTop + 12);
  h::MouseUp(kLeft + 12, kTop + 12);
  dlg.DoModal();
  EXPECT_EQ(key, panel);
  EXPECT_TRUE(dlg.closed);
  EXPECT_EQ(dlg.result_code, 1);
}

// The MESS row has -1 for both picture slots, so the test checks that clearing the message
// repaints the bare panel there.
TEST_F(LoginDialogTest, MessageAreaWithoutAPictureIsClearedFromThePanel) {
  std::string csv = "soft_no:C:4,soft_namc:C:20,soft_name:C:20,soft_x0:N:4,soft_y0:N:4,soft_x1:N:4,soft_y1:N:4,"
                    "soft_key:N:3,soft_level:N:3,soft_show:N:3,soft_hide:N:3,soft_memo:C:40,sys_func:N:3,sys_proc:N:3\n"
                    "BACK,,,0,0,407,327,0,10,0,0,,0,1\n"
                    "MESS,,,14,48,393,104,0,10,-1,-1,,0,1\n"
                    "ENTR,OK,OK,216,288,390,326,13,10,8,4,,0,2\n";
  ASSERT_NO_FATAL_FAILURE(UsePage(csv));
  CLogin dlg;
  dlg.prompt_mode = 10;
  dlg.input_limit = 99;
  auto area = [] {
    const auto& screen = h::Screen();
    std::vector<std::uint32_t> pixels;
    for (int y = 48; y <= 104; ++y)
      for (int x = 14; x <= 393; ++x)
        pixels.push_back(screen.At(kLeft + x, kTop + y));
    return pixels;
  };
  std::vector<std::uint32_t> before, typed, cleared;
  h::Call([&] { before = area(); });
  // Typing a digit shows the entry in the message area, and backspace then empties it again.
  h::Key('8');
  h::Call([&] { typed = area(); });
  h::Key(VK_BACK);  // empties the entry, and with it the message
  h::Call([&] { cleared = area(); });
  h::Key(VK_ESCAPE);
  dlg.DoModal();
  if (ui::FontAvailable()) {
    EXPECT_NE(typed, before);
  }
  // This check runs even without a font, because the cleared area must match the untouched panel
  // exactly.
  EXPECT_EQ(cleared, before) << "the old entry shows through";
}

// One picture of every page, filled as its callers fill it, in the build folder.
TEST_F(LoginDialogTest, PicturesOfEveryPage) {
  // Each page pairs a mode with the message text and fill its callers pass, plus a script that
  // puts it in a typical state without closing it.
  struct Page {
    int mode;
    const char* message;
    std::string kv;
    const char* keys;
  };
  const std::string list = "|01|退菜|02|赠送|03|客人不要|04|上错菜|05|质量问题|";
  const Page pages[] = {
      {1, "", "|ROOM|:101|RMNM|:牡丹厅|STIN|:02|STNM|:收银台|URNM|:张三|STEL|:订餐|", ""},
      {3, "", "输入用名和密码.", "k:0000112"},
      {4, "", "输入客人数.", "k#106"},
      {5, "", "  123.45", "k:80"},
      {6, "", "|ROOM|:101|RMNM|:牡丹厅|BILL|:00012|CHER|:李四|TIME|:12:30:05|BAMT|:123.40|PAMT|:150.00|ZAMT|:26.60|", ""},
      {7, "", "|ROOM|:101|RMNM|:牡丹厅|FAMT|:123.45|SAMT|:12.35|DAMT|:5.00|ZAMT|:130.80|", ""},
      {8, "", "|FDNO|:1001|FDNM|:宫保鸡丁|FDST|:食品已暂停!|", ""},
      {9, "输入价格:", "", "k:19 k#190 k:9"},
      {10, "", "最大值为20!", "k:12"},
      {11, "选择原因", list, ""},
      {12, "请刷会员卡!", "请刷会员卡!", ""},
      {13, "", "|MENO|会员号:M001|金卡|MEMT|类别:贵宾| |MSTU|状态:正常|8800123|MTEL|电话:88886666| |"
               "MMOK|使用| |MDIS|九折|01|MAMT|会费余额:500.00| |MSUM|累计消费:1200.00| |MOUT| | |MCUR| | |", ""},
      {14, "信用卡", "", "k:6222"},
      {15, "印机错误!", "|PCOM|端口:COM1|", ""},
      {16, "帐单编号", "", "k:12"},
      {17, "", "|FDNO|:1001|FDNM|:宫保鸡丁|STOP|暂停供应|FDST|:食品在热售!|", ""},
      {18, "", "", ""},
      {19, "房台编号", "", "k:A1"},
      {20, "选择区域", "|01|大厅|02|包房|03|雅座|04|外卖|", "c:2"},
      {21, "交班", "|CASH|现金:1234.50|CASH|信用卡:300.00|CASH|挂帐:88.00|CASH|合计:1622.50|", ""},
      {22, "选择付款方式", ListOf(14), "c#34"},
      {24, "", "|ISOK|是|ISNO|否|MSGI|清机提示|MES1| |MES2|是否现在清机? |", ""},
      {25, "", "|BAMT|帐单金额:123.40|", ""},
      {26, "", "", ""},
      {91, "房间编号:101\n房间名称:牡丹厅\n结帐单号:00012!", "", ""},
  };
  // The pictures go to a folder under the build directory, created if it is missing.
  std::string folder = BinaryDir() + "/prompt-pages";
  std::filesystem::create_directories(folder);
  for (const Page& p : pages) {
    SCOPED_TRACE(p.mode);
    h::Use();
    area_list = "";
    CLogin dlg;
    dlg.prompt_mode = p.mode;
    // Only modes 19, 16 and 10 get an input limit here (4, 5 and 20). Every other mode gets 0.
    dlg.input_limit = p.mode == 19 ? 4 : p.mode == 16 ? 5 : p.mode == 10 ? 20 : 0;
    dlg.message_text = p.message;
    dlg.message_fill = p.kv;
    CLoginCore page;
    LoadLike(page, dlg);
    Queue(page, p.keys);
    char name[64];
    // The mode is zero-padded to two digits, so mode 4 is saved as "mode-04.png".
    std::snprintf(name, sizeof name, "/mode-%02d.png", p.mode);
    std::string path = folder + name;
    bool saved = false;
    COLORREF corner = 0;
    // The screenshot and the corner pixel are taken while the dialog is still open, after the
    // queued script has run.
    h::Call([&] {
      saved = h::SaveScreen(path);
      corner = h::Pixel(kLeft + 2, kTop + 2);
    });
    dlg.DoModal();
    // None of the scripts closes its page, so each dialog must still be open when DoModal returns.
    EXPECT_FALSE(dlg.closed);
    EXPECT_TRUE(saved) << path;
    EXPECT_TRUE(std::filesystem::exists(path));
    // A corner equal to that plain grey would mean the panel picture was never painted.
    EXPECT_NE(corner, RGB(212, 208, 200)) << "the panel is painted";
  }
}

}  // namespace
