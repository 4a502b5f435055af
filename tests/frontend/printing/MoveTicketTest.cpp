// Transfer and split tickets of room A01: which printers get one and what they list, each
// case's job files against its golden dump, and one of each through a spooler to the
// printer stand-in.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/printing/MoveTicket.h"
#include "frontend/shell/LoginCore.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "frontend/printing/Spooler.h"
#include "platform/device/SerialPort.h"
#include "platform/ui/Font.h"
#include "storage/FieldText.h"
#include "tests/frontend/printing/TicketsFixture.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/Golden.h"
#include "tools/glyphs/Glyphs.h"
#include "tools/printer/StandIn.h"

namespace {

using moveticket::Kind;

class MoveTicketTest : public TicketsTest {
 public:
  void SetUp() override {
    TicketsTest::SetUp();
    disp_name = "张三";
    Reset();
  }
  void TearDown() override {
    feature.trunprt = 0;
    TicketsTest::TearDown();
  }
  // Plain printers, none redirected, unless a case says otherwise; no order lines.
  void Reset() {
    images.cur_food.Replace(DemoTableBytes("day/food_tmp.csv"));
    // Plain printers, none redirected, unless a case says otherwise.
    Printers("01,热菜档,Hot,F,,\n03,点心档,Dim sum,F,,\n05,收银,Cashier,F,,\n10,烧腊,Roast,F,,\n"
             "11,面档,Noodles,F,,\nA1,传菜口,Pass,F,,\nT1,楼面,Floor,F,,\n");
    Kinds("01,0205,1,凉菜,Cold\n02,0105,1,热菜,Hot\n03,A1T1,1,特色,Special\n04,05T1,1,汤,Soup\n");
  }
  void Printers(const std::string& rows) {
    images.printgrp.Replace(TableBytes(GbkToUtf8(
        "print_no:C:2,prt_namc:C:10,prt_name:C:10,re_beam:L:1,re_str:C:20,re_rule:C:20\n" + rows)));
  }
  // The room's floor, for take-over rules.
  static std::string Floor() { return GbkToUtf8(fieldtext::Trim(cur_floor_no.Get())); }
  // A line with its counts; its record number.
  int Dish(const char* name, const char* printer, const char* kind, int amount = 1, int annul = 0, int tend = 0) {
    CMemDbf c;
    c.Attach(&images.cur_food);
    c.Go(AddLine({"", "0201", name, printer, kind, amount}, "3"));
    c.SetInt("annul", annul);
    c.SetInt("tend", tend);
    return c.GetRecNo();
  }
};

struct Case {
  const char* name;
  Kind kind;
  std::function<void(MoveTicketTest&)> setup;
  int split = 1;  // the split line's record
};

TEST_F(MoveTicketTest, EachPrinterConcernedGetsItsOwnDishes) {
  const Case cases[] = {
      {"transfer_all_on_03", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Dish("宫保鸡丁", "03", "02");
         t.Dish("鱼香肉丝", "03", "02", 2);
       }},
      {"transfer_01_10_11_once_each", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Dish("白切鸡", "01", "02");
         t.Dish("叉烧", "10", "02");
         t.Dish("牛肉面", "11", "02");
         t.Dish("回锅肉", "01", "02");
       }},
      {"transfer_summary_names_a1_t1", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Dish("佛跳墙", "01", "03");  // its category names A1 and T1
         t.Dish("西湖牛肉羹", "05", "04");  // T1 second in its category
         t.Dish("米饭", "", "01");
       }},
      {"transfer_cancelled_and_adjustment_lines", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Dish("宫保鸡丁", "01", "02", 2, -2);  // cancelled down to nothing
         t.Dish("宫保鸡丁", "01", "02", -2, 2);  // its cancel line
         t.Dish("鱼香肉丝", "01", "02", 1, 0, -1);
         t.Dish("鱼香肉丝", "01", "02", -1, 0, 1);  // a gift line
         t.Dish("拍黄瓜", "03", "01");
       }},
      {"transfer_no_printer_record", Kind::kTransfer, [](MoveTicketTest& t) { t.Dish("拍黄瓜", "07", "01"); }},
      {"transfer_redirected_to_xx", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Printers("01,热菜档,Hot,T,,\nXX,不出单,None,F,01," + t.Floor() + "\n03,点心档,Dim sum,F,,\n");
         t.Dish("宫保鸡丁", "01", "02");
         t.Dish("虾饺", "03", "01");
       }},
      {"transfer_redirected_to_ll", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Printers("01,热菜档,Hot,T,,\nLL,本机,Local,F,01," + t.Floor() + "\n");
         t.Dish("宫保鸡丁", "01", "02");
       }},
      {"transfer_redirected_to_05", Kind::kTransfer, [](MoveTicketTest& t) {
         t.Printers("01,热菜档,Hot,T,,\n05,收银,Cashier,F,01," + t.Floor() + "\n");
         t.Dish("宫保鸡丁", "01", "02");
       }},
      {"split_line_on_05", Kind::kSplit, [](MoveTicketTest& t) {
         t.Dish("白切鸡", "01", "02");
         t.Dish("西湖牛肉羹", "05", "02");
       }, 2},
      {"split_no_printer_category_names_t1", Kind::kSplit, [](MoveTicketTest& t) { t.Dish("西湖牛肉羹", "", "04"); }},
      {"split_no_printer_category_without_t1", Kind::kSplit, [](MoveTicketTest& t) { t.Dish("米饭", "", "01"); }},
      {"split_line_on_t1", Kind::kSplit, [](MoveTicketTest& t) { t.Dish("果盘", "T1", "01"); }},
      {"split_cancel_line", Kind::kSplit, [](MoveTicketTest& t) {
         t.Dish("宫保鸡丁", "01", "02", 2, -1);
         t.Dish("宫保鸡丁", "01", "02", -1, 1);
       }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
    Reset();
    c.setup(*this);
    if (c.kind == Kind::kTransfer) {
      proc.PrintTransferTicket("大厅A01", "包房201");
    } else {
      moveticket::Print(proc, Kind::kSplit, "A01", "201", {c.split});
    }
    CheckGolden(std::string("move-") + c.name);
  }
}

