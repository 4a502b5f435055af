// The menu screen's views on a small menu: the texts, keys and skins they write into the
// second group, and their paging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/menu/MenuViews.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/TableImage.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/menu/MenuFixture.h"

namespace {

using namespace menutest;
using bex::menu::CurrentFood;
using bex::menu::Paging;

class MenuViews : public ::testing::Test {
 protected:
  void SetUp() override {
    bex::ResetState();
    bex::SetRunSwitches();
    LoadMenu();
  }
  bex::CProc proc;
};

const char* const kListHeader = "大类     食品                 份量     单价  印机 状态 + % - * #";

TEST_F(MenuViews, FoodLinesColumnsAndSkins) {
  Areas(proc, 7);
  proc.ShowFoodList();
  EXPECT_EQ(Header(proc), kListHeader);
  struct Case {
    int line;
    const char* caption;
    int skin;
  };
  const Case cases[] = {
      // category, number, name cut to 19, portions, unit, price, printer, state, charge, levels, commission
      {0, "凉菜 0101 凉拌黄瓜            1份      18.00 凉菜      + 1 3 1 1", 51},
      // a name of 20 bytes is cut before its tenth character; sold out
      {1, "热菜 0102 一二三四五六七八九  2只     123.45 热菜 沽清   0 2 0 0", 55},
      // market price and a daily quota
      {2, "海鲜 0103 清蒸石斑鱼          1斤    时  价  热菜  20  + 1 5 0 1", 51},
      // a deleted food keeps its line
      {3, "                                                       ", 51},
      // a set meal; price 0 is blank
      {4, "热菜 0801 商务套餐            1份            热菜      + 0 0 0 1", 53},
      // no unit: four blanks
      {5, "热菜 0201 宫保鸡丁            1        48.00 热菜      + 1 3 1 1", 51},
      // a group
      {6, "热菜 0202 鱼香肉丝            1份      38.00 热菜      + 1 3 1 1", 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.line != 3) {
      EXPECT_EQ(Line(proc, c.line).caption, c.caption);
    }
    EXPECT_EQ(Line(proc, c.line).show, c.skin);
  }
  EXPECT_EQ(LineKey(proc, 3), "    ");
  EXPECT_EQ(LineKey(proc, 0), "0101");
  // The first food of the page became the current food.
  EXPECT_EQ(CurrentFood(proc), "0101");
}

// The last page is counted from the image's record count on every call, so a food added
// since the last call has its page.
TEST_F(MenuViews, FoodListPagesAndCountsItsLastPageOnEveryCall) {
  struct Case {
    size_t foods;
    int lines;
    int page;
    int last;
    int shown;  // the page shown
    const char* keys;
  };
  const Case cases[] = {
      {2, 3, 0, 0, 0, "0101/0102/"},         // fewer foods than areas
      {3, 3, 0, 0, 0, "0101/0102/0103"},     // exactly one page
      {3, 3, 1, 0, 0, "0101/0102/0103"},     // past the last page: the first
      {4, 3, 1, 1, 1, "    //"},             // a page and one more
      {7, 3, 2, 2, 2, "0202//"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foods << " foods, page " << c.page);
    LoadMenu(c.foods);
    Areas(proc, c.lines);
    Paging(proc, 11) = bex::ListPaging{};
    Paging(proc, 11).page = c.page;
    proc.ShowFoodList();
    EXPECT_EQ(Paging(proc, 11).last, c.last);
    EXPECT_EQ(Paging(proc, 11).page, c.shown);
    EXPECT_EQ(Paging(proc, 11).lines, c.lines);
    EXPECT_EQ(Keys(proc, c.lines), c.keys);
  }
  // A fourth food appended to the image: the next call counts a second page.
  LoadMenu(3);
  Areas(proc, 3);
  Paging(proc, 11) = bex::ListPaging{};
  proc.ShowFoodList();
  EXPECT_EQ(Paging(proc, 11).last, 0);
  bex::state().images.food.Replace(TableBytes(FoodCsv(5)));
  proc.ShowFoodList();
  EXPECT_EQ(Paging(proc, 11).last, 1);
}

TEST_F(MenuViews, SearchListsMatchesOfNumberAndNames) {
  struct Case {
    const char* search;
    int page;
    int shown;
    const char* keys;
  };
  const Case cases[] = {
      {"zzz", 0, 0, "//"},                // no match: an empty page under the search header
      {"Cucumber", 0, 0, "0101//"},       // one match, by the second name
      {"宫保", 0, 0, "0201//"},           // by the first name
      {"0", 0, 0, "0101/0102/0103"},      // several pages
      {"0", 1, 1, "0801/0201/0202"},
      {"0", 2, 0, "0101/0102/0103"},      // past the last: the first page
      {"02", 0, 0, "0102/0201/0202"},     // within numbers and names
  };
  Areas(proc, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    proc.menu.search = c.search;
    Paging(proc, 11).page = c.page;
    proc.ShowFoodList();
    EXPECT_EQ(Paging(proc, 11).page, c.shown);
    EXPECT_EQ(Keys(proc, 3), c.keys);
  }
  // The header holds the search text cut or padded to 10 bytes.
  proc.menu.search = "Cucumber";
  proc.ShowFoodList();
  EXPECT_EQ(Header(proc), "大类     食品 搜索(Cucumber  )份量     单价  印机 状态 + % - * #");
  proc.menu.search = "一二三四五六";
  proc.ShowFoodList();
  EXPECT_EQ(Header(proc), "大类     食品 搜索(一二三四五)份量     单价  印机 状态 + % - * #");
  EXPECT_EQ(LineKey(proc, 0), "0102");
  EXPECT_EQ(Line(proc, 0).show, 55);
  // A cut through a Chinese character falls before it and a blank pads.
  proc.menu.search = "a一二三四五";
  proc.ShowFoodList();
  EXPECT_EQ(Header(proc), "大类     食品 搜索(a一二三四 )份量     单价  印机 状态 + % - * #");
  // The list is rebuilt on every call: a food renamed meanwhile drops out.
  proc.menu.search = "Cucumber";
  proc.ShowFoodList();
  EXPECT_EQ(LineKey(proc, 0), "0101");
  CMemDbf food;
  food.Attach(&bex::state().images.food);
  food.Go(1);
  food.SetString("food_name", "Salad");
  proc.ShowFoodList();
  EXPECT_EQ(Keys(proc, 3), "//");
}

// The demo shop's menu searched: a dish is listed when its number and names joined hold
// the characters, and not where a character's bytes lie across two others (沙 in 干炒牛河,
// 虾 in 上海炒面).
TEST_F(MenuViews, SearchOnTheDemoMenuListsDishesHoldingTheCharacters) {
  bex::state().images.food.Replace(DemoTableBytes("food/food.csv"));
  struct Case {
    const char* search;
    const char* keys;
  };
  const Case cases[] = {
      {"沙", "0604///"},                      // 流沙包
      {"虾", "0302/0304/0601/"},              // 白灼虾, 椒盐濑尿虾, 虾饺
      {"丝", "0202///"},                      // 鱼香肉丝
      {"炒", "0205/0206/0501/0503"},          // 干炒牛河, 清炒菜心, 扬州炒饭, 上海炒面
      {"Beef", "0205/0402//"},                // by the second name
      {"01Cu", "0101///"},                    // over number and second name
      {"salad      凉拌", "0101///"},          // over second and first name
  };
  Areas(proc, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    proc.menu.search = c.search;
    proc.ShowFoodList();
    EXPECT_EQ(Keys(proc, 4), c.keys);
  }
}

// A food number holding the byte that ends a list entry ('*') lists the one food found,
// not a second line made of the number's tail.
TEST_F(MenuViews, SearchListsOneLineForANumberWithAStar) {
  CMemDbf food;
  food.Attach(&bex::state().images.food);
  food.Go(1);
  food.SetString("food_no", "1*23");
  Areas(proc, 3);
  proc.menu.search = "Cucumber";
  proc.ShowFoodList();
  EXPECT_EQ(Keys(proc, 3), "1*23//");
}

const std::vector<std::string> kRowCodes = {"FDNO", "FNMC", "FNME", "KDNO", "FDST", "DEAL", "UNIT", "PRIC", "PRNT",
                                            "SERV", "RHOW", "DISC", "TEND", "FMAX", "MODE", "ROLE", "PEND", "XTRA"};

TEST_F(MenuViews, DetailRowsOfAFoodAndOfANumberThatIsNoFood) {
  struct Case {
    const char* food;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"0102",
       {"食品编号:0102", " 名 称 1:一二三四五六七八九十", " 名 称 2:Ten characters", "所属大类:热菜",
        "食品状态:沽清", "最小份量:2只", "默认单位:只", "默认价格:    123.45", "出品印机:热菜档",
        "服 务 费: 免 ", "数量修改: 不行 ", "折扣级別:0", "赠送级別:2", "日扣炖量:不限量", "食品类型:食品",
        "食品提成: 无", "清机汇总: 打印当日信息! ", ""}},
      {"0103",
       {"食品编号:0103", " 名 称 1:清蒸石斑鱼", " 名 称 2:Steamed grouper", "所属大类:海鲜", "食品状态:热销",
        "最小份量:1斤", "默认单位:斤", "默认价格: 时价食品 ", "出品印机:热菜档", "服 务 费: 收 ",
        "数量修改: 不行 ", "折扣级別:1", "赠送级別:5", "日扣炖量:  20", "食品类型:食品", "食品提成: 有",
        "清机汇总: 打印当日信息! ", ""}},
      {"0801",
       {"食品编号:0801", " 名 称 1:商务套餐", " 名 称 2:Business set", "所属大类:热菜", "食品状态:热销",
        "最小份量:1份", "默认单位:份", "默认价格:      0.00", "出品印机:热菜档", "服 务 费: 收 ",
        "数量修改: 不行 ", "折扣级別:0", "赠送级別:0", "日扣炖量:不限量", "食品类型:套餐", "食品提成: 有",
        "清机汇总: 打印当日信息! ", ""}},
      // a number that is no food (a category chosen on page 17): labels only
      {"01",
       {"食品编号:", " 名 称 1:", " 名 称 2:", "所属大类:", "食品状态:", "最小份量:", "默认单位:", "默认价格:",
        "出品印机:", "服 务 费:", "数量修改:", "折扣级別:", "赠送级別:", "日扣炖量:", "食品类型:", "食品提成:",
        "清机汇总:", ""}},
  };
  Areas(proc, 0, kRowCodes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food);
    CurrentFood(proc) = c.food;
    proc.ShowFoodDetail();
    EXPECT_EQ(Header(proc), "食品内容");
    for (size_t i = 0; i < kRowCodes.size(); ++i) {
      EXPECT_EQ(Line(proc, static_cast<int>(i)).caption, c.rows[i]) << kRowCodes[i];
      EXPECT_EQ(LineKey(proc, static_cast<int>(i)), kRowCodes[i]);
    }
  }
  // An empty current food takes the food cursor's.
  CurrentFood(proc).clear();
  proc.food.Go(6);
  proc.ShowFoodDetail();
  EXPECT_EQ(CurrentFood(proc), "0201");
}

