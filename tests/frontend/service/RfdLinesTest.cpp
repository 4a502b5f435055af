// Order lines through the screen's keys on the demo shop: plain dishes, merges, sets,
// banquets, market prices, quotas, menu changes of another station and the quick
// discount recalculation.
#include <filesystem>
#include <map>

#include "common/core/RoomFiles.h"
#include "frontend/service/Quota.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "tests/frontend/service/RfdFixture.h"
#include "tests/support/Process.h"

namespace rfdtest {
namespace {

using RfdLinesTest = RfdTest;

// Reads order line number record from the in-memory cur_food image, counting records from 1 as Go
// does. It returns each listed field as a string, so a test can compare a whole line with one map.
// Fields left out of the list are never checked.
std::map<std::string, std::string> Record(int record) {
  CMemDbf lines;
  lines.Attach(&images.cur_food);
  lines.Go(record);
  std::map<std::string, std::string> out;
  for (const char* f : {"food_no", "food_namc", "food_name", "kind_no", "print_no", "food_mode", "food_grp", "grp_num",
                        "amount", "deal", "price", "rate", "feel_money", "feel_rate", "money", "bill_money", "units",
                        "units_name", "method", "charge", "can_tend", "agio_no", "agio_rate", "rich", "seat", "sent",
                        "room_no", "user_no", "user_name", "book_no", "book_name", "memo_no"})
    out[f] = lines.GetString(f);
  return out;
}

// Writes one integer field of one dish in the in-memory menu image. The ASSERT stops the test when
// the dish number is not found, so a mistyped number never writes into whichever record happened
// to be current.
void SetFood(const std::string& foodNo, const std::string& field, int value) {
  CMemDbf food;
  food.Attach(&images.food);
  ASSERT_EQ(food.LocateFirst("food_no", '=', foodNo), 0) << foodNo;
  food.SetInt(field, value);
}

// Opens the shared foodnum.KUV file on disk and returns the dish's food_num, the count that
// ordering takes from and unsent lines give back. EXPECT is used rather than ASSERT because a
// gtest ASSERT can only return from a void function.
int FoodNum(const std::string& foodNo) {
  CDbf t;
  EXPECT_EQ(t.Open("Y:\\zovur\\food\\foodnum.KUV"), 0);
  EXPECT_EQ(t.LocateFirst("food_no", '=', foodNo), 0) << foodNo;
  return t.GetInt("food_num");
}

// Money is price times portions times rate percent, plus the taste money times feel_rate percent,
// cut toward zero. Method 0 counts the taste money per portion and method 1 once per line. First
// case: 1000×2×90/100 = 1800, plus 150×2 = 300, gives 2100; the method 1 case adds 150 once,
// giving 1950. Fifth case: 1999×3 = 5997, and 101×3×33/100 = 99.99 is cut to 99.
TEST(LineMoneyTest, IntegerRuleTruncatesTowardZero) {
  struct Case {
    int64_t price, n, rate, feelMoney, feelRate;
    int method;
    int64_t money;
  };
  const Case cases[] = {
      {1000, 2, 90, 150, 100, 0, 2100},     // the taste money per portion
      {1000, 2, 90, 150, 100, 1, 1950},     // once per line
      {333, 1, 33, 0, 100, 0, 109},         // 109.89 cut
      {-333, 1, 33, 0, 100, 0, -109},       // toward zero, not down
      {1999, 3, 100, 101, 33, 0, 5997 + 99},
      {268800, 0, 100, 0, 100, 0, 0},
      {int64_t{4000000000}, 3, 100, 0, 100, 0, int64_t{12000000000}},  // beyond 32 bits
  };
  // The last case needs 64-bit arithmetic, because 4000000000×3 is past the 32-bit range and any
  // narrowing would show as a wrong product.
  for (const Case& c : cases)
    EXPECT_EQ(LineMoney(c.price, c.n, c.rate, c.feelMoney, c.feelRate, c.method), c.money) << c.price << " " << c.n;
}

TEST_F(RfdLinesTest, ADishASetABanquetAndAMarketPriceThroughTheKeys) {
  // The room's food file size is taken before ordering. The comparison after Run shows the new
  // lines stayed in the in-memory images.
  const std::string foodFile = shop.Local("Y:\\zovur\\tmp\\food\\foodA03.KUV");
  const auto fileBytes = std::filesystem::file_size(foodFile);
  TestRfd screen;
  Click(DishCentre("0101"));  // 凉拌黄瓜 from the first tab
  Digits("0802");             // a set: header and three members
  Digits("0803");             // a banquet: header and six members
  Digits("0104");             // joins the banquet
  Digits("0302");             // market price: 88.00 at the prompt
  Digits("88");
  h::Key(VK_RETURN);
  h::Advance(10);
  int64_t money = 0, shownMoney = -1;
  int quantity = 0, lines = 0, shownLines = -1;
  // The lambda runs at this point of the script while the screen is still open. So the recount by
  // CountTotals and the total the screen shows are taken from the same state.
  At([&] {
    h::SaveScreen(BinaryDir() + "/rfd_order_lines.png");
    screen.CountTotals(&money, &quantity, &lines);
    shownMoney = screen.money_total();
    shownLines = screen.line_count();
  });
  Run(screen);
  EXPECT_EQ(std::filesystem::file_size(foodFile), fileBytes);  // nothing reaches the room's files before a send

  // The plain dish comes first. Then come the set header 0802 with its three members, and the
  // banquet header 0803 with its six members. 0104 and 0302 are appended after them.
  const std::vector<std::string> dishes = Lines("food_no");
  ASSERT_EQ(dishes, (std::vector<std::string>{"0101", "0802", "0203", "0502", "0704", "0803", "0103", "0207", "0301",
                                              "0303", "0403", "0503", "0104", "0302"}));
  // enter_date must equal today's date in CProc's own date format.
  const std::string today = CProc().GetDateString();
  auto plain = Record(1);
  EXPECT_EQ(plain, (std::map<std::string, std::string>{
                       {"food_no", "0101"}, {"food_namc", "凉拌黄瓜"}, {"food_name", "Cucumber salad"}, {"kind_no", "01"},
                       {"print_no", "02"}, {"food_mode", "0"}, {"food_grp", ""}, {"grp_num", ""}, {"amount", "1"},
                       {"deal", "1"}, {"price", "1800"}, {"rate", "100"}, {"feel_money", "0"}, {"feel_rate", "100"},
                       {"money", "1800"}, {"bill_money", ""}, {"units", "0001"}, {"units_name", "份"}, {"method", "0"},
                       {"charge", "1"}, {"can_tend", "3"}, {"agio_no", "1"}, {"agio_rate", "0"}, {"rich", "0"},
                       {"seat", ""}, {"sent", "0"}, {"room_no", "A03"}, {"user_no", "0000100003"},
                       {"user_name", "赵楼面"}, {"book_no", "0000100003"}, {"book_name", "赵楼面"}, {"memo_no", ""}}));
  EXPECT_EQ(Line(1, "no").substr(0, 4), "0001");  // this station's number, then four places
  EXPECT_EQ(Line(1, "enter_date"), today);

  // The set: the header carries the money, the members the kitchen work.
  auto header = Record(2);
  // mode 2 marks the set header, the line that carries the set's money.
  EXPECT_EQ(header["food_mode"], "2");
  EXPECT_EQ(header["amount"], "1");
  // Header money and bill money are both 6800, because no dish has joined the set.
  EXPECT_EQ(header["money"], "6800");
  EXPECT_EQ(header["bill_money"], "6800");
  EXPECT_EQ(header["method"], "1");  // 位: per guest
  // Members carry no money, rate 0, charge 0 and can_tend 9. Their line numbers start with the
  // set's food number instead of the station number.
  for (int r = 3; r <= 5; ++r) {
    auto m = Record(r);
    EXPECT_EQ(m["food_grp"], "0802") << r;
    EXPECT_EQ(m["money"], "0") << r;
    EXPECT_EQ(m["can_tend"], "9") << r;
    EXPECT_EQ(m["rate"], "0") << r;
    EXPECT_EQ(m["charge"], "0") << r;
    EXPECT_EQ(Line(r, "no").substr(0, 4), "0802") << r;
  }
  // The first member 0203 keeps its menu price of 2800 even though its money is 0.
  EXPECT_EQ(Record(3)["price"], "2800");

  // The banquet's money covers the dish that joined it; its bill money does not move.
  auto banquet = Record(6);
  EXPECT_EQ(banquet["food_mode"], "3");
  EXPECT_EQ(banquet["bill_money"], "268800");
  // 268800 - 2200 (0104) - 8800 (0302 at the typed 88.00) = 257800. Each joined line carries its
  // own money and the header gives it up, so the banquet's lines still add up to its bill money.
  EXPECT_EQ(banquet["money"], std::to_string(268800 - 2200 - 8800));
  auto joined = Record(13);
  EXPECT_EQ(joined["food_grp"], "0803");
  EXPECT_EQ(joined["grp_num"], "1");
  EXPECT_EQ(joined["money"], "2200");
  // The joined dish is numbered as one of the station's own lines, unlike the banquet's members.
  EXPECT_EQ(Line(13, "no").substr(0, 4), "0001");

  auto market = Record(14);
  EXPECT_EQ(market["price"], "8800");
  EXPECT_EQ(market["money"], "8800");
  EXPECT_EQ(market["food_grp"], "0803");  // the banquet is still open

  // 1800 + 6800 + 257800 + 2200 + 8800 = 277400. That equals the three headers' bill money, since
  // members add 0.
  EXPECT_EQ(money, 1800 + 6800 + 268800);
  EXPECT_EQ(shownMoney, money);
  // Every line counts toward the shown line count, headers and members alike: 14 in all.
  EXPECT_EQ(shownLines, 14);
}

// Each case reloads the room files and opens a new screen, then compares the amount and money
// columns of all lines left in the image.
TEST_F(RfdLinesTest, MergesAndNewLines) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<std::string> amounts, money;
  };
  const Case cases[] = {
      {"the same dish twice merges", [] { Digits("01010101"); }, {"2"}, {"3600"}},
      {"after a send a second line", [] { Digits("0101"); At([] { SetLine(1, "sent", "1"); }); Digits("0101"); },
       {"1", "1"}, {"1800", "1800"}},
      {"deal 2 once: one portion", [] { Digits("0105"); }, {"2"}, {"4800"}},
      {"deal 2 twice", [] { Digits("01050105"); }, {"4"}, {"9600"}},
      {"a rate and a taste price, unit mode 0",
       [] {
         Digits("0101");
         At([] { SetLine(1, "rate", "90"); SetLine(1, "feel_money", "150"); });
         Digits("0101");
       },
       {"2"}, {"3540"}},
      {"a rate and a taste price, unit mode 1",
       [] {
         Digits("0401");
         // Under the once-per-line rule, the expected 2310 holds the 150 once. That leaves 2160 =
         // 2 portions × 1200 × 90% for 0401.
         At([] { SetLine(1, "rate", "90"); SetLine(1, "feel_money", "150"); });
         Digits("0401");
       },
       {"2"}, {"2310"}},
      {"a group dish shows its page and orders nothing", [] { Digits("0901"); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The images outlive one screen, so each case first reloads the room's files to start from the
    // same order.
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    TestRfd screen;
    c.keys();
    Run(screen);
    EXPECT_EQ(Lines("amount"), c.amounts);
    EXPECT_EQ(Lines("money"), c.money);
  }
}

TEST_F(RfdLinesTest, RemovingALineTakesItsTastesAndItsCount) {
  TestRfd screen;
  std::string countBefore, countAfter;
  Click(DishCentre("0101"));
  At([&] {
    CMemDbf feels;
    feels.Attach(&images.cur_feel);
    feels.AppendBlank();
    feels.GoBottom();
    feels.SetString("no", Line(1, "no"));
    feels.SetString("food_no", "0101");
    feels.SetString("feel_no", "01");
    // text4 of the first grid key holds the count ordered: "1" before the minus key, empty after
    // it.
    countBefore = screen.key(CRfd::kFirstGrid).text4;
  });
  h::Key(VK_SUBTRACT);
  At([&] { countAfter = screen.key(CRfd::kFirstGrid).text4; });
  Run(screen);
  EXPECT_EQ(countBefore, "1");
  EXPECT_EQ(countAfter, "");
  EXPECT_TRUE(Lines("no").empty());
  CMemDbf feels;
  feels.Attach(&images.cur_feel);
  // No taste row is left in the image for the removed line.
  EXPECT_EQ(feels.GetCount(), 0);
}

TEST_F(RfdLinesTest, SetsAgainAfterASendAndDeletedMembers) {
  {
    // Renaming member 0502 to "****" drops it from the set, so 0802 orders only the header, 0203
    // and 0704.
    CMemDbf members;
    members.Attach(&images.foodgrp);
    for (members.GoTop(); rooms::OnRecord(members); members.Skip(1))
      if (members.GetString("grp_no") == "0802" && members.GetString("food_no") == "0502")
        members.SetString("food_no", "****");
  }
  TestRfd screen;
  Digits("0802");
  At([] {
    // The first set's three lines are marked sent, so the next 0802 cannot merge into them and
    // opens a new header.
    for (int r = 1; r <= 3; ++r) SetLine(r, "sent", "1");
  });
  Digits("08020802");  // a new set, then once more
  Run(screen);
  EXPECT_EQ(Lines("food_no"), (std::vector<std::string>{"0802", "0203", "0704", "0802", "0203", "0704"}));
  EXPECT_EQ(Lines("amount"), (std::vector<std::string>{"1", "1", "1", "2", "2", "2"}));
  // The third press merges into the new set. Its lines get amount 2, and only the header's bill
  // money moves, to 2 × 6800 = 13600.
  EXPECT_EQ(Lines("bill_money"), (std::vector<std::string>{"6800", "", "", "13600", "", ""}));
}

TEST_F(RfdLinesTest, PricesByCurrent) {
  struct Case {
    const char* name;
    int current;
    std::function<void()> answer;
    std::vector<std::string> price;
  };
  const Case cases[] = {
      {"fixed price", 0, [] {}, {"6800"}},
      {"market price typed", 1, [] { Digits("15"); h::Key(VK_RETURN); }, {"1500"}},
      {"market price answered 0: the menu price", 1, [] { Digits("0"); h::Key(VK_RETURN); }, {"6800"}},
      {"market price cancelled: no line", 1, [] { h::Key(VK_ESCAPE); }, {}},
      {"current 2: the menu price without a question", 2, [] {}, {"6800"}},
  };
  // current 0 keeps the fixed price. current 1 asks for a price: 15 gives 1500, 0 falls back to
  // the menu's 6800, and Escape orders nothing. current 2 takes the menu price without asking.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    SetFood("0102", "current", c.current);
    TestRfd screen;
    Digits("0102");
    c.answer();
    Run(screen);
    EXPECT_EQ(Lines("price"), c.price);
  }
}

TEST_F(RfdLinesTest, AQuantityTooWideForTheLineIsRefused) {
  SetFood("0207", "price", 99999999);  // 北京烤鸭 at the widest menu price, quota 20
  const int before = FoodNum("0207");
  TestRfd screen;
  std::string message;
  Digits("0207");
  Digits("200");
  // 200 × 99999999 = 19999999800, wider than the line's money field. The new amount is refused and
  // the line keeps its single portion and money.
  h::Key(VK_RETURN);  // 200 portions: more money than the line's field holds
  At([&] { message = TopPrompt(); });
  Run(screen);
  EXPECT_TRUE(Shows(message, "超出范围")) << GbkToUtf8(message);
  EXPECT_EQ(Lines("amount"), std::vector<std::string>{"1"});
  EXPECT_EQ(Lines("money"), std::vector<std::string>{"99999999"});
  // Only the first press took from the count; the refused 200 took nothing.
  EXPECT_EQ(FoodNum("0207"), before - 1);
}

TEST_F(RfdLinesTest, QuotaIsTakenOnlyOnceThePriceIsGiven) {
  SetFood("0303", "current", 1);
  const int before = FoodNum("0303");
  {
    TestRfd screen;
    Digits("0303");
    h::Key(VK_ESCAPE);  // the price question cancelled
    Run(screen);
  }
  // Cancelling the market-price question leaves no line and the count unchanged.
  EXPECT_EQ(FoodNum("0303"), before);
  EXPECT_TRUE(Lines("food_no").empty());
  {
    TestRfd screen;
    Digits("0303");
    Digits("20");
    h::Key(VK_RETURN);
    // The priced press and the add key each took one, so the count ends two lower and the line
    // holds 2.
    h::Key(VK_ADD);
    Run(screen);
  }
  EXPECT_EQ(FoodNum("0303"), before - 2);
  EXPECT_EQ(Lines("amount"), std::vector<std::string>{"2"});
}

// Lines left unsent give back exactly what ordering took: a dish of deal 2 ordered
// twice, a set, a banquet ordered for two with its members, a dish of deal 2 that
// joined the banquet, and a member ordered once more.
TEST_F(RfdLinesTest, UnsentLinesGiveBackTheQuotaTheyTook) {
  // food_max 9 gives these four dishes a starting count of 9, which the map below assumes. The
  // banquet's members are read from foodnum.KUV instead.
  SetFood("0101", "deal", 2);
  SetFood("0101", "food_max", 9);
  SetFood("0105", "food_max", 9);
  SetFood("0802", "food_max", 9);
  SetFood("0803", "food_max", 9);
  // The banquet's members 0207, 0303 and 0403 have quotas of their own.
  const std::vector<std::string> dishes = {"0101", "0105", "0802", "0803", "0207", "0303", "0403"};
  std::map<std::string, int> before;
  for (const std::string& d : dishes) before[d] = d == "0207" || d == "0303" || d == "0403" ? FoodNum(d) : 9;
  {
    TestRfd screen;
    Digits("0101");
    Digits("0101");
    Digits("0802");
    Digits("0803");
    Digits("0803");
    Digits("0105");  // joins the banquet, one portion for each of its two tables
    Digits("0207");  // one more of a member, for each table
    Run(screen);
  }
  // One is taken per press: 0101 ordered twice takes 2, and the banquet twice takes 2. The joined
  // 0105 takes 1 although its amount is 4. Members 0303 and 0403 take nothing inside the banquet,
  // and 0207 takes only its extra press.
  const std::map<std::string, int> taken = {{"0101", 2}, {"0105", 1}, {"0802", 1}, {"0803", 2},
                                            {"0207", 1}, {"0303", 0}, {"0403", 0}};
  for (const std::string& d : dishes) EXPECT_EQ(FoodNum(d), before[d] - taken.at(d)) << d;
  const std::vector<std::string> numbers = Lines("food_no");
  const int joined = static_cast<int>(numbers.size());
  ASSERT_EQ(numbers.back(), "0105");
  EXPECT_EQ(Line(joined, "food_grp"), "0803");
  // 2 per table from deal 2, times the banquet's 2 tables, gives 4.
  EXPECT_EQ(Line(joined, "amount"), "4");

  CProc proc;
  CMemDbf lines;
  lines.Attach(&images.cur_food);
  // ReturnUnsent walks the unsent lines of the image and gives back what they took, so every count
  // returns to its starting value.
  quota::ReturnUnsent(proc, lines);
  for (const std::string& d : dishes) EXPECT_EQ(FoodNum(d), before[d]) << d;
}

TEST_F(RfdLinesTest, TwoStationsOrderTheLastPortionsOfOneQuotaDish) {
  // Each station orders 0403 (quota 10) on its own table eight times at once.
  ProcessSignal go;
  // Builds the body of a child process: it takes a station number, locks and loads its own room,
  // then waits for the go signal so both children order together. Setup failures return 101 to
  // 103, above any granted count of at most 8, which the parent's checks below 100 rely on.
  auto station = [&](const std::string& room, const std::string& number) {
    return [&, room, number] {
      station_no = number;
      ui::headless::Use();
      CProc proc;
      if (proc.LockRoom(room) != 0) return 101;
      cur_room_no = room;
      proc.LoadRoomInfo(room);
      if (proc.OpenTable(room) != 0 || proc.LoadRoomFiles(room) != 0) return 102;
      if (!go.Wait()) return 103;
      TestRfd screen;
      for (int i = 0; i < 8; ++i) {
        Digits("0403");
        h::Key(VK_ESCAPE);  // closes the sold-out notice when there is one
      }
      Run(screen);
      int granted = 0;
      // granted is the sum of the amounts on the child's own lines, the portions its screen
      // obtained.
      for (const std::string& a : Lines("amount")) granted += std::atoi(a.c_str());
      return granted;
    };
  };
  ChildProcess first(station("A04", "0001"));
  ChildProcess second(station("A05", "0002"));
  // One Send for each child releases both waits.
  go.Send();
  go.Send();
  const int a = first.Wait(), b = second.Wait();
  ASSERT_LT(a, 100);
  ASSERT_LT(b, 100);
  // 16 presses compete for a count of 10. Exactly 10 are granted between the two, and the shared
  // count ends at 0, so no portion was given twice or lost.
  EXPECT_EQ(a + b, 10);
  EXPECT_EQ(FoodNum("0403"), 10 - a - b);
}

TEST_F(RfdLinesTest, AMenuChangeAnnouncedByAnotherStationReachesTheNextOrder) {
  // The other station writes food.KUV and announces it; the watcher moves the counter.
  {
    CDbf food;
    ASSERT_EQ(food.Open("Y:\\zovur\\food\\food.KUV"), 0);
    ASSERT_EQ(food.LocateFirst("food_no", '=', "0101"), 0);
    // The new price and the pause are written straight to the shared food.KUV on disk, as the
    // other station would write them, not to the in-memory menu.
    food.SetMoney("price", 1950);
    ASSERT_EQ(food.LocateFirst("food_no", '=', "0102"), 0);
    food.SetInt("pause", 1);
  }
  TestRfd screen;
  std::string paused;
  // The watcher's counter set to 1 stands for the other station's announcement.
  At([] { change_count[watchFood] = 1; });
  Digits("0101");
  Digits("0102");
  At([&] { paused = TopPrompt(); });
  Run(screen);
  // The order sees the file's 1950 for 0101, and the paused 0102 gets no line.
  EXPECT_EQ(Lines("price"), std::vector<std::string>{"1950"});
  EXPECT_TRUE(Shows(paused, "食品已暂停!")) << GbkToUtf8(paused);
  // The counter back at 0 shows the screen took the announcement when it read the menu again.
  EXPECT_EQ(change_count[watchFood].load(), 0);
}

// The pause key reads the announced menu itself; the ordering screen then orders a dish
// the other station added, not from its own view of the menu before.
TEST_F(RfdLinesTest, ADishAnnouncedBeforeThePauseKeyIsOrderedAfterIt) {
  {
    CDbf food;
    ASSERT_EQ(food.Open("Y:\\zovur\\food\\food.KUV"), 0);
    ASSERT_EQ(food.LocateFirst("food_no", '=', "0101"), 0);
    // A copy of 0101's record renamed 0999 is appended, so the dish exists only in the file on
    // disk.
    std::string record = food.GetRecords(1);
    ASSERT_TRUE(food.FillString(&record, "food_no", "0999"));
    food.AppendRecords(record, 1);
  }
  TestRfd screen;
  At([] { change_count[watchFood] = 1; });
  Click(KeyCentre("STOP"));
  Digits("0102");
  h::Key(VK_RETURN);
  h::Key(VK_ESCAPE);  // the pause page left unanswered
  Digits("0999");
  Run(screen);
  // 0999 is the only line: the screen found it in the menu the pause key read again.
  EXPECT_EQ(Lines("food_no"), std::vector<std::string>{"0999"});
}

// ---- the quick discount ----

struct BillState {
  std::map<std::string, std::string> fields;
  // fileRecord is the raw first record of the room's bill file, left empty if the file cannot be
  // opened. imageRecord is the raw record of the in-memory bill.
  std::string fileRecord, imageRecord;
};

BillState ReadBill() {
  BillState s;
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  for (const char* f : {"agio_no", "agio_nm", "agio_rate", "agio_level", "agio_book", "chargebook", "agio_ramt",
                        "agio_amt", "agior", "charge_amt", "bill_sum"})
    s.fields[f] = bill.GetString(f);
  // The buffer is sized to the image's record length before ReadRecord fills it.
  s.imageRecord.resize(static_cast<size_t>(bill.GetRecordLength()));
  bill.ReadRecord(s.imageRecord.data());
  CDbf file;
  if (file.Open(rooms::RoomFile("bill", "A03")) == 0) {
    file.Go(1);
    s.fileRecord = file.GetRecords(1);
  }
  return s;
}

// charge switches the service charge on or off and chargerate is its percent. book_amt is the base
// of bill_sum, and agio_bamt an extra amount that agio_amt adds on top of the computed discount.
void PrepareBill(int charge, int chargerate, int64_t bookAmt, int64_t typedAmt) {
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  bill.SetInt("charge", charge);
  bill.SetInt("chargerate", chargerate);
  bill.SetMoney("book_amt", bookAmt);
  bill.SetMoney("agio_bamt", typedAmt);
}

TEST_F(RfdLinesTest, DiscountAnswersBasesAndAmounts) {
  // Lines: 0101 (kind 01, level 1, 1800), 0201 (02, level 1, 4200), 0304 (03, level 1,
  // 9800), 0701 (07, level 1, no service charge, 1500).
  struct Case {
    const char* name;
    std::string answer;
    std::map<std::string, std::string> want;
  };
  // Every category: agio_book is 1800 + 4200 + 9800 + 1500 = 17300, and chargebook leaves out 0701
  // for 15800. 10% gives agio_ramt 1730; with the 100 from PrepareBill, agio_amt is 1830.
  // charge_amt is 10% of 15800 = 1580, and bill_sum is 20000 + 1580 - 1830.
  const Case cases[] = {
      {"every category", "04|八折|10|5|",
       {{"agio_no", "04"}, {"agio_nm", "八折"}, {"agio_rate", "10"}, {"agio_level", "5"}, {"agio_book", "17300"},
        {"chargebook", "15800"}, {"agio_ramt", "1730"}, {"agio_amt", "1830"}, {"charge_amt", "1580"},
        {"bill_sum", std::to_string(20000 + 1580 - 1830)}}},
      {"the first entry of the range counts", "03|八八折|12|5|02|03|",
       {{"agio_book", "14000"}, {"agio_ramt", "1680"}}},
      {"a part of an entry does not", "03|x|12|5|0203 3",
       {{"agio_book", "0"}, {"agio_ramt", "0"}}},
      {"a level below the dishes' excludes them (the drinks' level is 0)", "01|九五折|5|0|",
       {{"agio_book", "1500"}, {"agio_ramt", "75"}, {"agio_amt", "175"}}},
      // The other fields keep what the case before wrote; all after the first field is
      // the category list.
      {"an empty second field stops the split", "02||7|3|01",
       {{"agio_no", "02"}, {"agio_nm", "九五折"}, {"agio_rate", "5"}, {"agio_level", "0"}, {"agio_book", "0"}}},
  };
  // The range 02|03 counts 4200 + 9800 = 14000 at 12%, which is 1680. "0203 3" is one entry that
  // matches no category. Level 0 keeps only 0701: 1500 × 5% = 75, plus 100 = 175.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    PrepareBill(1, 10, 20000, 100);
    oper.agio_level = 5;
    TestRfd screen;
    screen.discount_answer = c.answer;
    // Four dishes in one digit run: 0101, 0201, 0304 and 0701.
    Digits("0101020103040701");
    Click(KeyCentre("AGIO"));
    Run(screen);
    const BillState s = ReadBill();
    for (const auto& [field, value] : c.want) EXPECT_EQ(s.fields.at(field), value) << field;
    EXPECT_EQ(s.fileRecord, s.imageRecord);  // the file has the image's record byte for byte
  }
}

