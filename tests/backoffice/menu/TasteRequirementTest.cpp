// The requirement tastes on the demo shop's needfeel.kuv: add and delete, the field
// editors, the renumber, and the sort that keeps every record whole.
#include "tests/backoffice/menu/TasteFixture.h"
#include "tests/support/DbfImage.h"

namespace {

using namespace tastetest;

const std::vector<std::string> kNeeds = {"need_no", "feel_no", "feel_namc", "print", "method", "feel_mode"};

// Splits a three-character key into need_no (first character) and feel_no (the rest): 101 gives 1
// and 01; an empty key makes substr(1) throw.
std::vector<std::pair<std::string, std::string>> Key(const std::string& k) {
  return {{"need_no", k.substr(0, 1)}, {"feel_no", k.substr(1)}};
}

TEST_F(TasteTest, RequirementAddAndDelete) {
  // Record 3,09 is only in the file, not the image, so the steps show that add refuses it and
  // delete finds it.
  AppendToFile("needfeel.kuv", {{"need_no", "3"}, {"feel_no", "09"}});  // another station's
  using Step = ProcStep;
  // Each step gives its name, the call, answers to queue, the expected return (1 after a refusal
  // message closed by Enter), the message and the cumulative publish count.
  const Step steps[] = {
      {"in the image", [](bex::CProc& p) { return p.AddRequirementTaste("101"); }, {"\r"}, 1, "要求编号101已经存在", 0},
      {"only in the file", [](bex::CProc& p) { return p.AddRequirementTaste("309"); }, {"\r"}, 1,
       "要求编号309已经存在", 0},
      {"two characters", [](bex::CProc& p) { return p.AddRequirementTaste("31"); }, {"\r"}, 1, "要求编号31须为三位!", 0},
      {"added", [](bex::CProc& p) { return p.AddRequirementTaste("306"); }, {}, 0, "", 0},
      {"a missing key", [](bex::CProc& p) { return p.DeleteRequirementTaste("399"); }, {"\r"}, 1, "要求编号399不存在", 0},
      {"deleted without a question, and published", [](bex::CProc& p) { return p.DeleteRequirementTaste("306"); }, {},
       0, "", 1},
      {"the other station's, now in the image", [](bex::CProc& p) { return p.DeleteRequirementTaste("309"); }, {}, 0,
       "", 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Played(s.answers, [&] { return s.run(p_); }), s.result);
    EXPECT_EQ(LastMessage(), s.message);
    EXPECT_EQ(Published("needfeel.kuv"), s.published);
  }
  // The two deleted records, 3,06 and 3,09, stay in the file with starred keys.
  EXPECT_EQ(CountRows("needfeel.kuv", {"need_no", "feel_no"}, "*,**"), 2);
  EXPECT_EQ(CountRows("needfeel.kuv", {"need_no", "feel_no"}, "3,06"), 0);
}

TEST_F(TasteTest, RequirementEditors) {
  const CPoint no = NoKey();
  ASSERT_GE(no.x, 0);
  {
    // The click closes the question with 0: what was queued after it is left for later.
    bool stillOpen = false;
    bex::CLogin question(nullptr);
    question.prompt_mode = 24;
    question.message_fill = bex::CProc::QuestionFill("信息", "?", " ");
    // A click on 否 closes the question with 0, so when the queued call runs no question is on top
    // and the Escape after it stays pending until the second question drains it.
    hl::Click(no.x, no.y);
    hl::Call([&stillOpen] { stillOpen = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top()) != nullptr; });
    hl::Key(VK_ESCAPE);
    question.DoModal();
    EXPECT_EQ(question.result, 0);
    ASSERT_FALSE(stillOpen);
    bex::CLogin drain(nullptr);
    drain.prompt_mode = 24;
    drain.DoModal();
  }
  struct Step {
    const char* name;
    std::function<void(Screen&)> edit;
    std::vector<std::string> answers;
    std::string key;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // Steps share records and run in order: 是 flips print from 1 to 0, Esc and 否 leave it, 是 again
  // gives 1; key 8 stores method 7, then key 3 stores 2 in feel_mode and keeps method 7; 2.5
  // becomes 250.
  const Step steps[] = {
      {"print: 是 flips the file's value", [](Screen& s) { s.proc.EditRequirementTastePrinter("101", 0); }, {"\r"},
       "101", {{"print", "0"}}},
      {"print: Esc leaves it", [](Screen& s) { s.proc.EditRequirementTastePrinter("101", 0); }, {"\x1b"}, "101",
       {{"print", "0"}}},
      {"print: 否 leaves it", [](Screen& s) { s.proc.EditRequirementTastePrinter("101", 0); }, {"否"}, "101",
       {{"print", "0"}}},
      {"print: 是 again", [](Screen& s) { s.proc.EditRequirementTastePrinter("101", 0); }, {"\r"}, "101",
       {{"print", "1"}}},
      {"printer", [](Screen& s) { s.proc.EditRequirementTastePrinter("101", 1); }, {"2"}, "101", {{"print_no", "02"}}},
      {"code 7 is stored as 7", [](Screen& s) { s.EditRequirementTasteMethod("102"); }, {"8"}, "102",
       {{"method", "7"}, {"feel_mode", "0"}}},
      {"code 2 then into feel_mode", [](Screen& s) { s.EditRequirementTasteMethod("102"); }, {"3"}, "102",
       {{"method", "7"}, {"feel_mode", "2"}}},
      {"portions", [](Screen& s) { s.proc.EditRequirementTasteDeal("102"); }, {"3\r"}, "102", {{"deal", "3"}}},
      {"price", [](Screen& s) { s.proc.EditRequirementTastePrice("102"); }, {"2.5\r"}, "102", {{"feel_price", "250"}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (const std::string& a : s.answers) a == "否" ? AnswerNo(no) : Answer(a);
    s.edit(screen_);
    // Any answer left over would be read by a later step's prompt.
    EXPECT_LE(hl::Pending(), 1u) << "an answer was left over";  // a key's release may wait
    for (const auto& [field, value] : s.fields) EXPECT_EQ(FileField("needfeel.kuv", Key(s.key), field), value) << field;
  }
  // Names.
  AnswerText("Hot");
  screen_.EditRequirementTasteName1("103", "");
  EXPECT_EQ(FileField("needfeel.kuv", Key("103"), "feel_name"), "Hot");
  EXPECT_EQ(FileField("needfeel.kuv", Key("103"), "feel_namc"), "Hot");
  // A three-digit renumber takes the first two; a used number is refused as typed.
  Answer("095\r");
  Answer("\r");
  // 095 keeps its first two digits, so 103 becomes 109 and the screen's selection follows.
  screen_.RenumberRequirementTaste("103", "");
  EXPECT_EQ(FileField("needfeel.kuv", Key("109"), "feel_name"), "Hot");
  EXPECT_EQ(screen_.proc.view.selection[5], "109");
  Answer("025\r");
  Answer("\r");
  // 025 would become 02, taken by 102, so it is refused and the message quotes the number as
  // typed.
  screen_.RenumberRequirementTaste("109", "");
  EXPECT_EQ(LastMessage(), "要求编号025已存在!");
  // No command but the delete publishes.
  EXPECT_EQ(Published("needfeel.kuv"), 0);
}

TEST_F(TasteTest, RequirementMethodWritesItsOwnRecord) {
  // Another station moved 1,02 where the image has 1,01.
  SwapRecords("needfeel.kuv", 1, 2);
  // Key 8 stores code 7; the record is found by its key, so 1,01 gets it although the records were
  // swapped in the file.
  Answer("8");
  screen_.EditRequirementTasteMethod("101");
  EXPECT_EQ(FileField("needfeel.kuv", Key("101"), "method"), "7");
  EXPECT_EQ(FileField("needfeel.kuv", Key("102"), "method"), "0");
}

// The sort on a table with two removed rows of their own bytes, one of them flagged.
TEST_F(TasteTest, RequirementSort) {
  std::string before;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &before));
  p_.DeleteRequirementTaste("301");
  p_.DeleteRequirementTaste("502");
  {
    CDbf t;
    ASSERT_EQ(t.Open(FoodPath("needfeel.kuv")), 0);
    t.Go(11);  // 5,02, now *,**: flagged deleted too
    // Sets the deleted flag as well, so one removed row is starred and flagged and the other only
    // starred.
    t.Delete();
    t.Close();
  }
  std::string unsorted;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &unsorted));
  Answer("\r");
  screen_.SortRequirementTastes();
  const std::vector<std::string> rows = Rows("needfeel.kuv", kNeeds);
  // All 13 records survive, the two removed ones sorted first and the flagged one shown by Rows
  // with a deleted: prefix.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0].substr(0, 4), "*,**");
  EXPECT_EQ(rows[1].substr(0, 12), "deleted:*,**");
  // Each removed row keeps its own name.
  EXPECT_NE(rows[0], rows[1].substr(8));
  EXPECT_EQ(rows[2].substr(0, 4), "1,01");
  EXPECT_EQ(rows[12].substr(0, 4), "5,04");
  std::string backup;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeelone.kuv"), &backup));
  // The backup holds the file as it was just before this sort.
  EXPECT_EQ(backup, unsorted);
  EXPECT_EQ(p_.needfeel.GetCount(), 13);
  // A sorted table sorts to itself; the backup is refreshed.
  std::string sorted;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &sorted));
  Answer("\r");
  screen_.SortRequirementTastes();
  std::string again;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &again));
  EXPECT_EQ(again, sorted);
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeelone.kuv"), &backup));
  EXPECT_EQ(backup, sorted);
  // Declined: nothing.
  Answer("\x1b");
  screen_.SortRequirementTastes();
  // Two publishes, which the two deletes account for: neither sort nor the declined one adds any.
  EXPECT_EQ(Published("needfeel.kuv"), 2);
}

