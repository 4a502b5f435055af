// The booking input and its write, the failures that must show and save nothing, and
// the printed list.
#include <csignal>
#include <filesystem>
#include <functional>

#include "frontend/shell/Ports.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Text.h"
#include "storage/QFile.h"
#include "tests/frontend/service/BookFixture.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"

namespace booktest {
namespace {

// Gives the char8_t bytes of a u8 literal as a plain std::string, so the headless keyboard can
// type UTF-8 text.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }
// A text field's bytes: left-aligned, blank-padded.
std::string Pad(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

// The same day the fixture's FixClock sets, so Day(kToday, meal) names the files the screen opens
// on.
const BookDate kToday{2030, 12, 20};

class BookEditTest : public BookTest {
 protected:
  // Each CBook below opens today's dinner, so this five-room template is what that day is copied
  // from when it is first made.
  void SetUp() override {
    BookTest::SetUp();
    UseLayout(10);
    WriteTable(Template(), BookroomCsv(NumberedRooms(5)));
  }
  // Meal 2 is the meal the screen opens on.
  static std::string Dinner() { return Day(kToday, 2); }
  // Field values of the day file, one per record.
  static std::vector<std::string> Booked(const std::string& field = "book_com") { return Column(Dinner(), field); }
};

TEST_F(BookEditTest, TheInputShowsTheDayAsItIsNowAndOkWritesEveryField) {
  CBook book;
  std::vector<std::string> before;
  // Record 1 is booked by another station after this one opened the day.
  h::Call([] {
    // A second handle on the day file plays the other station; its writes land while this screen
    // is already open.
    CDbf other;
    ASSERT_EQ(other.Open(Dinner()), 0);
    other.Go(1);
    other.SetString("book_com", "王五");
    other.SetString("book_poll", "6");
  });
  // '3' is the Edit key of the layout and opens the input on the selected record, record 1 at
  // first.
  h::Key('3');
  h::Call([&] {
    // Read before any typing, so they show whether the input read the record afresh rather than
    // from the screen's earlier load.
    before = {EditText(CBookInput::kRoom), EditText(CBookInput::kName), EditText(CBookInput::kGuests)};
    h::SaveScreen(BinaryDir() + "/book_input.png");
  });
  // Caret in the name; Tab follows the edits in their order.
  h::Key(VK_BACK);
  h::Key(VK_BACK);
  h::Type(U8(u8"李先生"));
  h::Key(VK_TAB);
  // One backspace clears the guest count 6 written by the other station.
  h::Key(VK_BACK);
  h::Type("8");
  // Tab moves through time, booker, telephone and money in that order; the remark comes after
  // them.
  for (const std::string& text : std::vector<std::string>{"18:30", U8(u8"张三"), "13800138000", "1500"}) {
    h::Key(VK_TAB);
    h::Type(text);
  }
  h::Key(VK_TAB);
  h::Type(U8(u8"靠窗"));
  // Enter acts as OK: every field goes to the file and the list is rebuilt from it.
  h::Key(VK_RETURN);
  std::string row;
  h::Call([&] { row = book.key(book.RowOf(1)).caption; });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  // The room edit keeps the blanks of its 8-byte field; name and guests show their values as
  // written.
  EXPECT_EQ(before, (std::vector<std::string>{Pad("房1", 8), "王五", "6"}));
  EXPECT_EQ(Booked()[0], "李先生");
  struct Field {
    const char* name;
    std::string value;
  };
  for (const Field& f : {Field{"book_poll", "8"}, Field{"book_time", "18:30"}, Field{"book_man", "张三"},
                         Field{"book_tel", "13800138000"}, Field{"money", "1500"}, Field{"remark", "靠窗"}})
    EXPECT_EQ(Booked(f.name)[0], f.value) << f.name;
  // Record 2 is left empty: the write touches the selected record only.
  EXPECT_EQ(Booked()[1], "");
  // "%4s%8s%10s%2s %6s %11s%6s%8s %10s", the guests and the amount trimmed.
  EXPECT_EQ(row, Pad("R1", 4) + Pad("房1", 8) + Pad("李先生", 10) + " 8 " + Pad("18:30", 6) + " 13800138000" + Pad("张三", 6) +
                     "    1500 " + Pad("靠窗", 10));
}

// Esc throws away the typed name, yet the list is still rebuilt from the file, so another
// station's booking appears.
TEST_F(BookEditTest, CancelWritesNothingAndStillReloads) {
  CBook book;
  std::string shownAfter;
  h::Key('3');
  h::Type("nobody");
  // Meanwhile another station books record 2.
  h::Call([] {
    CDbf other;
    ASSERT_EQ(other.Open(Dinner()), 0);
    other.Go(2);
    other.SetString("book_com", "赵六");
  });
  h::Key(VK_ESCAPE);
  h::Call([&] { shownAfter = book.key(book.RowOf(2)).caption; });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  // Only the other station's write is in the file; nobody was never saved.
  EXPECT_EQ(Booked(), (std::vector<std::string>{"", "赵六", "", "", ""}));
  EXPECT_NE(shownAfter.find("赵六"), std::string::npos) << GbkToUtf8(shownAfter);

  // The Canc area of the input does the same.
  CBook again;
  h::Key('3');
  h::Type("nobody");
  // Fifty pixels below the OK area of the other tests, at the same offsets from 196, 136.
  h::Click(196 + 360, 136 + 300);
  h::Key('0');
  EXPECT_EQ(RunBook(again), IDOK);
  EXPECT_EQ(Booked()[0], "");
}

// With 23 rooms, selecting record 5 and pressing F2 twice lands on record 25, past the end.
TEST_F(BookEditTest, ASelectionBeyondTheEndOpensNoInput) {
  WriteTable(Template(), BookroomCsv(NumberedRooms(23)));
  CBook book;
  std::vector<std::string> seen;
  SelectRecord(5);
  h::Key(VK_F2);
  h::Key(VK_F2);  // record 25 of 23
  h::Key('3');
  NoteTop(&seen);
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  // No input was opened and the prompt text is empty, so the key had no visible effect.
  EXPECT_EQ(seen, std::vector<std::string>{""});
  // The last real record stays untouched.
  EXPECT_EQ(Column(Dinner(), "book_com")[22], "");
}

TEST_F(BookEditTest, EditsTakeWholeCharactersUpToTheFieldAndOnlyWhatGbkHolds) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;  // UTF-8, one text of the input method each
    std::string name;                // GBK, as the edit and the file keep it
  };
  // book_com holds 10 bytes: five GBK characters fit exactly; after an a, the fifth character
  // would need bytes 10 and 11 and is dropped; twelve ASCII letters keep ten; any text with a
  // character outside GBK is refused whole, so 王 of the last text never arrives.
  const Case cases[] = {
      {"five characters fill ten bytes", {U8(u8"一二三四五六")}, "一二三四五"},
      {"a sixth would be cut in half", {"a" + U8(u8"一二三四五")}, "a一二三四"},
      {"ASCII to the width", {"abcdefghijkl"}, "abcdefghij"},
      {"outside GBK", {U8(u8"李"), U8(u8"\U0001F600"), U8(u8"王\U0001F600")}, "李"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CBook book;
    std::string typed;
    h::Key('3');
    h::Key(VK_BACK);
    for (const std::string& t : c.typed) {
      h::Type(t);
      // Refused text brings up a notice naming the character, which Enter closes.
      if (!ui::FirstCharWithoutGbk(t).empty()) h::Key(VK_RETURN);
    }
    h::Call([&] { typed = EditText(CBookInput::kName); });
    h::Key(VK_RETURN);
    h::Key('0');
    EXPECT_EQ(RunBook(book), IDOK);
    EXPECT_EQ(typed, c.name);
    // The file gets the same bytes the edit held.
    EXPECT_EQ(Booked()[0], c.name);
  }
}

// ---- failures: each shows its text, and nothing looks saved ----

TEST_F(BookEditTest, ADayFileHeldByAnotherProcessShowsItsTextAndOpensNoInput) {
  CBook book;
  ProcessSignal held, release;
  std::unique_ptr<ChildProcess> holder;
  std::vector<std::string> seen;
  std::vector<int> shown;
  h::Call([&] {
    // The child opens the dinner file exclusively and holds it until release; alarm(60) ends it if
    // the parent never sends release.
    holder = std::make_unique<ChildProcess>([&] {
      alarm(60);
      CFile f;
      if (!f.Open(Dinner(), CFile::modeReadWrite | CFile::shareExclusive)) return 1;
      held.Send();
      release.Wait();
      return 0;
    });
    // Waiting here ensures the file is held before '3' tries to open the input.
    ASSERT_TRUE(held.Wait());
  });
  h::Key('3');
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Call([&] {
    // Read while the file is still held, then the child is let go.
    shown = book.ShownRecords();
    release.Send();
  });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  ASSERT_TRUE(holder);
  // Zero means the child opened the file and was released normally.
  EXPECT_EQ(holder->Wait(), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("共享冲突!"), std::string::npos) << GbkToUtf8(seen[0]);
  EXPECT_EQ(shown, std::vector<int>(10, 0));  // no other day's rows under this date
  EXPECT_EQ(Booked()[0], "");
}

TEST_F(BookEditTest, ARefusedFieldWriteShowsItsTextAndTheListShowsWhatWasWritten) {
  // Replaces the file layer's waits with a no-op so the refused lock costs no real time; the hook
  // is reset after the screen closes.
  CQFile::SetSleepHook([](unsigned) {});
  CBook book;
  ProcessSignal locked, release;
  std::unique_ptr<ChildProcess> holder;
  std::vector<std::string> seen;
  std::string row;
  h::Key('3');
  h::Type("Smith");
  // Another station holds the write lock for longer than the write waits.
  h::Call([&] {
    holder = std::make_unique<ChildProcess>([&] {
      alarm(60);
      CFile f;
      // The child opens without denying others, so the input still opens, then takes TryLock(0,
      // 4); a non-zero result makes it exit with 1.
      if (!f.Open(Dinner(), CFile::modeReadWrite | CFile::shareDenyNone) || f.TryLock(0, 4) != 0) return 1;
      locked.Send();
      release.Wait();
      return 0;
    });
    ASSERT_TRUE(locked.Wait());
  });
  // Enter tries to write Smith while the child holds the lock.
  h::Key(VK_RETURN);
  NoteTop(&seen);
  // Enter closes the notice that the refused write brought up.
  h::Key(VK_RETURN);
  h::Call([&] {
    // Captured before release, so the list shows what the file held while the write was refused.
    row = book.key(book.RowOf(1)).caption;
    release.Send();
  });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  CQFile::SetSleepHook(nullptr);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->Wait(), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("共享冲突!"), std::string::npos) << GbkToUtf8(seen[0]);
  EXPECT_EQ(row.find("Smith"), std::string::npos);
  EXPECT_EQ(Booked()[0], "");
}

TEST_F(BookEditTest, AReadOnlyDayFileShowsItsTextAndKeepsNoBooking) {
  {
    // A first opening makes the dinner file from the template so it exists before it is made
    // read-only.
    CBook opening;
    h::Key('0');
    RunBook(opening);
  }
  // Leaves the owner only read permission, so the write of the booking fails.
  std::filesystem::permissions(shop.Local(Dinner()), std::filesystem::perms::owner_read);
  CBook book;
  std::vector<std::string> seen;
  h::Key('3');
  h::Type("Smith");
  h::Key(VK_RETURN);
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("拒绝访问!"), std::string::npos) << GbkToUtf8(seen[0]);
  EXPECT_EQ(Booked()[0], "");
}

