// Tastes and requirements on the demo shop's order lines, the order panel and the lists
// of the ordering screen.
#include <map>

#include "tests/frontend/service/RfdFixture.h"

namespace rfdtest {
namespace {

using RfdTastesTest = RfdTest;

// The centre of soft key i of the layout (its place does not change with its content).
CPoint SlotCentre(int i) {
  // A separate screen with the fixture's preparation and layout gives the key's rectangle. The
  // centre is the midpoint of its left and right and of its top and bottom.
  CRfd probe;
  RfdTest::Prepare(probe);
  probe.LoadLayout();
  const RfdKey& k = probe.key(i);
  return CPoint((k.left + k.right) / 2, (k.top + k.bottom) / 2);
}

// Clicks the key among 81-98 (or the grid) whose memo is the code, as shown at that
// point of the script: the screen's own press and release, in script order.
void ClickCode(CRfd& screen, const std::string& code, bool grid = false) {
  h::Call([&screen, code, grid] {
    const int first = grid ? CRfd::kFirstGrid : CRfd::kFirstBottom;
    const int last = grid ? CRfd::kLastGrid : 98;
    // The first key whose trimmed memo equals the code gets a press and a release at its centre.
    // If none matches, the test is marked failed and the script goes on.
    for (int i = first; i <= last; ++i)
      if (fieldtext::Trim(screen.key(i).memo) == code) {
        const RfdKey& k = screen.key(i);
        const CPoint p((k.left + k.right) / 2, (k.top + k.bottom) / 2);
        screen.OnLButtonDown(0, p);
        screen.OnLButtonUp(0, p);
        return;
      }
    ADD_FAILURE() << "no key " << code;
  });
}

// Makes the order line of that record current through its panel row.
void ClickRow(CRfd& screen, int record) {
  h::Call([&screen, record] {
    // Only panel rows whose code is BOOK show order lines, and their key holds the record number
    // of the line shown.
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK" && screen.panel(i).key == record) {
        const RfdKey& row = screen.panel(i);
        const CPoint p((row.left + row.right) / 2, (row.top + row.bottom) / 2);
        screen.OnLButtonDown(0, p);
        screen.OnLButtonUp(0, p);
        return;
      }
    ADD_FAILURE() << "no row of line " << record;
  });
}

std::vector<std::string> Feels(const std::string& field) {
  CMemDbf feels;
  feels.Attach(&images.cur_feel);
  std::vector<std::string> out;
  // Rows taken off are collected too. GetString with false keeps the field's padding, as the
  // expected "04  " shows.
  for (feels.GoTop(); rooms::OnRecord(feels); feels.Skip(1)) out.push_back(feels.GetString(field, false));
  return out;
}

// The taste feel of owner (a food_no of foodfeel, a need_no of needfeel) gets v in field.
void SetTaste(CMemDbf& table, const char* ownerField, const std::string& owner, const std::string& feel,
              const std::string& field, int v) {
  // Every catalogue row that matches both owner and feel gets the value, not only the first one
  // found.
  for (table.GoTop(); rooms::OnRecord(table); table.Skip(1))
    if (table.GetString(ownerField) == owner && table.GetString("feel_no") == feel) table.SetInt(field, v);
}

TEST_F(RfdTastesTest, ATasteLineFieldByFieldAndATakenOffOne) {
  TestRfd screen;
  // The second press merges into one line of two portions: 2 × 4200 = 8400.
  Digits("02010201");  // 宫保鸡丁, two portions at 42.00
  ClickCode(screen, "04");  // 加大份: 10.00 a portion
  ClickCode(screen, "11");  // 少油: 2.00, taken off again below
  // The second press of 11 takes it off. Its row stays in the image, with no, food_no and feel_no
  // filled with stars and the record marked deleted.
  ClickCode(screen, "11");
  std::vector<std::string> marks;
  At([&] {
    CMemDbf feels;
    feels.Attach(&images.cur_feel);
    for (feels.GoTop(); rooms::OnRecord(feels); feels.Skip(1)) {
      // The first byte of each raw record is the dBase deletion mark: blank for a live row, "*"
      // for a row taken off.
      std::string record(static_cast<size_t>(feels.GetRecordLength()), ' ');
      feels.ReadRecord(record.data());
      marks.push_back(record.substr(0, 1));
    }
    h::SaveScreen(BinaryDir() + "/rfd_tastes.png");
  });
  Run(screen);
  const std::string key = [] {
    CMemDbf lines;
    lines.Attach(&images.cur_food);
    lines.Go(1);
    return lines.GetString("no", false);
  }();
  EXPECT_EQ(Feels("no"), (std::vector<std::string>{key, "********"}));
  EXPECT_EQ(Feels("food_no"), (std::vector<std::string>{"0201", "****"}));
  EXPECT_EQ(Feels("feel_no"), (std::vector<std::string>{"04  ", "****"}));
  EXPECT_EQ(marks, (std::vector<std::string>{" ", "*"}));
  CMemDbf feels;
  feels.Attach(&images.cur_feel);
  feels.Go(1);
  for (auto [field, value] : std::vector<std::pair<const char*, const char*>>{
           {"feel_name", "加大份"}, {"feel_price", "1000"}, {"price", "1000"}, {"amount", "1"}, {"deal", "1"},
           {"units", "0001"}, {"print", "1"}, {"feel_mode", "1"}, {"method", "0"}, {"room_no", "A03"}, {"sent", "0"}})
    EXPECT_EQ(feels.GetString(field), value) << field;
  EXPECT_EQ(Line(1, "feel_money"), "1000");
  // Taste 04 is counted per portion: 1000 × 2 = 2000 on top of 8400.
  EXPECT_EQ(Line(1, "money"), std::to_string(8400 + 2000));

  // The next pack (a line removed) drops the taken-off taste.
  TestRfd again;
  Digits("0101");
  h::Key(VK_SUBTRACT);
  Run(again);
  // Only the live 04 row is left; the starred row is gone.
  EXPECT_EQ(Feels("feel_no"), (std::vector<std::string>{"04  "}));
}

TEST_F(RfdTastesTest, PricingModesRepeatsAndTakeOffs) {
  struct Case {
    const char* name;
    std::vector<const char*> tastes;  // chosen in this order on 0201 x 2 (42.00, unit mode 0)
    int rate, feelRate;
    int64_t feelMoney, money;
    const char* seat;  // 0201 is served "A1"
  };
  // All on 8400. Mode 1 adds 1000 a portion and a second press removes it. Mode 2 adds 300 each
  // press, 900 after three or 1800 over two portions. Mode 3 sets rate 90: 8400 × 90% = 7560. Mode
  // 5 scales both rate and feel_rate by 80%: 90 × 80% = 72, and 8400 × 72% = 6048. Mode 4 sets
  // feel_rate 90, so 2000 of taste money counts 1800.
  const Case cases[] = {
      {"mode 1 on", {"04"}, 100, 100, 1000, 10400, "A1"},
      {"mode 1 off again", {"04", "04"}, 100, 100, 0, 8400, "A1"},
      {"mode 2 three times accumulates", {"05", "05", "05"}, 100, 100, 900, 8400 + 1800, "A1"},
      {"mode 0", {"11"}, 100, 100, 200, 8800, "A1"},
      {"mode 3", {"06"}, 90, 100, 0, 7560, "A1"},
      {"mode 3 and 5", {"06", "08"}, 72, 80, 0, 6048, "A1"},
      {"mode 3 off after 5", {"06", "08", "06"}, 80, 80, 0, 6720, "A1"},
      {"mode 5 off after 3", {"06", "08", "08"}, 90, 100, 0, 7560, "A1"},
      {"mode 4 leaves the taste money", {"04", "07"}, 100, 90, 1000, 8400 + 1800, "A1"},
      {"mode 4 off", {"04", "07", "07"}, 100, 100, 1000, 10400, "A1"},
      {"method 8 sets the seat, cut to its field", {"09"}, 100, 100, 0, 8400, "靠窗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    TestRfd screen;
    Digits("02010201");
    for (const char* t : c.tastes) ClickCode(screen, t);
    int64_t money = 0, shown = -1;
    int q = 0, n = 0;
    At([&] {
      screen.CountTotals(&money, &q, &n);
      shown = screen.money_total();
    });
    Run(screen);
    // Taking a taste off rebuilds rate and feel_rate from what is left. Removing 06 after 08
    // leaves 80 and 80; removing 08 leaves 90 and 100.
    EXPECT_EQ(Line(1, "rate"), std::to_string(c.rate));
    EXPECT_EQ(Line(1, "feel_rate"), std::to_string(c.feelRate));
    EXPECT_EQ(Line(1, "feel_money"), std::to_string(c.feelMoney));
    EXPECT_EQ(Line(1, "money"), std::to_string(c.money));
    EXPECT_EQ(Line(1, "seat"), c.seat);
    EXPECT_EQ(shown, money);  // the MESS total is the recount
  }
}

TEST_F(RfdTastesTest, RatesAreRebuiltFromTheRemainingTastes) {
  // Two 33 % tastes: 100, 33, 10; taking either off leaves 33.
  CMemDbf catalogue;
  catalogue.Attach(&images.foodfeel);
  SetTaste(catalogue, "food_no", "0201", "06", "feel_price", 33);
  SetTaste(catalogue, "food_no", "0201", "07", "feel_price", 33);
  SetTaste(catalogue, "food_no", "0201", "07", "feel_mode", 3);
  for (const char* off : {"06", "07"}) {
    SCOPED_TRACE(off);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    TestRfd screen;
    std::string both;
    Digits("0201");
    ClickCode(screen, "06");
    ClickCode(screen, "07");
    // The rate is read between the presses, while both tastes are on.
    At([&] { both = Line(1, "rate"); });
    ClickCode(screen, off);
    Run(screen);
    EXPECT_EQ(both, "10");
    // 33 for either taste removed: the rate is recomputed from the single taste left, not divided
    // back from 10.
    EXPECT_EQ(Line(1, "rate"), "33");
  }
}

// A rate the line's field cannot hold (1000 % of 100) refuses the taste with the
// width message: no taste line, the rate and money as they were.
TEST_F(RfdTastesTest, ARateTooWideForTheLineRefusesTheTaste) {
  CMemDbf catalogue;
  catalogue.Attach(&images.foodfeel);
  SetTaste(catalogue, "food_no", "0201", "07", "feel_price", 1000);
  SetTaste(catalogue, "food_no", "0201", "07", "feel_mode", 3);
  TestRfd screen;
  std::string before, message;
  Digits("0201");
  // The line's money is read before the refused taste, for the comparison after Run.
  At([&] { before = Line(1, "money"); });
  ClickCode(screen, "07");
  At([&] { message = TopPrompt(); });
  Run(screen);
  EXPECT_TRUE(Shows(message, "超出范围")) << GbkToUtf8(message);
  EXPECT_TRUE(Feels("feel_no").empty());
  EXPECT_EQ(Line(1, "rate"), "100");
  EXPECT_EQ(Line(1, "money"), before);
}

TEST_F(RfdTastesTest, OnlyALineOfTheOpenSetMovesItsHeader) {
  TestRfd screen;
  Digits("0201");  // before the set: not one of it
  Digits("0802");  // header 68.00, members 0203, 0502, 0704
  ClickRow(screen, 1);
  ClickCode(screen, "04");  // 加大份 10.00 on the plain line
  ClickRow(screen, 3);
  ClickCode(screen, "02");  // 加饭 3.00 on the member 麻婆豆腐
  int64_t total = 0, recount = -1;
  int q = 0, n = 0;
  At([&] {
    total = screen.money_total();
    screen.CountTotals(&recount, &q, &n);
  });
  Run(screen);
  EXPECT_EQ(Line(1, "money"), "5200");
  EXPECT_EQ(Line(3, "money"), "300");
  EXPECT_EQ(Line(2, "money"), "6500");  // the set's total stays 68.00
  EXPECT_EQ(Line(2, "bill_money"), "6800");
  // 5200 + 6500 + 300 = 12000, which is 5200 plus the set's unchanged 6800.
  EXPECT_EQ(total, 5200 + 6800);
  EXPECT_EQ(total, recount);
}

TEST_F(RfdTastesTest, ClearTastesPricesTheLineAfresh) {
  TestRfd screen;
  Digits("02010201");
  ClickCode(screen, "04");
  ClickCode(screen, "06");
  ClickCode(screen, "07");
  // CLRF clears every taste of the current line. Without it, 04, 06 and 07 would leave taste money
  // and rates behind.
  Click(KeyCentre("CLRF"));
  int64_t total = 0;
  At([&] { total = screen.money_total(); });
  Run(screen);
  EXPECT_EQ(Line(1, "feel_money"), "0");
  EXPECT_EQ(Line(1, "rate"), "100");
  EXPECT_EQ(Line(1, "feel_rate"), "100");
  EXPECT_EQ(Line(1, "money"), "8400");
  EXPECT_EQ(total, 8400);
  // No taste row stays, not even a starred one, so Feels finds nothing.
  EXPECT_TRUE(Feels("no").empty());
}

TEST_F(RfdTastesTest, FixedPriceTasteAndASentLine) {
  TestRfd screen;
  Digits("0302");  // 白灼虾, market price: 120.00 asked
  Digits("120");
  h::Key(VK_RETURN);
  Digits("0301");  // 清蒸石斑鱼, market price: 88.00
  Digits("88");
  h::Key(VK_RETURN);
  ClickCode(screen, "01");  // 姜葱蒸: a price of 20.00 per 斤
  Run(screen);
  EXPECT_EQ(Line(2, "price"), "2000");
  EXPECT_EQ(Line(2, "money"), "2000");
  EXPECT_EQ(Line(2, "units"), "0003");
  EXPECT_EQ(Line(2, "units_name"), "斤");
  EXPECT_TRUE(Feels("no").empty());

  TestRfd sent;
  At([] { SetLine(1, "sent", "1"); });
  Digits("0201");
  At([&] {
    SetLine(3, "sent", "1");
    EXPECT_FALSE(sent.AddTaste("04"));
  });
  Run(sent);
  EXPECT_EQ(Line(3, "feel_money"), "0");
}

TEST_F(RfdTastesTest, TasteListPagesAndRoomTypes) {
  TestRfd screen;
  std::vector<std::vector<std::string>> pages;
  auto note = [&] {
    At([&] {
      std::vector<std::string> memos;
      // Each memo:caption pair of the bottom keys is noted, one entry per key, forming one page.
      for (int i = CRfd::kFirstBottom; i <= 98; ++i) memos.push_back(fieldtext::Trim(screen.key(i).memo) + ":" +
                                                                      screen.key(i).caption);
      pages.push_back(memos);
    });
  };
  Digits("0201");
  note();
  Click(SlotCentre(98));  // forward
  note();
  Click(SlotCentre(81));  // back
  note();
  Run(screen);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0][0], "01:少辣");
  EXPECT_EQ(pages[0][9], "11:少油");  // 10 is kept to private rooms
  EXPECT_EQ(pages[0][17], ":下一页");
  EXPECT_EQ(pages[1][0], ":上一页");
  // The second page opens with the back key, then 19, the taste the first page had no room for;
  // the cell after 21 is empty.
  EXPECT_EQ(pages[1][1], "19:免葱");  // the taste the forward key stood in for
  EXPECT_EQ(pages[1][3], "21:加汤");
  EXPECT_EQ(pages[1][4], ":");
  // Going back shows the first page again, key for key.
  EXPECT_EQ(pages[2], pages[0]);
}

