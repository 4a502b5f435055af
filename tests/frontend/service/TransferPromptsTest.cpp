// The prompts of a table transfer on the headless screen: the target room typed, the
// targets refused, the confirmation and its refusal, and the kitchen notice question.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/LoginCore.h"
#include "frontend/shell/Threads.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"
#include "tests/frontend/service/ShopFixture.h"
#include "tests/support/Process.h"

namespace h = ui::headless;

namespace {

// What a prompt showed: its mode, its key/value text and the caption of its title area.
struct Shown {
  // mode is the dialog's prompt_mode, title the caption of its "USER" key, kv its message_fill
  // text.
  int mode = 0;
  std::string title, kv;
  bool operator==(const Shown&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  // Text is converted from GBK to UTF-8 so that gtest failure output shows readable captions.
  return os << "{" << s.mode << ", " << GbkToUtf8(s.title) << ", " << GbkToUtf8(s.kv) << "}";
}

void Look(std::vector<Shown>* seen) {
  // The snapshot is queued through h::Call along with the keys, so it records whichever prompt is
  // on top at that point in the input; when the top window is not a CLogin, nothing is recorded.
  h::Call([seen] {
    auto* d = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (d == nullptr) return;
    Shown s{d->prompt_mode, "", d->message_fill};
    // The title stays empty when no key has code "USER"; if several do, the last one wins.
    for (int i = 0; i < d->key_count; ++i)
      if (d->keys[i].code == "USER") s.title = d->keys[i].caption;
    seen->push_back(s);
  });
}

void Type(const std::string& keys) {
  // The cast keeps bytes above 0x7F from turning into negative key codes.
  for (char c : keys) h::Key(static_cast<unsigned char>(c));
}

// One station on a fresh demo shop, its table-lock thread running and the operator
// logged in, working on an open table with one order line.
class Station {
 public:
  // The members shop, proc and other are already built when the body runs, so the resources and
  // the showmsg image load from the new shop and the other station is forked first.
  explicit Station(const std::string& room) {
    ui::SetResourceFolder(shop.root() + "/res");
    ui::SetResourceSpace("kuv");
    prompt_hooks() = DefaultPromptHooks();
    EXPECT_EQ(CProc::LoadFileImage(&images.showmsg, work_path + "\\showmsg.KUV", 0), 0);
    LogInOperator();
    Open(room);
  }
  // After this unlock, members are destroyed in reverse order, so thread_ stops before the other
  // station and the shop go.
  ~Station() { proc.UnlockRoom(); }

  ShopInstallation shop;
  CProc proc;
  OtherStation other;  // forked before the table-lock thread starts

 private:
  void Open(const std::string& room) {
    ASSERT_EQ(proc.LockRoom(room), 0);
    cur_room_no = room;
    ASSERT_GE(proc.LoadRoomInfo(room), 0);
    ASSERT_EQ(proc.OpenTable(room), 0);
    // The table-lock thread must report the hold before the room tables are opened; WaitFor gives
    // up after its limit, which fails the assertion.
    ASSERT_TRUE(WaitFor([] { return hold_held.load() == 1; }));
    ASSERT_EQ(proc.OpenRoomTablesIfLocked(room), 0);
    // The order line goes straight into the open room food table, then the tables are closed and
    // room_files_open is reset so that LoadRoomFiles reads them again.
    CDbf& food = proc.dbf[CProc::kRoomFood];
    food.AppendBlank();
    food.GoBottom();
    food.SetString("no", "0001   1");
    food.SetString("food_no", "0101");
    food.SetInt("money", 1800);
    proc.CloseRoomTables();
    proc.room_files_open = 0;
    // SetRoomStatus returns the status it wrote; the tests read 3 as the table open and 1 as free.
    ASSERT_EQ(proc.SetRoomStatus(room, 3), 3);
    ASSERT_EQ(proc.LoadRoomFiles(room), 0);
  }