TEST_F(BookEditTest, ADayFolderThatCannotBeMadeShowsItsTextAndCreatesNoDay) {
  // Where tomorrow's lunch folder belongs, a plain file stands.
  WriteTextFile(shop.Local("Y:\\zovur\\book\\20301221.1"), "");
  CBook book;
  std::vector<std::string> seen;
  std::vector<int> shown;
  // '1' opens the date list and '2' picks its second date, tomorrow; the next '2' switches to
  // lunch, whose folder cannot be made.
  h::Key('1');
  h::Key('2');
  h::Key('2');
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Call([&] { shown = book.ShownRecords(); });
  h::Key('3');  // no input over a day that is not there
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  // One notice for the lunch that could not be made and one for the '3' over it.
  ASSERT_EQ(seen.size(), 2u);
  for (const std::string& s : seen) EXPECT_NE(s.find("路径不对!"), std::string::npos) << GbkToUtf8(s);
  EXPECT_EQ(shown, std::vector<int>(10, 0));
}

TEST_F(BookEditTest, AnUnreadableTemplateShowsItsTextNotThePreviousDay) {
  // Dinner has one booked record, and the template it and lunch are copied from is removed.
  WriteTable(Dinner(), BookroomCsv({{"R1", "房1", "", "王五", "4", "", "", "", "", ""}}));
  ASSERT_TRUE(DeleteFile(Template()));
  CBook book;
  std::vector<int> before, after;
  std::vector<std::string> seen;
  h::Call([&] { before = book.ShownRecords(); });
  // Lunch has no day file yet, so it needs the missing template.
  h::Key('2');  // lunch: not made yet
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Call([&] { after = book.ShownRecords(); });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  EXPECT_EQ(before[0], 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("文件没有找到!"), std::string::npos) << GbkToUtf8(seen[0]);
  // The list is emptied instead of keeping dinner's rows under the lunch heading.
  EXPECT_EQ(after, std::vector<int>(10, 0));
  EXPECT_FALSE(shop.Exists(Day(kToday, 1)));

  // Opening the screen on such a day says so over the screen, which then stays usable.
  ASSERT_TRUE(DeleteFile(Dinner()));
  CBook opening;
  seen.clear();
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Key('2');
  NoteTop(&seen);
  h::Key(VK_RETURN);
  h::Key('0');
  EXPECT_EQ(RunBook(opening), IDOK);
  ASSERT_EQ(seen.size(), 2u);
  for (const std::string& s : seen) EXPECT_NE(s.find("文件没有找到!"), std::string::npos) << GbkToUtf8(s);
  // The closing '0' still set level 0 after both notices, as in the closing-key cases.
  EXPECT_EQ(menu_level.load(), 0);
}

