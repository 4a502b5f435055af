// The ordering screen's commands: sends by room state, the kitchen memo and the line
// keys on plain lines and set lines.
#include <filesystem>

#include "frontend/shell/NotInstalled.h"
#include "tests/frontend/service/RfdFixture.h"

namespace rfdtest {
namespace {

using RfdCommandsTest = RfdTest;

TEST_F(RfdCommandsTest, SendsByRoomState) {
  struct Case {
    const char* name;
    const char* code;
    int hold;
    bool filesThere;
    bool prompt;         // the not-installed prompt of the pipeline
    const char* status;  // in the MESS area afterwards
  };
  const Case cases[] = {
      {"send, held", "SEND", 1, true, true, ""},
      {"send and bill, held", "SBIL", 1, true, true, ""},
      {"send without summary, held", "SNOT", 1, true, true, ""},
      {"send and settle, held", "SCHK", 1, true, true, ""},
      {"send, hold gone", "SEND", 0, true, false, "文件没有锁定!"},
      {"send and bill, hold gone", "SBIL", 0, true, false, "文件没有锁定!"},
      {"send, a room file missing", "SEND", 1, false, false, "打开文件失败!"},
      {"send and settle, a room file missing", "SCHK", 1, false, false, "打开文件失败!"},
  };
  oper.check_bill = 1;
  const std::string feelFile = shop.Local("Y:\\zovur\\tmp\\feel\\feelA03.KUV");
  const std::string foodFile = shop.Local("Y:\\zovur\\tmp\\food\\foodA03.KUV");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    menu_level = 3;
    hold_held = c.hold;
    if (!c.filesThere) std::filesystem::rename(feelFile, feelFile + ".away");
    const auto foodBytes = std::filesystem::file_size(foodFile);
    TestRfd screen;
    Digits("0101");
    std::string prompt = "-", status = "-";
    Click(KeyCentre(c.code));
    At([&] { prompt = TopPrompt(); });
    if (c.prompt) h::Key(VK_ESCAPE);
    At([&] { status = screen.status(); });
    Run(screen);
    if (!c.filesThere) std::filesystem::rename(feelFile + ".away", feelFile);
    EXPECT_EQ(Shows(prompt, NotInstalledText("送单", "Send the order")), c.prompt) << GbkToUtf8(prompt);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(menu_level.load(), 3);  // nothing sent: the screen stays
    EXPECT_EQ(Lines("sent"), std::vector<std::string>{"0"});
    EXPECT_EQ(std::filesystem::file_size(foodFile), foodBytes);  // nothing written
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

TEST_F(RfdCommandsTest, MemoOnASentLineDoesNothing) {
  TestRfd screen;
  screen.memo_answer = 2;
  Digits("0101");
  At([] { SetLine(1, "sent", "1"); });
  Click(KeyCentre("MEMO"));
  Run(screen);
  EXPECT_EQ(Lines("memo_no"), std::vector<std::string>{""});
}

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

TEST_F(RfdCommandsTest, OneLessOnAMemberRowReducesTheSet) {
  TestRfd screen;
  Digits("0801");
  h::Key(VK_ADD);
  // The panel row of the second member, then one less.
  CPoint row;
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK" && screen.panel(i).key == 3)
        row = CPoint((screen.panel(i).left + screen.panel(i).right) / 2, screen.panel(i).top + 5);
  });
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
