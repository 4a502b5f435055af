// The main menu driven on the headless screen through the demo's keys: painting, the
// mouse, card swipes, the clock, the screen openers and the back-office launch.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "frontend/cashier/Cash.h"
#include "frontend/shell/NotInstalled.h"
#include "tests/frontend/shell/KUVDlgFixture.h"

namespace h = ui::headless;

namespace {

constexpr int kExitX = 720, kExitY = 530;  // inside the exit area

COLORREF SkinPixel(UINT id, int x, int y) {
  CBitmap bitmap;
  EXPECT_TRUE(bitmap.LoadBitmap(id)) << id;
  return ColorFromPixel(bitmap.Pixels().At(x, y));
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += (out.empty() ? "" : "|") + s;
  return out;
}

// The real screen openers (the table map aside, which has a screen of its own): what
// the operator sees of the screens and commands not installed yet.
class MenuWithoutMap : public CKUVDlg {
 public:
  int maps = 0;
  BOOL OpenTableMap() override {
    ++maps;
    menu_level = 0;
    menu_step = 0;
    return FALSE;
  }
};

using MainMenuScreenTest = MainMenuTest;

TEST_F(MainMenuScreenTest, PaintsTheDemoMenu) {
  RecordingMenu menu;
  h::Call([&] {
    ASSERT_EQ(menu.KeyCount(), 15);
    const CKUVDlg::MenuKey& k = menu.Key(1);
    // Key picture, background and exit key, each from its skin.
    EXPECT_EQ(h::Pixel(k.x0 + 2, k.y0 + 2), SkinPixel(CKUVDlg::kKey, 2, 2));
    EXPECT_EQ(h::Pixel(30, 300), SkinPixel(CKUVDlg::kBackground, 30, 300));
    EXPECT_EQ(h::Pixel(CKUVDlg::kExitLeft + 2, CKUVDlg::kExitTop + 2), SkinPixel(CKUVDlg::kExitKey, 2, 2));
    // The caption is drawn in white somewhere in the key.
    bool white = false;
    for (int y = k.y0; y <= k.y1 && !white; ++y)
      for (int x = k.x0; x <= k.x1 && !white; ++x) white = h::Pixel(x, y) == RGB(255, 255, 255);
    EXPECT_TRUE(white);
    // The window carries the program's icon.
    EXPECT_EQ(h::Icon().Width(), 32);
    EXPECT_EQ(h::Icon().Height(), 32);
    h::SaveScreen(BinaryDir() + "/main_menu_demo.png");
  });
  menu.DoModal();
  EXPECT_EQ(menu.Log(), "");
}

TEST_F(MainMenuScreenTest, CardSwipeThenDemoKeys) {
  RecordingMenu menu;
  // Cashier Liu: shift report and day close, but no voiding.
  SwipeCard("9000000002");
  ClickKey(menu, "消单");
  ClickKey(menu, "转更报表");
  ClickKey(menu, "清机");
  ClickKey(menu, "选择区域");
  std::string levels;
  h::Call([&] { levels = std::to_string(menu_level.load()) + "," + std::to_string(menu_step.load()); });
  h::Click(kExitX, kExitY);
  EXPECT_EQ(menu.DoModal(), IDOK);
  EXPECT_EQ(menu.Log(), "text:" + CKUVDlg::MissingRightText("removebill") + " shift dayclose area");
  EXPECT_EQ(levels, "0,0");
  EXPECT_EQ(oper.logged_in.load(), 1);
  EXPECT_EQ(user_no.Get(), "0000100002");
}

TEST_F(MainMenuScreenTest, KeysForEveryDemoLevel) {
  struct Row {
    const char* caption;
    const char* log;
  } rows[] = {
      {"餐台", "map@1,1"},           {"收银", "cash@4,1 map@1,1"}, {"订台", "booking@23,1"},
      {"打印监控", "monitor@8,1 map@1,1"}, {"后台管理", "office"},  {"清脚", "clearpay"},
      {"重印帐单", "reprint"},       {"暂停菜品", "pause"},       {"分层单", "floor"},
      {"选择班次", "period"},        {"切换单位", "shop"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    h::Use();
    // The manager holds every right; the shop change logs out, so swipe each time.
    RecordingMenu menu;
    SwipeCard("9000000001");
    ClickKey(menu, r.caption);
    menu.DoModal();
    EXPECT_EQ(menu.Log(), r.log);
  }
}

TEST_F(MainMenuScreenTest, PressAndRelease) {
  struct Case {
    const char* name;
    CPoint down, up;
    int result;          // DoModal's result
    const char* log;
  };
  RecordingMenu probe;
  const CPoint key = KeyCentre(probe, "餐台");
  const CPoint exitKey(kExitX, kExitY);
  const Case cases[] = {
      {"a key released on itself runs", key, key, -1, "map@1,1"},
      {"a key released elsewhere still runs", key, CPoint(400, 560), -1, "map@1,1"},
      {"a key released over the exit closes without running", key, exitKey, IDOK, ""},
      {"the exit released elsewhere does nothing", exitKey, CPoint(30, 30), -1, ""},
      {"the exit released on itself closes", exitKey, exitKey, IDOK, ""},
      {"outside every key nothing runs", CPoint(30, 30), key, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    RecordingMenu menu;
    h::MouseDown(c.down.x, c.down.y);
    h::MouseUp(c.up.x, c.up.y);
    COLORREF exitPixel = 0;
    h::Call([&] { exitPixel = h::Pixel(CKUVDlg::kExitLeft + 2, CKUVDlg::kExitTop + 2); });
    EXPECT_EQ(menu.DoModal(), c.result);
    EXPECT_EQ(menu.Log(), c.log);
    EXPECT_EQ(menu.pressed(), 0);
    if (c.result == -1) {
      // The exit key shows its normal picture again.
      EXPECT_EQ(exitPixel, SkinPixel(CKUVDlg::kExitKey, 2, 2));
    }
  }
}

TEST_F(MainMenuScreenTest, OverlappingKeysTheEarlierRecordWins) {
  images.system.Replace(TableBytes(Utf8(
      u8"soft_no:C:4,soft_namc:C:20,soft_name:C:20,soft_x0:N:4,soft_y0:N:4,soft_x1:N:4,soft_y1:N:4,"
      u8"soft_key:N:3,soft_level:N:3,soft_show:N:3,soft_hide:N:3,soft_memo:C:40,sys_func:N:3,sys_proc:N:3\n"
      u8"A,甲,A,100,100,203,167,0,0,0,0,,8,1\n"
      u8"B,乙,B,150,120,253,187,0,0,0,0,,4,1\n")));
  RecordingMenu menu;
  h::Click(180, 150);  // in both
  h::Click(230, 180);  // only in the second
  menu.DoModal();
  EXPECT_EQ(menu.Log(), "monitor@8,1 map@1,1 cash@4,1 map@1,1");
}

TEST_F(MainMenuScreenTest, StartCommandRunsBeforeTheMenuIsUsed) {
  menu_level = 1;
  menu_step = 1;
  RecordingMenu menu;
  menu.DoModal();
  EXPECT_EQ(menu.Log(), "map@1,1");
}

TEST_F(MainMenuScreenTest, CardSwipes) {
  images.staff.Replace(DemoTableBytes("work/staff.csv"));
  struct Case {
    const char* name;
    bool oldsys;
    std::function<void()> script;
    const char* user;  // "" nobody logged in
  };
  const Case cases[] = {
      {"a worker card", false, [] { SwipeCard("9000000003"); }, "0000100003"},
      {"an unknown card", false, [] { SwipeCard("1234567"); }, ""},
      {"Enter without a burst", false, [] { h::Key('9'); h::Key(VK_RETURN); }, ""},
      {"one start only: Enter does not log in", false,
       [] {
         h::Key(VK_OEM_1);
         for (char c : std::string("9000000003")) h::Key(static_cast<unsigned char>(c));
         h::Key(VK_RETURN);
       },
       ""},
      {"a stray Shift goes quiet before the swipe", false,
       [] {
         h::Key(VK_SHIFT);
         h::Key('1');
         h::Key('2');
         h::Advance(2100);
         SwipeCard("9000000003");
       },
       "0000100003"},
      {"Enter ends a stray capture", false,
       [] {
         h::Key(VK_SHIFT);
         h::Key('7');
         h::Key(VK_RETURN);
         SwipeCard("9000000004");
       },
       "0000100004"},
      {"only the first 30 keys count", false,
       [] { SwipeCard(std::string(25, 'A') + "9000000003"); }, ""},
      {"oldsys: the staff table", true, [] { SwipeCard("9000000002"); }, "0000100002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    RecordingMenu::GrantRights("-");
    user_no = "";
    feature.oldsys = c.oldsys ? 1 : 0;
    RecordingMenu menu;
    c.script();
    bool open = false;
    h::Key(VK_ESCAPE);  // never closes the menu
    h::Call([&] { open = ui::Kit::Get().IsOpen(&menu); });
    menu.DoModal();
    EXPECT_TRUE(open);
    EXPECT_EQ(oper.logged_in.load(), c.user[0] ? 1 : 0);
    if (c.user[0]) {
      EXPECT_EQ(user_no.Get(), c.user);
    }
    EXPECT_EQ(menu.burst_count(), 0);
    EXPECT_EQ(menu.Log(), "");
  }
  images.staff.Clear();
}

TEST_F(MainMenuScreenTest, ClockLineShowsTheFileErrorInsteadOfTheDate) {
  date_text = "2024.05.06";
  week_text = "星期一";
  std::vector<COLORREF> lines[2];
  for (int error : {0, 2}) {
    h::Use();
    RecordingMenu menu;
    h::Call([&] { LastErrorCode() = error; });
    h::Advance(1000);
    h::Call([&] {
      for (int x = 640; x < 800; ++x) lines[error ? 1 : 0].push_back(h::Pixel(x, 588));
      // The time is kept for the rest of the program.
      EXPECT_EQ(status_text.Get(), time_text.Get());
      EXPECT_FALSE(status_text.Get().empty());
    });
    menu.DoModal();
    LastErrorCode() = 0;
  }
  EXPECT_NE(lines[0], lines[1]);
  EXPECT_NE(std::count(lines[0].begin(), lines[0].end(), CKUVDlg::kClockBack), 0);
}

TEST_F(MainMenuScreenTest, NotInstalledScreensAndCommands) {
  struct Row {
    const char* caption;
    std::string prompts;
    int maps;
  } rows[] = {
      // Installed: the monitor opens without a prompt, and the map follows it.
      {"打印监控", "", 1},
      // Installed: this shop has no day logs yet, which the report says.
      {"转更报表", "bill_log.KUV\n文件没有找到!", 0},
      // Installed: they ask for the bill number.
      {"消单", "帐单编号", 0},
      {"清脚", "帐单编号", 0},
      {"重印帐单", "帐单编号", 0},
      // Installed: it asks for the dish number.
      {"暂停菜品", "食品编号", 0},
      // Installed: asked and answered, then the missing order log is named.
      {"分层单", "food_log.KUV\n文件没有找到!", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caption);
    h::Use();
    MenuWithoutMap menu;
    std::vector<std::string> seen;
    SwipeCard("9000000001");
    ClickKey(menu, r.caption);
    ReadPrompt(&seen);
    ReadPrompt(&seen);
    h::Click(kExitX, kExitY);
    menu.DoModal();
    // The second look finds no prompt when the command showed only one.
    if (!seen.empty() && seen.back().empty()) seen.pop_back();
    EXPECT_EQ(Joined(seen), r.prompts);
    EXPECT_EQ(menu.maps, r.maps);
  }
  // The second language.
  lang_flag = 1;
  EXPECT_EQ(NotInstalledText("收银台", "Cashier"), "Cashier\nThis function is not installed yet.");
}

TEST_F(MainMenuScreenTest, LogInPromptBeforeACommand) {
  shop_grp = "00001";
  struct Case {
    const char* name;
    const char* typed;  // at the log-in prompt; a prompt still open is left with Esc
    bool esc;
    std::string then;   // the prompt that follows the log-in
    int logged_in;
  };
  const Case cases[] = {
      {"the cashier logs in and the report follows", "0000212345", false, "bill_log.KUV\n文件没有找到!", 1},
      {"a waiter logs in but lacks the right", "0000422222", false, CKUVDlg::MissingRightText("ganger"), 1},
      {"left without a log-in: nothing runs", "00002", true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    RecordingMenu::GrantRights("-");
    MenuWithoutMap menu;
    std::vector<std::string> seen;
    ClickKey(menu, "转更报表");
    h::Call([&] { seen.push_back(PromptText()); });
    for (const char* k = c.typed; *k; ++k) h::Key(static_cast<unsigned char>(*k));
    if (c.esc) h::Key(VK_ESCAPE);
    ReadPrompt(&seen);
    h::Click(kExitX, kExitY);
    EXPECT_EQ(menu.DoModal(), IDOK);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "输入用名和密码.");
    EXPECT_EQ(seen[1], c.then);
    EXPECT_EQ(oper.logged_in.load(), c.logged_in);
  }
  shop_grp = "";
}

TEST_F(MainMenuScreenTest, BillViewAndOrderingConditions) {
  struct Case {
    const char* name;
    int level;
    int hold, handle;
    const char* rights;
    int cash_mode;
    const char* log;
    const char* prompt;  // the not-installed prompt seen first, or ""
  };
  const Case cases[] = {
      {"no room hold within 30 ms: the map", 2, 0, 5, "none", 0, "bill@2,1 map@1,1", ""},
      {"hold but no lock handle", 2, 1, -1, "none", 0, "bill@2,1 map@1,1", ""},
      // The bill view runs until the script ends it; the loop then stops.
      {"held: the bill view", 2, 1, 5, "none", 0, "bill@2,1", ""},
      {"nobody logged in in cash mode", 2, 1, 5, "-", 1, "bill@2,1 map@1,1", ""},
      {"nobody logged in, no cash mode", 2, 1, 5, "-", 0, "bill@2,1", ""},
      {"ordering without food_down", 3, 1, 5, "none", 1, "order@3,1 bill@2,1", ""},
      {"ordering without a hold", 3, 0, 5, "food_down", 1, "order@3,1 bill@2,1 map@1,1", ""},
      // The screen runs until the script ends; the menu then stops at its level.
      {"ordering", 3, 1, 5, "food_down", 1, "order@3,1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    menu_level = 0;
    menu_step = 0;
    std::string rights = c.rights;
    if (rights == "food_down") rights = "none";
    RecordingMenu::GrantRights(rights);
    if (std::string(c.rights) == "food_down") oper.food_down = 1;
    oper.cash_mode = c.cash_mode;
    hold_held = c.hold;
    room_lock_handle = c.handle;
    RecordingMenu menu;
    menu.real_bill_view = true;
    menu.real_ordering = true;
    std::string seen;
    h::Call([&] {
      menu_level = c.level;
      menu_step = 1;
      // Read by the first prompt's loop, or by the menu's when none opened.
      h::Call([&] { seen = PromptText(); });
      menu.RunMenuCommand();
    });
    menu.DoModal();
    EXPECT_EQ(menu.Log(), c.log);
    EXPECT_EQ(seen, c.prompt[0] ? NotInstalledText(c.prompt, "") : "");
    if (std::string(c.name) == "ordering") {
      EXPECT_EQ(oper.cash_mode.load(), 0);
    }
  }
}

TEST_F(MainMenuScreenTest, CashierNeedsAnOperatorWithACashierRight) {
  struct Case {
    const char* rights;
    const char* grants;  // at the log-in prompt
    const char* log;
    bool opens;  // the cashier screen comes up
  };
  const Case cases[] = {
      {"-", "", "cash login map@1,1", false},
      {"-", "finish", "cash login", true},
      {"none", "", "cash map@1,1", false},
      {"nocash", "", "cash", true},
      {"cash", "", "cash", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rights) + "/" + c.grants);
    h::Use();
    RecordingMenu::GrantRights(c.rights);
    RecordingMenu menu;
    menu.real_cashier = true;
    menu.login_grants = c.grants;
    std::vector<std::string> seen;
    h::Call([&] {
      menu_level = 4;
      menu_step = 1;
      // The cashier screen, if it opens, is on top first; Esc leaves it.
      h::Call([&] { seen.push_back(dynamic_cast<CCash*>(ui::Kit::Get().Top()) ? "cashier" : PromptText()); });
      h::Key(VK_ESCAPE);
      menu.RunMenuCommand();
    });
    menu.DoModal();
    const std::string log = menu.Log();
    EXPECT_EQ(log.substr(0, std::string(c.log).size()), c.log);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0] == "cashier", c.opens);
  }
}

class BackOfficeTest : public MainMenuTest {
 protected:
  TempDir program_;
};

TEST_F(BackOfficeTest, TheMenuWaitsForTheBackOfficeToEnd) {
  // The stand-in writes its mark only at its very end.
  const std::string bex = program_ / "bex";
  WriteTextFile(bex, "#!/bin/sh\nsleep 0.3\necho ended > \"$0.mark\"\n");
  ASSERT_EQ(::chmod(bex.c_str(), 0755), 0);
  program_dir = program_.path() + "/";
  RecordingMenu menu;
  menu.real_office = true;
  ClickKey(menu, "后台管理");
  std::string mark;
  std::string levels;
  h::Call([&] {
    mark = std::filesystem::exists(bex + ".mark") ? ReadTextFile(bex + ".mark") : "";
    levels = std::to_string(menu_level.load()) + "," + std::to_string(menu_step.load());
  });
  menu.DoModal();
  EXPECT_EQ(mark, "ended\n");
  EXPECT_EQ(levels, "0,0");
  EXPECT_EQ(menu.Log(), "office");
  EXPECT_EQ(menu.BackOfficePath(), bex);
}

TEST_F(BackOfficeTest, AMissingBackOfficeGivesAMessage) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no file
    int language;
    const char* message;
  };
  const Case cases[] = {
      {"missing", nullptr, 0, "后台程序不能启动:\n"},
      {"not executable", "#!/bin/sh\n", 0, "后台程序不能启动:\n"},
      {"missing, second language", nullptr, 1, "The back office cannot be started:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h::Use();
    TempDir folder;
    if (c.script) WriteTextFile(folder / "bex", c.script);
    program_dir = folder.path() + "/";
    lang_flag = c.language;
    RecordingMenu menu;
    menu.real_office = true;
    menu_level = 9;
    menu_step = 1;
    menu.RunMenuCommand();
    EXPECT_EQ(menu.Log(), std::string("office text:") + c.message + folder.path() + "/bex");
    EXPECT_EQ(menu_level.load(), 0);
    EXPECT_EQ(menu_step.load(), 0);
  }
}

}  // namespace
