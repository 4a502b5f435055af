// The ordering screen's commands: sends by room state, the kitchen memo and the line
// keys on plain lines and set lines.
#include <filesystem>

#include "tests/frontend/service/RfdFixture.h"

namespace rfdtest {
namespace {

using RfdCommandsTest = RfdTest;

// Each case types one unsent line of 0101, sets the hold flag and whether the feel file is there,
// then clicks one send key. It checks the status text, the level the screen leaves for, every
// line's sent state and whether the food file grew.
TEST_F(RfdCommandsTest, SendsByRoomState) {
  struct Case {
    const char* name;
    const char* code;
    int hold;
    bool filesThere;
    const char* status;  // in the MESS area afterwards (nullptr: the screen has left)
    int level;           // the menu level the screen leaves for (3: it stays)
    const char* sent;    // every line's state afterwards
  };
  // Each case starts from one unsent line of 0101 typed on the screen.
  const Case cases[] = {
      {"send, held", "SEND", 1, true, "", 3, "2"},
      {"send and bill, held", "SBIL", 1, true, nullptr, 2, "3"},
      {"send without summary, held", "SNOT", 1, true, nullptr, 2, "3"},
      {"send, hold gone", "SEND", 0, true, "文件没有锁定!", 3, "0"},
      {"send and bill, hold gone", "SBIL", 0, true, "文件没有锁定!", 3, "0"},
      {"send, a room file missing", "SEND", 1, false, "打开文件失败!", 3, "0"},
      {"send and settle, a room file missing", "SCHK", 1, false, "打开文件失败!", 3, "0"},
  };
  // SCHK acts only with this right; with it, the settle case gets as far as the missing room file
  // and reports it.
  oper.check_bill = 1;
  const std::string feelFile = shop.Local("Y:\\zovur\\tmp\\feel\\feelA03.KUV");
  const std::string foodFile = shop.Local("Y:\\zovur\\tmp\\food\\foodA03.KUV");
  // A send that writes makes foodFile grow, so both room files are kept here and restored at the
  // top of each case, which then starts from the same bytes.
  const std::string foodKept = foodFile + ".kept", feelKept = feelFile + ".kept";
  std::filesystem::copy_file(foodFile, foodKept);
  std::filesystem::copy_file(feelFile, feelKept);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(foodKept, foodFile, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(feelKept, feelFile, std::filesystem::copy_options::overwrite_existing);
    // Reloading the restored files puts the restored order into the room image before the screen
    // opens.
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    menu_level = 3;
    hold_held = c.hold;
    // Moving the feel file aside makes the missing-file cases. It is moved back before any check,
    // so a failed expectation never leaves it away for the next case.
    if (!c.filesThere) std::filesystem::rename(feelFile, feelFile + ".away");
    // The size before the run; a send that writes the line makes the file larger, which is checked
    // at the end.
    const auto foodBytes = std::filesystem::file_size(foodFile);
    TestRfd screen;
    Digits("0101");
    // '-' tells a status that was never read apart from an empty one.
    std::string status = "-";
    Click(KeyCentre(c.code));
    At([&] { status = screen.status(); });
    Run(screen);
    if (!c.filesThere) std::filesystem::rename(feelFile + ".away", feelFile);
    // A null status means the screen left, so its MESS text is not checked.
    if (c.status != nullptr) {
      EXPECT_EQ(status, c.status);
    }
    // 3 is the level set before the run, so getting 3 back means the screen stayed.
    EXPECT_EQ(menu_level.load(), c.level);
    EXPECT_EQ(Lines("sent"), std::vector<std::string>{c.sent});
    // A line still at state 0 was not sent, and then the food file must not have grown; any other
    // state must come with a larger file.
    const bool written = std::string(c.sent) != "0";
    EXPECT_EQ(std::filesystem::file_size(foodFile) > foodBytes, written);  // the line reached the file
  }
}

TEST_F(RfdCommandsTest, KitchenMemoResults) {
  struct Case {
    int result;
    bool quick;
    std::vector<std::string> no;  // memo_no of lines 1 (sent), 2 and 3 (current)
    std::string name;             // memo_nm of line 3
  };
  const Case cases[] = {
      {1, false, {"", "", "1"}, "叫起"},       {2, false, {"", "1", "1"}, "叫起"},
      {3, false, {"", "", ""}, ""},            {4, false, {"", "", ""}, ""},
      {5, false, {"", "", "4"}, "分两席"},     {6, false, {"", "4", "4"}, "分两席"},
      {7, false, {"", "", "3"}, "免做"},       {7, true, {"", "3", "3"}, "加快"},
      {8, false, {"", "3", "3"}, "免做"},      {8, true, {"", "3", "3"}, "免做"},
      {9, false, {"", "", "5"}, "多席"},       {10, false, {"", "5", "5"}, "多席"},
      {0, false, {"", "", ""}, ""},            {1, true, {"", "", "1"}, "叫起"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + (c.quick ? " quick" : ""));
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    feature.quick = c.quick;
    TestRfd screen;
    screen.memo_answer = c.result;
    Digits("0101");
    At([] { SetLine(1, "sent", "1"); });
    Digits("0102");
    Digits("0104");
    Click(KeyCentre("MEMO"));
    Run(screen);
    EXPECT_EQ(Lines("memo_no"), c.no);
    EXPECT_EQ(Line(3, "memo_nm"), c.name);
  }
}

// Answer 2 reaches both unsent lines in the memo cases, yet a lone sent line gets no memo.
TEST_F(RfdCommandsTest, MemoOnASentLineDoesNothing) {
  TestRfd screen;
  screen.memo_answer = 2;
  Digits("0101");
  At([] { SetLine(1, "sent", "1"); });
  Click(KeyCentre("MEMO"));
  Run(screen);
  EXPECT_EQ(Lines("memo_no"), std::vector<std::string>{""});
}

// 0101 orders one line at 1800 a portion, so money is amount times 1800: two pluses from 1 make 3
// and 5400. A quantity typed before Enter sets the amount, with the last one winning (5, then 3).
// Enter alone keeps 1, and one less at 1 removes the line.
TEST_F(RfdCommandsTest, LineKeysOnPlainLines) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<std::string> amounts;  // of the order lines afterwards
    std::vector<std::string> money;
  };
  auto plus = [] { h::Key(VK_ADD); };
  auto minus = [] { h::Key(VK_SUBTRACT); };
  const Case cases[] = {
      {"two more on the pad", [&] { plus(); plus(); }, {"3"}, {"5400"}},
      {"one less of one removes the line", [&] { minus(); }, {}, {}},
      {"a quantity with Enter", [] { Digits("5"); h::Key(VK_RETURN); Digits("3"); h::Key(VK_RETURN); }, {"3"}, {"5400"}},
      {"Enter without a quantity", [] { h::Key(VK_RETURN); }, {"1"}, {"1800"}},
      {"the pad's point removes", [&] { plus(); h::Key(VK_DECIMAL); }, {}, {}},
      {"Delete removes", [] { h::Key(VK_DELETE); }, {}, {}},
      {"Insert is one less", [&] { plus(); h::Key(VK_INSERT); }, {"1"}, {"1800"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    TestRfd screen;
    Digits("0101");
    c.keys();
    Run(screen);
    EXPECT_EQ(Lines("amount"), c.amounts);
    EXPECT_EQ(Lines("money"), c.money);
  }
}

// Every row of the set carries the set count, so one more makes all six rows 2, and two less from
// 2 removes the set. Remove takes the whole set only when there is a single one; at two sets it
// leaves all six rows at 2.
TEST_F(RfdCommandsTest, LineKeysOnASetGoThroughTheSet) {
  // Set 0801: header and five members; the current line is the header.
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<std::string> amounts;
  };
  const Case cases[] = {
      {"one more", [] { h::Key(VK_ADD); }, {"2", "2", "2", "2", "2", "2"}},
      {"two sets less by two remove it", [] { h::Key(VK_ADD); h::Key(VK_SUBTRACT); h::Key(VK_SUBTRACT); }, {}},
      {"remove takes a single set", [] { h::Key(VK_DECIMAL); }, {}},
      {"remove leaves two sets", [] { h::Key(VK_ADD); h::Key(VK_DECIMAL); }, {"2", "2", "2", "2", "2", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    TestRfd screen;
    Digits("0801");
    c.keys();
    Run(screen);
    EXPECT_EQ(Lines("amount"), c.amounts);
  }
}

// One less pressed on a member's row acts on the whole set: from two sets every row drops to 1.
// grp_num stays blank on the header and 1 on the members.
TEST_F(RfdCommandsTest, OneLessOnAMemberRowReducesTheSet) {
  TestRfd screen;
  Digits("0801");
  h::Key(VK_ADD);
  // The panel row of the second member, then one less.
  CPoint row;
  // The panel rows exist only while the screen runs, so the second member's row is looked up
  // inside its loop.
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK" && screen.panel(i).key == 3)
        row = CPoint((screen.panel(i).left + screen.panel(i).right) / 2, screen.panel(i).top + 5);
  });
  // row is filled only when the lookup above runs. The click is therefore queued as one more call
  // rather than made through Click(row), which would read the point now, before it is set.
  h::Call([&] {
    h::Click(row.x, row.y);
    h::Key(VK_SUBTRACT);
  });
  Run(screen);
  EXPECT_EQ(Lines("amount"), (std::vector<std::string>{"1", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(Lines("grp_num"), (std::vector<std::string>{"", "1", "1", "1", "1", "1"}));
}

}  // namespace
}  // namespace rfdtest
