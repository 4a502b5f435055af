// The room map's layout, tiles, pages, totals and painting on the demo shop.
#include <algorithm>

#include "tests/frontend/service/RmsFixture.h"

namespace rmstest {
namespace {

using RmsMapTest = RmsTest;

// The tiles of the page as "number" (trimmed) or "<up>", "<down>", "" for empty.
std::vector<std::string> TileNumbers(const CRms& map) {
  // Walks every tile of the page in order. The paging sign is checked before the picture, so an
  // arrow tile is reported as "<up>" or "<down>" whatever picture it carries. Numbers are trimmed,
  // so a stored "A1  " compares as "A1".
  std::vector<std::string> out;
  for (int i = 0; i < map.page_size(); ++i) {
    const CRms::Tile& t = map.tile(i);
    if (t.paging != 0) out.push_back(t.paging > 0 ? "<down>" : "<up>");
    else if (t.picture == CRms::kEmptyTile) out.push_back("");
    else out.push_back(fieldtext::Trim(t.number));
  }
  return out;
}

// Lays out a page as the map fills it: rooms first, then blank tiles, then the up and down arrows
// last. For example, Expected(1, 10, 0, true) on a 4 by 3 grid gives ten rooms and two arrows,
// which is all 12 tiles.
std::vector<std::string> Expected(int first, int last, int empties, bool paging) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back("R" + std::to_string(i));
  for (int i = 0; i < empties; ++i) out.push_back("");
  if (paging) {
    out.push_back("<up>");
    out.push_back("<down>");
  }
  return out;
}

TEST_F(RmsMapTest, DemoLayoutGivesGridSidePanelAndNamedAreas) {
  Probe p;
  // The demo workshop asks for 6 columns and 9 rows.
  EXPECT_EQ(p.map.page_size(), 6 * 9);
  // Tiles step 98 across and 57 down, and the last gap is left off each edge: right = 10 + 588 - 8
  // = 590.
  EXPECT_EQ(p.map.grid_rect(), CRect(10, 50, 10 + 98 * 6 - 8, 50 + 57 * 9 - 8));
  EXPECT_EQ(p.map.area_page(), 1);
  for (int page = 1; page <= 4; ++page)
    for (int n = 0; n < CRms::kNamedAreas; ++n) {
      const int i = p.map.named_area(page, static_cast<CRms::Named>(n));
      ASSERT_GE(i, 0) << page << "," << n;
      EXPECT_EQ(p.map.area(i).page, page);
      // Every area lies right of the grid, inside the part the side redraw restores.
      EXPECT_GT(p.map.area(i).left, p.map.grid_rect().right);
      EXPECT_LT(p.map.area(i).bottom, 530);
    }
  // Tile 7 is the second row's second cell.
  const CRms::Tile& t = p.map.tile(7);
  EXPECT_EQ(t.x0, 10 + 98);
  EXPECT_EQ(t.y0, 50 + 57);
  // x1 and y1 are the last pixels inside the tile: a stride of 98 less a gap of 8 is 90 wide, so
  // x1 = x0 + 89.
  EXPECT_EQ(t.x1, t.x0 + 89);
  EXPECT_EQ(t.y1, t.y0 + 48);
  // The demo's 19 shown rooms (A12 is hidden) fill one page without paging tiles.
  EXPECT_EQ(p.map.TileOfRoom("A12"), -1);
  // "302" is the 19th shown room, at index 18; tile 19 is the first blank one.
  EXPECT_EQ(p.map.TileOfRoom("302"), 18);
  EXPECT_EQ(p.map.tile(19).picture, CRms::kEmptyTile);
  EXPECT_EQ(p.map.tile(53).paging, 0);

  // Cash mode starts on the third area page; a logged-in operator fills USER.
  oper.cash_mode = 1;
  oper.logged_in = 1;
  user_no = "0000100002";
  disp_name = "刘收银";
  Probe cash;
  EXPECT_EQ(cash.map.area_page(), 3);
  const SoftKey& user = cash.map.area(cash.map.named_area(3, CRms::kUser));
  EXPECT_EQ(user.show, CRms::kUserPicture);
  EXPECT_EQ(user.caption, "刘收银");
  // The memo holds the last five characters of user_no: "0000100002" gives "00002".
  EXPECT_EQ(user.memo, "00002");
}

TEST_F(RmsMapTest, WorkshopValuesAreClamped) {
  struct Case {
    const char* field;
    int value;
    std::atomic<int>* global;  // null: read from the map
    int expected;
  };
  // Worked limits from the table: tabx 20 is drawn as 12 columns and 0 as 2; taby 1 becomes 2 and
  // 40 becomes 15. With the demo's 6 rows or 9 columns, page_size is their product, e.g. 12 * 9 =
  // 108.
  const Case cases[] = {
      {"charhight", 40, &charhight, 24}, {"charhight", 32, &charhight, 32}, {"charhight", 10, &charhight, 16},
      {"charwidth", 7, &charwidth, 0},   {"charwidth", 10, &charwidth, 10}, {"charwidth", 13, &charwidth, 0},
      {"freshtime", 0, &freshtime, 1},   {"freshtime", 500, &freshtime, 300}, {"escatime", 2, &escatime, 5},
      {"escatime", 90, &escatime, 90},   {"tabx", 20, nullptr, 12 * 9},     {"taby", 1, nullptr, 6 * 2},
      {"tabx", 0, nullptr, 2 * 9},       {"taby", 40, nullptr, 6 * 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + std::to_string(c.value));
    // The image is reloaded for each case so the field set by the previous case does not carry
    // over.
    ASSERT_EQ(CProc::LoadFileImage(&images.workshop, "Y:\\zovur\\work\\workshop.KUV", 0), 0);
    SetWorkshop({{c.field, c.value}});
    Probe p;
    if (c.global) EXPECT_EQ(c.global->load(), c.expected);
    else EXPECT_EQ(p.map.page_size(), c.expected);
  }
  // Twenty columns asked for, twelve drawn: the grid ends after the twelfth.
  SetWorkshop({{"tabx", 20}, {"taby", 5}, {"left", 0}, {"width", 40}, {"gapx", 5}});
  Probe p;
  // 0 + 12 strides of 45 (width 40 plus gap 5), less the trailing gap, gives 535.
  EXPECT_EQ(p.map.grid_rect().right, 45 * 12 - 5);
}

// Four by three is 12 tiles. Once paging is on, two of them are arrows, so ten rooms fit per page
// and 30 rooms make exactly three pages.
TEST_F(RmsMapTest, PagesOfThirtyRoomsOnAFourByThreeGrid) {
  SetWorkshop({{"tabx", 4}, {"taby", 3}});
  InstallReadroom(NumberedRooms(30));
  CRms map;
  std::vector<std::vector<std::string>> pages;
  std::vector<int> pageNumbers;
  // h::Call only queues the read. It runs inside the map's modal loop, after the keys queued
  // before it, so each note sees the page those keys led to.
  auto note = [&] {
    h::Call([&] {
      pages.push_back(TileNumbers(map));
      pageNumbers.push_back(map.current_page());
    });
  };
  note();
  for (int i = 0; i < 3; ++i) {
    h::Key(VK_NEXT);
    note();
  }
  h::Key(VK_PRIOR);
  note();
  RunMap(map);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[0], Expected(1, 10, 0, true));
  EXPECT_EQ(pages[1], Expected(11, 20, 0, true));
  EXPECT_EQ(pages[2], Expected(21, 30, 0, true));
  EXPECT_EQ(pages[3], Expected(1, 10, 0, true));  // past the end: back to the first page
  // Page numbers count from 0. VK_NEXT on the last page wraps to 0, and VK_PRIOR on page 0 stays
  // at 0.
  EXPECT_EQ(pageNumbers, (std::vector<int>{0, 1, 2, 0, 0}));
  EXPECT_EQ(pages[4], Expected(1, 10, 0, true));  // up from the first page stays there
}

