// The room editors on the demo shop: each edge case as the files hold it afterwards,
// with the messages; the refusals of a room in use or held by a station; rights.
#include <gtest/gtest.h>

#include <filesystem>

#include "backoffice/app/BexDlg.h"
#include "backoffice/shell/Login.h"
#include "common/core/Globals.h"
#include "common/core/RoomFiles.h"
#include "platform/file/File.h"
#include "tests/backoffice/people/RoomFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace roomtest;
using Msgs = std::vector<std::string>;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Adds a table of per-file field checks on top of the room-screen fixture.
class RoomEdit : public RoomScreens {
 protected:
  // Each check: file, key, field, value.
  struct Want {
    const char* path;
    const char* key;
    const char* field;
    std::string value;
  };
  // The style table is keyed by style_no and both room tables by room_no, so {kStylePath, "2",
  // "cover_rate"} reads the record whose style_no is 2.
  static std::string Get(const Want& w) {
    const char* keyField = std::string(w.path) == kStylePath ? "style_no" : "room_no";
    return Field(w.path, keyField, w.key, w.field);
  }
};

// Opens the rooms screen without clicking the room list, switches to the type page with F2 and
// clicks the given line of list 152 before the keys.
void OnType(int line, const Script& keys) {
  OnRooms(-1, [&] {
    hl::Key(VK_F2);
    const CPoint at = LineCentre(152, line);
    hl::Click(at.x, at.y);
    keys();
  });
}

