// The menu reports over a small menu: headings, widths and cells as golden text, the
// taste lines, the groups' position hints.
#include <gtest/gtest.h>

#include "backoffice/report/ReportKit.h"
#include "platform/file/FileSystem.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/report/ReportFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/KuvTables.h"

namespace reporttest {
namespace {

using bex::Images;

const char8_t kUnits[] =
    u8"units:C:4,units_namc:C:8,units_name:C:8,units_mode:N:1\n"
    u8"0001,份,Dish,0\n"
    u8"0002,斤,Catty,3\n";
const char8_t kPrinters[] =
    u8"print_no:C:2,prt_namc:C:10,prt_name:C:10\n"
    u8"01,厨房,Kitchen\n"
    u8"02,吧台,Bar\n";
const char8_t kDepts[] =
    u8"dept_no:C:2,dept_namc:C:10,dept_name:C:10\n"
    u8"01,中厨,Kitchen\n"
    u8"02,酒水,Drinks\n";
// Both printers; an unknown first and a known second; the first alone; none and no foods.
const char8_t kKinds[] =
    u8"kind_no:C:2,kind_namc:C:8,kind_name:C:8,dept_no:C:2,floor_stat:N:1,prt_sum:C:4\n"
    u8"01,凉菜,Cold,01,1,0102\n"
    u8"02,热菜,Hot,01,0,9902\n"
    u8"03,酒水,Drinks,02,0,01\n"
    u8"04,空类,Empty,09,0,\n";
const char8_t kFoods[] =
    u8"food_no:C:4,food_namc:C:20,kind_no:C:2,print_no:C:2,food_mode:N:1,deal:N:3,units:C:4,price:N:8,"
    u8"current:N:1,pause:N:1\n"
    u8"0101,黄瓜,01,01,0,1,0001,1800,0,0\n"
    u8"0102,白切鸡,01,01,0,1,0001,0,1,0\n"
    u8"0201,清蒸鱼,02,02,0,1,0002,0,0,1\n"
    u8"0202,老火汤,02,01,0,2,0001,3800,0,0\n"
    u8"0801,套餐A,08,01,2,1,0001,9900,0,0\n"
    u8"0802,空组,08,01,1,1,0001,0,0,0\n";
// Member 0201's hint is stale, 0999 is no food.
const char8_t kGroups[] =
    u8"grp_no:C:4,food_no:C:4,no:N:6\n"
    u8"0801,0101,1\n"
    u8"0801,0201,1\n"
    u8"0801,0999,0\n"
    u8"0801,0102,2\n";
const char8_t kTastes[] =
    u8"food_no:C:4,feel_no:C:4,feel_namc:C:60,feel_price:N:8,units:C:4,feel_mode:N:1,method:N:1,seat:C:4\n"
    u8"0101,01,少辣,0,0001,0,0,\n"
    u8"0101,02,加辣,200,0001,1,0,\n"
    u8"0102,03,大份,500,0002,5,0,\n"
    u8"0102,04,小份,300,0002,4,0,\n"
    u8"0102,05,双倍,100,0002,3,0,\n"
    u8"0102,06,加料,150,0002,2,0,\n"
    u8"0102,07,称重,880,0002,0,9,\n"
    u8"0102,08,定座,0,0001,0,8,A1\n"
    u8"0102,09,免费,0,0001,7,0,\n"
    u8"0102,10,另加,50,0001,7,0,\n"
    u8"0999,01,神秘,0,0001,0,0,\n"
    u8"0202,11,一二三四五六七八九十一二三四五六七八九十一二三四五,0,0001,0,0,\n"
    u8"0202,12,淡,0,0001,0,0,\n";
const char8_t kNeeds[] =
    u8"need_no:C:1,need_namc:C:10,need_name:C:10\n"
    u8"1,做法,Method\n"
    u8"2,空要求,None\n"
    u8"3,长,Long\n";
const char8_t kNeedTastes[] =
    u8"need_no:C:1,feel_no:C:2,feel_namc:C:120\n"
    u8"1,01,少盐\n"
    u8"3,01,一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\n"
    u8"1,02,多醋\n";

class MenuReportTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    Load({{&Images::units, U8(kUnits)},
          {&Images::printgrp, U8(kPrinters)},
          {&Images::fooddept, U8(kDepts)},
          {&Images::foodkind, U8(kKinds)},
          {&Images::food, U8(kFoods)},
          {&Images::foodgrp, U8(kGroups)},
          {&Images::foodfeel, U8(kTastes)},
          {&Images::need, U8(kNeeds)},
          {&Images::needfeel, U8(kNeedTastes)}});
  }
  std::string Gbk(const char8_t* text) {
    std::string gbk;
    Utf8ToGbk(U8(text), &gbk);
    return gbk;
  }
};