TEST_F(RmsMapTest, WhichRoomsArePagedAndShown) {
  SetWorkshop({{"tabx", 4}, {"taby", 3}});
  struct Case {
    const char* name;
    std::vector<RoomRow> rows;
    std::vector<std::string> page0;
  };
  std::vector<RoomRow> twelveAndHidden = NumberedRooms(12);
  twelveAndHidden.push_back({"H1", "", "01", 1, 0, false});
  // Per the expected page, rooms with status 0 or 1 and no disp_flag are left off, while status 2
  // and 3 rooms appear even without it.
  std::vector<RoomRow> mixed = {{"F0", "", "01", 0, 0, false}, {"F1", "", "01", 1, 0, false},
                                {"B2", "", "01", 2, 0, false}, {"S1", "", "01", 1, 0, true},
                                {"O3", "", "01", 3, 0, false}};
  std::vector<RoomRow> elevenShown = NumberedRooms(11);
  std::vector<RoomRow> thirteen = NumberedRooms(13);
  const Case cases[] = {
      {"twelve fit one page", NumberedRooms(12), Expected(1, 12, 0, false)},
      {"a hidden room after twelve opens no page", twelveAndHidden, Expected(1, 12, 0, false)},
      {"free rooms without disp_flag are not shown; booked ones are",
       mixed,
       {"B2", "S1", "O3", "", "", "", "", "", "", "", "", ""}},
      {"eleven rooms", elevenShown, Expected(1, 11, 1, false)},
      {"thirteen rooms page", thirteen, Expected(1, 10, 0, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file and the image are both replaced on each case, so each new Probe reads only that
    // case's rows.
    InstallReadroom(c.rows);
    Probe p;
    EXPECT_EQ(TileNumbers(p.map), c.page0);
  }
}

TEST_F(RmsMapTest, TotalsTileTextsAndFloors) {
  std::vector<RoomRow> rows = {
      {"A1", "一号", "01", 3, 12345, true, 3},  {"A2", "", "01", 3, 1000, true, 2},
      {"A3", "三号", "01", 5, 9999, true, 3, "00042"}, {"B1", "包一", "02", 3, 50000, true, 3},
      {"B2", "包二", "02", 4, 777, true, 1},    {"C1", "宴一", "03", 9, 5, true, 3},
  };
  InstallReadroom(rows);
  struct Case {
    const char* areas;
    int open, openAmount, settled, settledAmount;
    std::vector<std::string> tiles;
  };
  // Worked totals: open counts only status 3 (A1 + A2 + B1 = 12345 + 1000 + 50000 = 63345).
  // Settled counts only status 5 (A3, 9999). B2 (status 4) and C1 (status 9) count in neither.
  const Case cases[] = {
      {"", 3, 63345, 1, 9999, {"A1", "A2", "A3", "B1", "B2", "C1"}},
      {"01", 2, 13345, 1, 9999, {"A1", "A2", "A3"}},
      {"02 03", 1, 50000, 0, 0, {"B1", "B2", "C1"}},
      // Whole codes only: "1" is not floor "01".
      {"1 ", 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("areas '") + c.areas + "'");
    // Floor codes separated by spaces; an empty list shows every floor.
    area_list = c.areas;
    Probe p;
    EXPECT_EQ(p.map.open_tables(), c.open);
    EXPECT_EQ(p.map.open_amount(), c.openAmount);
    EXPECT_EQ(p.map.settled_tables(), c.settled);
    EXPECT_EQ(p.map.settled_amount(), c.settledAmount);
    std::vector<std::string> shown = TileNumbers(p.map);
    // Only the leading tiles are compared, so the blank tiles after the rooms do not matter.
    shown.resize(c.tiles.size());
    EXPECT_EQ(shown, c.tiles);
    const SoftKey& open = p.map.area(p.map.named_area(1, CRms::kOpen));
    EXPECT_EQ(open.caption, std::to_string(c.open));
    // Memos show whole units by integer division, so 63345 becomes 633.
    EXPECT_EQ(open.memo, std::to_string(c.openAmount / 100));
    const SoftKey& bill = p.map.area(p.map.named_area(2, CRms::kBill));
    EXPECT_EQ(bill.caption, std::to_string(c.settled));
    EXPECT_EQ(bill.memo, std::to_string(c.settledAmount / 100));
  }

  area_list = "";
  Probe p;
  struct Text {
    int tile;
    const char* name;
    const char* info;
    int picture;
  };
  // In these rows the picture follows the status: 3 gives 13, 4 gives 14, 5 gives 15. Tile 3 is
  // left out of the check.
  const Text texts[] = {
      {0, "一号", "123.45", 13},  // disp_mode 3: bill_amt
      {1, "A2", "0.00", 13},      // no name: the number; disp_mode 2: bill_sum
      {2, "三号", "00042", 15},   // settled: the bill number
      {4, "包二", "", 14},        // disp_mode 1: nothing
      {5, "宴一", "0.05", CRms::kFallbackTile},  // a status without picture
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.tile);
    EXPECT_EQ(p.map.tile(t.tile).name, t.name);
    EXPECT_EQ(p.map.tile(t.tile).info, t.info);
    EXPECT_EQ(p.map.tile(t.tile).picture, t.picture);
  }
  // The number keeps the padding of its four-character field.
  EXPECT_EQ(p.map.tile(0).number, "A1  ");  // as stored
}

TEST_F(RmsMapTest, AmountAndMaskedTexts) {
  const std::pair<const char*, const char*> amounts[] = {
      {"12345", "123.45"}, {"100", "1.00"}, {"5", "0.05"}, {"-250", "-2.50"}, {"  42 ", "0.42"}, {"", ""},
  };
  // The stored value is treated as hundredths and shown with two decimals. Spaces are trimmed, and
  // empty stays empty.
  for (const auto& [stored, shown] : amounts) EXPECT_EQ(CRms::AmountText(stored), shown) << stored;
  const std::pair<const char*, const char*> masks[] = {
      {"", ""}, {"12345", "12345"}, {"12345678", "12345***"}, {"1234567890", "12345*****"},
      {"123456789012345", "12345*****"},
  };
  // The first five characters are kept and at most five stars follow, so 15 digits still show
  // "12345*****".
  for (const auto& [typed, shown] : masks) EXPECT_EQ(CRms::MaskedText(typed), shown) << typed;
}

TEST_F(RmsMapTest, MessageLineShowsErrorTypedTextMaskedOrCaller) {
  CRms map;
  std::vector<std::string> lines;
  auto note = [&] { h::Call([&] { lines.push_back(map.message_line()); }); };
  h::Call([] { LastErrorCode() = 2; });
  // The advance lets the map's timer pick up the error before the line is read.
  h::Advance(1000);
  note();
  h::Call([] { LastErrorCode() = 0; });
  TypeKeys("12345678");
  note();
  h::Key(VK_ESCAPE);
  h::Call([] {
    cid_count = 1;
    cid_found = 1;
    cid_namc = "陈建国  ";
    cid_number = "13800000000";
  });
  h::Advance(1000);
  note();
  h::Key(VK_ESCAPE);  // the caller display ends
  RunMap(map);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], CProc::GetFileErrorText(2));
  EXPECT_EQ(lines[1], "12345***");
  EXPECT_EQ(lines[2], "陈建国");
  // Ending the caller display with Escape resets cid_count.
  EXPECT_EQ(cid_count.load(), 0);
  // The first Escape cleared the typed digits, so nothing is left typed.
  EXPECT_EQ(map.typed_text(), "");
}

