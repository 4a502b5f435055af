// Order, summary and cancel tickets of the demo shop's room A01, each case's job files
// compared with its golden dump (golden/<case>.txt; KUV_UPDATE_GOLDEN=1 rewrites them).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/core/Clock.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintHooks.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "frontend/printing/Spooler.h"
#include "frontend/shell/Ports.h"
#include "platform/device/SerialPort.h"
#include "platform/ui/Font.h"
#include "tools/glyphs/Glyphs.h"
#include "tools/printer/StandIn.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/printing/TicketsFixture.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/Pty.h"
#include "storage/FieldText.h"
#include "tests/support/KuvTables.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using Fill = std::function<void(TicketsTest&)>;
// One table-driven case: name picks the golden file and labels the trace, setup fills the freshly
// created room through the fixture, and kind is passed to SendToKitchen.
struct Case {
  const char* name;
  Fill setup;
  CProc::SendKind kind;
};

// Each case gets an empty print folder and a new room, so DumpJobs sees only that case's jobs;
// TearDown and SetUp between cases reset the feature flags, the clock and the loaded tables.
TEST_F(TicketsTest, OrderAndSummaryTickets) {
  // Lines in the demo's categories: 02 hot (summary 01, 05), 01 cold (summary 02, 05).
  const Case cases[] = {
      {"join_taste", [](TicketsTest& t) {
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02"});
         t.AddTaste({"00000001", "连单", 0, "", 1, 0, 8});
         t.AddLine({"00000002", "0202", "鱼香肉丝", "01", "02", 2});
       }, CProc::SendKind::kOrder},
      {"taste_reroutes_to_03", [](TicketsTest& t) {
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02"});
         t.AddTaste({"00000001", "做点心", 0, "03"});
       }, CProc::SendKind::kOrder},
      {"xx_on_first_and_joined_line", [](TicketsTest& t) {
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02"});
         t.AddTaste({"00000001", "不出单", 0, "XX"});  // the first line's XX changes nothing
         t.AddLine({"00000002", "0202", "鱼香肉丝", "01", "02"});
         t.AddTaste({"00000002", "连单", 0, "", 1, 0, 8});
         t.AddLine({"00000003", "0203", "米饭", "01", "02"});
         t.AddTaste({"00000003", "不出单", 0, "XX"});  // a joined line's XX: no ticket
       }, CProc::SendKind::kOrder},
      {"portions_as_copies", [](TicketsTest& t) {
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02", 3});
         // One taste per portion of the three-portion line; the third name is much longer than the
         // other two.
         for (const char* p : {"张先生", "李小姐", "王太太很长的名字"}) t.AddTaste({"00000001", p, 0, "", 1, 6});
       }, CProc::SendKind::kOrder},
      {"portions_loteat", [](TicketsTest& t) {
         // Set inside the case; TearDown at the end of the loop zeroes it again, so later cases do
         // not inherit it.
         feature.loteat = 1;
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02", 3});
         t.AddTaste({"00000001", "张先生", 0, "", 1, 6});
         t.AddTaste({"00000001", "李小姐", 0, "02", 1, 6});
       }, CProc::SendKind::kOrder},
      {"printone", [](TicketsTest& t) {
         // TearDown sets printone back to 1 before the next case.
         feature.printone = 0;
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02"});
       }, CProc::SendKind::kOrder},
      {"set_members", [](TicketsTest& t) {
         // The set's own line comes first, so record 1, which gets the unit "套", is the set line
         // and not a member.
         t.AddLine({"00000001", "0901", "商务套餐", "XX", "02", 1});
         CMemDbf c;
         c.Attach(&images.cur_food);
         c.Go(1);
         c.SetString("units_name", "套");
         for (auto [no, grp] : {std::pair{"09010001", "2"}, std::pair{"09010002", "0"}}) {
           // AddLine returns the new record number; Go moves to it so food_grp ties the member to
           // the set's code 0901, with grp_num 2 for the first member and 0 for the second.
           c.Go(t.AddLine({no, "0201", "宫保鸡丁", "01", "02", 6}));
           c.SetString("food_grp", "0901");
           c.SetString("grp_num", grp);
         }
       }, CProc::SendKind::kOrder},
      {"prindept_fourname_jcy", [](TicketsTest& t) {
         // All three flags are zeroed by TearDown.
         feature.prindept = feature.fourname = feature.jcy = 1;
         CMemDbf c;
         c.Attach(&images.cur_food);
         c.Go(t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02", 1, "0001", 3800}));
         c.SetString("book_name", "王先生订");
         c.SetString("memo_nm", "先上");
         t.AddTaste({"00000001", "少辣"});
       }, CProc::SendKind::kOrder},
      {"summary_0102_and_02", [](TicketsTest& t) {
         // Replaces the category table for this case only; prt_sum here is 0102 for cold and 02
         // for hot, while the next case uses 0110 and 11.
         t.Kinds("01,0102,1,凉菜,Cold\n02,02,1,热菜,Hot\n");
         t.AddLine({"00000001", "0101", "拍黄瓜", "XX", "01"});
         t.AddLine({"00000002", "0201", "宫保鸡丁", "XX", "02"});
         t.AddTaste({"00000002", "少辣", 2, "", 1});
         t.AddTaste({"00000002", "全单加急", 0, "", 0, 7});
       }, CProc::SendKind::kWithSummary},
      {"summary_0110_and_11", [](TicketsTest& t) {
         t.Kinds("01,0110,1,凉菜,Cold\n02,11,1,热菜,Hot\n");
         t.AddLine({"00000001", "0101", "拍黄瓜", "XX", "01"});
         t.AddLine({"00000002", "0201", "宫保鸡丁", "XX", "02"});
       }, CProc::SendKind::kWithSummary},
      {"printsum", [](TicketsTest& t) {
         // Restored to 1 by TearDown before the next case.
         feature.printsum = 0;
         t.AddLine({"00000001", "0201", "宫保鸡丁", "XX", "02"});
       }, CProc::SendKind::kWithSummary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
    ASSERT_EQ(proc.CreateRoomFiles(room), 0);  // a fresh room for each case
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
    c.setup(*this);
    ASSERT_EQ(proc.SendToKitchen(c.kind), 0);
    CheckGolden(c.name);
    // After a plain order every food row's sent column must read 2; a send with summary must leave
    // 3.
    const std::string end = c.kind == CProc::SendKind::kOrder ? "2" : "3";
    for (const std::string& s : FileColumn("food", "sent")) EXPECT_EQ(s, end);
    // SetUp reloads printgrp, foodkind and units from their files, which undoes any Kinds
    // replacement made by the case.
    TearDown();
    SetUp();
  }
}

// No send here: each setup calls PrintCancelTicket itself, and nothing checks the sent column
// afterwards.
TEST_F(TicketsTest, CancelTickets) {
  struct CancelCase {
    const char* name;
    Fill setup;
  } cases[] = {
      {"cancel_ll_and_xx", [](TicketsTest& t) {
         t.AddLine({"00000001", "0401", "可乐", "LL", "02"}, "3");
         t.AddLine({"00000002", "0203", "米饭", "XX", "02"}, "3");
         // Record numbers follow the order of the AddLine calls, so 1 is the LL line and 2 the XX
         // line.
         t.proc.PrintCancelTicket(1);
         t.proc.PrintCancelTicket(2);
       }},
      {"cancel_0304_unknown_and_banquet", [](TicketsTest& t) {
         t.Kinds("01,0307,1,凉菜,Cold\n");
         CMemDbf c;
         c.Attach(&images.cur_food);
         c.Go(t.AddLine({"00000001", "0101", "拍黄瓜", "01", "01"}, "3"));
         c.SetString("reason_nm", "客人不要");
         c.SetString("food_grp", "0901");
         t.AddTaste({"00000001", "少辣"});
         t.proc.PrintCancelTicket(1);
       }},
  };
  // There is no TearDown and SetUp between these cases, so a case placed after
  // cancel_0304_unknown_and_banquet would still see its replaced category table.
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
    ASSERT_EQ(proc.CreateRoomFiles(room), 0);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
    c.setup(*this);
    CheckGolden(c.name);
  }
}

}  // namespace