TEST_F(RfdTastesTest, RequirementGridVariant) {
  TestRfd screen;
  std::string skin, count;
  std::vector<std::string> grid;
  Digits("02010201");
  Click(KeyCentre("NEED"));
  ClickCode(screen, "5");  // 加料
  At([&] {
    // The first four grid keys after type 5 is chosen.
    for (int i = CRfd::kFirstGrid; i < CRfd::kFirstGrid + 4; ++i) grid.push_back(screen.key(i).memo);
  });
  ClickCode(screen, "501", true);  // 加辣油: 1.00, mode 1
  At([&] {
    // The first grid key's show value and its count are read after 501 is put on.
    skin = std::to_string(screen.key(CRfd::kFirstGrid).show);
    count = screen.key(CRfd::kFirstGrid).text4;
    h::SaveScreen(BinaryDir() + "/rfd_requirements.png");
  });
  Run(screen);
  EXPECT_EQ(grid, (std::vector<std::string>{"501", "502", "503", ""}));  // 504 is for private rooms
  EXPECT_EQ(skin, "13");
  EXPECT_EQ(count, "1");
  EXPECT_EQ(Line(1, "feel_money"), "100");
  // 1.00 a portion on two portions: 8400 + 200 = 8600.
  EXPECT_EQ(Line(1, "money"), "8600");
  // feel_no keeps its padding: "501 ".
  EXPECT_EQ(Feels("feel_no"), std::vector<std::string>{"501 "});
}