// A table transfer with trunprt.bat asks before it tells the kitchen: 否 makes no
// ticket, 通知 the ticket of the table's printer.
TEST_F(MoveTicketTest, TransferTellsTheKitchenOnlyWhenTheOperatorSaysSo) {
  namespace h = ui::headless;
  ui::SetResourceFolder(shop.root() + "/res");
  ui::SetResourceSpace("kuv");
  prompt_hooks() = DefaultPromptHooks();
  feature.trunprt = 1;
  Dish("宫保鸡丁", "01", "02");
  struct Step {
    const char* target;
    UINT answer;
    std::vector<std::string> jobs;
  } steps[] = {{"A02", VK_ESCAPE, {}}, {"A03", VK_RETURN, {"01"}}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.target);
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
    h::Use();
    for (const char* c = s.target; *c; ++c) h::Key(static_cast<unsigned char>(*c));
    h::Key(VK_RETURN);  // the room
    h::Key(VK_RETURN);  // 确认
    h::Key(s.answer);   // 是否通知厨房?
    EXPECT_EQ(proc.TransferTable(), 0);
    EXPECT_EQ(cur_room_no.Get(), s.target);
    std::vector<std::string> jobs;
    if (fs::exists(shop.Local("Y:\\zovur\\print")))
      for (const auto& e : fs::recursive_directory_iterator(shop.Local("Y:\\zovur\\print")))
        if (e.is_regular_file() && e.path().extension() == ".KUV") jobs.push_back(e.path().parent_path().filename());
    EXPECT_EQ(jobs, s.jobs);
  }
}

// One transfer ticket and one split ticket, printed by a spooler on the stand-in.
TEST_F(MoveTicketTest, TicketsComeOutOfTheKitchenPrinter) {
  if (!ui::FontAvailable()) GTEST_SKIP() << "no CJK font";
  const std::string device = shop.root() + "/COM2";
  ASSERT_NO_FATAL_FAILURE(KitchenPortAt(device));
  printer::StandIn kitchen(device, 19200);
  ASSERT_TRUE(kitchen.ok());
  Dish("宫保鸡丁", "01", "02", 2);
  Dish("拍黄瓜", "03", "01");
  proc.PrintTransferTicket("大厅A01", "包房201");
  moveticket::Print(proc, Kind::kSplit, "A01", "201", {1});

  SerialPort port;
  ASSERT_TRUE(port.Open("COM2", 19200));
  VirtualClock clock;
  spool::Spooler spooler(port, "01");  // serves printer 01 only
  ASSERT_TRUE(spooler.Start());
  for (int i = 0; i < 20000 && kitchen.Pieces() < 2; ++i) {
    spooler.Pass();
    if (!spooler.holding()) ::usleep(1000);
  }
  ASSERT_EQ(kitchen.Pieces(), 2) << "the transfer ticket and the split ticket of printer 01";
  EXPECT_EQ(kitchen.SavePieces(BinaryDir() + "/move-ticket-"), 2);
  EXPECT_TRUE(MatchesGolden("frontend/printing/golden/move-tickets-escpos.txt", ShowBytes(kitchen.Bytes())));
}

}  // namespace