TEST_F(MenuViews, TasteLinesAndLinksChangedSinceTheListWasBuilt) {
  Areas(proc, 3);
  CurrentFood(proc) = "0201";
  proc.ShowFoodTastes(-1);
  EXPECT_EQ(Header(proc), "0201食品口味");
  EXPECT_EQ(Keys(proc, 3), "01  /02  /03  ");
  EXPECT_EQ(Line(proc, 0).caption, "01  少辣      Less spicy 01 列印  1份               ");
  EXPECT_EQ(Line(proc, 1).caption, "02  特辣      Extra hot  01        份  价格:2.00   单份加价2.00");
  EXPECT_EQ(Line(proc, 2).caption, "03  靠窗      By window  01 列印  2    定位:A1     食品价格x1.50 口味价格x1.50");
  proc.ShowFoodTastes(1);
  EXPECT_EQ(Keys(proc, 3), "04  /05  /");
  EXPECT_EQ(Line(proc, 0).caption, "04  分开      Apart      01       1份  多食出单    食品价格x12.50");
  EXPECT_EQ(Line(proc, 1).caption, "05  双份      Double     01       1份              口味价格x-0.05");
  EXPECT_EQ(Line(proc, 2).caption, " ");
  // Past the end: the first page.
  proc.ShowFoodTastes(2);
  EXPECT_EQ(Paging(proc, 13).page, 0);
  EXPECT_EQ(Keys(proc, 3), "01  /02  /03  ");
  // A link removed and one renumbered since: only their numbers.
  CMemDbf links;
  links.Attach(&bex::state().images.foodfeel);
  links.Go(1);
  links.SetString("feel_no", "****");
  links.SetString("food_no", "****");
  links.Go(3);
  links.SetString("feel_no", "09");
  proc.ShowFoodTastes(0);
  EXPECT_EQ(Line(proc, 0).caption, "01  ");
  EXPECT_EQ(Line(proc, 1).caption, "02  ");
  EXPECT_EQ(Line(proc, 2).caption.substr(0, 8), "03  靠窗");
  // Afresh, the list is built again from the links as they are.
  proc.ShowFoodTastes(-1);
  EXPECT_EQ(Keys(proc, 3), "09  /03  /04  ");
}

