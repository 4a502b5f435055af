// The rooms screen on the demo shop: its three lists, paging, the click rule, publishing
// and the pictures.
#include <gtest/gtest.h>

#include "storage/FieldText.h"
#include "tests/backoffice/people/RoomFixture.h"
#include "tests/support/Process.h"

namespace {

using namespace roomtest;
using Lines = std::vector<std::pair<std::string, std::string>>;

class RoomScreen : public RoomScreens {};

std::string Tail(const std::string& line, size_t n) { return line.size() < n ? line : line.substr(line.size() - n); }

// The room list line of A01 for every status the stations write, a value no station
// writes, and a room without a readroom.kuv row.
TEST_F(RoomScreen, StatusTexts) {
  struct Case {
    const char* status;
    const char* shown;
  } cases[] = {{"0", "空台"}, {"1", "空台"}, {"2", "已订"}, {"3", "已开"}, {"4", "已开"},
               {"5", "结帐"}, {"6", "结帐"}, {"x", "x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    SetFields(kReadroomPath, "room_no", "A01", {{"status", c.status}});
    Lines lines;
    OnRooms(-1, [] {}, [&](bex::CRoom& r) { lines = stafftest::Lines(r.proc); });
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, "  A01      大厅1号    Hall 1    大厅    一楼大厅 T      " + std::string(c.shown));
    // The next line never carries this one's text.
    EXPECT_EQ(Tail(lines[1].first, 4), "空台");
  }
  // Without its row: four blanks.
  SetFields(kReadroomPath, "room_no", "A02", {{"room_no", "Z99"}});
  Lines lines;
  OnRooms(-1, [] {}, [&](bex::CRoom& r) { lines = stafftest::Lines(r.proc); });
  EXPECT_EQ(Tail(lines[1].first, 12), " T" + std::string(10, ' '));
}

// Another process (a station opening or booking a table) writes readroom.kuv while
// bex runs: the rooms screen opened afterwards, and the next page it shows while open,
// say what the file holds, not what was loaded at start-up.
TEST_F(RoomScreen, TheStatusColumnShowsTheRoomsAsTheStationsLeftThem) {
  // Only the file changes: the image bex loaded stays as it was.
  const auto station = [](const char* room, const char* status) {
    return RunInChild([=] {
      CDbf f;
      if (f.Open(kReadroomPath, false) != 0) return 1;
      f.GoTop();
      const bool ok = f.Locate("room_no", '=', room) == 0 && f.SetString("status", status);
      f.Close();
      return ok ? 0 : 2;
    });
  };
  ASSERT_EQ(station("A01", "2"), 0);
  Lines opened, paged;
  OnRooms(-1, [] {}, [&](bex::CRoom& r) { opened = stafftest::Lines(r.proc); });
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(Tail(opened[0].first, 4), "已订");
  OnRooms(-1, [&] {
    hl::Call([&] { EXPECT_EQ(station("A01", "3"), 0); });
    hl::Key(VK_NEXT);
    hl::Key(VK_NEXT);  // round to the first page again
  }, [&](bex::CRoom& r) { paged = stafftest::Lines(r.proc); });
  ASSERT_FALSE(paged.empty());
  EXPECT_EQ(paged[0].first.substr(0, 6), "  A01 ");
  EXPECT_EQ(Tail(paged[0].first, 4), "已开");
}

// The three pages and a page change (no line highlighted); the lines of the types and
// floors; the pictures.
TEST_F(RoomScreen, Pages) {
  Lines rooms, types, floors;
  std::string title, afterChange;
  OnRooms(-1, [&] {
    hl::Advance(1000);
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/room_list.png")); });
    hl::Click(LineCentre(151, 1).x, LineCentre(151, 1).y);  // A02 chosen
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/room_list_a02.png")); });
    hl::Key(VK_F2);
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/room_types.png")); });
    hl::Key(VK_F4);
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/room_floors.png")); });
  }, [&](bex::CRoom& r) {
    floors = stafftest::Lines(r.proc);
    afterChange = r.proc.view.selection[0];
  });
  EXPECT_EQ(afterChange, "A02 ");  // the current key survives page changes
  ASSERT_GE(floors.size(), 4u);
  EXPECT_EQ(floors[0].first, "  01     一楼大厅  1F Hall   ");
  EXPECT_EQ(floors[3].first, " ");
  OnRooms(-1, [&] { hl::Key(VK_F2); }, [&](bex::CRoom& r) {
    types = stafftest::Lines(r.proc);
    title = r.proc.slots[100].caption;
  });
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(title, "房台编号    类型名1   类型名2   服务费   比率   打折   拓展标记 ");
  EXPECT_EQ(types[0].first, "   1        大厅      Hall        免         " + std::string("    ") + "  " +
                                "        0");
  EXPECT_EQ(types[1].first, "   2        包房      Private     收      10%    √        0");
  EXPECT_EQ(types[1].second, "2");
}

// A click on a line without a room: the room list refuses it; the type list takes it,
// and the room list then makes its first room the current one.
TEST_F(RoomScreen, EmptyLineClicks) {
  std::string onRooms, onTypes, back;
  const CPoint blank = LineCentre(151, 14);  // page 1 holds rooms 16-20: line 14 is empty
  OnRooms(0, [&] {
    hl::Key(VK_NEXT);
    hl::Click(blank.x, blank.y);
    hl::Call([&] {});
  }, [&](bex::CRoom& r) { onRooms = r.proc.view.selection[0]; });
  EXPECT_EQ(onRooms, "A01 ");
  bex::CRoom r;
  RunDialog<bex::CRoom>(r, [&] {
    hl::Key(VK_F2);
    const CPoint typeBlank = LineCentre(152, 10);
    hl::Click(typeBlank.x, typeBlank.y);
    hl::Call([&] { onTypes = r.proc.view.selection[0]; });
    hl::Click(AreaCentre(52, "ROOM").x, AreaCentre(52, "ROOM").y);
    hl::Call([&] { back = r.proc.view.selection[0]; });
  });
  EXPECT_EQ(onTypes, "");
  EXPECT_EQ(back, "A01 ");
}

// Paging wraps at both ends of the room list (20 rooms, 15 lines: pages 0 and 1).
TEST_F(RoomScreen, PagingWraps) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    std::string first;
  } cases[] = {{"PgUp from the first", {VK_PRIOR}, "  204 "},
               {"PgDn", {VK_NEXT}, "  204 "},
               {"PgDn twice", {VK_NEXT, VK_NEXT}, "  A01 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    OnRooms(-1, [&] {
      for (UINT k : c.keys) hl::Key(k);
    }, [&](bex::CRoom& r) { lines = stafftest::Lines(r.proc); });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].first.substr(0, c.first.size()), c.first);
  }
}

