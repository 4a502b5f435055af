// Soft keys: which records make a page, pressing, skins, and where a key leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/screen/SoftKeys.h"
#include "platform/ui/Headless.h"
#include "storage/MemDbf.h"
#include "tests/support/DbfImage.h"
#include "tests/support/TempDir.h"

namespace {

// Builds a table image with the fourteen columns a soft-key record is read from; the values R
// returns must follow this column order.
DbfImage Layout() {
  return DbfImage({{"SOFT_NO", 'C', 4}, {"SOFT_NAMC", 'C', 20}, {"SOFT_NAME", 'C', 20},
                   {"SOFT_X0", 'N', 4}, {"SOFT_Y0", 'N', 4}, {"SOFT_X1", 'N', 4}, {"SOFT_Y1", 'N', 4},
                   {"SOFT_KEY", 'N', 3}, {"SOFT_LEVEL", 'N', 3}, {"SOFT_SHOW", 'N', 3},
                   {"SOFT_HIDE", 'N', 3}, {"SOFT_MEMO", 'C', 40}, {"SYS_FUNC", 'N', 3}, {"SYS_PROC", 'N', 3}});
}

// R makes one record. page fills SOFT_LEVEL, func fills SYS_FUNC and proc fills SYS_PROC. Every
// record gets key 13, show -1, hide 2 and the padded second caption " Second ", so the trimming of
// both caption columns can be checked.
std::vector<std::string> R(const std::string& code, int page, int func, int proc, int x0 = 0, int y0 = 0,
                           int x1 = 9, int y1 = 9, const std::string& namc = "中文", const std::string& memo = "") {
  return {code, namc, " Second ", std::to_string(x0), std::to_string(y0), std::to_string(x1), std::to_string(y1),
          "13", std::to_string(page), "-1", "2", memo, std::to_string(func), std::to_string(proc)};
}

// Marks the last slot "stale" before loading, so a test can see that LoadSoftKeyPage clears slots
// it leaves unfilled.
std::vector<SoftKey> Load(const DbfImage& t, int page, bool second, int slots) {
  CMemFile image(t.Bytes());
  CMemDbf cursor;
  cursor.Attach(&image);
  std::vector<SoftKey> keys(slots);
  keys[slots - 1].caption = "stale";
  LoadSoftKeyPage(cursor, page, second, keys);
  return keys;
}

TEST(SoftKeys, PageTakesItsRecordsInTableOrder) {
  DbfImage t = Layout();
  t.Add(R("ZERO", 1, 0, 0));             // level 0 and action 0: never a key
  t.Add(R("A1  ", 1, 0, 1));
  t.Add(R("B2  ", 2, 0, 1));             // another page
  // "C1 " is one short of SOFT_NO's width of 4 and is expected back as "C1  ", while the padded
  // caption and memo are expected back trimmed.
  t.Add(R("C1 ", 1, 3, 0, 0, 0, 9, 9, "  宽  ", "  memo  "));
  // func -1 plus proc 1 sums to 0, so this record is dropped just like ZERO, even though proc
  // alone is 1.
  t.Add(R("D1", 1, -1, 1));              // level + action below 1
  // Only A1 and C1 qualify for page 1 out of four slots: ZERO and D1 sum below 1, and B2 is on
  // page 2. Slots 2 and 3 must therefore come back empty, and slot 3 loses its "stale" caption.
  std::vector<SoftKey> keys = Load(t, 1, false, 4);
  EXPECT_EQ(keys[0].code, "A1  ");
  EXPECT_EQ(keys[1].code, "C1  ") << "codes keep their blanks";
  EXPECT_EQ(keys[1].caption, "宽");
  EXPECT_EQ(keys[1].memo, "memo");
  EXPECT_EQ(keys[1].level, 3);
  EXPECT_EQ(keys[1].key, 13);
  EXPECT_EQ(keys[1].show, -1);
  EXPECT_EQ(keys[1].hide, 2);
  EXPECT_EQ(keys[2].code, "") << "slots left over are emptied";
  EXPECT_EQ(keys[3].caption, "");
  // second = true takes the caption from SOFT_NAME, and " Second " comes back trimmed.
  EXPECT_EQ(Load(t, 1, true, 4)[0].caption, "Second");
  EXPECT_EQ(Load(t, 7, false, 4)[0].code, "") << "a page without records";
}

TEST(SoftKeys, MoreRecordsThanSlotsAreIgnored) {
  DbfImage t = Layout();
  for (int i = 0; i < 6; ++i) t.Add(R("K" + std::to_string(i), 1, 0, 1));
  CMemFile image(t.Bytes());
  CMemDbf cursor;
  cursor.Attach(&image);
  SoftKey keys[4];
  // Six records match but only four slots exist. The count returned is 4, and slot 3 holds the
  // fourth record, K3, padded to the column width.
  EXPECT_EQ(LoadSoftKeyPage(cursor, 1, false, keys, 4), 4);
  EXPECT_EQ(keys[3].code, "K3  ");
}

// Edges count as inside, and the first key that passes the filter wins. (20,20) lies in both A and
// B and gives 1. (21,21) and (30,30) lie only in B and give 2. (5,5) lies only in BACK, whose
// action 1 fails the filter, so it gives -1.
TEST(SoftKeys, PressFindsTheFirstContainingKey) {
  SoftKey keys[3];
  keys[0] = {.code = "BACK", .left = 0, .top = 0, .right = 99, .bottom = 99, .action = 1};
  keys[1] = {.code = "A", .left = 10, .top = 10, .right = 20, .bottom = 20, .action = 2};
  keys[2] = {.code = "B", .left = 15, .top = 15, .right = 30, .bottom = 30, .action = 2};
  auto pressable = [](const SoftKey& k) { return k.action >= 2; };
  struct Case {
    int x, y, expected;
  } cases[] = {{10, 10, 1}, {20, 20, 1}, {21, 21, 2}, {30, 30, 2}, {31, 30, -1}, {5, 5, -1}, {9, 10, -1}};
  for (const Case& c : cases) EXPECT_EQ(SoftKeyAt(keys, 3, CPoint(c.x, c.y), pressable), c.expected) << c.x << "," << c.y;
  // With no filter, BACK at index 0 takes (5,5).
  EXPECT_EQ(SoftKeyAt(keys, 3, CPoint(5, 5)), 0);
  // A rectangle with left > right, or with top > bottom, contains no point at all.
  SoftKey reversed{.left = 20, .top = 0, .right = 10, .bottom = 10};
  for (int x = 0; x < 30; ++x) EXPECT_FALSE(reversed.Contains(CPoint(x, 5)));
  SoftKey upside{.left = 0, .top = 20, .right = 10, .bottom = 10};
  for (int y = 0; y < 30; ++y) EXPECT_FALSE(upside.Contains(CPoint(5, y)));
}

// A key on the current level 3 stays there and uses its action as the step. A key on level 1
// leaves for level 1, with step 1.
TEST(SoftKeys, KeyOfAnotherLevelLeadsThere) {
  SoftKey own{.level = 3, .action = 7};
  SoftKey map{.level = 1, .action = 1};
  EXPECT_FALSE(TargetOf(own, 3).leaves);
  EXPECT_EQ(TargetOf(own, 3).step, 7);
  SoftKeyTarget t = TargetOf(map, 3);
  EXPECT_TRUE(t.leaves);
  EXPECT_EQ(t.level, 1);
  EXPECT_EQ(t.step, 1);
}

// A set of three slots accepts only slots 0 to 2, and the empty resource folder has no resource
// 999. Since nothing is loaded, Get and Draw fail for every slot in range or out of it, and
// DrawKey fails for both states.
TEST(SoftKeys, SkinSlotsFromDataAreCheckedAgainstTheArray) {
  ui::headless::Use();
  TempDir res;
  ui::SetResourceFolder(res.path());
  ui::SetResourceSpace("kuv");
  CBitmap picture;
  ASSERT_TRUE(picture.CreateBitmap(4, 4));
  SkinSet skins(3);
  EXPECT_FALSE(skins.Load(3, 137)) << "slot outside the array";
  EXPECT_FALSE(skins.Load(0, 999)) << "no such resource";
  CBitmap target;
  ASSERT_TRUE(target.CreateBitmap(20, 20));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(&target);
  for (int slot : {-5, -1, 0, 2, 3, 10, 1000}) {
    EXPECT_EQ(skins.Get(slot), nullptr) << slot;
    EXPECT_FALSE(skins.Draw(&dc, slot, 0, 0, 10, 10)) << slot;
  }
  SoftKey k{.left = 0, .top = 0, .right = 9, .bottom = 9, .show = -1, .hide = 99};
  EXPECT_FALSE(skins.DrawKey(&dc, k, false));
  EXPECT_FALSE(skins.DrawKey(&dc, k, true));
}

}  // namespace