TEST_F(RmsMapTest, AFileErrorClearsAfterTheMessageAreasIdleSeconds) {
  CRms map;
  std::vector<int> codes;
  h::Call([] { LastErrorCode() = 5; });
  h::Advance(10000);  // the demo MESS area keeps it ten idle seconds
  h::Call([&] { codes.push_back(LastErrorCode()); });
  h::Advance(1000);
  h::Call([&] { codes.push_back(LastErrorCode()); });
  RunMap(map);
  // The error is still there after ten seconds and gone one second later.
  EXPECT_EQ(codes, (std::vector<int>{5, 0}));
}

TEST_F(RmsMapTest, PaintsRoomsInEveryStatus) {
  std::vector<RoomRow> rows;
  const char* names[] = {"空台", "空闲", "预订", "开台", "点菜", "结帐", "清台", "异常"};
  const int statuses[] = {0, 1, 2, 3, 4, 5, 6, 9};
  // Amounts are 1000 * (i + 1); only status 5 gets a bill number, as a settled room shows one.
  for (int i = 0; i < 8; ++i)
    rows.push_back({"T" + std::to_string(statuses[i]), names[i], "01", statuses[i], 1000 * (i + 1), true,
                    3, statuses[i] == 5 ? "00007" : ""});
  InstallReadroom(rows);
  // An area whose picture slot lies outside the skin gets the plain area picture.
  {
    CMemDbf layout;
    layout.Attach(&images.showroom);
    layout.GoTop();
    ASSERT_EQ(layout.Locate("soft_no", '=', "PGUP"), 0);
    // Slot 99 lies outside the skin, so PGUP falls back to the plain area picture.
    layout.SetInt("soft_show", 99);
  }
  CPoint up;
  {
    Probe p;
    for (int i = 0; i < p.map.area_count(); ++i)
      if (p.map.area(i).code == "PGUP" && p.map.area(i).page == 1) up = CPoint(p.map.area(i).left, p.map.area(i).top);
  }
  CRms map;
  std::vector<COLORREF> tilePixels, expected;
  COLORREF areaPixel = 0;
  // The advance lets the map paint before pixels are sampled.
  h::Advance(2000);
  h::Call([&] {
    for (int i = 0; i < 8; ++i) {
      const CRms::Tile& t = map.tile(i);
      // Pixel (1,1) inside each tile is compared with pixel (1,1) of the bitmap expected for its
      // status.
      tilePixels.push_back(h::Pixel(t.x0 + 1, t.y0 + 1));
    }
    areaPixel = h::Pixel(up.x + 9, up.y + 4);
    h::SaveScreen(BinaryDir() + "/rms_statuses.png");
  });
  RunMap(map);
  // Statuses 0 and 2 share 213, 1 and 9 share 212, and 3 to 6 take 214 to 217 in turn.
  const UINT bitmaps[] = {213, 212, 213, 214, 215, 216, 217, 212};  // 9: looks like a free room
  for (UINT id : bitmaps) expected.push_back(SkinPixel(id, 1, 1));
  EXPECT_EQ(tilePixels, expected);
  EXPECT_EQ(areaPixel, SkinPixel(136, 9, 4));
}

