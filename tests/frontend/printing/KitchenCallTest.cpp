// Kitchen calls on one line and on the whole table of room A01: states in the image and
// the room's food file, refusals, and the call tickets' job files against golden dumps.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/printing/TicketsFixture.h"
#include "tests/frontend/printing/VirtualClock.h"
#include "tests/support/LockHolder.h"
#include "tests/support/Process.h"

namespace {

// The order kHold, kFire, kRush gives the indices 0, 1 and 2 that Run uses in its two arrays of
// member functions, and that the loops over `call` from 0 to 2 cast back to Call, so a new call
// kind must keep this order in all three places.
enum class Call { kHold, kFire, kRush };

// Each test rebuilds the room's food and taste images with Clear, AddLine and AddTaste, writes
// them to the room's files with Store, runs one call through Run, and then compares the state
// column in the image and the file, the messages, and the jobs counted by Jobs.
class KitchenCallTest : public TicketsTest {
 public:
  // Some tests set cookroom and the scratch text, so both are reset here before the base TearDown
  // so that later tests do not start with them.
  void TearDown() override {
    feature.cookroom = 0;
    proc.scratch.clear();
    TicketsTest::TearDown();
  }
  // The images as the room's files hold them after a send.
  void Store() {
    // This is an ASSERT inside a void helper, so a failed save returns from Store only and the
    // calling test goes on with its checks.
    ASSERT_EQ(CProc::SaveFileImage(&images.cur_food, RoomFile("food")), 0);
    ASSERT_EQ(CProc::SaveFileImage(&images.cur_feel, RoomFile("feel")), 0);
  }
  void Clear() {
    // Both images are zapped, which leaves each case with no lines and no tastes, and the print
    // root is removed so that Jobs counts only what the next call writes.
    for (TableImage* image : {&images.cur_food, &images.cur_feel}) {
      CMemDbf c;
      c.Attach(image);
      c.Zap();
    }
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
    messages.clear();
  }
  // Jobs counts every .KUV file in all print folders below the root, and gives 0 when Clear has
  // removed the root and no call has made it again.
  int Jobs() {
    const fs::path root = shop.Local("Y:\\zovur\\print");
    if (!fs::exists(root)) return 0;
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".KUV" && e.path().filename() != "count.no") ++n;
    return n;
  }
  // `table` picks the table function or the line function, and the Call value picks hold, fire or
  // rush; the key defaults to the number of the first line that the cases add.
  void Run(Call call, bool table, const std::string& key = "00000001") {
    using Fn = void (CProc::*)(const std::string&);
    static const Fn lines[] = {&CProc::HoldLine, &CProc::FireLine, &CProc::RushLine};
    static const Fn tables[] = {&CProc::HoldTable, &CProc::FireTable, &CProc::RushTable};
    (proc.*(table ? tables : lines)[static_cast<int>(call)])(key);
  }
  // Line fields are positional, so only the number, the name, the printer and the kind change
  // between cases; the defaults are printer 01 and kind 02.
  static Line Dish(const std::string& no, const std::string& name = "宫保鸡丁", const std::string& printer = "01",
                   const std::string& kind = "02") {
    return {no, "0201", name, printer, kind, 1, "0001", 3800};
  }
};