// The publishing key: the room list publishes the room types only; the type and floor
// lists publish room.kuv first, then their own table. No right is needed.
TEST_F(RoomScreen, Publishing) {
  state().oper.room_repl = 0;
  struct Case {
    const char* name;
    UINT page;  // 0: the room list
    std::vector<std::string> published;
  } cases[] = {{"rooms", 0, {"Y:\\zovur\\work\\roomstyl.kuv"}},
               {"types", VK_F2, {"Y:\\zovur\\work\\room.kuv", "Y:\\zovur\\work\\roomstyl.kuv"}},
               {"floors", VK_F4, {"Y:\\zovur\\work\\room.kuv", "Y:\\zovur\\work\\floor.kuv"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = FileBytes(inst_, kRenewalPath);
    OnRooms(-1, [&] {
      if (c.page != 0) hl::Key(c.page);
      hl::Key(47);
    });
    std::vector<std::string> rows;
    CDbf t;
    ASSERT_EQ(t.Open(kRenewalPath), 0);
    for (uint32_t i = 1; i <= t.RecordCount(); ++i) {
      t.Go(static_cast<int>(i));
      rows.push_back(fieldtext::Trim(t.GetString("filename")));
      EXPECT_EQ(t.GetInt("status"), 1);
    }
    t.Close();
    EXPECT_EQ(rows, c.published);
    PutBack(inst_, kRenewalPath, before);
  }
}

}  // namespace