TEST_F(RfdTastesTest, AMarkerBelongsToItsOwnLine) {
  TestRfd screen;
  Digits("0201");
  Click(KeyCentre("NEED"));
  ClickCode(screen, "2");
  ClickCode(screen, "201", true);  // 清蒸 on line 1
  Digits("0203");                  // line 2 is current
  Click(KeyCentre("NEED"));
  ClickCode(screen, "2");
  ClickCode(screen, "201", true);  // its own marker, line 1 keeps its one
  ClickCode(screen, "201", true);  // and off again on line 2 only
  Run(screen);
  const std::string first = Line(1, "no");
  CMemDbf feels;
  feels.Attach(&images.cur_feel);
  std::vector<std::string> live;
  for (feels.GoTop(); rooms::OnRecord(feels); feels.Skip(1))
    if (feels.GetString("no") != "********") live.push_back(feels.GetString("no") + "/" + feels.GetString("feel_no"));
  EXPECT_EQ(live, std::vector<std::string>{first + "/201"});
  EXPECT_EQ(Line(1, "money"), "4200");  // no money for a marker
}

TEST_F(RfdTastesTest, RequirementListAreaVariant) {
  // oldneed 1 puts the type's tastes on the bottom keys, which ClickCode searches when grid is
  // false.
  feature.oldneed = 1;
  CMemDbf catalogue;
  catalogue.Attach(&images.needfeel);
  SetTaste(catalogue, "need_no", "5", "01", "deal", 2);
  // In the catalogue, taste 01 of type 5 gets deal 2 and taste 03 gets method 6.
  SetTaste(catalogue, "need_no", "5", "03", "method", 6);
  struct Case {
    const char* name;
    std::vector<const char*> codes;
    int64_t feelMoney, money;
    std::vector<std::string> feelAmounts;
  };
  // deal 2 gives 501's row amount 2: 100 × 2 = 200 taste money, 400 over two portions. Method 6
  // lowers the taste money by 80 each press, 160 after two, or 320 over two portions. It leaves no
  // live row.
  const Case cases[] = {
      {"1.00 with deal 2", {"501"}, 200, 8400 + 400, {"2"}},
      {"taken off", {"501", "501"}, 0, 8400, {}},
      {"method 6 lowers the taste money each time", {"503", "503"}, -160, 8400 - 320, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    TestRfd screen;
    Digits("02010201");
    Click(KeyCentre("NEED"));
    ClickCode(screen, "5");
    for (const char* code : c.codes) ClickCode(screen, code);
    Run(screen);
    EXPECT_EQ(Line(1, "feel_money"), std::to_string(c.feelMoney));
    EXPECT_EQ(Line(1, "money"), std::to_string(c.money));
    std::vector<std::string> amounts;
    CMemDbf feels;
    feels.Attach(&images.cur_feel);
    for (feels.GoTop(); rooms::OnRecord(feels); feels.Skip(1))
      if (feels.GetString("no") != "********") amounts.push_back(feels.GetString("amount"));
    EXPECT_EQ(amounts, c.feelAmounts);
  }
}

TEST_F(RfdTastesTest, OrderPanelRowsPagesAndTotals) {
  TestRfd screen;
  // 13 lines: 12 plain dishes and a set of three members (a 16-line order).
  Digits("010101020103010402010202020302040205020602070401");
  Digits("0802");
  std::vector<std::string> page98, page99, cut;
  int64_t money = 0, shown = -1;
  int quantity = 0, lines = 0;
  At([&] {
    screen.CountTotals(&money, &quantity, &lines);
    shown = screen.money_total();
  });
  std::vector<std::string> wrapped;
  // The current line 16 shows the second page of 12; the next page wraps to the first.
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK") page98.push_back(screen.panel(i).caption);
  });
  Click(CPoint(25, 565));  // 翻页
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK") wrapped.push_back(screen.panel(i).caption);
  });
  Click(CPoint(70, 565));  // 键盘: panel page 99
  h::Advance(10);
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK") page99.push_back(screen.panel(i).caption);
    h::SaveScreen(BinaryDir() + "/rfd_panel99.png");
  });
  Run(screen);
  EXPECT_EQ(lines, 16);
  // Twelve dishes plus the set header's 6800; its members add 0.
  EXPECT_EQ(money, 1800 + 6800 + 5800 + 2200 + 4200 + 3800 + 2800 + 5800 + 3600 + 2600 + 16800 + 1200 + 6800);
  EXPECT_EQ(shown, money);
  ASSERT_EQ(page98.size(), 12u);
  EXPECT_EQ(page98[0], "商务午餐");  // line 13 on the second page
  EXPECT_EQ(page98[3], "铁观音茶");
  EXPECT_EQ(page98[4], "");
  ASSERT_EQ(wrapped.size(), 12u);
  EXPECT_EQ(wrapped[0], "凉拌黄瓜");
  ASSERT_EQ(page99.size(), 8u);
  EXPECT_EQ(page99[0], "干炒牛河");  // lines 9..16 with the current line
}