TEST_F(MenuViews, GroupListWithAnEmptyPageWhenGroupsFillWholePages) {
  Areas(proc, 2);
  CurrentFood(proc) = "0101";
  proc.ShowFoodGroups(-1);
  EXPECT_EQ(Header(proc), "0101食品属于:");
  EXPECT_EQ(Keys(proc, 2), "0801/0202");
  EXPECT_EQ(Line(proc, 0).caption, "0801 Business set");  // the second name whatever the language
  EXPECT_EQ(Line(proc, 1).caption, "0202 Fish-flavour pork");
  proc.ShowFoodGroups(1);
  EXPECT_EQ(Keys(proc, 2), "/");
  EXPECT_EQ(Line(proc, 0).caption, " ");
  proc.ShowFoodGroups(2);
  EXPECT_EQ(Keys(proc, 2), "0801/0202");
  EXPECT_EQ(Paging(proc, 14).page, 0);
  // A food in no group.
  CurrentFood(proc) = "0103";
  proc.ShowFoodGroups(-1);
  EXPECT_EQ(Keys(proc, 2), "/");
}

TEST_F(MenuViews, MemberLinesThroughTheirHints) {
  Areas(proc, 4);
  CurrentFood(proc) = "0801";
  proc.ShowGroupContents(-1);
  EXPECT_EQ(Header(proc), "0801 包含如下食品:");
  EXPECT_EQ(Keys(proc, 4), "0101/0201/0999/");
  // The member's own portion count before its unit.
  EXPECT_EQ(Line(proc, 0).caption, "0101 2份 凉拌黄瓜");   // right hint
  EXPECT_EQ(Line(proc, 1).caption, "0201 1例 宫保鸡丁");   // wrong hint: searched
  EXPECT_EQ(Line(proc, 2).caption, "0999");               // missing, without unit
  EXPECT_EQ(Line(proc, 3).caption, " ");
  EXPECT_EQ(proc.menu.member_list, "0101|0201|0999|");
  Areas(proc, 2);
  proc.ShowGroupContents(1);
  EXPECT_EQ(Keys(proc, 2), "0999/");
  proc.ShowGroupContents(2);
  EXPECT_EQ(Keys(proc, 2), "0101/0201");
  EXPECT_EQ(Paging(proc, 15).page, 0);
}