// Worked example from the table below: a line at 5 goes to 4 on a hold with the success message,
// stays at 5 with a refusal on a fire, and goes to 6 on a rush. Lines at 0 to 2 get no message and
// keep their state.
TEST_F(KitchenCallTest, OneLineInEachState) {
  struct Outcome {
    std::string message;
    int state;  // afterwards
  };
  const std::string done = "已通知厨房!";
  // Rows: the line's state; hold, fire, rush.
  const struct {
    int sent;
    Outcome hold, fire, rush;
  } rows[] = {
      {0, {"", 0}, {"", 0}, {"", 0}},
      {1, {"", 1}, {"", 1}, {"", 1}},
      {2, {"", 2}, {"", 2}, {"", 2}},
      {3, {done, 4}, {done, 5}, {done, 6}},
      {4, {"已叫起!", 4}, {done, 5}, {done, 6}},
      {5, {done, 4}, {"已来得!", 5}, {done, 6}},
      {6, {"已追单,不能再叫起", 6}, {"已追单", 6}, {done, 7}},
      {7, {"已追单,不能再叫起", 7}, {"已追单", 7}, {done, 8}},
      {8, {"已追单,不能再叫起", 8}, {"已追单", 8}, {"已追单3次!", 8}},
      {9, {"已出品,不能再叫起!", 9}, {"已出品!", 9}, {"已出品!", 9}},
  };
  // Every row and call starts again from a cleared room, so each expected state follows from a
  // single call on the row's starting state and never from an earlier call.
  for (const auto& row : rows) {
    const Outcome* outcomes[] = {&row.hold, &row.fire, &row.rush};
    for (int call = 0; call < 3; ++call) {
      SCOPED_TRACE("state " + std::to_string(row.sent) + " call " + std::to_string(call));
      Clear();
      AddLine(Dish("00000001"), std::to_string(row.sent).c_str());
      // The second line, at 3, shows that a line call changes only its own line: its state must
      // stay 3 in both the image and the file.
      AddLine(Dish("00000002", "鱼香肉丝"), "3");  // another line stays
      Store();
      Run(static_cast<Call>(call), false);
      const Outcome& want = *outcomes[call];
      // An empty expected message means no message at all, not one empty message.
      EXPECT_EQ(messages, want.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{want.message});
      const std::vector<std::string> states{std::to_string(want.state), "3"};
      EXPECT_EQ(ImageColumn(images.cur_food, "sent"), states);
      // The same states are checked in the room's file, so a call must write its new state to disk
      // and not only change the image.
      EXPECT_EQ(FileColumn("food", "sent"), states);
      // The own printer 01 and the category's summary printers 01 and 05.
      EXPECT_EQ(Jobs(), want.message == done ? 3 : 0);
    }
  }
}

// Worked example for the hold case: lines at 2, 3, 4, 5 and 9 end at 2, 4, 4, 4 and 9, so only the
// lines at 3 and 5 change. A rush turns 3, 4 and 5 into 6, moves 6 to 7 and 7 to 8, and leaves 8
// and 9 as they are.
TEST_F(KitchenCallTest, WholeTableOverEveryState) {
  struct Case {
    Call call;
    std::vector<int> before, after;
    const char* golden;
  } cases[] = {
      // A hold takes 3 and 5 (two tickets) and its summaries list the line held before.
      {Call::kHold, {2, 3, 4, 5, 9}, {2, 4, 4, 4, 9}, "call_table_hold"},
      {Call::kFire, {3, 4, 4, 5, 6}, {3, 5, 5, 5, 6}, "call_table_fire"},
      {Call::kRush, {3, 4, 5, 6, 7, 8, 9}, {6, 6, 6, 7, 8, 8, 9}, "call_table_rush"},
  };
  // There are seven names, which is the length of the longest `before` list (the rush case), so
  // names[i] stays in range.
  const char* names[] = {"宫保鸡丁", "鱼香肉丝", "拍黄瓜", "红烧肉", "清蒸鱼", "麻婆豆腐", "炒青菜"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.golden);
    Clear();
    for (size_t i = 0; i < k.before.size(); ++i) {
      const std::string no = "0000000" + std::to_string(i + 1);
      // Every other line in the cold category (summary printers 02 and 05).
      AddLine(Dish(no, names[i], i % 2 ? "02" : "01", i % 2 ? "01" : "02"), std::to_string(k.before[i]).c_str());
    }
    // Both tastes hang on the second line, so each golden dump also shows how a table call prints
    // tastes.
    AddTaste({"00000002", "少辣", 0, "", 1});
    AddTaste({"00000002", "加葱", 2, "", 1});
    Store();
    // The key matches no line, and the expected states are still reached, so the table calls shown
    // here do not depend on the key.
    Run(k.call, true, "whatever");
    std::vector<std::string> want;
    for (int s : k.after) want.push_back(std::to_string(s));
    EXPECT_EQ(ImageColumn(images.cur_food, "sent"), want);
    EXPECT_EQ(FileColumn("food", "sent"), want);
    EXPECT_EQ(messages, std::vector<std::string>{"已通知厨房!"});
    CheckGolden(k.golden);
  }
  // Nothing taken: no job, the file unchanged, the message all the same.
  Clear();
  // A single line at 2 is one that no table call takes, which is the case the check below covers.
  AddLine(Dish("00000001"), "2");
  Store();
  Run(Call::kFire, true);
  EXPECT_EQ(Jobs(), 0);
  EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"2"});
  EXPECT_EQ(messages, std::vector<std::string>{"已通知厨房!"});
}