namespace {

TEST_F(TicketsTest, LocalTicketOnTheBillPrinter) {
  Pty pty;
  TempDir dir;
  // Points COM1 at the pseudo-terminal, so the ticket can be read back byte for byte from the
  // master side.
  BillPortOn(pty, dir);
  VirtualClock clock;
  CMemDbf c;
  c.Attach(&images.cur_food);
  c.Go(AddLine({"00000001", "0401", "鲜榨橙汁", "LL", "04", 2, "0001", 3600}));
  AddTaste({"00000001", "少冰"});
  // One copy of the ticket: 1d 21 n is the ESC/POS character-size command. The explicit lengths
  // keep the embedded zero bytes, which would otherwise end the literal. The line shows 2 portions
  // at 36.00, the stored 3600, not 72.00.
  const std::string ticket = std::string("\x1d\x21\x33") + "鲜榨橙汁\r\n" +
                             "\x1d\x21\x01" + "A01 (4人)01-张三                   03.04 12:01 大厅1号\r\n" +
                             std::string("\x1d\x21\x00", 3) + std::string(41, '-') + "\r\n" +
                             "\x1d\x21\x01" + "鲜榨橙汁" + std::string(12, ' ') + "     2" + "份  " + "   36.00\r\n" +  // amount as stored

                             "\x1d\x21\x01" + "   /少冰\r\n" +
                             "\x1d\x21\x33|\r\n" + "\x1d\x21\x33|\r\n" +
                             "\x1d\x21\x33" + "大厅1号\r\n" +
                             std::string("\x1d\x21\x00", 3) + std::string(41, '-') + "\r\n" +
                             std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10);
  struct Case {
    int copies;
  } cases[] = {{2}, {3}};  // the default, and locanum3.bat
  for (const Case& k : cases) {
    feature.copy_count = k.copies;
    // Both the food and the taste rows are reset to unsent, so the second round prints the line
    // again.
    c.Go(1);
    c.SetString("sent", "");
    CMemDbf f;
    f.Attach(&images.cur_feel);
    f.Go(1);
    f.SetString("sent", "");
    ASSERT_EQ(proc.CreateRoomFiles(room), 0);
    ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kOrder), 0);
    std::string want;
    // The copies are identical, so three copies means the single ticket repeated three times.
    for (int i = 0; i < k.copies; ++i) want += ticket;
    EXPECT_EQ(pty.Receive(want.size()), want) << k.copies;
    EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"2"});
    EXPECT_EQ(FileColumn("feel", "sent"), std::vector<std::string>{"2"});
  }
  EXPECT_EQ(DumpJobs(shop), "");  // nothing for the kitchen printers
  // Releases the port before the pseudo-terminal closes; copy_count is reset here because TearDown
  // does not touch it.
  port_handles[kBillPortSlot].Close();
  feature.copy_count = 2;
}

}  // namespace

