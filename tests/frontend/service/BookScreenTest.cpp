// The bookings screen: dates and meals, the day files, paging and selection, the keys
// that close it, and a layout without list rows.
#include <functional>

#include "tests/frontend/service/BookFixture.h"

namespace booktest {
namespace {

TEST(BookDateTest, DaysAddAcrossMonthsYearsAndLeapDays) {
  struct Case {
    BookDate from;
    int days;
    BookDate to;
  };
  // Eleven days finish December 2030, so 13 days reach 2 January; 2028 is a leap year and 2029 is
  // not; 2100 is not a leap year, so 28 February goes to 1 March.
  const Case cases[] = {
      {{2030, 12, 20}, 0, {2030, 12, 20}}, {{2030, 12, 20}, 13, {2031, 1, 2}}, {{2030, 12, 20}, 59, {2031, 2, 17}},
      {{2028, 2, 28}, 1, {2028, 2, 29}},   {{2029, 2, 28}, 1, {2029, 3, 1}},   {{2030, 1, 31}, 1, {2030, 2, 1}},
      {{2099, 12, 31}, 1, {2100, 1, 1}},   {{2100, 2, 28}, 1, {2100, 3, 1}},
  };
  for (const Case& c : cases) {
    const BookDate got = bookday::AddDays(c.from, c.days);
    EXPECT_EQ(got, c.to) << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.days << " gave "
                         << got.year << "-" << got.month << "-" << got.day;
  }
  // The day folder is yyyymmdd.meal, and the table inside it is bookroom.KUV.
  EXPECT_EQ(bookday::DayFile("Y:\\b", {2031, 1, 2}, 1), "Y:\\b\\20310102.1\\bookroom.KUV");
}

// ---- date and meal ----

struct Shown {
  BookDate date;
  int meal = 0;
  std::string file, dateCaption, timeCaption;
};

TEST_F(BookTest, DateAndMealFollowTheKeysAndTheDateList) {
  struct Case {
    const char* what;
    std::function<void()> script;
    BookDate date;
    int meal;
  };
  const BookDate today{2030, 12, 20};
  // In the date list, VK_NEXT moves on ten dates and a digit picks one of the ten, '0' being the
  // tenth: one page and '4' give the 14th date, today plus 13; five pages and '0' give the 60th,
  // today plus 59.
  const Case cases[] = {
      {"opening", [] {}, today, 2},
      {"'2' once", [] { h::Key('2'); }, today, 1},
      {"'2' twice", [] { h::Key('2'); h::Key('2'); }, today, 2},
      {"1st date", [] { h::Key('1'); h::Key('1'); }, today, 2},
      {"14th date, next year", [] { h::Key('1'); h::Key(VK_NEXT); h::Key('4'); }, {2031, 1, 2}, 2},
      {"60th date", [] { h::Key('1'); for (int i = 0; i < 5; ++i) h::Key(VK_NEXT); h::Key('0'); }, {2031, 2, 17}, 2},
      {"keypad digits", [] { h::Key(VK_NUMPAD1); h::Key(VK_NUMPAD3); h::Key(VK_NUMPAD2); }, {2030, 12, 22}, 1},
      {"Esc in the list gives today",
       [] { h::Key('1'); h::Key('5'); h::Key('1'); h::Key(VK_ESCAPE); }, today, 2},
      {"a key with a level gives today",
       [] { h::Key('1'); h::Key('5'); h::Key('1');
         h::Click(203, 440); }, today, 2},
  };
  // The date list's page gets a key that leaves for the map (level 1) at its left edge.
  images.showmsg.Replace(TableBytes(ReadTextFile(SourceDir() + "/data/work/showmsg.csv") +
                                    "LEAV,Map,Map,0,290,14,320,0,22,3,4,,1,2\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset each case, since a key with a level may leave a different one.
    menu_level = 23;
    CBook book;
    Shown seen;
    c.script();
    h::Call([&] {
      // Keys 1 and 2 are the Date and Time keys, whose captions show the date and the meal.
      seen = {book.screen_date(), book.meal(), book.day_file(), book.key(1).caption, book.key(2).caption};
    });
    h::Key('0');
    EXPECT_EQ(RunBook(book), IDOK);
    EXPECT_EQ(seen.date, c.date) << seen.date.year << "-" << seen.date.month << "-" << seen.date.day;
    EXPECT_EQ(seen.meal, c.meal);
    char folder[16];
    // The folder the shown day should use, yyyymmdd.meal.
    std::snprintf(folder, sizeof folder, "%4d%02d%02d.%d", c.date.year, c.date.month, c.date.day, c.meal);
    EXPECT_EQ(seen.file, "Y:\\zovur\\book\\" + std::string(folder) + "\\bookroom.KUV");
    char caption[8];
    std::snprintf(caption, sizeof caption, "%02d.%02d", c.date.month, c.date.day);
    EXPECT_EQ(seen.dateCaption, caption);
    EXPECT_EQ(seen.timeCaption, c.meal == 1 ? "午市" : "晚市");
    // Every day the screen shows has been made on disk.
    EXPECT_TRUE(shop.Exists(seen.file));
  }
}

TEST_F(BookTest, ANewDayIsACopyOfTheTemplateAndIsLoadedTheSecondTime) {
  WriteTable(Template(), BookroomCsv(NumberedRooms(3)));
  // Tomorrow's lunch, which does not exist until the screen first shows it.
  const std::string lunch = Day({2030, 12, 21}, 1);
  ASSERT_FALSE(shop.Exists(lunch));
  {
    CBook book;
    h::Key('1');
    h::Key('2');  // tomorrow
    h::Key('2');  // lunch
    h::Key('0');
    RunBook(book);
  }
  ASSERT_TRUE(shop.Exists(lunch));
  std::string day, templ;
  ASSERT_TRUE(ReadWholeFile(lunch, &day));
  ASSERT_TRUE(ReadWholeFile(Template(), &templ));
  // The new day is the template byte for byte.
  EXPECT_EQ(day, templ);

  // The second opening reads the day, whatever the template says meanwhile.
  WriteTable(lunch, BookroomCsv({{"R2", "房2", "", "王五", "4", "", "", "", "", ""}}));
  WriteTable(Template(), BookroomCsv(NumberedRooms(7)));
  CBook book;
  std::vector<int> shown;
  std::string row;
  h::Key('1');
  h::Key('2');
  h::Key('2');
  h::Call([&] {
    shown = book.ShownRecords();
    row = book.key(book.RowOf(1)).caption;
  });
  h::Key('0');
  RunBook(book);
  // One record shown, then empty rows: the day file was read, not the template.
  EXPECT_EQ(shown[0], 1);
  EXPECT_EQ(shown[1], 0);
  EXPECT_NE(row.find("王五"), std::string::npos) << GbkToUtf8(row);
  EXPECT_NE(row.find(" 4 "), std::string::npos) << GbkToUtf8(row);
}

// ---- paging and selection ----

struct PageCase {
  const char* what;
  std::function<void()> script;
  int selected;
  int page;
  int firstShown;  // the record in the first row
};

TEST_F(BookTest, PagingAndSelectionOverTwentyThreeRoomsAtTenRows) {
  UseLayout(10);
  WriteTable(Template(), BookroomCsv(NumberedRooms(23)));
  // F2 moves ten records forward and wraps past the end back to the first page; F1 moves ten back,
  // going to the last record from the first page; F4 and F5 jump to the last from the first
  // record, F4 goes to the first from elsewhere, and F6 goes from last to first; a click on an
  // empty row changes nothing.
  const PageCase cases[] = {
      {"F2 from 5", [] { SelectRecord(5); h::Key(VK_F2); }, 15, 1, 11},
      {"F2 from 15", [] { SelectRecord(15); h::Key(VK_F2); }, 25, 2, 21},
      {"F2 from 25 wraps", [] { SelectRecord(5); h::Key(VK_F2); h::Key(VK_F2); h::Key(VK_F2); }, 5, 0, 1},
      {"F1 from 5", [] { SelectRecord(5); h::Key(VK_F1); }, 23, 2, 21},
      {"F1 from 15", [] { SelectRecord(15); h::Key(VK_F1); }, 5, 0, 1},
      {"F4 on the first", [] { h::Key(VK_F4); }, 23, 2, 21},
      {"F4 elsewhere", [] { SelectRecord(7); h::Key(VK_F4); }, 1, 0, 1},
      {"F5 on the first", [] { h::Key(VK_F5); }, 23, 2, 21},
      {"F6 on the last", [] { h::Key(VK_F4); h::Key(VK_F6); }, 1, 0, 1},
      {"click on a row", [] { h::Click(300, 85 + 30 * 3 + 10); }, 4, 0, 1},
      {"click on an empty row", [] { h::Key(VK_F4); h::Click(300, 85 + 30 * 5 + 10); }, 23, 2, 21},
      {"Enter keeps all", [] { SelectRecord(12); h::Key(VK_RETURN); }, 12, 1, 11},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    menu_level = 23;
    CBook book;
    int selected = -1, page = -1, selectedRow = -1;
    std::vector<int> shown;
    COLORREF selectedPixel = 0;
    c.script();
    h::Call([&] {
      selected = book.selected();
      page = book.list_page();
      shown = book.ShownRecords();
      // RowOf gives -1 when the selected record is not on the shown page, as for record 25.
      const int row = selectedRow = book.RowOf(selected);
      // Sampled 300 pixels right and 25 down inside the selected row.
      if (row >= 0) selectedPixel = h::Pixel(book.key(row).left + 300, book.key(row).top + 25);
    });
    h::Key(VK_ESCAPE);
    EXPECT_EQ(RunBook(book), IDOK);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(page, c.page);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], c.firstShown);
    // The last page shows 21 to 23 and empty rows.
    if (c.firstShown == 21) {
      EXPECT_EQ(shown, (std::vector<int>{21, 22, 23, 0, 0, 0, 0, 0, 0, 0}));
    }
    // The selected row wears the selected picture; a selection past the end shows none.
    if (c.selected > 23) {
      EXPECT_EQ(selectedRow, -1);
    } else {
      EXPECT_EQ(selectedPixel, rmstest::SkinPixel(202, 300, 25));
    }
  }
}

TEST_F(BookTest, ClosingKeysSetTheNextLevelAndStep) {
  UseLayout(10);
  struct Case {
    const char* what;
    std::function<void()> press;
    int level, step;
  };
  // The exit key's area spans 30 to 109 by 480 to 518 and keeps level 23 in its sys_func; the map
  // key at 505 to 584 by 530 to 568 has level 1, so it leaves for level 1.
  const Case cases[] = {
      {"Esc", [] { h::Key(VK_ESCAPE); }, 0, 1},
      {"'0'", [] { h::Key('0'); }, 0, 1},
      {"keypad 0", [] { h::Key(VK_NUMPAD0); }, 0, 1},
      {"the exit key", [] { h::Click(60, 500); }, 0, 1},
      {"the map key", [] { h::Click(540, 550); }, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu_level = 23;
    menu_step = 1;
    CBook book;
    c.press();
    EXPECT_EQ(RunBook(book), IDOK);
    EXPECT_EQ(menu_level.load(), c.level);
    EXPECT_EQ(menu_step.load(), c.step);
  }
}

TEST_F(BookTest, ALayoutWithoutListRowsShowsNoListAndPagesNowhere) {
  UseLayout(0);
  WriteTable(Template(), BookroomCsv(NumberedRooms(23)));
  CBook book;
  int rows = -1, selected = -1;
  std::vector<int> shown;
  // With no list rows, every paging and selection key has nothing to move through.
  for (UINT key : std::vector<UINT>{VK_F2, VK_F1, VK_F4, VK_F5, VK_F6, VK_RETURN}) h::Key(key);
  h::Call([&] {
    rows = book.rows_per_page();
    selected = book.selected();
    shown = book.ShownRecords();
  });
  h::Key('2');  // the other commands still run
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  EXPECT_EQ(rows, 0);
  // The selection stays on record 1 although no row shows it.
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(shop.Exists(Day({2030, 12, 20}, 1)));
}

TEST_F(BookTest, ALayoutWithoutDateAndTimeKeysStillOpensDays) {
  // Only the list of page 202.
  const std::string csv = ShowbookCsv(3);
  // Keeps the field line and everything from HEAD on, dropping every key of page 201.
  WriteTable("Y:\\zovur\\work\\showbook.KUV", csv.substr(0, csv.find('\n') + 1) + csv.substr(csv.find("HEAD")));
  CBook book;
  std::vector<std::string> captions;
  h::Key('2');
  h::Call([&] {
    // The key slots before the list stay in place, with empty captions.
    for (int i = 0; i < CBook::kListFirst; ++i) captions.push_back(book.key(i).caption);
  });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  EXPECT_EQ(captions, std::vector<std::string>(CBook::kListFirst));
  // '2' still made lunch's day without a Time key.
  EXPECT_TRUE(shop.Exists(Day({2030, 12, 20}, 1)));
}

TEST_F(BookTest, ALoneShiftIsAKeyOfItsOwnAndACardIsIgnored) {
  UseLayout(10);
  WriteTable(Template(), BookroomCsv(NumberedRooms(23)));
  struct Case {
    const char* what;
    std::function<void()> script;
    int meal;
  };
  const Case cases[] = {
      // A capital typed by hand: Shift, then '2' on its own once the capture goes quiet.
      {"Shift then quiet", [] { h::Key(VK_SHIFT); h::Key('2'); h::Advance(100); }, 1},
      {"Shift then Enter", [] { h::Key(VK_SHIFT); h::Key('2'); h::Key(VK_RETURN); }, 1},
      {"a card with Enter", [] { h::Key(VK_OEM_1); h::Key('2'); h::Key(VK_SHIFT); h::Key(VK_RETURN); }, 2},
      {"a card going quiet", [] { h::Key(VK_OEM_1); h::Key('2'); h::Key(VK_SHIFT); h::Advance(100); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menu_level = 23;
    CBook book;
    int meal = -1;
    c.script();
    // This '2' comes after the case's keys and always switches the meal once more.
    h::Key('2');  // a later key is never swallowed
    h::Call([&] { meal = book.meal(); });
    h::Key('0');
    EXPECT_EQ(RunBook(book), IDOK);
    // The final meal is the other of c.meal, because the extra '2' switched it.
    EXPECT_EQ(meal, c.meal == 1 ? 2 : 1);
  }
}

TEST_F(BookTest, ARowCutToSeventyBytesKeepsWholeCharacters) {
  // Wider fields than the demo's: the remark's sixth character would straddle byte 70.
  WriteTable(Template(),
             "room_no:C:5,room_namc:C:8,room_name:C:20,book_com:C:10,book_poll:C:2,book_time:C:6,book_tel:C:11,"
             "book_man:C:6,money:C:8,remark:C:20\n"
             "R1,,,,,,,,," + GbkToUtf8("一二三四五六七八九十") + "\n");
  CBook book;
  std::string row;
  h::Call([&] { row = book.key(book.RowOf(1)).caption; });
  h::Key('0');
  RunBook(book);
  // The row is cut to 70 bytes, even though the fields are wider.
  EXPECT_EQ(row.size(), 70u);
  // 59 bytes of fields, then five whole characters and a blank where the sixth was cut.
  EXPECT_EQ(row.substr(59), "一二三四五 ");
}

TEST_F(BookTest, SkinSlotsOutsideTheSkinDrawTheBackground) {
  std::string csv = ShowbookCsv(2);
  csv += "ODD1,Odd,Odd,600,480,679,518,0,201,15,-1,,23,2\n"
         "ODD2,Odd,Odd,600,530,679,568,0,201,-3,99,,23,2\n";
  WriteTable("Y:\\zovur\\work\\showbook.KUV", csv);
  CBook book;
  COLORREF key1 = 0, key2 = 0, pressed = 0;
  h::Call([&] {
    key1 = h::Pixel(602, 482);
    key2 = h::Pixel(602, 532);
  });
  // Held down, ODD2 would draw its pressed picture, which also falls back to the background.
  h::MouseDown(610, 540);
  h::Call([&] { pressed = h::Pixel(602, 532); });
  h::MouseUp(610, 540);
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  // Both keys show the pixel skin slot 130 gives at the same point.
  EXPECT_EQ(key1, rmstest::SkinPixel(130, 602, 482));
  EXPECT_EQ(key2, rmstest::SkinPixel(130, 602, 532));
  EXPECT_EQ(pressed, rmstest::SkinPixel(130, 602, 532));
}

}  // namespace
}  // namespace booktest
