// The room map's commands on the demo shop: opening a table, typed room and bill
// numbers, card swipes, settled rooms, area commands and the press/release rules.
#include <functional>

#include "common/core/RoomFiles.h"
#include "frontend/shell/NotInstalled.h"
#include "tests/frontend/service/RmsFixture.h"
#include "tests/support/LockHolder.h"

namespace rmstest {
namespace {

using RmsCommandsTest = RmsTest;

void LogIn(const std::string& user, const std::string& password) {
  CProc proc;
  ASSERT_EQ(proc.WorkerLogin(user, password, false), 0) << user;
}
void LogInWaiter() { LogIn("00004", "22222"); }   // 孙服务: open, order, view
void LogInCashier() { LogIn("00002", "12345"); }  // 刘收银: cash and cashed

TEST_F(RmsCommandsTest, NewcomerOpensAFreeTableForFourAndItsTileChanges) {
  CRms map;
  std::vector<std::string> prompts;
  ClickTile("A03");
  NotePrompt(&prompts);
  TypeKeys("0000422222");  // 孙服务 logs in at the prompt
  NotePrompt(&prompts);
  TypeKeys("4");
  h::Key(VK_RETURN);
  EXPECT_EQ(RunMap(map), IDOK);
  ASSERT_EQ(prompts.size(), 2u);
  // Each NotePrompt records the prompt on screen at that point in the script, so prompts[0] is the
  // log-in request raised by the click and prompts[1] the guest count request after the log-in.
  EXPECT_NE(prompts[0].find("输入用名和密码."), std::string::npos) << GbkToUtf8(prompts[0]);
  EXPECT_NE(prompts[1].find("输入客人数."), std::string::npos) << GbkToUtf8(prompts[1]);
  EXPECT_EQ(menu_level.load(), 3);  // the waiter holds food_down: ordering
  EXPECT_EQ(menu_step.load(), 1);
  // The guest count typed as 4 is stored in the room's poll field, and the status moves to 3 for
  // the opened table.
  EXPECT_EQ(ReadroomField("A03", "status"), "3");
  EXPECT_EQ(ReadroomField("A03", "poll"), "4");
  EXPECT_EQ(ReadroomField("A03", "work_no"), "0001");
  EXPECT_EQ(ReadroomField("A03", "user_name"), "孙服务");
  // Opening copies the bill template into a bill file named after the room, so its presence shows
  // that the whole opening ran.
  EXPECT_TRUE(shop.Exists("Y:\\zovur\\tmp\\bill\\billA03.KUV"));

  // Back on the map: the old image until the watcher's tick, then the open table.
  menu_level = 1;
  // menu_level was set back to 1 just before, so this second map runs on the map screen again
  // instead of staying at the ordering level of the first run.
  CRms again;
  int before = -1, after = -1;
  COLORREF pixel = 0;
  h::Call([&] { before = again.tile(again.TileOfRoom("A03")).picture; });
  // Setting refresh_tick and advancing 2000 ms lets the watcher's tick pass, so the tile's picture
  // is read once before the tick and once after it.
  h::Call([] { refresh_tick = 1; });
  h::Advance(2000);
  h::Call([&] {
    const CRms::Tile& t = again.tile(again.TileOfRoom("A03"));
    after = t.picture;
    pixel = h::Pixel(t.x0 + 1, t.y0 + 1);
    h::SaveScreen(BinaryDir() + "/rms_opened_table.png");
  });
  RunMap(again);
  EXPECT_EQ(before, 11);
  EXPECT_EQ(after, 13);
  EXPECT_EQ(pixel, SkinPixel(214, 1, 1));
  EXPECT_EQ(again.open_tables(), 1);
}

TEST_F(RmsCommandsTest, AWaiterWithoutRoomOpenGetsNothingAndTheRoomIsReleased) {
  // LogInWaiter is called outside the map, so the tile click below needs no log-in prompt, and
  // clearing room_open is the only thing that changes.
  LogInWaiter();
  oper.room_open = 0;
  CRms map;
  std::vector<std::string> prompts;
  ClickTile("A04");
  NotePrompt(&prompts);
  EXPECT_EQ(RunMap(map), -1);  // still running when the script ran out
  // A single empty entry means no prompt of any kind was on screen after the click.
  EXPECT_EQ(prompts, std::vector<std::string>{""});
  EXPECT_EQ(hold_request.load(), 0);
  // This passes only when the lock handle is zero or negative, meaning no room lock is left held.
  EXPECT_NE(room_lock_handle.load() > 0, true);
  EXPECT_EQ(ReadroomField("A04", "status"), "1");
  EXPECT_EQ(menu_level.load(), 1);
}

TEST_F(RmsCommandsTest, AnOpeningThatFailsLeavesTheRoomFreeAndReleased) {
  LogInWaiter();
  // A damaged bill template copies fine but gives no bill file to write record 1 into.
  ASSERT_TRUE(WriteWholeFile("Y:\\zovur\\day\\bill_tmp.KUV", "not a table"));
  CRms map;
  std::vector<std::string> prompts;
  ClickTile("A05");
  NotePrompt(&prompts);
  TypeKeys("4");
  h::Key(VK_RETURN);
  NotePrompt(&prompts);
  EXPECT_EQ(RunMap(map), -1);  // the map goes on
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[0].find("输入客人数."), std::string::npos) << GbkToUtf8(prompts[0]);
  // After the guest count is entered, no further prompt appears; the failure returns to the map.
  EXPECT_EQ(prompts[1], "");
  EXPECT_EQ(ReadroomField("A05", "status"), "1");
  // This shows the guest count of 4 was not written to the room.
  EXPECT_NE(ReadroomField("A05", "poll"), "4");
  EXPECT_EQ(hold_request.load(), 0);
  EXPECT_NE(room_lock_handle.load() > 0, true);
  EXPECT_EQ(menu_level.load(), 1);
}

// Another station holds readroom.KUV's lock for longer than a write waits: the room is
// not claimed (its holder could not be written), nothing changes, and the message line
// shows the file with its error instead of a holder.
TEST_F(RmsCommandsTest, ARefusedReadroomWriteShowsTheFileErrorAndClaimsNothing) {
  LogInWaiter();
  // This snapshot is compared byte for byte after the run, to show that the refused write left the
  // file untouched.
  const std::string before = ReadTextFile(shop.Local("Y:\\zovur\\run\\readroom.KUV"));
  // The holder keeps the lock from outside the map for the whole run and is released only after
  // RunMap, at the Release check.
  TableLockHolder other("Y:\\zovur\\run\\readroom.KUV");
  ASSERT_TRUE(other.Holding());
  CRms map;
  std::vector<std::string> prompts;
  std::string line;
  ClickTile("A05");
  NotePrompt(&prompts);
  // h::Call runs the lambda at this point in the script, while the map is still showing, so the
  // message line is read before the run ends.
  h::Call([&] {
    line = map.message_line();
    h::SaveScreen(BinaryDir() + "/rms_refused_write.png");
  });
  EXPECT_EQ(RunMap(map), -1);  // the map goes on
  EXPECT_EQ(other.Release(), 0);
  EXPECT_EQ(prompts, std::vector<std::string>{""});  // no guest prompt, no holder shown
  EXPECT_EQ(line, "readroom.KUV 共享冲突!") << GbkToUtf8(line);
  EXPECT_EQ(ReadTextFile(shop.Local("Y:\\zovur\\run\\readroom.KUV")), before);
  EXPECT_EQ(hold_request.load(), 0);
  EXPECT_NE(room_lock_handle.load() > 0, true);
  EXPECT_EQ(menu_level.load(), 1);
}

// readroom.KUV with its header cut inside the field list: the table is not opened and
// the message line names the file with its error, as every file message does.
TEST_F(RmsCommandsTest, ADamagedReadroomHeaderIsNamedOnTheMessageLine) {
  LogInWaiter();
  const std::string path = shop.Local("Y:\\zovur\\run\\readroom.KUV");
  // Keeping only the first 100 bytes cuts the header inside the field list, as the comment above
  // describes.
  const std::string damaged = ReadTextFile(path).substr(0, 100);
  WriteTextFile(path, damaged);
  CRms map;
  std::vector<std::string> prompts;
  std::string line;
  ClickTile("A05");
  NotePrompt(&prompts);
  h::Call([&] {
    line = map.message_line();
    h::SaveScreen(BinaryDir() + "/rms_damaged_readroom.png");
  });
  EXPECT_EQ(RunMap(map), -1);
  EXPECT_EQ(line, "readroom.KUV 无效文件!") << GbkToUtf8(line);
  // The map leaves the damaged file exactly as it found it and does not rewrite it.
  EXPECT_EQ(ReadTextFile(path), damaged);
  EXPECT_NE(room_lock_handle.load() > 0, true);
}

TEST_F(RmsCommandsTest, TypedNumbersCardsAndKeys) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void(std::vector<std::string>*)> script;
    std::vector<std::string> prompts;  // a text each noted prompt contains ("" none)
    int level;
    std::string user;  // "" nobody logged in
    // ended is true when RunMap returned IDOK, that is, when the map closed instead of running out
    // of script.
    bool ended;
  };
  const Case cases[] = {
      {"room number and Enter opens a free table", LogInWaiter,
       [](auto* seen) {
         TypeKeys("A05");
         h::Key(VK_RETURN);
         NotePrompt(seen);
         TypeKeys("2");
         h::Key(VK_RETURN);
       },
       {"输入客人数."}, 3, "0000100004", true},
      {"a number that is no room shows nothing", LogInWaiter,
       [](auto* seen) {
         TypeKeys("ZZ9");
         h::Key(VK_RETURN);
         NotePrompt(seen);
       },
       {""}, 1, "0000100004", false},
      {"five digits of a bill not in the day's log open nothing", [] {},
       [](auto* seen) {
         // Five digits are taken as a bill number; with nobody logged in and no such bill in the
         // log, no prompt follows.
         TypeKeys("12345");
         h::Key(VK_RETURN);
         NotePrompt(seen);
       },
       {""}, 1, "", false},
      // Bill 12345 is not in the day's log: the change receipt ends without a prompt.
      {"a longer number prints a change receipt for a cashier", LogInCashier,
       [](auto* seen) {
         TypeKeys("123456");
         h::Key(VK_RETURN);
         NotePrompt(seen);
         h::Key(VK_RETURN);
       },
       {""}, 1, "0000100002", false},
      {"but not for a waiter", LogInWaiter,
       [](auto* seen) {
         TypeKeys("123456");
         h::Key(VK_RETURN);
         NotePrompt(seen);
       },
       {""}, 1, "0000100004", false},
      {"ten digits log in without Enter", [] {},
       [](auto*) {
         // The keypad's 0 plus the nine typed digits make the ten that log in, so a keypad digit
         // counts the same as a typed one.
         h::Key(VK_NUMPAD0);
         TypeKeys("000422222");
       },
       {}, 1, "0000100004", false},
      {"ten wrong digits stay typed", [] {}, [](auto*) { TypeKeys("0000499999"); }, {}, 1, "", false},
      {"a card swipe logs in", [] {}, [](auto*) { SwipeCard("9000000004"); }, {}, 1, "0000100004", false},
      {"a lost card does not", [] {}, [](auto*) { SwipeCard("9000000006"); }, {}, 1, "", false},
      {"star goes to the main menu", LogInWaiter, [](auto*) { h::Key(VK_MULTIPLY); }, {}, 0, "0000100004", true},
      {"slash goes to the cashier", LogInWaiter, [](auto*) { h::Key(VK_DIVIDE); }, {}, 4, "0000100004", true},
      {"star asks for a log-in first", [] {},
       [](auto* seen) {
         h::Key(VK_MULTIPLY);
         NotePrompt(seen);
         TypeKeys("0000422222");
       },
       {"输入用名和密码."}, 0, "0000100004", true},
      {"star with the log-in given up does nothing", [] {},
       [](auto* seen) {
         h::Key(VK_MULTIPLY);
         NotePrompt(seen);
         h::Key(VK_ESCAPE);
       },
       {"输入用名和密码."}, 1, "", false},
  };
  // Reset runs before setup in each case, so a log-in or menu level from an earlier case does not
  // carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.setup();
    CRms map;
    std::vector<std::string> seen;
    c.script(&seen);
    const int result = RunMap(map);
    // The counts must match first; otherwise the indexed loop below could read past c.prompts.
    ASSERT_EQ(seen.size(), c.prompts.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      if (c.prompts[i].empty()) EXPECT_EQ(seen[i], "") << GbkToUtf8(seen[i]);
      else EXPECT_NE(seen[i].find(c.prompts[i]), std::string::npos) << GbkToUtf8(seen[i]);
    }
    EXPECT_EQ(menu_level.load(), c.level);
    // user_no is compared only while someone is logged in; otherwise the expected user is "".
    EXPECT_EQ(oper.logged_in.load() != 0 ? user_no.Get() : "", c.user);
    EXPECT_EQ(result == IDOK, c.ended);
  }
  // After all later cases and their Resets, A05 still holds the guest count of 2 from the first
  // case.
  EXPECT_EQ(ReadroomField("A05", "poll"), "2");
}

