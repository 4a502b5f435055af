#pragma once
// The bookings screen on the demo shop, on the headless screen and a fixed clock:
// helpers to put booking templates, day files and layouts of any shape in place and to
// read the screen, the booking input on top and the day files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/core/Clock.h"
#include "frontend/service/Book.h"
#include "tests/frontend/service/RmsFixture.h"
#include "tests/support/LocalTime.h"

namespace booktest {

namespace h = ui::headless;
using rmstest::PromptText;
using rmstest::TypeKeys;

inline const char* kBookroomFields =
    "room_no:C:4,room_namc:C:8,room_name:C:20,book_com:C:10,book_poll:C:2,book_time:C:6,book_tel:C:11,"
    "book_man:C:6,money:C:8,remark:C:10\n";

// One record of a booking table (GBK texts).
struct BookRow {
  std::string no, namc, name, com, poll, time, tel, man, money, remark;
};

inline std::string BookroomCsv(const std::vector<BookRow>& rows) {
  std::string csv = kBookroomFields;
  for (const BookRow& r : rows)
    csv += r.no + "," + GbkToUtf8(r.namc) + "," + GbkToUtf8(r.name) + "," + GbkToUtf8(r.com) + "," + r.poll + "," +
           r.time + "," + r.tel + "," + GbkToUtf8(r.man) + "," + r.money + "," + GbkToUtf8(r.remark) + "\n";
  return csv;
}

// n free rooms "R1".."Rn" named "房n" / "Room n".
inline std::vector<BookRow> NumberedRooms(int n) {
  std::vector<BookRow> rows;
  for (int i = 1; i <= n; ++i) {
    BookRow r;
    r.no = "R" + std::to_string(i);
    r.namc = "房" + std::to_string(i);
    r.name = "Room " + std::to_string(i);
    rows.push_back(r);
  }
  return rows;
}

inline void WriteTable(const std::string& windowsPath, const std::string& csv) {
  std::filesystem::create_directories(std::filesystem::path(MapPath(windowsPath)).parent_path());
  ASSERT_TRUE(WriteWholeFile(windowsPath, TableBytes(csv))) << windowsPath;
}

// A layout: the keys of page 201 (codes, key codes and a map key of level 1) and the
// header and `rows` BOOK rows of page 202, all of level 23.
inline std::string ShowbookCsv(int rows) {
  std::string csv =
      "soft_no:C:4,soft_namc:C:20,soft_name:C:20,soft_x0:N:4,soft_y0:N:4,soft_x1:N:4,soft_y1:N:4,soft_key:N:3,"
      "soft_level:N:3,soft_show:N:3,soft_hide:N:3,soft_memo:C:40,sys_func:N:3,sys_proc:N:3\n"
      "EXIT,Exit,Exit,30,480,109,518,48,201,5,2,,23,2\n"
      "DATE,Date,Date,125,480,204,518,49,201,1,2,,23,2\n"
      "TIME,Meal,Meal,220,480,299,518,50,201,1,2,,23,2\n"
      "EDIT,Edit,Edit,315,480,394,518,51,201,3,2,,23,3\n"
      "PRNT,Print,Print,410,480,489,518,55,201,2,1,,23,2\n"
      "MAP,Map,Map,505,530,584,568,0,201,6,2,,1,1\n"
      "HEAD,,,30,58,729,79,0,202,0,0,,23,0\n";
  for (int i = 0; i < rows; ++i) {
    const int top = 85 + 30 * i;
    csv += "BOOK,,,30," + std::to_string(top) + ",729," + std::to_string(top + 29) + ",0,202," +
           std::to_string(11 + i % 2) + ",14,,23,1\n";
  }
  return csv;
}

inline std::time_t& FixedMoment() {
  static std::time_t moment = 0;
  return moment;
}
inline std::time_t FixedNow() { return FixedMoment(); }
inline void FixClock(int y, int m, int d) {
  FixedMoment() = LocalMoment(y, m, d, 18, 0, 0);
  SetClockSource(&FixedNow);
}

// Selects record n of the list with the row keys (from record 1).
inline void SelectRecord(int n) {
  for (int i = 1; i < n; ++i) h::Key(VK_F6);
}

class BookTest : public rmstest::RmsTest {
 protected:
  void SetUp() override {
    RmsTest::SetUp();
    book_dir = "Y:\\zovur\\book";
    menu_level = 23;
    menu_step = 1;
    capture_text = "";
    FixClock(2030, 12, 20);
  }
  void TearDown() override {
    SetClockSource(nullptr);
    RmsTest::TearDown();
  }

  static const std::string& Template() {
    static const std::string path = "Y:\\zovur\\book\\bookroom.KUV";
    return path;
  }
  static std::string Day(const BookDate& d, int meal) { return bookday::DayFile("Y:\\zovur\\book", d, meal); }
  static void UseLayout(int rows) { WriteTable("Y:\\zovur\\work\\showbook.KUV", ShowbookCsv(rows)); }

  // Runs the screen as the main menu does; the script queued before drives it.
  static int RunBook(CBook& book) {
    if (!book.LoadResources()) return -2;
    return book.DoModal();
  }

  // The booking input on top, or null.
  static CBookInput* Input() { return dynamic_cast<CBookInput*>(ui::Kit::Get().Top()); }
  static std::string EditText(UINT id) {
    CBookInput* input = Input();
    if (!input || !input->GetDlgItem(static_cast<int>(id))) return "<no input>";
    return input->GetDlgItem(static_cast<int>(id))->GetWindowText();
  }
  static void NoteTop(std::vector<std::string>* seen) {
    h::Call([seen] {
      if (Input()) seen->push_back("input");
      else seen->push_back(PromptText());
    });
  }
};

}  // namespace booktest
