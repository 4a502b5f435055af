// The taste links of a dish: selection numbers, unselect, the link editors, the
// renumber and the catalogue's names, on the demo shop's foodfeel.kuv.
#include "tests/backoffice/menu/TasteFixture.h"

namespace {

using namespace tastetest;

// Columns Rows reads from foodfeel.kuv, joined by commas in this order, so an expected row reads
// food_no,feel_no,taste_no,feel_namc,print.
const std::vector<std::string> kLinks = {"food_no", "feel_no", "taste_no", "feel_namc", "print"};

// 0101 has no link; 0203 has 01 and 02 (tastes 0002 and 0005).
TEST_F(TasteTest, SelectAndUnselect) {
  struct Step {
    const char* name;
    std::string food, taste;
    std::vector<std::string> answers;
    std::string expectLast;  // the file's last record after the step
    // Cumulative: the declined step and the unselect add nothing, so the count stays at 2 until
    // the taste is selected again.
    int records;             // records added to the file so far
  };
  const Step steps[] = {
      {"the first link of a dish is 01", "0101", "0001", {"\r"}, "0101,01,0001,少辣,1", 1},
      {"then one above the highest", "0101", "0003", {"\r"}, "0101,02,0003,特辣,1", 2},
      {"declined: nothing", "0101", "0005", {"\x1b"}, "0101,02,0003,特辣,1", 2},
      {"unselect keeps the record", "0101", "0001", {"\r"}, "0101,02,0003,特辣,1", 2},
      {"selected again: a new number", "0101", "0001", {"\r"}, "0101,03,0001,少辣,1", 3},
      {"a gap below is not filled", "0203", "0001", {"\r"}, "0203,03,0001,少辣,1", 4},
  };
  // Counted once before any step; each step compares against before plus records, and
  // Rows(...)[before] is the first record the steps appended.
  const size_t before = Rows("foodfeel.kuv", kLinks).size();
  int publishes = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (const std::string& a : s.answers) Answer(a);
    p_.ToggleFoodTaste(s.food, s.taste);
    const std::vector<std::string> rows = Rows("foodfeel.kuv", kLinks);
    ASSERT_EQ(rows.size(), before + static_cast<size_t>(s.records));
    EXPECT_EQ(rows.back(), s.expectLast);
    // Only steps confirmed with Enter publish, the unselect included; the Esc step leaves the
    // count where it was.
    if (s.answers[0] == "\r") ++publishes;
    EXPECT_EQ(Published("foodfeel.kuv"), publishes);
  }
  // The first link, 0101,01, after its unselect: its food_no and feel_no are starred in place
  // rather than removed, so the reselect in step five takes 03, one above the live 02.
  EXPECT_EQ(Rows("foodfeel.kuv", kLinks)[before], "****,****,0001,少辣,1");
  // The confirmation: select on a taste not offered, unselect on one offered.
  EXPECT_NE(SeenPrompts()[0].text.find("|FDNO|:0001|FDNM|:少辣|STOP|选定|FDST|:未选!|"), std::string::npos);
  EXPECT_NE(SeenPrompts()[3].text.find("|STOP|不选|FDST|:已选!|"), std::string::npos);
}