  // Declared last, so the table-lock thread starts only after other has forked, as OtherStation
  // requires.
  TableLockRunner thread_;
};

std::string FoodFile(const std::string& room) { return "Y:\\zovur\\tmp\\food\\food" + room + ".KUV"; }

// The expected message_fill of the confirmation: pipe-separated key and value fields, with the
// source, the target and a trailing space in MES1.
const std::string kConfirm201 = "|ISOK|确认|ISNO|否|MSGI|转台提示|MES1|A01:->201 |MES2|确认转台?|";
const std::string kNotice = "|ISOK|通知|ISNO|否|MSGI|转台提示|MES1|是否通知厨房?|MES2||";
// The room-number prompt, mode 19, with an empty key/value text.
const Shown kRoomPrompt{19, "房间编号", ""};

TEST(TransferPromptsTest, TypedTargetsAnswersAndResults) {
  struct Case {
    const char* name;
    std::function<void()> setup;  // before the transfer, on the station's shop
    std::function<void(std::vector<Shown>*)> script;
    int result;
    std::vector<Shown> prompts;
    bool moved;  // the table is now in the target
    std::string target;
  };
  // Queues a snapshot, the typed text and Enter, then a snapshot before each further answer key,
  // so seen gains one entry per prompt reached.
  auto answer = [](std::vector<Shown>* seen, const std::string& typed, std::vector<UINT> answers) {
    Look(seen);
    Type(typed);
    h::Key(VK_RETURN);
    for (UINT a : answers) {
      Look(seen);
      h::Key(a);
    }
  };
  // Results by case: 0 when moved, 1 when cancelled, refused or the room is unknown, 5 for a
  // target with status 5, and 2 for the station's own room.
  const std::vector<Case> cases = {
      {"confirmed", nullptr, [&](auto* s) { answer(s, "201", {VK_RETURN}); }, 0,
       {kRoomPrompt, {24, "", kConfirm201}}, true, "201"},
      {"cancelled at the room prompt", nullptr,
       [](auto* s) {
         Look(s);
         Type("201");
         h::Key(VK_ESCAPE);
       },
       1, {kRoomPrompt}, false, "201"},
      {"confirmation refused", nullptr, [&](auto* s) { answer(s, "201", {VK_ESCAPE}); }, 1,
       {kRoomPrompt, {24, "", kConfirm201}}, false, "201"},
      // The message names the target as typed, padded to the room number's width.
      {"unknown room", nullptr, [&](auto* s) { answer(s, "999", {VK_RETURN}); }, 1,
       {kRoomPrompt, {91, "999 号房间或桌台不存在!", ""}}, false, "999"},
      {"nothing typed", nullptr, [&](auto* s) { answer(s, "", {VK_RETURN}); }, 1,
       {kRoomPrompt, {91, "    号房间或桌台不存在!", ""}}, false, ""},
      {"typed beyond four characters", nullptr, [&](auto* s) { answer(s, "20199", {VK_RETURN}); }, 1,
       {kRoomPrompt, {91, "2019号房间或桌台不存在!", ""}}, false, "2019"},
      {"settled target", [] { CProc().SetRoomStatus("A05", 5); },
       [&](auto* s) { answer(s, "A05", {VK_RETURN}); }, 5,
       {kRoomPrompt, {24, "", "|ISOK|确认|ISNO|否|MSGI|转台提示|MES1|A01:->A05 |MES2|确认转台?|"}}, false, "A05"},
      // The station already holds its own room: the claim fails and nothing moves.
      {"its own room", nullptr, [&](auto* s) { answer(s, "A01", {VK_RETURN}); }, 2,
       {kRoomPrompt, {24, "", "|ISOK|确认|ISNO|否|MSGI|转台提示|MES1|A01:->A01 |MES2|确认转台?|"}}, false, "A01"},
      {"kitchen notice answered no", [] { feature.trunprt = 1; },
       [&](auto* s) { answer(s, "201", {VK_RETURN, VK_ESCAPE}); }, 0,
       {kRoomPrompt, {24, "", kConfirm201}, {24, "", kNotice}}, true, "201"},
      {"kitchen notice answered yes", [] { feature.trunprt = 1; },
       [&](auto* s) { answer(s, "201", {VK_RETURN, VK_RETURN}); }, 0,
       {kRoomPrompt, {24, "", kConfirm201}, {24, "", kNotice}}, true, "201"},
  };
  // Each case builds a fresh Station, so every case starts from a new shop with A01 open and one
  // line in it; setup then changes that shop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Station station("A01");
    if (c.setup) c.setup();
    // Read before the transfer; for a target such as "999" or "", both this read and the later one
    // give "<no room>", so the comparison still holds.
    const std::string targetStatus = ReadroomField(c.target, "status");
    std::vector<Shown> seen;
    bool ranOut = false;
    c.script(&seen);
    // This sentinel is queued behind the script; it runs only if a prompt used up all the scripted
    // input and asked for more.
    h::Call([&] { ranOut = true; });
    // TransferTable shows the prompts, which consume the input queued above.
    EXPECT_EQ(station.proc.TransferTable(), c.result);
    EXPECT_FALSE(ranOut) << "a prompt waited for more input";
    EXPECT_EQ(seen, c.prompts);
    if (c.moved) {
      EXPECT_EQ(cur_room_no.Get(), c.target);
      EXPECT_EQ(ReadroomField("A01", "status"), "1");
      EXPECT_EQ(ReadroomField(c.target, "status"), "3");
      EXPECT_EQ(Column(FoodFile(c.target), "no"), std::vector<std::string>{"0001   1"});
    } else {
      EXPECT_EQ(cur_room_no.Get(), "A01");
      EXPECT_EQ(ReadroomField("A01", "status"), "3");
      EXPECT_EQ(ReadroomField(c.target, "status"), targetStatus);
      EXPECT_EQ(Column(FoodFile("A01"), "no"), std::vector<std::string>{"0001   1"});
      // The source stays claimed by this station.
      EXPECT_EQ(station.other.Lock("A01"), 2);
    }
  }
}

TEST(TransferPromptsTest, ATargetAnotherStationHoldsIsRefused) {
  Station station("A01");
  // Station 0002 claims A06 first, so this station's claim of the target is refused after
  // confirmation and the result is 2.
  ASSERT_EQ(station.other.Lock("A06"), 0);
  std::vector<Shown> seen;
  Look(&seen);
  Type("A06");
  h::Key(VK_RETURN);
  h::Key(VK_RETURN);
  EXPECT_EQ(station.proc.TransferTable(), 2);
  // Released before the checks so that the claim does not outlast the test.
  station.other.Unlock();
  EXPECT_EQ(cur_room_no.Get(), "A01");
  EXPECT_EQ(ReadroomField("A01", "status"), "3");
  EXPECT_EQ(ReadroomField("A06", "status"), "1");
  EXPECT_EQ(Column(FoodFile("A01"), "no"), std::vector<std::string>{"0001   1"});
}

TEST(TransferPromptsTest, TheRoomListIsReloadedOnlyAfterTheRefreshTick) {
  Station station("A01");
  // A room the image does not know yet: the back office added it to readroom.KUV.
  {
    CDbf readroom;
    ASSERT_EQ(readroom.Open(run_path + "\\readroom.KUV"), 0);
    readroom.AppendBlank();
    readroom.GoBottom();
    readroom.SetString("room_no", "B01");
    readroom.SetString("room_namc", "新桌");
    readroom.SetString("floor_no", "01");
    readroom.SetString("style_no", "1");
    readroom.SetInt("status", 1);
  }
  struct Step {
    const char* name;
    int tick;
    int result;
    int second_mode;  // the prompt after the room prompt
  };
  const Step steps[] = {
      {"without the tick: the old image", 0, 1, 91},
      {"after the tick: reloaded", 1, 0, 24},
  };
  // Order matters: the first step must leave the table in A01, and the second moves it to B01,
  // which the checks after the loop read.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // With tick 0 the stale image does not know B01, so the second prompt is mode 91 and the
    // result 1; with tick 1 the list is reloaded, and the confirmation (mode 24) leads to result
    // 0.
    refresh_tick = s.tick;
    std::vector<Shown> seen;
    Look(&seen);
    Type("B01");
    h::Key(VK_RETURN);
    Look(&seen);
    h::Key(VK_RETURN);
    EXPECT_EQ(station.proc.TransferTable(), s.result);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].mode, s.second_mode);
    // Either way the tick is 0 afterwards.
    EXPECT_EQ(refresh_tick.load(), 0);
  }
  EXPECT_EQ(cur_room_no.Get(), "B01");
  // The display name comes from the appended record's room_namc, which shows that the reloaded
  // image was used.
  EXPECT_EQ(cur_room_disp.Get(), "新桌");
}

}  // namespace