TEST_F(TasteTest, RequirementSortRefusesACountTheFileCannotHold) {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &bytes));
  std::string bad = bytes;
  // Raises the record count's low byte by 5, beyond what the file's size holds.
  bad[4] = static_cast<char>(static_cast<unsigned char>(bad[4]) + 5);
  ASSERT_TRUE(WriteWholeFile(FoodPath("needfeel.kuv"), bad));
  Answer("\r");
  Answer("\r");
  screen_.SortRequirementTastes();
  std::string after;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &after));
  // The refused sort leaves every byte as it was.
  EXPECT_EQ(after, bad);
  EXPECT_NE(LastMessage().find("记录数与文件大小不符"), std::string::npos);
  // The table rule alone, on cases.
  EXPECT_EQ(bex::menu::SortedRequirementTable(bad), "");
  // An empty result marks a refusal: too large a count, an 11-byte file too short for the header
  // fields, or a file two bytes short; a whole file comes back at its own size.
  EXPECT_EQ(bex::menu::SortedRequirementTable(bytes.substr(0, 11)), "");
  EXPECT_EQ(bex::menu::SortedRequirementTable(bytes.substr(0, bytes.size() - 2)), "");
  EXPECT_EQ(bex::menu::SortedRequirementTable(bytes).size(), bytes.size());
}

}  // namespace