TEST_F(TasteTest, LinkEditors) {
  using Keys = std::vector<std::pair<std::string, std::string>>;
  const Keys link = {{"food_no", "0203"}, {"feel_no", "01"}};
  struct Step {
    const char* name;
    std::function<void(bex::CProc&)> before;
    std::function<void(bex::CProc&)> edit;
    std::function<void()> answers;
    std::vector<std::pair<std::string, std::string>> fields;  // the link's fields in the file after
  };
  // The steps run in order on one record, so each expects what earlier steps left: key 4 gives
  // code 3 in feel_mode, 0 gives code 9 in method, and 8, code 7, writes 0 into method while
  // feel_mode stays 3.
  const Step steps[] = {
      {"pricing code 3: feel_mode", nullptr, [](bex::CProc& p) { p.EditFoodTasteMethod("0203", "01"); },
       [] { Answer("4"); }, {{"feel_mode", "3"}, {"method", "0"}}},
      {"code 9: method", nullptr, [](bex::CProc& p) { p.EditFoodTasteMethod("0203", "01"); }, [] { Answer("0"); },
       {{"feel_mode", "3"}, {"method", "9"}}},
      {"code 7 writes 0 into method", nullptr, [](bex::CProc& p) { p.EditFoodTasteMethod("0203", "01"); },
       [] { Answer("8"); }, {{"feel_mode", "3"}, {"method", "0"}}},
      {"the first name overwrites the second", nullptr, [](bex::CProc& p) { p.EditFoodTasteName1("0203", "01"); },
       [] { AnswerText("Hot"); }, {{"feel_namc", "Hot"}, {"feel_name", "Hot"}}},
      {"the second name alone", nullptr, [](bex::CProc& p) { p.EditFoodTasteName2("0203", "01"); },
       [] { AnswerText("Spicy"); }, {{"feel_namc", "Hot"}, {"feel_name", "Spicy"}}},
      {"portions, 0 allowed", nullptr, [](bex::CProc& p) { p.EditFoodTasteDeal("0203", "01"); },
       [] { Answer("0\r"); }, {{"deal", "0"}}},
      {"price in hundredths", nullptr, [](bex::CProc& p) { p.EditFoodTastePrice("0203", "01"); },
       [] { Answer("12.5\r"); }, {{"feel_price", "1250"}}},
      {"printer cut to the field", nullptr, [](bex::CProc& p) { p.EditFoodTastePrinter("0203", "01"); },
       [] { Answer("3"); }, {{"print_no", "03"}}},
      {"print flipped from the file's value", [](bex::CProc&) { SetFileField("foodfeel.kuv",
                                                                              {{"food_no", "0203"}, {"feel_no", "01"}},
                                                                              "print", "0"); },
       [](bex::CProc& p) { p.ToggleFoodTastePrint("0203", "01"); }, [] { Answer("\r"); }, {{"print", "1"}}},
      {"print declined", nullptr, [](bex::CProc& p) { p.ToggleFoodTastePrint("0203", "01"); },
       [] { Answer("\x1b"); }, {{"print", "1"}}},
  };
  // Read before any edit, so the last check proves the editors wrote only to the 01 link of 0203.
  const std::string other = FileField("foodfeel.kuv", {{"food_no", "0203"}, {"feel_no", "02"}}, "feel_namc");
  int publishes = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Only the print-flip step has a setup: it sets print to 0 in the file, so the toggle flips
    // from the file's value to 1.
    if (s.before) s.before(p_);
    s.answers();
    s.edit(p_);
    for (const auto& [field, value] : s.fields) EXPECT_EQ(FileField("foodfeel.kuv", link, field), value) << field;
    // Every step but the declined print toggle publishes once; that step is picked out by its
    // name, so renaming it changes the count.
    if (std::string(s.name) != "print declined") ++publishes;
    EXPECT_EQ(Published("foodfeel.kuv"), publishes);
  }
  // The other link of the dish is untouched.
  EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0203"}, {"feel_no", "02"}}, "feel_namc"), other);
}

TEST_F(TasteTest, RenumberAndCatalogueNames) {
  // 0201 uses 02: refused; 0203 may take 04 though 0201 has it.
  Answer("02\r");
  Answer("\r");
  p_.RenumberFoodTaste("0201", "01");
  EXPECT_EQ(LastMessage(), "食品口味编号02已存在!");
  EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0201"}, {"feel_no", "01"}}, "taste_no"), "0001");
  // Numbers are checked within one dish: 04 is taken by 0201 but free for 0203, so 0203's 01 link
  // (taste 0002) moves to 04.
  Answer("04\r");
  Answer("\r");
  p_.RenumberFoodTaste("0203", "01");
  EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0203"}, {"feel_no", "04"}}, "taste_no"), "0002");
  EXPECT_EQ(p_.view.selection[2], "04");
  EXPECT_EQ(Published("foodfeel.kuv"), 1);
  EXPECT_NE(SeenPrompts().back().text.find("|FDNO|0203的口味编号:01|FDNM|:"), std::string::npos);
  // A three-digit number as typed; the next selection is one above it.
  Answer("100\r");
  Answer("\r");
  p_.RenumberFoodTaste("0203", "02");
  Answer("\r");
  p_.ToggleFoodTaste("0203", "0001");
  EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0203"}, {"taste_no", "0001"}}, "feel_no"), "101");
  // A catalogue name leaves the links made from the taste.
  AnswerText("Mild");
  // Changes only the catalogue's feel_namc: feel_name keeps its value and the link of 0203 keeps
  // its own 少辣.
  p_.EditTasteName("0001", 1);
  EXPECT_EQ(FileField("feel.kuv", {{"taste_no", "0001"}}, "feel_namc"), "Mild");
  EXPECT_EQ(FileField("feel.kuv", {{"taste_no", "0001"}}, "feel_name"), "Less spicy");
  EXPECT_EQ(FileField("foodfeel.kuv", {{"food_no", "0203"}, {"taste_no", "0001"}}, "feel_namc"), "少辣");
  EXPECT_EQ(Published("feel.kuv"), 1);
}

