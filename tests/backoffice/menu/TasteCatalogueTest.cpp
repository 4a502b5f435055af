// The taste catalogue and the group links on the demo shop's files: refusals, the
// records written, removals that mark only their own record, and one publication per
// operation that opened its file.
#include "tests/backoffice/menu/TasteFixture.h"

namespace {

using namespace tastetest;

const std::vector<std::string> kFeel = {"taste_no", "feel_namc", "print"};
const std::vector<std::string> kLinks = {"food_no", "feel_no", "taste_no"};
const std::vector<std::string> kGroups = {"grp_no", "food_no", "no"};

TEST_F(TasteTest, CatalogueAddAndDelete) {
  using Step = ProcStep;
  const Step steps[] = {
      {"an existing taste is refused", [](bex::CProc& p) { return p.AddTaste(""); }, {"0001\r", "\r"}, 1,
       "食品口味编号0001已存在!", 0},
      {"Esc adds nothing", [](bex::CProc& p) { return p.AddTaste(""); }, {"\x1b"}, 1, "", 0},
      {"a missing taste is not deleted", [](bex::CProc& p) { return p.DeleteTaste("0099"); }, {"\r"}, 1,
       "0099不存在该口味", 0},
      {"the question declined", [](bex::CProc& p) { return p.DeleteTaste("0004"); }, {"\x1b"}, 1, "", 0},
      {"deleted", [](bex::CProc& p) { return p.DeleteTaste("0004"); }, {"\r"}, 0, "", 1},
      {"the deleted number is added again", [](bex::CProc& p) { return p.AddTaste(""); }, {"0004\r"}, 0, "", 2},
  };
  const size_t before = Rows("feel.kuv", kFeel).size();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Played(s.answers, [&] { return s.run(p_); }), s.result);
    EXPECT_EQ(LastMessage(), s.message);
    EXPECT_EQ(Published("feel.kuv"), s.published);
  }
  const std::vector<std::string> rows = Rows("feel.kuv", kFeel);
  ASSERT_EQ(rows.size(), before + 1);
  EXPECT_EQ(rows[3], "****,走葱,1");
  EXPECT_EQ(rows.back(), "0004,,1");
  // The links that use the deleted taste stay.
  EXPECT_EQ(CountRows("foodfeel.kuv", kLinks, "0201,03,0004"), 1);
  // The question names the taste untrimmed.
  bool asked = false;
  for (const Seen& s : SeenPrompts()) asked = asked || s.text.find("删除0004口味?|MES2|口味名称:走葱") != std::string::npos;
  EXPECT_TRUE(asked);
}

TEST_F(TasteTest, TwoBackOfficesAddOneTaste) {
  // The other office appended 0090 after this one loaded its image.
  AppendToFile("feel.kuv", {{"taste_no", "0090"}, {"print", "1"}});
  Answer("0090\r");
  EXPECT_EQ(p_.AddTaste(""), 1);
  EXPECT_EQ(CountRows("feel.kuv", {"taste_no"}, "0090"), 1);
  // The file was opened: published, and the image shows the other office's record.
  EXPECT_EQ(Published("feel.kuv"), 1);
  Answer("0090\r");
  Answer("\r");
  EXPECT_EQ(p_.AddTaste(""), 1);
  EXPECT_EQ(LastMessage(), "食品口味编号0090已存在!");
  EXPECT_EQ(Published("feel.kuv"), 1);
}

TEST_F(TasteTest, GroupLinks) {
  using Step = ProcStep;
  const Step steps[] = {
      {"a missing group", [](bex::CProc& p) { return p.AddFoodToGroup("0101"); }, {"0999\r", "\r"}, 1,
       "组别编号0999不存在!"},
      {"an ordinary dish is not a group", [](bex::CProc& p) { return p.AddFoodToGroup("0101"); }, {"0201\r", "\r"}, 1,
       "0201不是一个组别编号!"},
      {"a banquet takes members", [](bex::CProc& p) { return p.AddFoodToGroup("0101"); }, {"0803\r"}, 0, ""},
      {"a set meal too", [](bex::CProc& p) { return p.AddFoodToGroup("0102"); }, {"0802\r"}, 0, ""},
      {"already in, from the dish's page", [](bex::CProc& p) { return p.AddFoodToGroup("0101"); }, {"0803\r", "\r"},
       1, "组别编号0803已加入!"},
      {"already in, from the group's page", [](bex::CProc& p) { return p.AddGroupMember("0803"); }, {"0101\r", "\r"},
       1, "食品编号0101已加入!"},
      {"a missing member", [](bex::CProc& p) { return p.AddGroupMember("0803"); }, {"0999\r", "\r"}, 1,
       "食品编号0999不存在!"},
      {"a member added from the group's page", [](bex::CProc& p) { return p.AddGroupMember("0803"); }, {"0203\r"}, 0,
       ""},
      {"a member not in the group", [](bex::CProc& p) { return p.DeleteGroupMember("0803", "0104"); }, {"\r"}, 1,
       "0803中不存在食品0104!"},
      {"a member removed", [](bex::CProc& p) { return p.DeleteGroupMember("0803", "0101"); }, {"\r"}, 0, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Played(s.answers, [&] { return s.run(p_); }), s.result);
    EXPECT_EQ(LastMessage(), s.message);
  }
  // no: the member's record number in the food image (0101 is record 1, 0203 record 7).
  EXPECT_EQ(CountRows("foodgrp.kuv", kGroups, "0802,0102,2"), 1);
  EXPECT_EQ(CountRows("foodgrp.kuv", kGroups, "0803,0203,7"), 1);
  EXPECT_EQ(CountRows("foodgrp.kuv", kGroups, "0803,0101,1"), 0);
  EXPECT_EQ(CountRows("foodgrp.kuv", kGroups, "****,****,1"), 1);
  // Three appends and one removal, each published once.
  EXPECT_EQ(Published("foodgrp.kuv"), 4);
}

