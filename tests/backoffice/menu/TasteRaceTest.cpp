// Two back offices at once, as forked processes running the operations with queued
// answers: link numbers stay distinct, a taste is added once, and a requirement sort
// loses nothing that another office renames or adds meanwhile.
#include <cstdio>
#include <set>

#include "tests/backoffice/menu/TasteFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tastetest;

// Each child waits for the start, then runs body; its exit code is body's.
std::function<int()> Office(ProcessSignal& go, std::function<int(Screen&)> body) {
  return [&go, body] {
    if (!go.Wait()) return 99;
    hl::Use();
    Screen screen;
    return body(screen);
  };
}

std::string TasteNo(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%04d", n);
  return text;
}

TEST_F(TasteTest, TwoOfficesSelectTastesForOneDish) {
  // A catalogue of sixty more tastes, in the file and the image both offices start from.
  for (int n = 1001; n <= 1060; ++n) AppendToFile("feel.kuv", {{"taste_no", TasteNo(n)}, {"feel_namc", "T"}, {"print", "1"}});
  bex::EditTable feel = bex::menu::FeelTable(p_);
  p_.ReloadImage(feel);
  const auto selecting = [](int first) {
    return [first](Screen& s) {
      for (int n = first; n < first + 30; ++n) {
        Answer("\r");
        Answer("\r");  // a refusal's message, when one comes
        s.proc.ToggleFoodTaste("0101", TasteNo(n));
      }
      return 0;
    };
  };
  ProcessSignal go;
  ChildProcess a(Office(go, selecting(1001))), b(Office(go, selecting(1031)));
  go.Send();
  go.Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  std::set<std::string> numbers;
  int links = 0;
  for (const std::string& row : Rows("foodfeel.kuv", {"food_no", "feel_no"}))
    if (row.rfind("0101,", 0) == 0) {
      ++links;
      EXPECT_TRUE(numbers.insert(row).second) << row << " twice";
    }
  EXPECT_EQ(links, 60);
}

TEST_F(TasteTest, TwoOfficesAddOneTaste) {
  const auto adding = [](Screen& s) {
    Answer("0090\r");
    Answer("\r");
    s.proc.AddTaste("");
    return 0;
  };
  ProcessSignal go;
  ChildProcess a(Office(go, adding)), b(Office(go, adding));
  go.Send();
  go.Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  EXPECT_EQ(CountRows("feel.kuv", {"taste_no"}, "0090"), 1);
}

// Each round renames requirement taste 102 and adds 6<round>. Every answer is queued
// just before the prompt it answers and nothing else: a refusal's message, when one comes,
// meets an empty script and closes at once, so no answer runs ahead into a later prompt.
TEST_F(TasteTest, SortBesideARenameAndAnAdd) {
  constexpr int kRounds = 20;
  SwapRecords("needfeel.kuv", 1, 13);  // out of order
  bex::EditTable needs = bex::menu::NeedfeelTable(p_);
  p_.ReloadImage(needs);
  const std::string results = inst_.root() + "/editor.txt";
  ProcessSignal go;
  // Exit codes: 0 the change landed, 1 refused with a message.
  ChildProcess sorter(Office(go, [](Screen& s) {
    Answer("\r");
    s.SortRequirementTastes();
    return bex::CProc::MessagesShown().empty() ? 0 : 1;
  }));
  // Writes a line per round: the rename's outcome and the add's ("landed", "refused"
  // with a message shown, or "lost" when neither), and whether the answers were used up.
  ChildProcess editor(Office(go, [&results](Screen& s) {
    std::string out;
    auto outcome = [](bool done, size_t messagesBefore) {
      return done ? "landed" : bex::CProc::MessagesShown().size() > messagesBefore ? "refused" : "lost";
    };
    for (int round = 0; round < kRounds; ++round) {
      const std::string name = "Hot" + std::to_string(round);
      size_t before = bex::CProc::MessagesShown().size();
      AnswerText(name);
      s.EditRequirementTasteName1("102", "");
      const bool renamed = bex::CProc::MessagesShown().size() == before;
      out += std::string(outcome(renamed, before)) + (hl::Pending() == 0 ? "" : " out of step");
      char key[4];
      std::snprintf(key, sizeof key, "6%02d", round);
      before = bex::CProc::MessagesShown().size();
      out += std::string(" ") + outcome(s.proc.AddRequirementTaste(key) == 0, before) + "\n";
    }
    WriteTextFile(results, out);
    return 0;
  }));
  go.Send();
  go.Send();
  const int sorted = sorter.Wait();
  ASSERT_EQ(editor.Wait(), 0);
  EXPECT_TRUE(sorted == 0 || sorted == 1);
  // Nothing beyond the count: the file is header, count records and the end mark.
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(FoodPath("needfeel.kuv"), &bytes));
  const size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
  const size_t length = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
  const uint32_t count = static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8;
  EXPECT_LE(bytes.size(), header + count * length + 1);
  // Each rename and add either landed or was refused with a message, its answers used.
  std::vector<std::string> rounds;
  std::string text = ReadTextFile(results);
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) rounds.push_back(text.substr(at, nl - at));
  ASSERT_EQ(rounds.size(), static_cast<size_t>(kRounds)) << text;
  int lastRename = -1, adds = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::string& r = rounds[static_cast<size_t>(round)];
    EXPECT_TRUE(r == "landed landed" || r == "landed refused" || r == "refused landed" || r == "refused refused") << r;
    if (r.rfind("landed", 0) == 0) lastRename = round;
    const bool added = r.size() >= 6 && r.compare(r.size() - 6, 6, "landed") == 0;
    char key[3];
    std::snprintf(key, sizeof key, "%02d", round);
    EXPECT_EQ(CountRows("needfeel.kuv", {"need_no", "feel_no"}, std::string("6,") + key), added ? 1 : 0);
    adds += added;
  }
  EXPECT_EQ(count, 13u + static_cast<uint32_t>(adds));
  for (const char* key : {"101", "102", "103", "201", "504"})
    EXPECT_NE(FileField("needfeel.kuv", {{"need_no", std::string(1, key[0])}, {"feel_no", key + 1}}, "feel_no"), "<none>");
  // The last rename that landed is the one the table holds.
  ASSERT_GE(lastRename, 0) << text;
  EXPECT_EQ(FileField("needfeel.kuv", {{"need_no", "1"}, {"feel_no", "02"}}, "feel_namc"), "Hot" + std::to_string(lastRename));
}

}  // namespace