TEST_F(MenuViews, RequirementLinesWithARemovedOne) {
  Areas(proc, 3);
  proc.ShowRequirementTastes();
  EXPECT_EQ(Header(proc), "  口味编号   名称1      名称2      印机  打印  份量 计算模式");
  EXPECT_EQ(Keys(proc, 3), "101/***/201");
  EXPECT_EQ(proc.view.selection[5], "101");
  EXPECT_EQ(Line(proc, 0).caption, "辣度        101  微辣       Mild        02   列印   1               ");
  EXPECT_EQ(Line(proc, 1).caption, "        ***  旧辣       Old         02   列印   1               ");
  EXPECT_EQ(Line(proc, 2).caption, "做法        201  清蒸       Steamed     01          1   个性食法    单份加价3.00");
  EXPECT_EQ(Paging(proc, 16).last, 1);
  Paging(proc, 16).page = 1;
  proc.ShowRequirementTastes();
  EXPECT_EQ(Keys(proc, 3), "202/203/");
  EXPECT_EQ(Line(proc, 0).caption, "做法        202  靠窗座位放 Seat        01   列印   2   定位:B2     ");
  EXPECT_EQ(Line(proc, 1).caption,
            "做法        203  分开上     Apart       01   列印   1   多食出单    食品价格x10.00 口味价格x10.00");
  EXPECT_EQ(Line(proc, 2).caption, "");
  EXPECT_EQ(Line(proc, 2).show, 51);
}

TEST_F(MenuViews, TasteChoiceSkipsDeletedTastesAndMarksTheOffered) {
  Areas(proc, 3);
  CurrentFood(proc) = "0201";
  proc.ShowTasteChoice(-1);
  EXPECT_EQ(Header(proc), "请选择0201食品口味:");
  EXPECT_EQ(Keys(proc, 3), "0001/0003/0004");
  EXPECT_EQ(Line(proc, 0).caption, "0001 少辣");
  EXPECT_EQ(Line(proc, 0).show, 53);  // offered
  EXPECT_EQ(Line(proc, 1).show, 53);
  EXPECT_EQ(Line(proc, 2).show, 51);  // 0004 is only on the removed link
  EXPECT_EQ(Paging(proc, 18).last, 1);
  // The deleted taste shifted the page: the next starts at record 4 again.
  Paging(proc, 18).page = 1;
  proc.ShowTasteChoice(0);
  EXPECT_EQ(Keys(proc, 3), "0004/0005/0006");
  EXPECT_EQ(Line(proc, 2).show, 53);
  // In the second language.
  bex::state().lang_no = 1;
  proc.ShowTasteChoice(0);
  EXPECT_EQ(Line(proc, 1).caption, "0005 Vinegar");
}

}  // namespace