TEST_F(RfdTastesTest, RowTextsMemosWaitersAndCuts) {
  TestRfd screen;
  screen.memo_answer = 1;  // 叫起
  Digits("0201");
  // Six tastes, 12 to 17, make the row's taste text longer than it can show.
  for (const char* t : {"12", "13", "14", "15", "16", "17"}) ClickCode(screen, t);
  Click(KeyCentre("MEMO"));
  Click(KeyCentre("WAIT"));
  ClickCode(screen, "0000100004", true);  // 孙服务
  RfdKey row;
  COLORREF current = 0;
  CBitmap pressed;
  ASSERT_TRUE(pressed.LoadBitmap(183));  // slot 37: the current row
  h::Advance(10);
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK" && screen.panel(i).key == 1) row = screen.panel(i);
    current = h::Pixel(row.left + 1, row.top + 1);
    h::SaveScreen(BinaryDir() + "/rfd_order_with_waiter.png");
  });
  Run(screen);
  // The memo answer 叫起 follows the dish name in the row caption.
  EXPECT_EQ(row.caption, "宫保鸡丁/叫起");
  EXPECT_EQ(row.memo, "43.00");  // 加花生 is 1.00
  EXPECT_EQ(row.text4, "1份A1");
  EXPECT_EQ(row.text5, "孙服务/少盐/少糖/多...");  // 20 bytes would split 醋
  // The current row is drawn with the pressed bitmap: the row's inner top-left pixel matches the
  // bitmap's pixel at (1,1).
  EXPECT_EQ(current, ColorFromPixel(pressed.Pixels().At(1, 1)));
  // The waiter chosen from the WAIT page becomes the line's book_no and book_name.
  EXPECT_EQ(Line(1, "book_name"), "孙服务");
  EXPECT_EQ(Line(1, "book_no"), "0000100004");
}