TEST_F(MenuReportTest, Golden) {
  for (int code : {32, 33, 34, 35, 40}) {
    ASSERT_TRUE(Run(code));
    const std::string name = "backoffice/report/golden/report_" + std::to_string(code) + ".txt";
    EXPECT_TRUE(MatchesGolden(name, Show(sink, frame))) << name << "\n" << Show(sink, frame);
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(MenuReportTest, CategoryPrintersAndDepartment) {
  ASSERT_TRUE(Run(32));
  ASSERT_EQ(sink.rows.size(), 4u);
  EXPECT_EQ(sink.Cell(0, 3), "Kitchen");  // the department's second name
  EXPECT_EQ(sink.Cell(0, 4), Gbk(u8"需要"));
  EXPECT_EQ(sink.Cell(1, 4), "");
  EXPECT_EQ(sink.Cell(0, 5), Gbk(u8"厨房/吧台"));
  EXPECT_EQ(sink.Cell(1, 5), Gbk(u8"/吧台"));
  EXPECT_EQ(sink.Cell(2, 5), Gbk(u8"厨房"));  // the first alone
  EXPECT_EQ(sink.Cell(3, 3), "");
  EXPECT_EQ(sink.Cell(3, 5), "");
}

// The group's members in file order: the taste lines of one member end before the
// next member starts; a member number without a food keeps its row and its tastes.
TEST_F(MenuReportTest, GroupMembersAndTasteLines) {
  ASSERT_TRUE(Run(33));
  const std::vector<std::vector<std::pair<size_t, std::string>>> expected = {
      {{0, "0801"}, {1, Gbk(u8"套餐A")}, {2, "0101"}, {3, Gbk(u8"黄瓜")}, {8, "     18.00"},
       {9, Gbk(u8"01 少辣/02 加辣+2.00/份")}},
      {{2, "0201"}, {3, Gbk(u8"清蒸鱼(沽清)")}, {8, ""}, {9, ""}},
      {{2, "0999"}, {3, ""}, {4, ""}, {8, ""}, {9, Gbk(u8"01 神秘")}},
      {{2, "0102"}, {3, Gbk(u8"白切鸡")}, {8, Gbk(u8"   时价")}, {9, Gbk(u8"03 大份x*5.00/04 小份*3.00/05 双倍x1.00")}},
      {{9, Gbk(u8"06 加料++1.50/斤/07 斤:8.80/08 定位:A1  /09 免费")}},
      {{9, Gbk(u8"10 另加+0.50")}},
      {{0, "0802"}, {1, Gbk(u8"空组")}, {2, ""}, {9, ""}},
  };
  ASSERT_EQ(sink.rows.size(), expected.size()) << Show(sink, frame);
  for (size_t r = 0; r < expected.size(); ++r)
    for (const auto& [col, text] : expected[r])
      EXPECT_EQ(sink.Cell(r, col).substr(0, std::max<size_t>(text.size(), 1)), text)
          << r << "," << col << "\n" << Show(sink, frame);
  // No line starts with "/", and none but a single long entry exceeds 50 bytes.
  for (const auto& row : sink.rows)
    if (row.size() > 9) {
      EXPECT_NE(row[9].rfind("/", 0), 0u) << row[9];
      EXPECT_LE(row[9].size(), 50u) << row[9];
    }
}

// A stale hint still finds the right food and is mended in the image only: the second
// run reaches the food through it; the number without a food is searched every time.
TEST_F(MenuReportTest, GroupPositionHints) {
  const std::string before = TableBytes(U8(kGroups));
  ASSERT_TRUE(Run(33));
  EXPECT_EQ(bex::report::SearchesOf(bex::state().images.food), 2);
  CMemDbf groups;
  groups.Attach(&bex::state().images.foodgrp);
  const int hints[] = {1, 3, 7, 2};
  for (int i = 0; i < 4; ++i) {
    groups.Go(i + 1);
    EXPECT_EQ(groups.GetInt("no"), hints[i]) << i;
  }
  const std::string first = Show(sink, frame);
  ASSERT_TRUE(Run(33));
  EXPECT_EQ(bex::report::SearchesOf(bex::state().images.food), 1);
  EXPECT_EQ(Show(sink, frame), first);
  // Nothing but the hints changed.
  std::string after = bex::state().images.foodgrp.Bytes();
  ASSERT_EQ(after.size(), before.size());
  size_t differ = 0;
  for (size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
  EXPECT_EQ(differ, 2u);  // "1" to "3" and "0" to "7"
}

TEST_F(MenuReportTest, FoodsByCategory) {
  ASSERT_TRUE(Run(34));
  const std::vector<std::vector<std::pair<size_t, std::string>>> expected = {
      {{0, Gbk(u8"01凉菜")}, {1, "0101"}, {2, Gbk(u8"黄瓜")}, {6, "     18.00"}},
      {{0, ""}, {1, "0102"}, {2, Gbk(u8"白切鸡")}, {6, Gbk(u8"   时价")}},
      {{1, ""}, {7, Gbk(u8"06 加料")}},
      {{1, ""}, {7, Gbk(u8"10 另加+0.50")}},
      {{0, Gbk(u8"02热菜")}, {1, "0201"}, {2, Gbk(u8"清蒸鱼")}, {6, ""}, {7, ""}},
      // A first entry longer than the limit leaves the food's taste cell empty.
      {{0, ""}, {1, "0202"}, {2, Gbk(u8"老火汤")}, {7, ""}},
      {{7, Gbk(u8"11 一二三")}},
      {{7, Gbk(u8"12 淡")}},
      {{0, Gbk(u8"03酒水")}, {1, ""}, {7, ""}},
      {{0, Gbk(u8"04空类")}, {1, ""}},
  };
  ASSERT_EQ(sink.rows.size(), expected.size()) << Show(sink, frame);
  for (size_t r = 0; r < expected.size(); ++r)
    for (const auto& [col, text] : expected[r])
      EXPECT_EQ(sink.Cell(r, col).substr(0, std::max<size_t>(text.size(), 1)), text)
          << r << "," << col << "\n" << Show(sink, frame);
  EXPECT_EQ(sink.Cell(4, 2), Gbk(u8"清蒸鱼"));  // sold out, but no mark here
}

TEST_F(MenuReportTest, FoodTastesLeaveOutFoodsWithout) {
  ASSERT_TRUE(Run(35));
  std::vector<std::string> firsts;
  for (const auto& row : sink.rows)
    if (!row.empty() && !row[0].empty()) firsts.push_back(row[0]);
  const std::vector<std::string> want = {Gbk(u8"0101黄瓜"), Gbk(u8"0102白切鸡"), Gbk(u8"0202老火汤")};
  EXPECT_EQ(firsts, want) << Show(sink, frame);
}

TEST_F(MenuReportTest, RequirementTastes) {
  ASSERT_TRUE(Run(40));
  ASSERT_EQ(sink.rows.size(), 4u) << Show(sink, frame);
  EXPECT_EQ(sink.Cell(0, 0), Gbk(u8"1做法"));
  EXPECT_EQ(sink.Cell(0, 1), Gbk(u8"01 少盐/02 多醋"));
  EXPECT_EQ(sink.Cell(1, 0), Gbk(u8"2空要求"));  // a row of its own without tastes
  EXPECT_EQ(sink.Cell(1, 1), "");
  EXPECT_EQ(sink.Cell(2, 0), Gbk(u8"3长"));
  EXPECT_EQ(sink.Cell(2, 1), "");
  EXPECT_EQ(sink.Cell(3, 0), "");
  EXPECT_EQ(sink.Cell(3, 1).size(), 103u);
}

TEST(TasteText, WrapsAtEntries) {
  struct Case {
    size_t limit;
    std::vector<std::string> entries;
    bool keep_empty;
    std::vector<std::string> lines;
  } cases[] = {
      {10, {}, true, {""}},
      {10, {}, false, {}},
      {10, {"ab", "cd"}, false, {"ab/cd"}},
      {10, {"abcd", "efghi"}, false, {"abcd/efghi"}},
      {10, {"abcd", "efghij"}, false, {"abcd/efghij"}},      // exactly the limit, the "/" not counted
      {10, {"abcd", "efghijk"}, false, {"abcd", "efghijk"}},  // one byte beyond it
      {10, {"ab", "cd", "efghi"}, false, {"ab/cd/efghi"}},       // "ab/cd" is 5 bytes, its "/" counted
      {10, {"ab", "cd", "efghij"}, false, {"ab/cd", "efghij"}},
      {50, {std::string(24, 'a'), std::string(26, 'b')}, false, {std::string(24, 'a') + "/" + std::string(26, 'b')}},
      {100, {std::string(60, 'a'), std::string(40, 'b')}, false, {std::string(60, 'a') + "/" + std::string(40, 'b')}},
      {10, {"abcdefghijkl", "x"}, false, {"", "abcdefghijkl", "x"}},
      {10, {"a", "abcdefghijkl", "b"}, true, {"a", "abcdefghijkl", "b"}},
  };
  for (const Case& c : cases) {
    bex::report::TasteText text(c.limit);
    for (const std::string& e : c.entries) text.Add(e);
    EXPECT_EQ(text.Lines(c.keep_empty), c.lines);
  }
}

}  // namespace
}  // namespace reporttest