// Before each case the loop restores the demo categories, sets printone and printsum to 1 and
// prindept and fourname to 0; the setup then changes only what its golden name is about.
TEST_F(KitchenCallTest, CallTickets) {
  struct Case {
    const char* name;
    std::function<void(KitchenCallTest&)> setup;
    Call call;
    bool table;
  } cases[] = {
      {"call_hold_one_taste", [](KitchenCallTest& t) {
         t.AddLine(Dish("00000001"), "3");
         t.AddTaste({"00000001", "少辣"});
       }, Call::kHold, false},
      {"call_hold_tastes_16_8_and_long_first", [](KitchenCallTest& t) {
         t.AddLine(Dish("00000001"), "3");
         for (const char* n : {"少盐ABC", "少油DEF", "免葱GHI"}) t.AddTaste({"00000001", n});  // "0" + 7 bytes
         t.AddLine(Dish("00000002", "鱼香肉丝"), "3");
         t.AddTaste({"00000002", "请在上菜之前先打电话"});  // 20 bytes of name + "0"
         t.AddTaste({"00000002", "不打印", 0, "", 0});     // print 0
       }, Call::kHold, true},
      {"call_rush_tastes_note", [](KitchenCallTest& t) {
         // The scratch text is set before the call and cleared after every case and in TearDown,
         // so it reaches only this case's tickets.
         t.proc.scratch = "生日宴";
         t.AddLine(Dish("00000001"), "6");
         for (const char* n : {"不要香菜", "多放辣椒", "少放酱油"}) t.AddTaste({"00000001", n, 2});
       }, Call::kRush, false},
      {"call_fire_prindept_fourname", [](KitchenCallTest& t) {
         feature.prindept = 1;
         feature.fourname = 1;
         t.AddLine({"00000001", "0201", "宫保鸡丁", "01", "02", 2, "0001", 3800}, "4");
         t.AddLine({"00000002", "0202", "特级清蒸东星斑鱼", "01", "02", 1, "0001", 128800}, "4");
       }, Call::kFire, true},
      {"call_three_copies", [](KitchenCallTest& t) {
         // Category 09 has the summary printers 02, 03 and 04 in its prt_sum, read as
         // two-character codes, and the dish below is put in that category.
         images.foodkind.Replace(TableBytes(GbkToUtf8("kind_no:C:2,prt_sum:C:6,kind_level:N:1,kind_namc:C:8,kind_name:C:8\n"
                                                      "09,020304,1,杂项,Misc\n")));
         t.AddLine(Dish("00000001", "宫保鸡丁", "01", "09"), "3");
       }, Call::kFire, false},
      {"call_xx_to_first_printer", [](KitchenCallTest& t) {
         // Category 09 names XX and LL as summary printers, and the first dish's own printer is
         // XX; the second dish on printer 01 is there for comparison.
         t.Kinds("09,XXLL,1,杂项,Misc\n02,0105,3,热菜,Hot\n");
         t.AddLine(Dish("00000001", "宫保鸡丁", "XX", "09"), "3");
         t.AddLine(Dish("00000002", "鱼香肉丝", "01", "02"), "3");
       }, Call::kRush, true},
      {"call_summary_whole_codes", [](KitchenCallTest& t) {
         // 3124 names 31 and 24: its line is not on the summary of 12.
         t.Kinds("09,3124,1,杂项,Misc\n10,12,1,其他,Other\n");
         t.AddLine(Dish("00000001", "宫保鸡丁", "01", "09"), "3");
         t.AddLine(Dish("00000002", "鱼香肉丝", "01", "10"), "3");
       }, Call::kHold, true},
      {"call_printone", [](KitchenCallTest& t) {
         // printone off on a table call; a later case checks the same setting on a line call.
         feature.printone = 0;
         t.AddLine(Dish("00000001"), "3");
         t.AddTaste({"00000001", "少辣"});
       }, Call::kHold, true},
      {"call_printsum", [](KitchenCallTest& t) {
         // printsum off on a table rush; a later case checks it on a line hold.
         feature.printsum = 0;
         t.AddLine(Dish("00000001"), "3");
       }, Call::kRush, true},
      {"call_line_printone", [](KitchenCallTest& t) {
         feature.printone = 0;
         t.AddLine(Dish("00000001"), "3");
         t.AddTaste({"00000001", "少辣"});
       }, Call::kRush, false},
      {"call_line_printsum", [](KitchenCallTest& t) {
         feature.printsum = 0;
         t.AddLine(Dish("00000001"), "5");
       }, Call::kHold, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Clear();
    // Some setups replace the category table, so it is loaded again from the demo shop before
    // every case.
    images.foodkind.Replace(DemoTableBytes("food/foodkind.csv"));
    feature.printone = 1;
    feature.printsum = 1;
    feature.prindept = 0;
    feature.fourname = 0;
    k.setup(*this);
    Store();
    Run(k.call, k.table);
    EXPECT_EQ(messages, std::vector<std::string>{"已通知厨房!"});
    CheckGolden(k.name);
    // The scratch text is cleared after each case as well, because the next case's setup may not
    // set it.
    proc.scratch.clear();
  }
}

// The line's printer is LL. When printgrp has an LL record, the rush goes out on the bill port as
// the local ticket below, and a second golden is kept for the case without that record.
TEST_F(KitchenCallTest, RushOfABillPrinterLine) {
  Pty pty;
  TempDir dir;
  // The bill port is opened on the pty, so the test can read back the bytes that the call writes
  // to it.
  BillPortOn(pty, dir);
  VirtualClock clock;
  const std::string printers = "print_no:C:2,prt_namc:C:10,prt_name:C:10,re_beam:L:1,re_str:C:20,re_rule:C:20\n"
                               "01,热菜档,Hot,F,,\n05,收银,Cashier,F,,\n";
  // The local ticket: the rush's mark, then the order's local ticket of the line.
  const std::string local = std::string("\x1d\x21\x33") + " 追单\r\n" + "\x1d\x21\x33" + "鲜榨橙汁\r\n" +
                            "\x1d\x21\x01" + "A01 (4人)01-张三                   03.04 12:01 大厅1号\r\n" +
                            std::string("\x1d\x21\x00", 3) + std::string(41, '-') + "\r\n" +
                            "\x1d\x21\x01" + "鲜榨橙汁" + std::string(12, ' ') + "     1" + "份  " + "   36.00\r\n" +
                            "\x1d\x21\x01" + "   /少冰\r\n" + "\x1d\x21\x33|\r\n" + "\x1d\x21\x33|\r\n" +
                            "\x1d\x21\x33" + "大厅1号\r\n" + std::string("\x1d\x21\x00", 3) + std::string(41, '-') + "\r\n" +
                            std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10);
  struct Case {
    bool llRecord;
    const char* golden;
  } cases[] = {{true, "call_rush_ll_local"}, {false, "call_rush_ll_first_printer"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.golden);
    Clear();
    // The LL record is added only in the first case, after printers 01 and 05.
    images.printgrp.Replace(TableBytes(GbkToUtf8(printers + (k.llRecord ? "LL,本机,Local,F,,\n" : ""))));
    AddLine({"00000001", "0401", "鲜榨橙汁", "LL", "04", 1, "0001", 3600}, "3");
    AddTaste({"00000001", "少冰"}, "3");
    Store();
    Run(Call::kRush, false);
    if (k.llRecord) {
      // The ticket is expected twice, back to back, so the test reads twice its length and
      // compares it with two copies.
      EXPECT_EQ(pty.Receive(2 * local.size()), local + local);
    }
    // The line moves from 3 to 6, as a rush does in the state table of OneLineInEachState.
    EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"6"});
    EXPECT_EQ(ImageColumn(images.cur_food, "sent"), std::vector<std::string>{"6"});
    // The taste went out with the order and stays there.
    EXPECT_EQ(ImageColumn(images.cur_feel, "sent"), std::vector<std::string>{"3"});
    CheckGolden(k.golden);
  }
  // The bill port handle is closed after both cases, so no later test finds it open.
  port_handles[kBillPortSlot].Close();
}