TEST_F(RfdTastesTest, NofdispHidesSentLinesButCountsThem) {
  feature.nofdisp = 1;
  TestRfd screen;
  std::vector<std::string> rows;
  int64_t shown = 0;
  Digits("01010102");
  At([&] { SetLine(1, "sent", "3"); });
  Digits("0103");
  At([&] {
    for (int i = 0; i < CRfd::kPanel; ++i)
      if (screen.panel(i).code == "BOOK" && !screen.panel(i).caption.empty()) rows.push_back(screen.panel(i).caption);
    shown = screen.money_total();
  });
  Run(screen);
  EXPECT_EQ(rows, (std::vector<std::string>{"白切鸡", "卤水拼盘"}));
  EXPECT_EQ(shown, 1800 + 6800 + 5800);
}

TEST_F(RfdTastesTest, WaiterListAndMnemonicPagesForwardAndBack) {
  feature.mode_no = 3;  // 24 cells
  feature.zjfood = 1;
  CMemDbf food;
  food.Attach(&images.food);
  // Prefixing every mnemonic with Q lets the single key Q match every dish.
  for (food.GoTop(); rooms::OnRecord(food); food.Skip(1)) food.SetString("zjf_food", "Q" + food.GetString("zjf_food"));
  TestRfd screen;
  std::vector<std::string> waiters;
  std::vector<int> matches;
  Click(KeyCentre("WAIT"));
  At([&] {
    for (int i = CRfd::kFirstGrid; i < CRfd::kFirstGrid + 5; ++i) waiters.push_back(screen.key(i).caption);
  });
  h::Key('Q');  // every dish
  auto count = [&] {
    At([&] {
      int n = 0;
      for (int i = CRfd::kFirstGrid; i <= CRfd::kLastGrid; ++i) n += screen.key(i).action == 6 ? 1 : 0;
      matches.push_back(n);
    });
  };
  count();
  Click(SlotCentre(CRfd::kFirstGrid + 23));  // forward
  count();
  Click(SlotCentre(CRfd::kFirstGrid));  // back
  count();
  Run(screen);
  // Only three workers are listed; the other cells stay empty.
  EXPECT_EQ(waiters, (std::vector<std::string>{"赵楼面", "孙服务", "周服务", "", ""}));
  ASSERT_EQ(matches.size(), 3u);
  // The first page fills 23 of its 24 cells; the 24th is the forward key clicked below.
  EXPECT_EQ(matches[0], 23);
  EXPECT_GE(matches[1], 1);
  EXPECT_EQ(matches[2], matches[0]);
}