namespace {

// The order tickets among the jobs: the dish lines of each.
std::vector<std::vector<std::string>> OrderTickets(const ShopInstallation& shop) {
  // Jobs are not sorted here, which is fine because the caller only counts tickets.
  std::vector<std::vector<std::string>> tickets;
  const fs::path root = shop.Local("Y:\\zovur\\print");
  if (!fs::exists(root)) return tickets;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".KUV") continue;
    CMemFile file(ReadTextFile(e.path().string()));
    CMemDbf c;
    c.Attach(&file);
    c.Go(4);
    // Record 4 carries the job title; only order tickets are kept.
    if (fieldtext::Trim(c.GetString("hzstr")) != "出品单") continue;
    std::vector<std::string> dishes;
    for (int r = 8; r <= c.Refresh(); ++r) {
      c.Go(r);
      // Dish lines from record 8 on are recognised by size 16 and colour 0; other records are
      // dropped.
      const printline::Codes codes = printline::Read(c);
      if (codes.size == 16 && codes.color == 0) dishes.push_back(fieldtext::Trim(codes.text));
    }
    tickets.push_back(dishes);
  }
  return tickets;
}

TEST_F(TicketsTest, StationKilledAtEachWriteOfASendLosesNoTicket) {
  const char* const dishes[] = {"1份 宫保鸡丁", "1份 拍黄瓜", "1份 虾饺"};
  // stopAt moves one write point later each round, until a send finishes without reaching it.
  for (int stopAt = 1;; ++stopAt) {
    SCOPED_TRACE(stopAt);
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
    ASSERT_EQ(proc.CreateRoomFiles(room), 0);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
    AddLine({"00000001", "0201", "宫保鸡丁", "01", "02"});
    AddTaste({"00000001", "少辣"});
    AddLine({"00000002", "0101", "拍黄瓜", "02", "01"});
    AddLine({"00000003", "0301", "虾饺", "03", "03"});
    // The hook is installed only inside the child, so the parent's resend below runs without
    // interruption.
    ChildProcess station([&] {
      int writes = 0;
      printing::WritePointHook() = [&] {
        if (++writes == stopAt) ::kill(::getpid(), SIGKILL);
      };
      return proc.SendToKitchen(CProc::SendKind::kWithSummary);
    });
    const int rc = station.Wait();
    if (rc == 0) break;  // the whole send ran before that write
    // A child killed by SIGKILL is reported as 128 plus the signal number.
    ASSERT_EQ(rc, 128 + SIGKILL);
    // The station comes back, opens the room from its files and sends again.
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
    ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary), 0);
    const auto tickets = OrderTickets(shop);
    // Line numbers 00000001 to 00000003 map through stoi minus 1 to the dishes array.
    const std::vector<std::string> inFile = FileColumn("food", "no");
    for (size_t i = 0; i < inFile.size(); ++i) {
      // n counts the order tickets that list this dish: at least 1 so no line is lost, at most 2
      // so a line is printed again no more than once.
      const int n = static_cast<int>(std::count_if(tickets.begin(), tickets.end(), [&](const auto& t) {
        return std::find(t.begin(), t.end(), dishes[std::stoi(inFile[i]) - 1]) != t.end();
      }));
      EXPECT_GE(n, 1) << "uploaded line " << inFile[i] << " never reached the kitchen";
      EXPECT_LE(n, 2) << inFile[i];
    }
    EXPECT_LE(tickets.size(), inFile.size() + 1) << "at most the ticket in hand again";
    // After the resend every line must be marked as sent with summary.
    for (const std::string& s : FileColumn("food", "sent")) EXPECT_EQ(s, "3");
    // Stops the loop if the send never completes without reaching the write point.
    ASSERT_LT(stopAt, 200);
  }
}

}  // namespace

