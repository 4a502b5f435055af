// The cashier's dispatcher driven by keys, the item view of a bill and the checkout
// statement on the parallel port.
#include <filesystem>
#include <fstream>

#include "common/core/Clock.h"
#include "platform/device/ParallelPort.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/cashier/CashFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/LocalTime.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace cashtest {
namespace {

using CashCommandsTest = CashTest;

// n ordinary bills, 00001.., of rooms A01 and, every fifth, 201.
void Bills(int n) {
  // Bill i gets room 201 only when i is a multiple of five, so of 12 bills just 00005 and 00010
  // are in room 201, which the find cases below depend on.
  for (int i = 1; i <= n; ++i) CashTest::AddBill(i, {{"room_no", i % 5 == 0 ? "201" : "A01"}});
}

// Each case starts from an empty bill log with fresh bills and sets the start row. It replays its
// keys, then reads the row, page and prompt while the screen is still running; the expectations
// are checked only after Run returns.
TEST_F(CashCommandsTest, KeysMoveFindAndPage) {
  struct Case {
    const char* name;
    int bills;
    int start;                    // the selected row before the keys
    std::function<void()> keys;
    int selected, page;
    // Matched with find, and an empty expectation is found at position 0, so cases with "" pass
    // whatever prompt text is up.
    const char* message;          // a prompt left open, "" none
  };
  const std::vector<Case> cases = {
      {"F1 on bill 3 of 25 goes to the last", 25, 3, [] { h::Key(VK_F1); }, 25, 2, ""},
      {"F6 on the last bill goes to the first", 25, 25, [] { h::Key(VK_F6); }, 1, 0, ""},
      {"F2 past the end shows the first page on the same row", 20, 18, [] { h::Key(VK_F2); }, 8, 0, ""},
      {"F4 goes to the last and back", 12, 1, [] { h::Key(VK_F4); }, 12, 1, ""},
      {"F5 on the first goes to the last", 12, 1, [] { h::Key(VK_F5); }, 12, 1, ""},
      {"keypad digit 6: next unpaid bill", 12, 2,
       [] {
         // Every bill but 00007 gets a paid sum, so from row 2 the keypad 6 can only land on bill
         // 7.
         CDbf t;
         t.Open(kBillLog);
         for (t.GoTop(); !t.IsEof(); t.Skip(1))
           if (t.GetString("bill_no") != "00007") t.SetMoney("pay_sum", 10000);
         h::Key(VK_NUMPAD6);
       },
       7, 0, ""},
      {"no unpaid bill", 3, 1,
       [] {
         CDbf t;
         t.Open(kBillLog);
         // With every bill paid, the plain digit key '6' finds nothing: the row stays at 1 and the
         // prompt is expected instead.
         for (t.GoTop(); !t.IsEof(); t.Skip(1)) t.SetMoney("pay_sum", 10000);
         h::Key('6');
       },
       1, 0, "没有未付款的帐单!"},
      {"find by room, then the next, wrapping round", 12, 1,
       [] {
         // With 12 bills, 201 matches 00005 and 00010. Return finds 5, the next '7' finds 10, and
         // the last '7' wraps round to 5.
         h::Key('7');
         TypeKeys("201");
         h::Key(VK_RETURN);
         h::Key('7');
         h::Key('7');
       },
       5, 0, ""},
      {"the room is kept by paging keys", 12, 1,
       [] {
         // The room 201 entered first is still used by the '7' after F6, and the case expects bill
         // 00010.
         h::Key('7');
         TypeKeys("201");
         h::Key(VK_RETURN);
         h::Key(VK_F6);
         h::Key('7');
       },
       10, 0, ""},
      {"typing 42 selects bill 00042", 45, 1,
       [] {
         // Digit 8 takes a typed bill number; with 45 bills, 42 selects row 42 on page 4.
         h::Key('8');
         TypeKeys("42");
         h::Key(VK_RETURN);
       },
       42, 4, ""},
      {"a number no bill has keeps the selection", 20, 13,
       [] {
         // Bill 00099 does not exist among 20, so row 13 set at the start is kept and the prompt
         // names the missing number.
         h::Key('8');
         TypeKeys("99");
         h::Key(VK_RETURN);
       },
       13, 0, "00099没有对应的帐单!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bills only appends, so the log is emptied first, or earlier cases' bills would change the
    // counts.
    EmptyLog(kBillLog);
    Bills(c.bills);
    CCash cash;
    int selected = 0, page = 0;
    std::string message;
    h::Use();
    // The start row is set from inside the running screen, after Run has loaded resources, rather
    // than on the object beforehand.
    h::Call([&] { cash.set_selected_row(c.start); });
    c.keys();
    h::Call([&] {
      selected = cash.selected_row();
      page = cash.list_page();
      message = PromptText();
    });
    h::Key(VK_RETURN);
    Run(cash);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(page, c.page);
    EXPECT_NE(message.find(c.message), std::string::npos) << GbkToUtf8(message);
  }
}

// AddBill gives bill 00001 a bill_sum of 10000, so settling from the payment page should write one
// payment line of 10000 and return to the list page.
TEST_F(CashCommandsTest, KeypadMinusSettlesOnThePaymentPage) {
  prn_path = "Y:\\zovur\\print";
  feature.print = 1;
  AddBill(1, {});
  CCash cash;
  int page = 0;
  h::Use();
  h::Key(VK_NUMPAD1);
  // hold_held is raised between the two keys, while the screen is already on the payment page.
  h::Call([] { hold_held = 1; });
  h::Key(VK_SUBTRACT);
  h::Call([&] { page = cash.page(); });
  Run(cash);
  // The fixture's TearDown resets neither hold_held nor feature.print, so both are cleared here
  // before the checks.
  hold_held = 0;
  feature.print = 0;
  EXPECT_EQ(page, CCash::kListPage);
  EXPECT_EQ(Column(kPayLog, "pay_money"), std::vector<std::string>{"10000"});
}

// ---- the item view ----

// Appends an order line of the bill to the food log; its line number, the key of its tastes.
std::string FoodLine(const char* billNo, const std::vector<Value>& values) {
  // The counter is static and never reset, so line numbers keep rising across every test in the
  // process and stay unique even after a log is emptied.
  static int no = 0;
  char text[16];
  // The eight-digit field fits the 16-byte buffer; call 7 yields "00000007".
  std::snprintf(text, sizeof text, "%08d", ++no);
  std::vector<Value> all = {{"no", text}, {"bill_no", billNo}, {"food_no", "0102"}, {"food_namc", "白切鸡"},
                            {"kind_no", "01"}, {"amount", 1}, {"money", 6800}, {"units", "0004"},
                            {"user_name", "孙服务"}, {"enter_time", "11:05:10"}};
  // PutDisk writes the fields in order, so a caller's value for a default field, such as food_no,
  // overwrites the default.
  all.insert(all.end(), values.begin(), values.end());
  AppendTo(kFoodLog, all);
  // The returned number is the key the taste lines use in their "no" field.
  return text;
}

TEST_F(CashCommandsTest, ItemViewRows) {
  EmptyLog(kFoodLog);
  EmptyLog(kFeelLog);
  AddBill(1, {});
  const std::string dish = FoodLine(
      "00001", {{"food_no", "0201"}, {"food_namc", "宫保鸡丁"}, {"amount", 2}, {"money", 8400}, {"units", "0001"}});
  // The taste lines as the ordering screen writes them: the name in feel_name only.
  AppendTo(kFeelLog, {{"no", dish}, {"bill_no", "00001"}, {"feel_name", "少辣"}});
  // Only this taste has an amount and units, and the expected row shows it as 2份加蛋, while 少辣
  // appears bare.
  AppendTo(kFeelLog, {{"no", dish}, {"bill_no", "00001"}, {"feel_name", "加蛋"}, {"amount", 2}, {"units", "0001"}});
  FoodLine("00001", {{"annul", -1}});
  FoodLine("00001", {{"tend", -2}});
  // This line belongs to bill 00002 and must not appear; the six lines of 00001 plus four blank
  // rows give the ten rows checked.
  FoodLine("00002", {{"food_namc", "别的帐单"}});
  FoodLine("00001", {{"amount", -1}, {"money", -6800}, {"annul", 1}, {"reason_nm", "客人退菜"}});
  FoodLine("00001", {{"amount", -1}, {"money", -6800}, {"tend", 1}, {"reason_nm", "赠菜撤回"}});
  // The name column ends inside 十: it becomes a blank.
  FoodLine("00001", {{"food_namc", "白切鸡X"}, {"amount", -1}, {"annul", 1}, {"reason_nm", "一二三四五六七八九十"},
                     {"money", 12345}});
  CCash cash;
  std::vector<std::string> rows;
  std::string head;
  int view = 0;
  h::Use();
  h::Key('2');
  h::Call([&] {
    view = cash.list_view();
    head = GbkToUtf8(cash.list_area(CCash::kCaption).caption);
    for (int n : Rows(cash)) rows.push_back(GbkToUtf8(TrimRight(cash.list_area(n).caption)));
    // The screenshot is saved for inspection only; nothing compares it.
    h::SaveScreen(BinaryDir() + "/cash_items.png");
  });
  h::Key(VK_ESCAPE);
  Run(cash);
  EXPECT_EQ(view, CCash::kItemView);
  // Built from AddBill's defaults: bill 00001, room A01, poll 2, bill_sum 10000 shown as 100.00,
  // and bill_time 11:30:00 shown as 11:30.
  EXPECT_EQ(head, GbkToUtf8("单号:00001房号:A01  2人金额:  100.00结帐:刘收银 时间:11:30"));
  ASSERT_EQ(rows.size(), 10u);
  // Pads the name column to 40 bytes, then appends the quantity and money, and finally the fixed
  // waiter and entry-time columns every line shares.
  auto row = [](const std::string& name, const std::string& rest) {
    return GbkToUtf8(name + std::string(40 - name.size(), ' ') + rest + " 孙服务               11:05:10");
  };
  // Money is printed as stored, not from the sign of the amount: the last line has amount -1 but
  // money 12345, which shows as 123.45.
  const std::vector<std::string> want = {
      row("0201 宫保鸡丁(少辣/2份加蛋/)", "   2份        84.00"),
      row("0102 白切鸡取消-1只", "   1只        68.00"),
      row("0102 白切鸡赠送-2只", "   1只        68.00"),
      row("0102 白切鸡取消原因:客人退菜", "  -1只       -68.00"),
      row("0102 白切鸡赠送原因:赠菜撤回", "  -1只       -68.00"),
      row("0102 白切鸡X取消原因:一二三四五六七八九 ", "  -1只       123.45"),
      "", "", "", ""};
  EXPECT_EQ(rows, want);
}

TEST_F(CashCommandsTest, ItemViewPagesByItemPosition) {
  EmptyLog(kFoodLog);
  EmptyLog(kFeelLog);
  AddBill(1, {});
  // Thirteen identical lines fill more than one page; the first row holds item 1 or item 11, as
  // the expected values show.
  for (int i = 0; i < 13; ++i) FoodLine("00001", {});
  CCash cash;
  std::vector<std::string> seen;  // "position:first row's line" after each key
  auto note = [&] {
    const SoftKey& first = cash.list_area(Rows(cash)[0]);
    seen.push_back(std::to_string(cash.item_position()) + ":" + std::to_string(first.hide));
  };
  h::Use();
  h::Key('2');
  h::Call(note);
  for (UINT key : std::vector<UINT>{VK_F2, VK_F6, VK_F2, VK_F5, VK_F1}) {
    h::Key(key);
    h::Call(note);
  }
  h::Key('0');
  h::Call([&] { seen.push_back(std::to_string(cash.list_view()) + ":" + std::to_string(cash.selected_row())); });
  Run(cash);
  // Reading the pairs in order: F2 jumps to position 11 on the second page, F6 moves to 12 on the
  // same page, and F2 from there wraps to 1. F5 reaches 13, F1 gives 3 on the first page, and '0'
  // returns to list view 0 with row 1.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:1", "11:11", "12:11", "1:1", "13:11", "3:1", "0:1"}));
}

// ---- the checkout statement ----

class CashCheckoutTest : public CashTest {
 public:
  void SetUp() override {
    CashTest::SetUp();
    port = shop.root() + "/lpt1.out";
    // Maps drive Y and LPT1 to files under the shop root, so the statement lands in a plain file
    // that Printed can read back.
    StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.LPT1 = " + port + "\n");
    // Creates the port file empty, so a test that prints nothing reads back "".
    std::ofstream(port).close();
    shop_jc = "福满楼";
    feature.lptbill = 1;
    // A fixed clock keeps the time printed on the statement the same on every run.
    SetClockSource(&Moment);
    EmptyLog(kFoodLog);
  }
  void TearDown() override {
    // The clock source is restored before the base TearDown so later tests see the real time.
    SetClockSource(nullptr);
    feature.lptbill = 0;
    CashTest::TearDown();
  }
  static std::time_t Moment() { return LocalMoment(2024, 6, 1, 13, 45, 30); }
  std::string Printed() {
    // Read in binary so the CR LF pairs and control bytes reach the comparison unchanged.
    std::ifstream in(port, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs key 9 on the first bill; the message shown, if any.
  std::string PrintFirst() {
    CCash cash;
    std::string message;
    h::Use();
    h::Key('9');
    h::Call([&] { message = PromptText(); });
    h::Key(VK_RETURN);
    Run(cash);
    return message;
  }
  std::string port;
};

// A payment line a later settlement replaced: nothing live, its old amount kept.
void ReplacedPayLine(const char* billNo, int64_t old) {
  AppendTo(kPayLog, {{"bill_no", billNo}, {"room_no", "A01"}, {"pay_no", "1001"}, {"pay_namc", "人民币"},
                     {"pay_name", "RMB"}, {"pay_mode", "1"}, {"pay_rate", 10000}, {"pay_old", old},
                     {"old_time", "12:00:00"}});
}

TEST_F(CashCheckoutTest, StatementBytes) {
  struct Case {
    const char* golden;
    std::vector<Value> bill;
    std::function<void()> lines;  // the food and payment lines of the day
  };
  const std::vector<Case> cases = {
      {"checkout-charge-discount", {{"charge_amt", 1000}, {"agio_amt", 500}, {"cash_name", "刘收银"}},
       [] {
         FoodLine("00001", {});
         FoodLine("00001", {{"kind_no", "99"}, {"money", 1000}});  // no such category
         AddPayLine("00001", "1001", "人民币", 10000, 10000, 10000);
         ReplacedPayLine("00001", 12000);
       }},
      {"checkout-plain", {{"cash_name", "刘收银"}},
       [] {
         FoodLine("00001", {});
         FoodLine("00001", {{"kind_no", "99"}, {"money", 1000}});
         AddPayLine("00001", "1001", "人民币", 10000, 10000, 10000);
         ReplacedPayLine("00001", 12000);
       }},
      // Categories alternating, one netting to 0.00 and one of only zero lines; a later
      // run of the bill's lines after another bill's is not counted; a card and cash.
      {"checkout-runs-and-card", {{"cash_name", "刘收银"}, {"charge_amt", 1000}},
       [] {
         FoodLine("00001", {});
         FoodLine("00001", {{"kind_no", "02"}, {"money", 3000}});
         FoodLine("00001", {});
         FoodLine("00001", {{"kind_no", "03"}, {"money", 1000}});
         FoodLine("00001", {{"kind_no", "03"}, {"money", -1000}});
         FoodLine("00001", {{"kind_no", "04"}, {"money", 0}});
         FoodLine("00002", {{"kind_no", "05"}});
         FoodLine("00001", {{"kind_no", "05"}, {"money", 9999}});
         // A card number makes AddPayLine set have_card to 1.
         AddPayLine("00001", "4001", "银联卡", 10000, 6000, 6000, "6222020000001234");
         ReplacedPayLine("00001", 3000);
         AddPayLine("00001", "1001", "人民币", 10000, 4000, 4000);
         // This payment belongs to bill 00002 and must not appear in the statement of 00001.
         AddPayLine("00002", "1001", "人民币", 10000, 5000, 5000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    EmptyLog(kBillLog);
    EmptyLog(kPayLog);
    EmptyLog(kFoodLog);
    // The port file is truncated per case so each golden sees only its own case's output.
    std::ofstream(port, std::ios::trunc).close();
    AddBill(1, c.bill);
    c.lines();
    // An empty prompt means printing raised no message.
    EXPECT_EQ(PrintFirst(), "");
    const std::string got = ShowBytes(Printed());
    EXPECT_TRUE(MatchesGolden(std::string("frontend/cashier/golden/") + c.golden + ".txt", got)) << got;
  }
}

TEST_F(CashCheckoutTest, ALongBillGetsNoFiller) {
  AddBill(1, {{"cash_name", "刘收银"}});
  const char* kinds[] = {"01", "02", "03", "04", "05", "06", "07", "08"};
  for (const char* k : kinds) FoodLine("00001", {{"kind_no", k}});
  // 5 + 8 + 1 + 16 + 1 + 4 + 1 + 24 + 1 units before the signature: past the page.
  for (int i = 0; i < 12; ++i) AddPayLine("00001", "4001", "银联卡", 10000, 1000, 1000, "6222020000001234");
  EXPECT_EQ(PrintFirst(), "");
  const std::string out = Printed();
  // The signature line with its leading control bytes must be the very last thing written.
  const std::string signature = std::string("\x1c\x21\x08", 3) + "         客人签名：__________________\r\n";
  const size_t at = out.find(signature);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at + signature.size(), out.size()) << "nothing after the signature";
  // The 63 bytes before it are 3 control bytes, 58 dashes and CR LF (3 + 58 + 2), so the rule line
  // comes directly before the signature with no blank filler between.
  EXPECT_EQ(out.substr(at - 63, 63), std::string("\x1c\x21\x00", 3) + std::string(58, '-') + "\r\n");
  EXPECT_TRUE(MatchesGolden("frontend/cashier/golden/checkout-long.txt", ShowBytes(out))) << ShowBytes(out);
}

// A port that cannot be opened or written, or a food log that cannot be read, is said
// with its file error; a port never opened gets nothing.
TEST_F(CashCheckoutTest, FailuresAreSaid) {
  struct Case {
    const char* name;
    std::function<std::string()> prepare;  // the port's device
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no such device", [&] { return shop.root() + "/missing/lpt1"; }, "Lpt1"},
      {"a device that takes nothing", [] { return std::string("/dev/full"); }, "Lpt1"},
      {"the food log unreadable",
       [&] {
         // With the food log gone, the failure must name food_log.KUV instead of the port.
         std::filesystem::remove(shop.Local(kFoodLog));
         return port;
       },
       "food_log.KUV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyLog(kBillLog);
    AddBill(1, {});
    const std::string device = c.prepare();
    // Reloads the mapping so LPT1 points at this case's device in place of SetUp's file.
    StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.LPT1 = " + device + "\n");
    std::string message;
    CCash cash;
    // idle starts at 1 so the check below can only fail on a value read from the screen.
    int idle = 1;
    h::Use();
    h::Key('9');
    h::Call([&] { message = PromptText(); });
    h::Key(VK_RETURN);
    h::Call([&] { idle = cash.idle(); });
    Run(cash);
    EXPECT_NE(message.find(c.message), std::string::npos) << GbkToUtf8(message);
    EXPECT_NE(idle, -99999999) << "the list reloads again";
    // The fixture's port file must stay empty: the first two cases point elsewhere, and the third
    // fails before any byte is sent.
    EXPECT_EQ(Printed(), "");
  }
}

TEST_F(CashCheckoutTest, APortHeldElsewhereShowsTheMessageAndSendsNothing) {
  AddBill(1, {});
  ProcessSignal held, release;
  // The child returns 1 if it cannot open Lpt1, and otherwise holds it until released.
  ChildProcess other([&] {
    ParallelPort p;
    if (!p.Open("Lpt1")) return 1;
    held.Send();
    release.Wait(20000);
    return 0;
  });
  // Printing starts only once the child reports that it holds the port.
  ASSERT_TRUE(held.Wait());
  const std::string message = PrintFirst();
  // Released only after printing, so the child exits with 0 and the check below confirms it held
  // the port throughout.
  release.Send();
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_NE(message.find("Lpt1"), std::string::npos) << GbkToUtf8(message);
  EXPECT_EQ(Printed(), "");
}

}  // namespace
}  // namespace cashtest