TEST_F(RfdLinesTest, DiscountCancelledOrNoServiceCharge) {
  struct Case {
    const char* name;
    std::string answer;
    int charge;
    const char* chargeAmt;
    const char* agioNo;
  };
  // An empty answer and "||" both leave charge_amt and agio_no empty. A bill with charge 0 still
  // records type 04, but its service charge comes to 0.
  const Case cases[] = {
      {"nothing chosen", "", 1, "", ""},
      {"the chooser's cancel names no type", "||", 1, "", ""},
      {"a bill without service charge", "04|八折|10|5|", 0, "0", "04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CProc().LoadRoomFiles("A03"), 0);
    PrepareBill(c.charge, 10, 20000, 0);
    TestRfd screen;
    screen.discount_answer = c.answer;
    Digits("0101");
    Click(KeyCentre("AGIO"));
    Run(screen);
    const BillState s = ReadBill();
    EXPECT_EQ(s.fields.at("charge_amt"), c.chargeAmt);
    EXPECT_EQ(s.fields.at("agio_no"), c.agioNo);
  }
}

TEST_F(RfdLinesTest, DiscountWithTheBillFileHeldElsewhereChangesNothing) {
  PrepareBill(1, 10, 20000, 0);
  const BillState before = ReadBill();
  ProcessSignal held, done;
  // The child opens the bill file exclusively and keeps it open until done arrives. held makes the
  // screen try only after the file is locked.
  ChildProcess holder([&] {
    CFile file;
    if (!file.Open(rooms::RoomFile("bill", "A03"), CFile::modeReadWrite | CFile::shareExclusive)) return 1;
    held.Send();
    return done.Wait() ? 0 : 2;
  });
  ASSERT_TRUE(held.Wait());
  TestRfd screen;
  screen.discount_answer = "04|八折|10|5|";
  std::string message;
  Digits("0101");
  Click(KeyCentre("AGIO"));
  At([&] { message = TopPrompt(); });
  Run(screen);
  // done is sent only after Run, so the discount attempt always met the locked file.
  done.Send();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(Shows(message, "打开文件失败!")) << GbkToUtf8(message);
  const BillState after = ReadBill();
  // Both the in-memory bill and the file keep their earlier bytes: the failed open changed
  // neither.
  EXPECT_EQ(after.imageRecord, before.imageRecord);
  EXPECT_EQ(after.fileRecord, before.fileRecord);
}

}  // namespace
}  // namespace rfdtest