TEST_F(RfdTastesTest, WaiterListPagesForwardAndBack) {
  feature.mode_no = 3;  // 24 cells
  CMemDbf workers;
  workers.Attach(&images.worker);
  // 30 more workers with book_food 1 follow the three already there.
  for (int n = 1; n <= 30; ++n) {
    workers.AppendBlank();
    workers.GoBottom();
    workers.SetString("user_no", "00001" + std::to_string(10000 + n).substr(1));
    workers.SetString("user_namc", "服务员" + std::to_string(n));
    workers.SetInt("book_food", 1);
  }
  TestRfd screen;
  std::vector<std::string> pages;
  auto note = [&] { At([&] { pages.push_back(screen.key(CRfd::kFirstGrid).caption + "|" + screen.key(CRfd::kFirstGrid + 1).caption); }); };
  Click(KeyCentre("WAIT"));
  note();
  Click(SlotCentre(CRfd::kFirstGrid + 23));  // forward
  note();
  Click(SlotCentre(CRfd::kFirstGrid));  // back
  note();
  Run(screen);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], "赵楼面|孙服务");
  EXPECT_EQ(pages[1], "上一页|服务员21");  // 3 + 20 on the first page, the 24th cell forward
  // Going back shows the first page again.
  EXPECT_EQ(pages[2], pages[0]);
}