TEST_F(TasteTest, GroupMemberEditors) {
  const std::vector<std::pair<std::string, std::string>> member = {{"grp_no", "0801"}, {"food_no", "0202"}};
  // Seeded so the test can see the deal edit clear the member list.
  p_.menu.member_list = "0202|";
  Answer("5\r");
  p_.EditGroupMemberDeal("0801", "0202");
  EXPECT_EQ(FileField("foodgrp.kuv", member, "deal"), "5");
  EXPECT_TRUE(p_.menu.member_list.empty());
  // A single key with no Enter picks the units; only that they changed from 0001 is checked.
  Answer("2");
  p_.EditGroupMemberUnits("0801", "0202");
  EXPECT_NE(FileField("foodgrp.kuv", member, "units"), "0001");
  EXPECT_EQ(Published("foodgrp.kuv"), 2);
}

// The taste link as another office left it: the question says what the file holds, and
// confirming does what it said; changed while the question is up, it is asked anew.
TEST_F(TasteTest, ATasteToggleAsksFromTheFile) {
  // Removes a link: feel_no is starred first, then food_no is found by the starred feel_no, so the
  // order of the two writes matters.
  const auto drop = [](const std::string& food, const std::string& no) {
    SetFileField("foodfeel.kuv", {{"food_no", food}, {"feel_no", no}}, "feel_no", "****");
    SetFileField("foodfeel.kuv", {{"food_no", food}, {"feel_no", "****"}}, "food_no", "****");
  };
  struct Case {
    const char* name;
    std::string food, taste;
    std::function<void()> before;  // another office, before the question
    std::function<void()> during;  // another office, while the first question is up
    std::vector<std::string> asked;  // the questions' actions and states, in order
    // Counted by food_no and taste_no, so a link with a starred food_no is not counted.
    int links;                       // the dish's live links of the taste after
  };
  const Case cases[] = {
      {"selected by another office", "0101", "0001",
       [] { AppendToFile("foodfeel.kuv", {{"food_no", "0101"}, {"feel_no", "01"}, {"taste_no", "0001"}}); }, nullptr,
       {"|STOP|不选|FDST|:已选!|"}, 0},
      {"unselected by another office", "0203", "0002", [drop] { drop("0203", "01"); }, nullptr,
       {"|STOP|选定|FDST|:未选!|"}, 1},
      {"selected while the question is up", "0104", "0003", nullptr,
       [] { AppendToFile("foodfeel.kuv", {{"food_no", "0104"}, {"feel_no", "01"}, {"taste_no", "0003"}}); },
       {"|STOP|选定|FDST|:未选!|", "|STOP|不选|FDST|:已选!|"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenPrompts().clear();
    if (c.before) c.before();
    // The other office writes while the first question is up and Enter then confirms it; the
    // toggle finds the file changed and asks again, so the queue below starts from the second
    // question.
    if (c.during) {
      Answer("");
      hl::Call(c.during);
      hl::Key('\r');
    }
    for (size_t i = c.during ? 1 : 0; i < c.asked.size(); ++i) Answer("\r");
    p_.ToggleFoodTaste(c.food, c.taste);
    // Exactly one question per expected entry, the one asked anew included.
    ASSERT_EQ(SeenPrompts().size(), c.asked.size());
    for (size_t i = 0; i < c.asked.size(); ++i)
      EXPECT_NE(SeenPrompts()[i].text.find(c.asked[i]), std::string::npos) << SeenPrompts()[i].text;
    EXPECT_EQ(CountRows("foodfeel.kuv", {"food_no", "taste_no"}, c.food + "," + c.taste), c.links);
  }
}

}  // namespace