// A child process keeps the food file open in exclusive mode for the whole loop. Each of the six
// calls, three on the line and three on the table, must give one message that is not success,
// write no job and leave the image at 3.
TEST_F(KitchenCallTest, FoodFileHeldElsewhereChangesNothing) {
  AddLine(Dish("00000001"), "3");
  Store();
  // Another station has the room's food file to itself.
  ProcessSignal held, done;
  const std::string path = RoomFile("food");
  ChildProcess other([&] {
    CFile f;
    // If the open fails, the child returns 1 without sending `held`.
    if (!f.Open(path, CFile::modeReadWrite | CFile::shareExclusive)) return 1;
    held.Send();
    // The child keeps the file until `done` is sent, and returns 2 if the wait fails.
    return done.Wait(60000) ? 0 : 2;
  });
  ASSERT_TRUE(held.Wait());
  for (bool table : {false, true}) {
    for (int call = 0; call < 3; ++call) {
      SCOPED_TRACE(std::to_string(call) + (table ? " table" : " line"));
      messages.clear();
      Run(static_cast<Call>(call), table);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0], "已通知厨房!");
      EXPECT_EQ(Jobs(), 0);
      // Even the image stays at 3, so a call that cannot write the file must not change its state
      // in memory either.
      EXPECT_EQ(ImageColumn(images.cur_food, "sent"), std::vector<std::string>{"3"});
    }
  }
  // The file is released only after all six calls, and then the check below shows that none of
  // them reached the file.
  done.Send();
  EXPECT_EQ(other.Wait(), 0);
  EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"3"});
}