TEST_F(TasteTest, RemovingALinkMarksOnlyItsOwnRecord) {
  struct Case {
    const char* name;
    std::function<void(bex::CProc&)> remove;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"delete", [](bex::CProc& p) { p.DeleteFoodTaste("0201", "01"); }, {"\r"}},
      {"unselect", [](bex::CProc& p) { p.ToggleFoodTaste("0201", "0001"); }, {"\r"}},
  };
  std::string original;
  ASSERT_TRUE(ReadWholeFile(FoodPath("foodfeel.kuv"), &original));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteWholeFile(FoodPath("foodfeel.kuv"), original));
    bex::EditTable links = bex::menu::LinkTable(p_);
    p_.ReloadImage(links);
    // Another station rewrote the file: 0201's link 01 and 0202's link 01 changed places.
    SwapRecords("foodfeel.kuv", 1, 22);
    const int published = Published("foodfeel.kuv");
    for (const std::string& a : c.answers) Answer(a);
    c.remove(p_);
    EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0202"}, {"feel_no", "01"}}, "food_no"), "0202");
    EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0201"}, {"feel_no", "01"}}, "food_no"), "<none>");
    EXPECT_EQ(Rows("foodfeel.kuv", kLinks)[21], "****,****,0001");
    EXPECT_EQ(Published("foodfeel.kuv"), published + 1);
  }
}

}  // namespace

namespace {

using namespace tastetest;

// A link's no is the member's record number in the food image as it is when the link is
// made: after the food file was put in another order (as a sort does), the new position.
TEST_F(TasteTest, GroupLinkHintFollowsTheFoodOrder) {
  SwapRecords("food.kuv", 1, 7);  // 0101 now record 7, 0203 record 1
  bex::EditTable foods = bex::menu::FoodTable(p_);
  p_.ReloadImage(foods);
  Answer("0101\r");
  EXPECT_EQ(p_.AddGroupMember("0803"), 0);
  Answer("0203\r");
  EXPECT_EQ(p_.AddGroupMember("0803"), 0);
  EXPECT_EQ(CountRows("foodgrp.kuv", {"grp_no", "food_no", "no"}, "0803,0101,7"), 1);
  EXPECT_EQ(CountRows("foodgrp.kuv", {"grp_no", "food_no", "no"}, "0803,0203,1"), 1);
}

// Another office linked the same member since this image loaded: the operator is told,
// as for a number in use, and the link stays once in the file.
TEST_F(TasteTest, AGroupLinkAddedByAnotherOfficeIsSaid) {
  struct Case {
    const char* name;
    std::string group, member;
    std::function<int(bex::CProc&)> run;
    std::vector<std::string> answers;
    std::string message;
  };
  const Case cases[] = {
      {"from the dish's page", "0803", "0102", [](bex::CProc& p) { return p.AddFoodToGroup("0102"); },
       {"0803\r", "\r"}, "组别编号0803已加入!"},
      {"from the group's page", "0803", "0203", [](bex::CProc& p) { return p.AddGroupMember("0803"); },
       {"0203\r", "\r"}, "食品编号0203已加入!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppendToFile("foodgrp.kuv", {{"grp_no", c.group}, {"food_no", c.member}, {"no", "1"}});
    EXPECT_EQ(Played(c.answers, [&] { return c.run(p_); }), 1);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(CountRows("foodgrp.kuv", {"grp_no", "food_no"}, c.group + "," + c.member), 1);
  }
}

}  // namespace