// A press is placed by dividing by width + gap: a layout whose strides, or whose tile
// width or height, are not positive is refused at load with a message, the map takes its
// usual tile size, and presses in the grid work.
TEST_F(RmsMapTest, TileGeometryWithoutPositiveStridesIsRefused) {
  struct Case {
    int width, gapx, hight, gapy;
    bool refused;
  } cases[] = {
      {-8, 0, 49, 8, true}, {5, -5, 49, 8, true}, {90, 8, -10, -2, true},
      {0, 0, 0, 0, true},   {10, -3, 10, -3, false}, {90, 8, 49, 8, false},
      {-5, 20, 49, 8, true}, {90, 8, -5, 20, true},  {0, 8, 49, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "+" + std::to_string(c.gapx) + " x " + std::to_string(c.hight) + "+" +
                 std::to_string(c.gapy));
    ASSERT_EQ(CProc::LoadFileImage(&images.workshop, "Y:\\zovur\\work\\workshop.KUV", 0), 0);
    SetWorkshop({{"width", c.width}, {"gapx", c.gapx}, {"hight", c.hight}, {"gapy", c.gapy}});
    bool boxShown = false;
    // The check and Return are queued before LoadLayout, so they meet the refusal box LoadLayout
    // shows and Return closes it.
    if (c.refused) {
      h::Call([&] { boxShown = ui::Kit::Get().Top() != nullptr; });
      h::Key(VK_RETURN);
    }
    CRms map;
    map.LoadLayout();
    EXPECT_EQ(boxShown, c.refused);
    EXPECT_EQ(map.tile_width(), c.refused ? CRms::kDefaultWidth : c.width);
    EXPECT_EQ(map.tile_height(), c.refused ? CRms::kDefaultHight : c.hight);
    // Presses over the whole grid, as a waiter's finger may land anywhere.
    const CRect g = map.grid_rect();
    // Presses every 37 pixels across the grid, at heights from 0 to 49 below its top. The Escape
    // queued after them ends DoModal.
    for (int x = g.left; x < g.right; x += 37) h::Click(x, g.top + (x % 50));
    h::Key(VK_ESCAPE);
    // The queued presses are replayed in DoModal, after LoadLayout has settled the tile size.
    map.OpenReadroom();
    map.DoModal();
    map.CloseReadroom();
  }
}

}  // namespace
}  // namespace rmstest