namespace {

// A send in the demo shop, its kitchen ticket printed by spooler 01 on the printer
// stand-in, the paper kept as a picture in the build folder.
TEST_F(TicketsTest, SentOrderComesOutOfTheKitchenPrinter) {
  // Without a CJK font the tickets cannot be drawn, so the test is skipped.
  if (!ui::FontAvailable()) GTEST_SKIP() << "no CJK font";
  const std::string device = shop.root() + "/COM2";
  ASSERT_NO_FATAL_FAILURE(KitchenPortAt(device));
  printer::StandIn kitchen(device, 19200);
  ASSERT_TRUE(kitchen.ok());
  AddLine({"00000001", "0201", "宫保鸡丁", "01", "02", 2});
  AddTaste({"00000001", "少辣"});
  AddTaste({"00000001", "走葱"});
  AddLine({"00000002", "0202", "鱼香肉丝", "01", "02"});
  // The send only writes job files; printing happens when the spooler below runs.
  ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kOrder), 0);

  SerialPort port;
  ASSERT_TRUE(port.Open("COM2", 19200));
  VirtualClock clock;
  spool::Spooler spooler(port, "01");
  ASSERT_TRUE(spooler.Start());
  // Up to 20000 passes until two cut pieces arrive; the 1 ms sleep is taken only when the spooler
  // holds no data, which bounds the wait at about 20 seconds.
  for (int i = 0; i < 20000 && kitchen.Pieces() < 2; ++i) {
    spooler.Pass();
    if (!spooler.holding()) ::usleep(1000);  // the printer reads at its own pace
  }
  ASSERT_EQ(kitchen.Pieces(), 2) << "two tickets, each cut";
  const std::string out = BinaryDir() + "/kitchen-ticket-";
  // Writes each piece as a picture under this prefix and returns how many it saved.
  EXPECT_EQ(kitchen.SavePieces(out), 2);
  const std::string bytes = kitchen.Bytes();
  // The first 200 bytes that reached the printer must all be zero.
  EXPECT_EQ(bytes.substr(0, 200), std::string(200, '\0'));
}

}  // namespace