// A station holding readroom.KUV's lock refuses the transfer's writes there: nothing
// moves, the table stays in its room, and the prompt says why.
TEST(TransferPromptsTest, ARefusedReadroomWriteMovesNothingAndShowsTheFileError) {
  Station station("A01");
  const std::string readroomBefore = ReadTextFile(station.shop.Local("Y:\\zovur\\run\\readroom.KUV"));
  // The other station takes the header lock of readroom.KUV, so every locked write to that file is
  // refused until Release.
  ASSERT_TRUE(station.other.Hold("Y:\\zovur\\run\\readroom.KUV"));
  std::vector<Shown> seen;
  Look(&seen);
  Type("201");
  h::Key(VK_RETURN);
  Look(&seen);
  h::Key(VK_RETURN);
  Look(&seen);
  h::Key(VK_RETURN);
  // Three prompts are shown: the room, the confirmation, then the mode 91 file error; the transfer
  // returns 7.
  EXPECT_EQ(station.proc.TransferTable(), 7);
  station.other.Release();
  EXPECT_EQ(seen, (std::vector<Shown>{kRoomPrompt, {24, "", kConfirm201}, {91, "共享冲突!", ""}}));
  EXPECT_EQ(ReadTextFile(station.shop.Local("Y:\\zovur\\run\\readroom.KUV")), readroomBefore);
  EXPECT_EQ(cur_room_no.Get(), "A01");
  EXPECT_EQ(Column(FoodFile("A01"), "no"), std::vector<std::string>{"0001   1"});
  EXPECT_TRUE(Column(FoodFile("201"), "no").empty());
  // Lock answers 2 for a room this station holds and 0 for a free one; the claim of 201 taken here
  // is dropped by the Unlock below.
  EXPECT_EQ(station.other.Lock("A01"), 2);  // still this station's
  EXPECT_EQ(station.other.Lock("201"), 0);  // and the target nobody's
  station.other.Unlock();
}