TEST_F(KitchenCallTest, RefusedStateWriteIsNoSuccess) {
  AddLine(Dish("00000001"), "3");
  Store();
  for (bool table : {false, true}) {
    SCOPED_TRACE(table ? "table" : "line");
    messages.clear();
    {
      // The holder is scoped to the call alone, so the lock is released before the checks read the
      // file.
      TableLockHolder other(RoomFile("food"));  // every locked write of the file is refused
      ASSERT_TRUE(other.Holding());
      Run(Call::kRush, table);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0], "已通知厨房!");
    EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"3"});
    EXPECT_EQ(ImageColumn(images.cur_food, "sent"), std::vector<std::string>{"3"});
  }
}

// Each row gives the key pressed on the page and the state the line ends in with and without
// cookroom. For example, '3' gives 5 with cookroom and keeps 3 without; '5' and '6' give 6 either
// way; '4' keeps 3.
TEST_F(KitchenCallTest, DialogOnTheScreen) {
  namespace h = ui::headless;
  ui::SetResourceFolder(shop.root() + "/res");
  ui::SetResourceSpace("kuv");
  // The default prompt hooks make the call open the real page on the headless screen.
  prompt_hooks() = DefaultPromptHooks();
  ASSERT_EQ(CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 0), 0);
  h::Use();
  // A sent table: one dish through the send with summary, so at 3 in file and image.
  auto sentTable = [&] {
    Clear();
    ASSERT_EQ(proc.CreateRoomFiles(room), 0);
    AddLine(Dish("00000001"));
    ASSERT_EQ(proc.SendToKitchen(CProc::SendKind::kWithSummary), 0);
    ASSERT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"3"});
    fs::remove_all(shop.Local("Y:\\zovur\\print"));
  };
  // The choice typed on the page; the state with cookroom.bat and without.
  const struct {
    char typed;
    int with, without;
  } rows[] = {{'1', 4, 3}, {'2', 4, 3}, {'3', 5, 3}, {'4', 3, 3}, {'5', 6, 6}, {'6', 6, 6}};
  for (const auto& row : rows) {
    for (int cookroom : {1, 0}) {
      SCOPED_TRACE(std::string("choice ") + row.typed + " cookroom " + std::to_string(cookroom));
      sentTable();
      feature.cookroom = cookroom;
      int mode = 0;
      // The callback is queued before the dialog opens; it reads prompt_mode from the top window
      // if that window is a CLogin, and the test expects 18.
      h::Call([&] {
        if (auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top())) mode = d->prompt_mode;
      });
      // The key is queued before KitchenCallDialog, which then consumes it.
      h::Key(static_cast<UINT>(row.typed));  // the page closes on any of its six choices
      proc.KitchenCallDialog("00000001");
      EXPECT_EQ(mode, 18);
      const std::string want = std::to_string(cookroom ? row.with : row.without);
      EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{want});
      EXPECT_EQ(ImageColumn(images.cur_food, "sent"), std::vector<std::string>{want});
      // There are jobs exactly when the state moved away from 3.
      EXPECT_EQ(Jobs() > 0, want != "3");
    }
  }
  // The page as the waiter sees it; Esc leaves the table as it was.
  sentTable();
  feature.cookroom = 1;
  bool saved = false;
  // The screenshot is queued before the dialog like the key; Esc then closes the page, and the
  // table must stay at 3 with no job.
  h::Call([&] { saved = h::SaveScreen(BinaryDir() + "/kitchen_call_page.png"); });
  h::Key(VK_ESCAPE);
  proc.KitchenCallDialog("00000001");
  EXPECT_TRUE(saved);
  EXPECT_EQ(FileColumn("food", "sent"), std::vector<std::string>{"3"});
  EXPECT_EQ(Jobs(), 0);
}

}  // namespace