// ---- the printed list ----

std::vector<std::string> BufferLines() {
  CMemDbf cursor;
  cursor.Attach(&images.bill_buffer);
  std::vector<std::string> out;
  for (int n = 1; n <= cursor.GetCount(); ++n) {
    cursor.Go(n);
    // Sized to the record length so ReadRecord fills the whole string.
    std::string record(static_cast<size_t>(cursor.GetRecordLength()), ' ');
    cursor.ReadRecord(record.data());
    while (!record.empty() && record.back() == ' ') record.pop_back();
    out.push_back(record);
  }
  return out;
}

TEST_F(BookEditTest, ThePrintedListHoldsTheBookedRoomsInTheStationsLanguage) {
  const std::string dashes = "  0 1" + std::string(41, '-');
  const std::vector<std::string> head = {" 51 1预订清单", dashes, "  1 1  台号    姓  名  人数  电  话", dashes};
  struct Case {
    const char* what;
    int language;
    std::vector<BookRow> rooms;
    std::vector<std::string> lines;  // between the head and the end line
  };
  // R2 is free and so left out of the printed list; R3 has no remark, so its second line holds the
  // time only.
  const std::vector<BookRow> day = {
      {"R1", "房1", "Room 1", "王五", "4", "18:30", "13800138000", "张三", "500", "靠窗"},
      {"R2", "房2", "Room 2", "", "", "", "", "", "", ""},
      {"R3", "宴会一厅", "Banquet 1", "Smith", "12", "19:00", "555", "Li", "", ""},
  };
  // The second language prints room_name in its 20 bytes where the first prints room_namc in 8.
  const Case cases[] = {
      {"first language", 0, day,
       {"  1 1" + Pad("房1", 8) + Pad("王五", 10) + "4  人 13800138000 张三  ", "  1 1  18:30  靠窗", dashes,
        "  1 1宴会一厅" + Pad("Smith", 10) + "12 人 " + Pad("555", 11) + " Li", "  1 1  19:00", dashes}},
      {"second language", 1, day,
       {"  1 1" + Pad("Room 1", 20) + Pad("王五", 10) + "4  人 13800138000 张三  ", "  1 1  18:30  靠窗", dashes,
        "  1 1" + Pad("Banquet 1", 20) + Pad("Smith", 10) + "12 人 " + Pad("555", 11) + " Li", "  1 1  19:00",
        dashes}},
      {"no booked room", 0, NumberedRooms(3), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reloaded each case so lines from the previous case are gone.
    ASSERT_EQ(CProc::LoadFileImage(&images.bill_buffer, "Y:\\zovur\\work\\printinf.KUV", 1), 0);
    WriteTable(Dinner(), BookroomCsv(c.rooms));
    lang_flag = c.language;
    menu_level = 23;
    CBook book;
    // '7' is the Print key of the layout.
    h::Key('7');
    h::Key(VK_RETURN);  // the bill printer's prompt
    h::Key(VK_ESCAPE);
    EXPECT_EQ(RunBook(book), IDOK);
    std::vector<std::string> expected = head;
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    // The end line follows the head and the rooms in every case, even with no booked room.
    expected.push_back(" -1-115");
    std::vector<std::string> got = BufferLines();
    // Trailing blanks of a record are the record's padding.
    for (std::string& e : expected)
      while (!e.empty() && e.back() == ' ') e.pop_back();
    EXPECT_EQ(got, expected);
  }
}

TEST_F(BookEditTest, ThePrintedListReachesTheBillPrinter) {
  Pty printer;
  ASSERT_FALSE(printer.slave().empty());
  TempDir ports;
  const std::string link = ports / "COM1";
  // The port name COM1 becomes a link to the pseudo-terminal, which stands in for the printer.
  std::filesystem::create_symlink(printer.slave(), link);
  StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM1 = " + link + "\n");
  billport = "COM1";
  // Closes any handle on the bill port so the print opens the new path.
  port_handles[kBillPortSlot].Close();
  ASSERT_EQ(CProc::LoadFileImage(&images.bill_buffer, "Y:\\zovur\\work\\printinf.KUV", 1), 0);
  WriteTable(Dinner(), BookroomCsv({{"R1", "房1", "Room 1", "王五", "4", "18:30", "13800138000", "张三", "", "靠窗"},
                                    {"R2", "房2", "Room 2", "", "", "", "", "", "", ""}}));
  CBook book;
  int left = -1;
  h::Key('7');
  h::Call([&] {
    CMemDbf buffer;
    buffer.Attach(&images.bill_buffer);
    // Counts what is left in the buffer after the print that '7' started.
    left = buffer.Refresh();
  });
  h::Key('0');
  EXPECT_EQ(RunBook(book), IDOK);
  port_handles[kBillPortSlot].Close();
  billport = "";

  // Each line in its character size (GS ! n), its trailing blanks dropped; the end
  // feeds 15 lines and cuts.
  auto line = [](char size, const std::string& text) { return std::string("\x1d\x21", 2) + size + text + "\r\n"; };
  const std::string dashes(41, '-');
  const std::string want = line('\x33', "预订清单") + line('\0', dashes) + line('\1', "  台号    姓  名  人数  电  话") +
                           line('\0', dashes) + line('\1', Pad("房1", 8) + Pad("王五", 10) + "4  人 13800138000 张三") +
                           line('\1', "  18:30  靠窗") + line('\0', dashes) +
                           std::string("\x1b\x33\x10\x1b\x64\x0f\r\n\x1b\x69", 10);
  // Reads exactly the expected number of bytes, so extra output after them is not checked.
  EXPECT_EQ(printer.Receive(want.size()), want);
  EXPECT_EQ(left, 0);  // the buffer is emptied once printed
}

}  // namespace
}  // namespace booktest