TEST_F(RfdTastesTest, DishPagesAndRequirementTastesPageForwardAndBack) {
  feature.mode_no = 3;  // 24 cells
  CMemDbf food, members, catalogue;
  food.Attach(&images.food);
  members.Attach(&images.foodgrp);
  catalogue.Attach(&images.needfeel);
  // A group 9199 of 30 members; requirement type 6 with 20 tastes.
  for (int n = 0; n < 30; ++n) {
    // Group 9199 takes the first 30 menu records as members, each with its record number as no.
    food.Go(1 + n);
    members.AppendBlank();
    members.GoBottom();
    members.SetString("grp_no", "9199");
    members.SetString("food_no", food.GetString("food_no"));
    members.SetInt("no", food.GetRecNo());
  }
  // Type 6 gets 20 tastes, numbered 01 to 20 and named 要求1 to 要求20.
  for (int n = 1; n <= 20; ++n) {
    catalogue.AppendBlank();
    catalogue.GoBottom();
    catalogue.SetString("need_no", "6");
    catalogue.SetString("feel_no", (n < 10 ? "0" : "") + std::to_string(n));
    catalogue.SetString("feel_namc", "要求" + std::to_string(n));
    catalogue.SetInt("method", 0);
  }
  feature.oldneed = 1;
  TestRfd screen;
  std::vector<std::string> dishes, needs;
  h::Call([&screen] {
    screen.ShowGroupPage("9199");
    screen.DrawDishKeys();
  });
  auto noteDishes = [&] { At([&] { dishes.push_back(screen.key(CRfd::kFirstGrid).caption + "|" + screen.key(CRfd::kFirstGrid + 1).memo); }); };
  auto noteNeeds = [&] { At([&] { needs.push_back(screen.key(CRfd::kFirstBottom).caption + "|" + screen.key(CRfd::kFirstBottom + 1).memo); }); };
  noteDishes();
  Click(SlotCentre(CRfd::kFirstGrid + 23));  // forward
  noteDishes();
  Click(SlotCentre(CRfd::kFirstGrid));  // back
  noteDishes();
  Digits("0201");
  Click(KeyCentre("NEED"));
  h::Call([&screen] {
    // Type 6 has no record of need.KUV: its tastes are opened as a type key would.
    screen.ShowNeedTasteList("6");
  });
  noteNeeds();
  Click(SlotCentre(98));  // forward
  noteNeeds();
  Click(SlotCentre(98));  // past the last page: the first again
  noteNeeds();
  Run(screen);
  ASSERT_EQ(dishes.size(), 3u);
  EXPECT_EQ(dishes[0], "凉拌黄瓜|0102");
  EXPECT_EQ(dishes[1], "上一页|0602");  // the 24th member, where the forward key stood
  EXPECT_EQ(dishes[2], dishes[0]);
  ASSERT_EQ(needs.size(), 3u);
  // The second key's memo, 602, is the type followed by the taste number. The second page starts
  // at 618 after the back key.
  EXPECT_EQ(needs[0], "要求1|602");
  EXPECT_EQ(needs[1], "上一页|618");
  EXPECT_EQ(needs[2], needs[0]);
}