// The editors of A01 (line 0) and of type 2 (line 1 of the type list).
TEST_F(RoomEdit, Editors) {
  // Each case presets A01's readroom row and type 2, runs one editor and checks the files and the
  // messages. The cases pin the stored values: a rate of 150 is stored as 100, "ABC" as 0, and a
  // cancelled rate leaves 10; cover 2 becomes 0 and cover 0 becomes 1.
  struct Case {
    const char* name;
    Fields readroomBefore;  // A01's readroom.kuv row first
    Fields styleBefore;     // type 2 first
    std::function<void()> run;
    std::vector<Want> wants;
    // Left empty, the case expects no message at all.
    Msgs messages = {};
  } cases[] = {
      {"name 1 overwrites name 2", {}, {}, [] { OnRooms(0, [] { hl::Key('B'); ReplaceText("NEWNAME"); }); },
       {{kRoomPath, "A01", "room_namc", "NEWNAME"}, {kRoomPath, "A01", "room_name", "NEWNAME"},
        {kReadroomPath, "A01", "room_namc", "NEWNAME"}, {kReadroomPath, "A01", "room_name", "NEWNAME"}}},
      {"name 2 leaves name 1", {}, {}, [] { OnRooms(0, [] { hl::Key('D'); ReplaceText("N2"); }); },
       {{kRoomPath, "A01", "room_namc", "大厅1号"}, {kRoomPath, "A01", "room_name", "N2"},
        {kReadroomPath, "A01", "room_name", "N2"}}},
      {"name cancelled", {}, {}, [] { OnRooms(0, [] { hl::Key('B'); CancelText(); }); },
       {{kRoomPath, "A01", "room_namc", "大厅1号"}}},
      {"hide", {}, {}, [] { OnRooms(0, [] { hl::Key('G'); Enter(); }); },
       {{kRoomPath, "A01", "disp_flag", "F"}, {kReadroomPath, "A01", "disp_flag", "F"}}},
      {"hide declined", {}, {}, [] { OnRooms(0, [] { hl::Key('G'); Esc(); }); },
       {{kRoomPath, "A01", "disp_flag", "T"}, {kReadroomPath, "A01", "disp_flag", "T"}}},
      {"show A12", {}, {}, [] { OnRooms(11, [] { hl::Key('G'); Enter(); }); },
       {{kRoomPath, "A12", "disp_flag", "T"}, {kReadroomPath, "A12", "disp_flag", "T"}}},
      {"type 3", {}, {}, [] { OnRooms(0, [] { hl::Key('0'); Keys("3"); }); },
       {{kRoomPath, "A01", "style_no", "3"}, {kReadroomPath, "A01", "style_no", "3"}}},
      {"floor 02", {}, {}, [] { OnRooms(0, [] { hl::Key('1'); Keys("2"); }); },
       {{kRoomPath, "A01", "floor_no", "02"}, {kReadroomPath, "A01", "floor_no", "02"}}},
      {"reset a settled room", {{"status", "5"}, {"bill_amt", "15600"}}, {},
       [] { OnRooms(0, [] { hl::Key('F'); Enter(); }); },
       {{kReadroomPath, "A01", "status", "1"}, {kReadroomPath, "A01", "bill_amt", ""}}},
      {"reset declined", {{"status", "6"}}, {}, [] { OnRooms(0, [] { hl::Key('F'); Esc(); }); },
       {{kReadroomPath, "A01", "status", "6"}}},
      {"reset a free room", {{"status", "1"}, {"bill_amt", "100"}}, {},
       [] { OnRooms(0, [] { hl::Key('F'); Enter(); }); },
       {{kReadroomPath, "A01", "status", "1"}, {kReadroomPath, "A01", "bill_amt", "100"}}},
      {"reset an open room (3)", {{"status", "3"}}, {}, [] { OnRooms(0, [] { hl::Key('F'); Enter(); Enter(); }); },
       {{kReadroomPath, "A01", "status", "3"}}, {"房台A01正在使用, 未作修改!"}},
      {"reset an open room (4)", {{"status", "4"}}, {}, [] { OnRooms(0, [] { hl::Key('F'); Enter(); Enter(); }); },
       {{kReadroomPath, "A01", "status", "4"}}, {"房台A01正在使用, 未作修改!"}},
      {"rate 150 stores 100", {}, {}, [] { OnType(1, [] { hl::Key('A'); Keys("150"); Enter(); }); },
       {{kStylePath, "2", "cover_rate", "100"}}},
      {"rate ABC stores 0", {}, {}, [] { OnType(1, [] { hl::Key('A'); Keys("ABC"); Enter(); }); },
       {{kStylePath, "2", "cover_rate", "0"}}},
      {"rate 12", {}, {}, [] { OnType(1, [] { hl::Key('A'); Keys("12"); Enter(); }); },
       {{kStylePath, "2", "cover_rate", "12"}}},
      {"rate cancelled", {}, {}, [] { OnType(1, [] { hl::Key('A'); Keys("12"); Esc(); }); },
       {{kStylePath, "2", "cover_rate", "10"}}},
      {"cover 2 stores 0", {}, {{"cover", "2"}}, [] { OnType(1, [] { hl::Key('B'); Enter(); }); },
       {{kStylePath, "2", "cover", "0"}}},
      {"cover 0 stores 1", {}, {{"cover", "0"}}, [] { OnType(1, [] { hl::Key('B'); Enter(); }); },
       {{kStylePath, "2", "cover", "1"}}},
      {"name 1 from the type page", {}, {},
       [] { OnRooms(2, [] { hl::Key(VK_F2); hl::Key('C'); ReplaceText("X3"); }); },
       {{kRoomPath, "A03", "room_namc", "X3"}, {kStylePath, "2", "cover", "1"}}},
      {"renumber", {}, {}, [] { OnRooms(0, [] { hl::Key('A'); Keys("A21"); Enter(); Enter(); }); },
       {{kRoomPath, "A21", "room_namc", "大厅1号"}, {kReadroomPath, "A21", "room_grp", "A01"},
        {kRoomPath, "A01", "room_no", "<none>"}, {kReadroomPath, "A01", "room_no", "<none>"}}},
      {"renumber declined", {}, {}, [] { OnRooms(0, [] { hl::Key('A'); Keys("A21"); Enter(); Esc(); }); },
       {{kRoomPath, "A21", "room_no", "<none>"}, {kReadroomPath, "A01", "room_no", "A01"}}},
      {"renumber to a number in use", {}, {},
       [] { OnRooms(0, [] { hl::Key('A'); Keys("A02"); Enter(); Enter(); }); },
       {{kRoomPath, "A01", "room_no", "A01"}}, {"房台编号A02 已存在!"}},
      {"renumber to nothing", {}, {}, [] { OnRooms(0, [] { hl::Key('A'); Enter(); Enter(); }); },
       {{kRoomPath, "A01", "room_no", "A01"}}, {"房台编号不能为空!"}},
      {"renumber a booked room", {{"status", "2"}}, {},
       [] { OnRooms(0, [] { hl::Key('A'); Keys("A21"); Enter(); Enter(); Enter(); }); },
       {{kRoomPath, "A01", "room_no", "A01"}, {kReadroomPath, "A01", "room_no", "A01"}},
       {"房台A01正在使用, 未作修改!"}},
      {"renumber a settled room", {{"status", "5"}}, {},
       [] { OnRooms(0, [] { hl::Key('A'); Keys("A21"); Enter(); Enter(); Enter(); }); },
       {{kRoomPath, "A01", "room_no", "A01"}}, {"房台A01正在使用, 未作修改!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The snapshot is taken before the presets are written, so the PutBack calls below undo the
    // presets as well as the edit.
    const std::vector<std::string> before = TableBytes(inst_);
    if (!c.readroomBefore.empty()) SetFields(kReadroomPath, "room_no", "A01", c.readroomBefore);
    if (!c.styleBefore.empty()) SetFields(kStylePath, "style_no", "2", c.styleBefore);
    // Cleared per case so each comparison sees only this case's messages.
    bex::CProc::MessagesShown().clear();
    c.run();
    // Streams the path, key and field so a failing Want can be told apart from the case's other
    // checks.
    for (const Want& w : c.wants) EXPECT_EQ(Get(w), w.value) << w.path << " " << w.key << " " << w.field;
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
    // Indices follow TableBytes' order; the floor table at index 3 is not put back.
    PutBack(inst_, kRoomPath, before[0]);
    PutBack(inst_, kReadroomPath, before[1]);
    PutBack(inst_, kStylePath, before[2]);
  }
}

// The confirmations offer the state the room or type is in: 隐台 for a hidden room, 免收
// for a type whose cover holds 2 (not 1).
TEST_F(RoomEdit, ConfirmationsNameTheState) {
  // The open callback wraps the script in OnRooms or OnType; want is a substring looked for in the
  // confirmation's text.
  struct Case {
    const char* name;
    std::function<void(const Script&)> open;
    UINT key;
    const char* want;
  } cases[] = {
      {"A01 shown", [](const Script& s) { OnRooms(0, s); }, 'G', "显台->隐台!"},
      {"A12 hidden", [](const Script& s) { OnRooms(11, s); }, 'G', "隐台->显台!"},
      {"type 2 collects", [](const Script& s) { OnType(1, s); }, 'B', "现在状态:收取服务费"},
      {"type 1 free", [](const Script& s) { OnType(0, s); }, 'B', "现在状态:免收服务费"},
      {"the reset", [](const Script& s) { OnRooms(0, s); }, 'F', "是否现在复位? "},
      {"the renumber", [](const Script& s) { OnRooms(0, s); }, 'A', "|MES2|状态: 新编号为A21 !|"},
  };
  // Gives type 1 a cover of 2, so the "type 1 free" case reads the 免收 state.
  SetFields(kStylePath, "style_no", "1", {{"cover", "2"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fill;
    c.open([&] {
      hl::Key(c.key);
      // The renumber asks for the new number first; its confirmation appears only after "A21" is
      // entered.
      if (c.key == 'A') {
        Keys("A21");
        Enter();
      }
      // Reads the prompt while it is still open; if the top window is not a CLogin the cast yields
      // null, fill stays empty and the find below fails.
      hl::Call([&] {
        if (auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top())) fill = prompt->message_fill;
      });
      // Esc declines every confirmation, so none of these cases writes.
      Esc();
    });
    // A substring match, since the fill holds more than the state text.
    EXPECT_NE(fill.find(c.want), std::string::npos) << fill;
  }
}

// The new room's two rows, field by field, and the list on its page.
TEST_F(RoomEdit, AddRoom) {
  // Filled by the check callback, which runs before the screen closes.
  std::vector<std::pair<std::string, std::string>> lines;
  std::string current;
  int page = -1;
  OnRooms(-1, [&] {
    hl::Key(VK_INSERT);
    Keys("A13");
    Enter();
    // Leaves a screenshot of the list after the add in the build directory.
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/room_added.png")); });
  }, [&](bex::CRoom& r) {
    lines = stafftest::Lines(r.proc);
    // The list's key text is padded with a trailing space, hence "A13 ".
    current = r.proc.view.selection[0];
    page = r.proc.view.paging[0].page;
  });
  EXPECT_EQ(current, "A13 ");
  EXPECT_EQ(page, 1);
  // Guards the lines[5] reads below.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5].second, "A13 ");
  EXPECT_EQ(lines[5].first, "  A13      A13        A13       大厅     T      空台");
  // The room.kuv record takes the typed number as both names, type 1, floor 1, shown.
  const Fields room = {{"room_no", "A13"}, {"room_namc", "A13"}, {"room_name", "A13"}, {"style_no", "1"},
                       {"floor_no", "1"},  {"disp_flag", "T"},   {"disp_mode", "1"}};
  for (const auto& [f, v] : room) EXPECT_EQ(RoomField("A13", f), v) << f;
  // The readroom.kuv row adds room_grp equal to the number, status 1 and empty bill and holder
  // fields.
  const Fields row = {{"room_no", "A13"}, {"room_namc", "A13"}, {"room_name", "A13"}, {"room_grp", "A13"},
                      {"status", "1"},    {"disp_flag", "T"},   {"disp_mode", "1"},   {"style_no", "1"},
                      {"floor_no", "1"},  {"poll", ""},         {"bill_amt", ""},     {"work_no", ""},
                      {"user_name", ""},  {"bill_no", ""}};
  for (const auto& [f, v] : row) EXPECT_EQ(StatusField("A13", f), v) << f;
  // 20 rooms before the add, 21 after, in both files.
  EXPECT_EQ(RecordCount(kRoomPath), 21);
  EXPECT_EQ(RecordCount(kReadroomPath), 21);
  // A completed add leaves no journal behind.
  EXPECT_FALSE(std::filesystem::exists(inst_.Local(bex::CRoom::JournalPath())));
}

// Refused adds: the messages, and neither file nor image changed.
TEST_F(RoomEdit, AddRefusals) {
  // A readroom.kuv row without a room: the add is refused before anything is written.
  SetFields(kReadroomPath, "room_no", "A12", {{"room_no", "A77"}});
  SetFields(kRoomPath, "room_no", "A12", {{"room_no", "A78"}});
  struct Case {
    const char* name;
    Script keys;
    Msgs messages;
    bool fileOnly = false;  // A77's row renamed A79 in the file alone, the image left as it was
  } cases[] = {
      {"a room there", [] { hl::Key(VK_INSERT); Keys("A01"); Enter(); Enter(); }, {"房台编号A01 已经存在"}},
      {"a readroom row there", [] { hl::Key(VK_INSERT); Keys("A77"); Enter(); Enter(); }, {"房台编号A77 已经存在"}},
      {"nothing typed", [] { hl::Key(VK_INSERT); Enter(); Enter(); }, {"房台编号不能为空!"}},
      {"a readroom file row the image lacks", [] { hl::Key(VK_INSERT); Keys("A79"); Enter(); Enter(); },
       {"房台编号A79 已经存在"}, true},
      {"cancelled", [] { hl::Key(VK_INSERT); Keys("A13"); Esc(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Renames A77 to A79 in the file only, without reloading the image; the change stays for the
    // later cases but precedes their snapshot.
    if (c.fileOnly) {
      CDbf f;
      ASSERT_EQ(f.Open(kReadroomPath, false), 0);
      f.GoTop();
      ASSERT_EQ(f.Locate("room_no", '=', "A77"), 0);
      f.SetString("room_no", "A79");
      f.Close();
    }
    // Taken after the file-only rename, so only the refused add is compared.
    const std::vector<std::string> before = TableBytes(inst_);
    bex::CProc::MessagesShown().clear();
    int imageRooms = 0;
    // The image must still hold 20 rooms, showing nothing was added in memory either.
    OnRooms(-1, c.keys, [&](bex::CRoom&) {
      CMemDbf all;
      all.Attach(&state().images.room);
      imageRooms = all.GetCount();
    });
    EXPECT_EQ(bex::CProc::MessagesShown(), c.messages);
    EXPECT_EQ(TableBytes(inst_), before);
    EXPECT_EQ(imageRooms, 20);
  }
}

// A station holds A01 (its lock file open): the renumber and the reset are refused with
// the holder named, and nothing is written.
TEST_F(RoomEdit, HeldByAStation) {
  // A01 is settled and names its holder, whose work number and name the refusal quotes.
  SetFields(kReadroomPath, "room_no", "A01", {{"status", "5"}, {"work_no", "0001"}, {"user_name", "刘收银"}});
  ProcessSignal ready, stop;
  // The child claims A01 through the lock folder and keeps the claim until stop; a failed claim
  // exits with 1.
  ChildProcess station([&] {
    tmp_path = "Y:\\zovur\\tmp";
    day_path = "Y:\\zovur\\day";
    rooms::EnsureFolder("Y:\\zovur\\tmp");
    rooms::EnsureFolder("Y:\\zovur\\tmp\\lock");
    rooms::RoomClaim claim;
    if (rooms::ClaimRoom("A01", &claim) != 0) return 1;
    ready.Send();
    stop.Wait();
    return 0;
  });
  // Waits until the claim is held before the office tries its edits.
  ASSERT_TRUE(ready.Wait());
  const std::vector<std::string> before = TableBytes(inst_);
  // The renumber's third Enter and the reset's second Enter close the refusal messages.
  OnRooms(0, [] {
    hl::Key('A');
    Keys("A21");
    Enter();
    Enter();
    Enter();
    hl::Key('F');
    Enter();
    Enter();
  });
  stop.Send();
  EXPECT_EQ(station.Wait(), 0);
  const std::string held = "房台A01正在被工作站\n0001 刘收银\n使用, 未作修改!";
  // One message per refused editor.
  EXPECT_EQ(bex::CProc::MessagesShown(), (Msgs{held, held}));
  EXPECT_EQ(TableBytes(inst_), before);
}

// Without room_repl every writing key, typed or clicked as its soft key, leaves the four
// tables byte for byte as they were; with it the same script changes them. The find of
// the room list needs the right too.
TEST_F(RoomEdit, Doors) {
  // A status of 5 gives the reset something to change; a free room stays as it was.
  SetFields(kReadroomPath, "room_no", "A04", {{"status", "5"}});  // the reset's room
  // Types "X" into the text entry and clicks its confirm point.
  const auto typeAndConfirm = [] {
    hl::Type("X");
    hl::Click(kEnterhzConfirm.x, kEnterhzConfirm.y);
  };
  // Page 51 is the room list and 52 the type page; soft names the on-screen soft key's area.
  struct Door {
    int page;
    UINT key;
    const char* soft;
    Script answer;
  } doors[] = {
      {51, VK_INSERT, "INSE", [] { Keys("A13"); Enter(); }},
      {51, '0', "K_0", [] { Keys("2"); }},
      {51, '1', "K_1", [] { Keys("2"); }},
      {51, 'A', "K_A", [] { Keys("A21"); Enter(); Enter(); }},
      {51, 'B', "K_B", typeAndConfirm},
      {51, 'D', "K_D", typeAndConfirm},
      {51, 'F', "K_F", Enter},
      {51, 'G', "K_G", Enter},
      {52, 'A', "K_A", [] { Keys("12"); Enter(); }},
      {52, 'B', "K_B", Enter},
      {52, 'C', "K_C", typeAndConfirm},
      {52, 'D', "K_D", typeAndConfirm},
  };
  const auto knock = [](const Door& d, bool click) {
    // A01 (the reset A04) chosen on the room list; the type editors take type 2 chosen
    // on page 52.
    OnRooms(d.key == 'F' ? 3 : 0, [&] {
      if (d.page == 52) hl::Key(VK_F2);
      if (d.page == 52 && (d.key == 'A' || d.key == 'B')) hl::Click(LineCentre(152, 1).x, LineCentre(152, 1).y);
      if (click) hl::Click(AreaCentre(d.page, d.soft).x, AreaCentre(d.page, d.soft).y);
      else hl::Key(d.key);
      d.answer();
    });
  };
  // Each door is tried typed and clicked, first without the right and then with it, from the same
  // snapshot.
  for (const Door& d : doors) {
    for (bool click : {false, true}) {
      SCOPED_TRACE(std::to_string(d.page) + " " + d.soft + (click ? " clicked" : " typed"));
      const std::vector<std::string> before = TableBytes(inst_);
      state().oper.room_repl = 0;
      knock(d, click);
      EXPECT_TRUE(TableBytes(inst_) == before) << "the door opened without its right";
      state().oper.room_repl = 1;
      knock(d, click);
      EXPECT_FALSE(TableBytes(inst_) == before) << "the door stays shut with its right";
      PutBack(inst_, kRoomPath, before[0]);
      PutBack(inst_, kReadroomPath, before[1]);
      PutBack(inst_, kStylePath, before[2]);
      // Removes a journal the edit may leave, so the next opening has nothing to finish.
      inst_.Remove(bex::CRoom::JournalPath());
    }
  }
  // No door shows a message, with or without the right.
  EXPECT_TRUE(bex::CProc::MessagesShown().empty());
  // The find: A05 becomes the current room only with the right, from either key.
  for (int right : {0, 1})
    for (bool click : {false, true}) {
      state().oper.room_repl = right;
      std::string current;
      OnRooms(0, [&] {
        if (click) hl::Click(AreaCentre(51, "FIND").x, AreaCentre(51, "FIND").y);
        else hl::Key(VK_DIVIDE);
        Keys("A05");
        Enter();
      }, [&](bex::CRoom& r) { current = r.proc.view.selection[0]; });
      EXPECT_EQ(current, right ? "A05 " : "A01 ") << click;
    }
}

// The main menu opens the rooms screen only for a user with room_read.
TEST_F(RoomEdit, MainMenuCode) {
  for (bool granted : {false, true}) {
    SCOPED_TRACE(granted ? "granted" : "withdrawn");
    hl::Use();
    // A default Operator, then only logged_in and room_read, so room_read alone decides the menu.
    state().oper = bex::Operator{};
    state().oper.logged_in = 1;
    state().oper.room_read = granted ? 1 : 0;
    bex::CBexDlg dlg;
    int level = -1;
    // Advances the clock 1100 before clicking the room entry of the main menu.
    hl::Advance(1100);
    hl::Click(257, 329);
    // The menu level is read before the two Escapes leave the menu and the dialog.
    hl::Call([&] { level = state().menu_level; });
    hl::Key(VK_ESCAPE);
    hl::Key(VK_ESCAPE);
    dlg.DoModal();
    // 51 is the room list's page; 0 means the menu stayed shut.
    EXPECT_EQ(level, granted ? 51 : 0);
  }
}

// A renumber stopped after readroom.kuv took the new number is finished at the next
// opening, and the operator is told; one stopped before any write is dropped.
TEST_F(RoomEdit, JournalFinishedAtOpening) {
  // Only readroom.kuv carries A25 while the journal names A05 to A25: the state of a renumber
  // stopped between the two files.
  SetFields(kReadroomPath, "room_no", "A05", {{"room_no", "A25"}});
  inst_.Write(bex::CRoom::JournalPath(), "op=renumber\nold=A05\nnew=A25\n");
  // The Enter closes the completion message.
  OnRooms(-1, [] { Enter(); });
  EXPECT_EQ(RoomField("A25", "room_namc"), "大厅5号");
  EXPECT_EQ(RoomField("A05", "room_no"), "<none>");
  EXPECT_EQ(bex::CProc::MessagesShown(), (Msgs{"上次中断的房台修改已经完成!"}));
  EXPECT_FALSE(std::filesystem::exists(inst_.Local(bex::CRoom::JournalPath())));

  bex::CProc::MessagesShown().clear();
  // Neither file holds A26, so this journal's renumber never started and is dropped without any
  // write.
  inst_.Write(bex::CRoom::JournalPath(), "op=renumber\nold=A06\nnew=A26\n");
  // Taken after the journal is written; the journal is not one of the four tables.
  const std::vector<std::string> before = TableBytes(inst_);
  OnRooms(-1, [] { Enter(); });
  EXPECT_EQ(TableBytes(inst_), before);
  EXPECT_FALSE(std::filesystem::exists(inst_.Local(bex::CRoom::JournalPath())));

  // An add stopped after room.kuv: the readroom.kuv row is added.
  bex::CProc::MessagesShown().clear();
  // Adds A13 normally first, to have a complete pair of rows to alter.
  OnRooms(-1, [] {
    hl::Key(VK_INSERT);
    Keys("A13");
    Enter();
  });
  ASSERT_EQ(StatusField("A13", "status"), "1");
  // Renaming A13's readroom row to Z13 and its room record to A14 leaves A14 in room.kuv with no
  // readroom row, as an add stopped after room.kuv would; the Z13 row stays.
  SetFields(kReadroomPath, "room_no", "A13", {{"room_no", "Z13"}});
  inst_.Write(bex::CRoom::JournalPath(), "op=add\nroom=A14\n");
  SetFields(kRoomPath, "room_no", "A13", {{"room_no", "A14"}, {"room_namc", "A14"}});
  // The opening finishes the journal's add, creating the A14 row with room_grp A14 and status 1.
  OnRooms(-1, [] { Enter(); });
  EXPECT_EQ(StatusField("A14", "room_grp"), "A14");
  EXPECT_EQ(StatusField("A14", "status"), "1");
}

}  // namespace
