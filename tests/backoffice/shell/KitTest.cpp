// The back office's window kit: soft keys from showbex.kuv, the skins, and the main
// window drawn from them.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "backoffice/app/BexDlg.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Wnd.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tools/skins/Skins.h"

namespace {

using bex::state;

// A record: code, level, function, action, first and second caption, memo.
std::vector<std::string> Key(const std::string& code, int level, int func, int action, const std::string& namc = "",
                             const std::string& name = "", const std::string& memo = "") {
  // Every record gets the same rectangle (10,20)-(89,58), key 7, show skin 1 and hide skin 2, so
  // the cases differ only in code, captions, level, memo and the two trailing fields; a point such
  // as (15,25) lies inside any key loaded from it.
  return {code, namc, name, "10", "20", "89", "58", "7", std::to_string(level), "1", "2", memo,
          std::to_string(func), std::to_string(action)};
}

// Each case builds its own layout table, picks a language, drives the loads through run and reads
// the slots back in check.
TEST(BexKit, SoftKeys) {
  struct Case {
    const char* name;
    std::function<void(DbfImage&)> layout;
    int lang_no;
    std::function<void(bex::CProc&)> run;
    std::function<void(const bex::CProc&)> check;
  } cases[] = {
      {"120 records of one page load the first 100",
       [](DbfImage& t) {
         for (int i = 0; i < 120; ++i) t.Add(Key("K" + std::to_string(i), 5, 1, 1));
       },
       0, [](bex::CProc& p) { p.LoadSoftKeys(5); },
       [](const bex::CProc& p) {
         EXPECT_EQ(p.window_level, 5);
         // Codes come back padded to four characters, so "K0" reads "K0  " and "K99" reads "K99 ".
         EXPECT_EQ(p.slots[0].code, "K0  ");
         EXPECT_EQ(p.slots[99].code, "K99 ");
         // Slot 100 is where the second group begins, so the 20 records past slot 99 are left out
         // rather than spilling into it.
         EXPECT_EQ(p.slots[100].code, "");
       }},
      {"sys_func 0 with sys_proc 0 never loads",
       [](DbfImage& t) {
         // Only a record with both trailing fields at 0 is skipped; either one nonzero is enough
         // to load it.
         t.Add(Key("NONE", 5, 0, 0));
         t.Add(Key("FUNC", 5, 1, 0));
         t.Add(Key("PROC", 5, 0, 1));
       },
       0, [](bex::CProc& p) { p.LoadSoftKeys(5); },
       [](const bex::CProc& p) {
         EXPECT_EQ(p.slots[0].code, "FUNC");
         EXPECT_EQ(p.slots[1].code, "PROC");
         EXPECT_EQ(p.slots[2].code, "");
       }},
      {"the second group (150) on page 50 takes level 50",
       [](DbfImage& t) {
         t.Add(Key("PAGE", 50, 1, 1));
         t.Add(Key("PNL1", 150, 1, 1));
         t.Add(Key("PNL2", 150, 0, 2));
       },
       0,
       [](bex::CProc& p) {
         // The page goes into slots 0 up and the second group into slots 100 up; each group slot
         // takes the page's level, 50, not its own 150.
         p.LoadSoftKeys(50);
         p.LoadSecondSoftKeys(150);
       },
       [](const bex::CProc& p) {
         EXPECT_EQ(p.window_level, 50);
         EXPECT_EQ(p.slots[0].code, "PAGE");
         EXPECT_EQ(p.slots[100].code, "PNL1");
         EXPECT_EQ(p.slots[100].page, 50);
         EXPECT_EQ(p.slots[101].page, 50);
         // PNL2 loads with a zero function because its action is 2, which leaves slot 102 as the
         // first empty one.
         EXPECT_EQ(p.slots[102].code, "");
         // The panels are hit as part of the page.
         EXPECT_EQ(p.SlotAt(CPoint(15, 25)), 0);
       }},
      {"LoadSoftKeys (0) reloads the current page",
       [](DbfImage& t) {
         t.Add(Key("ONE ", 1, 1, 1));
         t.Add(Key("SIX ", 6, 1, 1));
       },
       0,
       [](bex::CProc& p) {
         p.LoadSoftKeys(6);
         p.slots[0].code = "gone";
         // Level 0 reloads the level already held, so the edited code is read again from the
         // layout and window_level stays 6.
         p.LoadSoftKeys(0);
       },
       [](const bex::CProc& p) {
         EXPECT_EQ(p.window_level, 6);
         EXPECT_EQ(p.slots[0].code, "SIX ");
       }},
      {"the second language: an empty soft_name gives an empty caption",
       [](DbfImage& t) {
         t.Add(Key("A   ", 2, 1, 1, "甲", "Alpha"));
         t.Add(Key("B   ", 2, 1, 1, "乙", ""));
       },
       1, [](bex::CProc& p) { p.LoadSoftKeys(2); },
       [](const bex::CProc& p) {
         // Language 1 reads the second caption field; an empty one stays empty instead of falling
         // back to the first caption.
         EXPECT_EQ(p.slots[0].caption, "Alpha");
         EXPECT_EQ(p.slots[1].caption, "");
       }},
      {"slots left over are emptied, their memo kept",
       [](DbfImage& t) {
         t.Add(Key("A   ", 3, 1, 1, "甲", "", "m1"));
         t.Add(Key("B   ", 3, 1, 1, "乙", "", "m2"));
         t.Add(Key("C   ", 4, 1, 1, "丙", "", "m3"));
       },
       0,
       [](bex::CProc& p) {
         p.LoadSoftKeys(3);
         // Page 4 has one record, so slot 1 is cleared: code, caption and rectangle are emptied,
         // while the memo from page 3 stays.
         p.LoadSoftKeys(4);
       },
       [](const bex::CProc& p) {
         EXPECT_EQ(p.slots[0].code, "C   ");
         EXPECT_EQ(p.slots[0].memo, "m3");
         EXPECT_EQ(p.slots[1].code, "");
         EXPECT_EQ(p.slots[1].caption, "");
         EXPECT_EQ(p.slots[1].right, 0);
         EXPECT_EQ(p.slots[1].memo, "m2");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset and a fresh table for each case keep one case's slots and language out of the
    // next.
    bex::ResetState();
    DbfImage t = LayoutTable();
    c.layout(t);
    state().images.showbex.Replace(t.Bytes());
    state().lang_no = c.lang_no;
    bex::CProc proc;
    c.run(proc);
    c.check(proc);
  }
}

TEST(BexKit, SkinsAndSlotsOutOfRange) {
  BexInstallation inst;
  inst.UseScreen();
  bex::CProc proc;
  proc.LoadSkinBitmaps();
  struct Size {
    int first, last, w, h;
  } sizes[] = {{0, 0, 800, 600},    {1, 6, 80, 39},     {7, 8, 40, 39},     {9, 9, 175, 39},  {10, 19, 100, 39},
               {20, 29, 131, 39}, {30, 39, 175, 39}, {40, 50, 40, 39}, {51, 55, 700, 60}};
  // With slot n drawn from bitmap 131 + n, slot 55 is bitmap 186, the last row of both tables.
  for (const Size& s : sizes)
    for (int slot = s.first; slot <= s.last; ++slot) {
      SCOPED_TRACE(slot);
      const CBitmap* b = proc.skins.Get(slot);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetSize().cx, s.w);
      EXPECT_EQ(b->GetSize().cy, s.h);
    }
  // The generator's table holds the same numbers (slot n is bitmap 131 + n).
  std::map<UINT, std::pair<int, int>> table;
  for (const SkinSpec& s : SkinTable())
    if (std::string(s.program) == "bex") table[s.id] = {s.width, s.height};
  EXPECT_EQ(table.size(), 58u);  // 128, 129, 130 and 132-186
  // 408 by 328 is the same size as the prompt area the frame test samples, (196,136)-(604,464).
  EXPECT_EQ(table[130], std::make_pair(408, 328));
  EXPECT_EQ(table[186], std::make_pair(700, 60));

  // Skin slots from layout data outside 0-55, or never loaded, draw nothing.
  CBitmap target;
  // A 100 by 100 bitmap selected into a memory DC gives the draw calls a real surface.
  target.CreateBitmap(100, 100);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&target);
  // Each value lies outside 0-55; DrawSkin must refuse it, and DrawSlot with that skin as show and
  // hide must return without drawing.
  for (int skin : {-1, 56, 60, 61, 999}) {
    SCOPED_TRACE(skin);
    EXPECT_FALSE(proc.DrawSkin(&dc, skin, 0, 0, 10, 10));
    proc.slots[0].show = skin;
    proc.slots[0].hide = skin;
    proc.DrawSlot(&dc, 0, false, 3);
    proc.DrawSlot(&dc, 0, true, 99);
  }
  // 55 is the last valid skin, so the same call succeeds.
  EXPECT_TRUE(proc.DrawSkin(&dc, 55, 0, 0, 10, 10));
}

TEST(BexMainWindow, PictureAndEsc) {
  BexInstallation inst("station = 1\n");
  bex::CBexApp app;
  inst.Start(app);
  // A nonzero code here would mean the installation failed to start, and every later picture would
  // be meaningless.
  ASSERT_EQ(LastErrorCode(), 0);
  inst.UseScreen();
  const std::string png = BinaryDir() + "/bex_main.png";
  bex::CBexDlg dlg;
  // The login opens on the first tick; the system user logs in by keypad.
  ui::headless::Advance(1100);
  for (char c : std::string("0000147193")) ui::headless::Key(static_cast<UINT>(c));
  ui::headless::Advance(1000);
  ui::headless::Call([png] { EXPECT_TRUE(ui::headless::SaveScreen(png)); });
  // A press on 菜谱管理 shows the pressed look; the release brings the page back.
  COLORREF up = 0;
  ui::headless::Call([&] { up = ui::headless::Pixel(175, 180); });
  // The press lands on the first page's key, and (175,180) is sampled inside that key's drawing.
  ui::headless::MouseDown(200, 160);
  ui::headless::Call([&] { EXPECT_NE(ui::headless::Pixel(175, 180), up); });
  // The release opens the menu screen; Esc brings the page back.
  ui::headless::MouseUp(200, 160);
  // Level 11 is the menu screen's first page, the same level CFoodcard opens at.
  ui::headless::Call([&] { EXPECT_EQ(state().menu_level, 11); });
  ui::headless::Key(VK_ESCAPE);
  ui::headless::Call([&] {
    // Closing the screen puts the main page back at level 0, with the key's picture unpressed
    // again.
    EXPECT_EQ(state().menu_level, 0);
    EXPECT_EQ(ui::headless::Pixel(175, 180), up);
  });
  // Enter and '5' reach the main page without opening anything, so the last Esc closes the main
  // window with IDCANCEL.
  ui::headless::Key(VK_RETURN);
  ui::headless::Key('5');
  ui::headless::Key(VK_ESCAPE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(state().menu_level, 0);
  // The main window stays on its own first page, whose slots 0 and 6 hold the captions checked
  // below.
  EXPECT_EQ(dlg.proc.window_level, 1);
  EXPECT_EQ(dlg.proc.slots[0].caption, "菜谱管理");
  EXPECT_EQ(dlg.proc.slots[6].caption, "报表");
}

}  // namespace