TEST_F(RfdTastesTest, ADishPageSkipsMissingDishesAndPutsItsShortcutRight) {
  CMemDbf members;
  members.Attach(&images.foodgrp);
  for (members.GoTop(); rooms::OnRecord(members); members.Skip(1)) {
    if (members.GetString("grp_no") != "9101") continue;
    if (members.GetString("food_no") == "0102") members.SetString("food_no", "0199");  // gone from the menu
    if (members.GetString("food_no") == "0103") members.SetInt("no", 1);              // a stale shortcut
  }
  TestRfd screen;
  std::vector<std::string> shown;
  At([&] {
    for (int i = CRfd::kFirstGrid; i < CRfd::kFirstGrid + 5; ++i) shown.push_back(screen.key(i).memo);
  });
  Run(screen);
  // The missing 0199 is skipped, the later members move up, and the fifth cell is empty.
  EXPECT_EQ(shown, (std::vector<std::string>{"0101", "0103", "0104", "0105", ""}));
  for (members.GoTop(); rooms::OnRecord(members); members.Skip(1)) {
    if (members.GetString("grp_no") == "9101" && members.GetString("food_no") == "0103") {
      // Once the page is drawn, 0103's no holds 3 instead of the stale 1.
      EXPECT_EQ(members.GetInt("no"), 3);
    }
  }
}

}  // namespace
}  // namespace rfdtest