// A02 settled by the cashier with bill 00031.
void SettleA02() {
  // bill_amt is held in hundredths, so 25680 shows on the settlement prompt as 256.80.
  CDbf t;
  ASSERT_EQ(t.Open(run_path + "\\readroom.KUV"), 0);
  ASSERT_TRUE(rooms::FindRoom(t, "A02"));
  t.SetInt("status", 5);
  t.SetString("bill_no", "00031");
  t.SetString("bill_name", "刘收银");
  t.SetString("bill_time", "12:30:00");
  t.SetInt("bill_amt", 25680);
}

TEST_F(RmsCommandsTest, SettledRooms) {
  SettleA02();
  struct Case {
    const char* name;
    int room_close, view_bill, demo;
    std::vector<std::string> prompts;
    const char* status_after;
  };
  const Case cases[] = {
      {"a waiter without bill rights sees the settlement", 0, 0, 0, {"结帐单号:00031!", ""}, "5"},
      {"with room_close the close prompt follows and yes frees the room", 1, 0, 0,
       {"帐单金额:256.80", "是否现在关台?"}, "1"},
      {"with demo on the close prompt never comes", 1, 0, 1, {"结帐员工:刘收银", ""}, "5"},
      {"a waiter who may view bills: a bill not in the day's log opens nothing", 0, 1, 0, {"", ""}, "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The cached readroom image is emptied and then loaded again from the file, so the map sees
    // the file as SettleA02 and this case left it.
    images.readroom.Replace(std::string());
    CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
    {
      CDbf t;
      ASSERT_EQ(t.Open(run_path + "\\readroom.KUV"), 0);
      ASSERT_TRUE(rooms::FindRoom(t, "A02"));
      // Status 5 is set again in every case because the room_close case frees A02 back to status
      // 1.
      t.SetInt("status", 5);
    }
    LogInWaiter();
    oper.view_bill = c.view_bill;
    oper.room_close = c.room_close;
    feature.demo = c.demo;
    CRms map;
    std::vector<std::string> seen;
    ClickTile("A02");
    NotePrompt(&seen);
    // The first Enter moves past the settlement prompt; the second answers the next prompt, and in
    // the room_close case that answer is yes, which frees the room.
    h::Key(VK_RETURN);
    NotePrompt(&seen);
    h::Key(VK_RETURN);
    RunMap(map);
    ASSERT_EQ(seen.size(), c.prompts.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      if (c.prompts[i].empty()) EXPECT_EQ(seen[i], "") << GbkToUtf8(seen[i]);
      else EXPECT_NE(seen[i].find(c.prompts[i]), std::string::npos) << GbkToUtf8(seen[i]);
    }
    EXPECT_EQ(ReadroomField("A02", "status"), c.status_after);
    EXPECT_EQ(hold_request.load(), 0);
  }
}

// The bill of a settled room in the day's log: the map hands it to the bill view.
TEST_F(RmsCommandsTest, ASettledRoomsBillIsTakenUpFromTheMap) {
  SettleA02();
  {
    CDbf t;
    ASSERT_EQ(t.Open(day_path + "\\bill_log.KUV"), 0);
    // This log entry ties bill 00031 to A02, so with view_bill the click hands the bill to the
    // bill view instead of showing the settlement.
    t.AppendBlank();
    t.SetString("bill_no", "00031");
    t.SetString("room_no", "A02");
    ASSERT_TRUE(t.SetMoney("bill_sum", 25680));
  }
  Reset();
  CProc proc;
  // CreateRoomFiles prepares A02's room files before the map opens the bill.
  ASSERT_EQ(proc.CreateRoomFiles("A02"), 0);
  images.readroom.Replace(std::string());
  CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
  LogInWaiter();
  oper.view_bill = 1;
  CRms map;
  ClickTile("A02");
  EXPECT_EQ(RunMap(map), IDOK);
  // Level 2, step 1 is the bill view, reached straight from the click without any prompt.
  EXPECT_EQ(menu_level.load(), 2);
  EXPECT_EQ(menu_step.load(), 1);
  CMemDbf bill;
  // Reading cur_bill's image shows that the bill handed over is the settled one, 00031.
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  EXPECT_EQ(bill.GetString("bill_no"), "00031");
  EXPECT_EQ(ReadroomField("A02", "status"), "5");
  // This releases the room the hand-over locked, so the test ends with no room held.
  proc.UnlockRoom();
}

TEST_F(RmsCommandsTest, FloorFilterAreaShowsItsFloorsThenAllAgain) {
  CRms map;
  std::vector<int> first;
  std::vector<std::string> lists;
  auto note = [&] {
    h::Call([&] {
      first.push_back(map.TileOfRoom("201"));
      lists.push_back(area_list.Get());
    });
  };
  ClickArea("FL23");
  note();
  ClickArea("FL23");
  note();
  ClickArea("FLR3");
  note();
  RunMap(map);
  // Filtering to floors 02 and 03 puts room 201 at tile 0; a second FL23 click removes the filter
  // and 201 returns to tile 11; FLR3 keeps floor 03 only, so 201 is not on the map (-1).
  EXPECT_EQ(first, (std::vector<int>{0, 11, -1}));
  EXPECT_EQ(lists, (std::vector<std::string>{"02 03", "", "03"}));
}

TEST_F(RmsCommandsTest, SwitchingScreensNeedsALoginFirst) {
  CRms map;
  std::vector<std::string> prompts;
  std::vector<int> levels;
  ClickArea("CASH");
  NotePrompt(&prompts);
  TypeKeys("0000422222");
  // The level is sampled right after the log-in, before the second CASH click, to show that the
  // log-in alone left it at 1.
  h::Call([&] { levels.push_back(menu_level.load()); });
  ClickArea("CASH");
  EXPECT_EQ(RunMap(map), IDOK);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find("输入用名和密码."), std::string::npos);
  EXPECT_EQ(levels, std::vector<int>{1});  // the log-in alone switches nothing
  EXPECT_EQ(menu_level.load(), 4);
  EXPECT_EQ(menu_step.load(), 1);
}

TEST_F(RmsCommandsTest, PageSwitchAndLogout) {
  CRms map;
  // A cashier's swipe starts the area pages at 3, the first value recorded.
  SwipeCard("9000000002");  // 刘收银: a cashier, so cash mode
  std::vector<int> pages;
  std::vector<std::string> users;
  auto note = [&] {
    h::Call([&] {
      pages.push_back(map.area_page());
      users.push_back(map.area(map.named_area(map.area_page(), CRms::kUser)).caption);
    });
  };
  note();
  ClickArea("PAGE", 1);
  note();
  ClickArea("PAGE", 4);
  note();
  ClickArea("LGOK", 3);
  note();
  ClickArea("PAGE", 1);
  note();
  RunMap(map);
  // The page steps 3 to 4 and back to 3; logging out drops to page 1, and a further page click
  // gives 2.
  EXPECT_EQ(pages, (std::vector<int>{3, 4, 3, 1, 2}));
  // The user caption empties at logout and stays empty on the next page.
  EXPECT_EQ(users, (std::vector<std::string>{"刘收银", "刘收银", "刘收银", "", ""}));
  EXPECT_EQ(oper.logged_in.load(), 0);
  EXPECT_EQ(oper.cash_mode.load(), 0);
}

TEST_F(RmsCommandsTest, PressAndReleaseRules) {
  CRms map;
  std::vector<std::string> prompts;
  std::vector<int> pages;
  // A tile pressed and released over another part of the screen still acts.
  const CPoint tile = TileCentre("A06");
  h::MouseDown(tile.x, tile.y);
  // The release lands far from the tile, yet the press still counts, which raises the log-in
  // prompt noted next.
  h::MouseUp(700, 560);
  NotePrompt(&prompts);
  // Escape dismisses the log-in prompt so that the later clicks start from the plain map.
  h::Key(VK_ESCAPE);
  // An area pressed and released outside does nothing.
  const CPoint area = AreaCentre("PAGE", 1);
  h::MouseDown(area.x, area.y);
  // Releasing 60 pixels below the area cancels it, so the page stays at 1.
  h::MouseUp(area.x, area.y + 60);
  h::Call([&] { pages.push_back(map.area_page()); });
  // In the gap between two tiles nothing is pressed.
  const CRms::Tile t = Probe().map.tile(0);
  // Four pixels to the right of tile 0's right edge lies the gap before the next tile, so the
  // click raises no prompt.
  h::Click(t.x1 + 4, t.y0 + 5);
  NotePrompt(&prompts);
  RunMap(map);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[0].find("输入用名和密码."), std::string::npos);
  EXPECT_EQ(prompts[1], "");
  EXPECT_EQ(pages, std::vector<int>{1});
  EXPECT_EQ(hold_request.load(), 0);
}

TEST_F(RmsCommandsTest, ALoneShiftIsACapitalNotACard) {
  LogInWaiter();
  CRms map;
  std::string typed;
  // The Shift held on its own around B must give a capital letter and not start reading a card
  // swipe, so B and the digits after it all stay typed.
  h::KeyDown(VK_SHIFT);
  h::Key('B');
  h::KeyUp(VK_SHIFT);
  TypeKeys("12");
  // The 100 ms advance lets the typed keys reach the map before typed_text is read.
  h::Advance(100);
  h::Call([&] { typed = map.typed_text(); });
  RunMap(map);
  EXPECT_EQ(typed, "B12");
}

}  // namespace
}  // namespace rmstest
