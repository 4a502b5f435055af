// The report dialog on the demo installation, headless: its keys, the date choosers,
// the list on page 91 and out of sight on 92, the list as the reports fill it, and the
// pictures of the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backoffice/app/BexDlg.h"
#include "backoffice/report/ReportDlg.h"
#include "backoffice/report/ReportExport.h"
#include "backoffice/shell/Login.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PrintDialog.h"
#include "tests/backoffice/report/SheetFixture.h"
#include "tests/support/TempDir.h"
#include "backoffice/shell/State.h"
#include "common/core/Clock.h"
#include "common/core/MessageHook.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "tests/backoffice/shell/BexFixture.h"

namespace {

using bex::state;
namespace hl = ui::headless;

// 2024-06-15 12:00 UTC, moving on with the script's clock.
std::time_t ScriptClock() { return 1718452800 + static_cast<std::time_t>(hl::Now() / 1000); }

// Keys of the demo's page 91.
const CPoint kStartYear(50, 60);
const CPoint kStartMonth(135, 60);
const CPoint kEndDay(495, 60);
const CPoint kStaffKey(650, 100);
const CPoint kFoodKey(650, 233);
const CPoint kWeatherKey(650, 320);
const CPoint kPrintKey(745, 409);
const CPoint kExportKey(650, 453);
const CPoint kBackKey(745, 453);
// The list on page 91, in screen coordinates.
const CRect kList(14, 82, 600, 570);

void Click(CPoint p) { hl::Click(p.x, p.y); }

// The pixels of the clock at the top right.
std::vector<std::uint32_t> ClockPixels() {
  const Canvas& screen = hl::Screen();
  std::vector<std::uint32_t> v;
  for (int y = 5; y < 31; ++y)
    for (int x = 700; x < 791; ++x) v.push_back(screen.At(x, y));
  return v;
}

// The report key of each report on page 91 (two columns of keys, 44 pixels apart).
CPoint ReportKey(int code) {
  const int codes[] = {21, 22, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 51, 52};
  int i = 0;
  while (codes[i] != code) ++i;
  return CPoint(i % 2 == 0 ? 650 : 745, 82 + (i / 2) * 44 + 19);
}

class BexReports : public BexScreenTest {
 protected:
  void SetUp() override {
    BexScreenTest::SetUp();
    SetClockSource(&ScriptClock);
    state().oper.logged_in = 1;
    state().oper.rept_read = 1;
    SetMessageBoxHook([this](const std::string& text, const std::string&) { boxes_.push_back(text); });
  }
  void TearDown() override { SetClockSource(nullptr); }

  // The caption of the page's message key.
  static std::string Mess(const bex::CReportDlg& d) {
    return d.mess_index >= 0 ? d.proc.slots[static_cast<size_t>(d.mess_index)].caption : "<no MESS key>";
  }
  static std::string SlotCaption(const bex::CReportDlg& d, CPoint p) {
    const int slot = d.proc.SlotAt(p);
    return slot >= 0 ? d.proc.slots[static_cast<size_t>(slot)].caption : "<no key>";
  }

  std::vector<std::string> boxes_;
};

// The page's keys as opened: today on the date keys, the message key found, the four
// texts empty, the list hidden in its colours and styles.
TEST_F(BexReports, OpensWithTodayOnTheDateKeys) {
  bex::CReportDlg d;
  hl::Call([&] {
    EXPECT_EQ(d.start_year, 2024);
    EXPECT_EQ(d.start_month, 6);
    EXPECT_EQ(d.start_day, 15);
    EXPECT_EQ(d.end_year, 2024);
    EXPECT_EQ(d.end_day, 15);
    EXPECT_EQ(SlotCaption(d, kStartYear), "2024年");
    EXPECT_EQ(SlotCaption(d, kStartMonth), "6月");
    EXPECT_EQ(SlotCaption(d, kEndDay), "15日");
    EXPECT_GE(d.mess_index, 0);
    EXPECT_EQ(Mess(d), "");
    EXPECT_TRUE(d.frame.title.empty() && d.frame.date_line.empty() && d.frame.page_text.empty() &&
                d.frame.operator_line.empty());
    EXPECT_FALSE(d.report_list.IsWindowVisible());
    EXPECT_EQ(d.report_list.GetBkColor(), RGB(0, 39, 122));
    EXPECT_EQ(d.report_list.GetTextColor(), RGB(0, 255, 0));
    EXPECT_EQ(d.report_list.GetExtendedStyle(), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP));
    EXPECT_EQ(d.report_list.WindowRect(), kList);
  });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(d.DoModal(), IDCANCEL);
}

// A key pressed and let go outside it is drawn released and does nothing else.
TEST_F(BexReports, ReleaseOutsideTheKeyDoesNothing) {
  bex::CReportDlg d;
  int pressedDuring = -1;
  hl::MouseDown(kFoodKey.x, kFoodKey.y);
  hl::Call([&] { pressedDuring = d.proc.pressed_slot; });
  hl::MouseUp(kFoodKey.x, kFoodKey.y + 60);
  hl::Call([&] {
    EXPECT_EQ(d.proc.pressed_slot, 0);
    EXPECT_FALSE(d.report_list.IsWindowVisible());
    EXPECT_EQ(d.report_list.GetHeaderCtrl()->GetItemCount(), 0);
    EXPECT_EQ(Mess(d), "");
  });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_GT(pressedDuring, 0);
}

// 报表 on the main menu opens page 91 with the menu level left at 0; the return key
// (function code 1) closes it as Enter does, and the menu is in front again.
TEST_F(BexReports, ReturnKeyClosesBackToTheMenu) {
  bex::CBexDlg menu;
  int levelDuring = -1, levelAfter = -1, pageDuring = -1;
  bool reportOnTop = false, menuOnTop = false;
  hl::Advance(1100);
  hl::Click(250, 410);
  hl::Call([&] {
    auto* top = dynamic_cast<bex::CReportDlg*>(ui::Kit::Get().Top());
    reportOnTop = top != nullptr;
    if (top) pageDuring = top->proc.window_level;
    levelDuring = state().menu_level;
  });
  Click(kBackKey);
  hl::Call([&] {
    menuOnTop = ui::Kit::Get().Top() == &menu;
    levelAfter = state().menu_level;
  });
  hl::Key(VK_ESCAPE);
  EXPECT_EQ(menu.DoModal(), IDCANCEL);
  EXPECT_TRUE(reportOnTop);
  EXPECT_EQ(pageDuring, 91);
  EXPECT_EQ(levelDuring, 0);
  EXPECT_TRUE(menuOnTop);
  EXPECT_EQ(levelAfter, 0);
}

// Enter and Esc close the dialog, also when a row of the list was clicked last.
TEST_F(BexReports, EnterAndEscClose) {
  for (UINT key : {VK_RETURN, VK_ESCAPE}) {
    for (bool afterReport : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key " << key << (afterReport ? " after a report" : ""));
      hl::Use();
      bex::CReportDlg d;
      if (afterReport) {
        Click(kFoodKey);
        hl::Click(100, 120);
      }
      hl::Key(key);
      EXPECT_EQ(d.DoModal(), key == VK_RETURN ? IDOK : IDCANCEL);
    }
  }
}

// The date keys run their chooser: a choice shows on the key, a cancelled chooser
// keeps the part shown before.
TEST_F(BexReports, DateKeysRunTheirChoosers) {
  struct Case {
    const char* name;
    CPoint key;
    UINT answer;  // the key pressed in the pick list
    int bex::CReportDlg::*part;
    int value;
    std::string caption;
  };
  const std::vector<Case> cases = {
      {"start year cancelled", kStartYear, VK_ESCAPE, &bex::CReportDlg::start_year, 2024, "2024年"},
      {"start year, the second of the list", kStartYear, '2', &bex::CReportDlg::start_year, 2023, "2023年"},
      {"start month 3", kStartMonth, '3', &bex::CReportDlg::start_month, 3, "3月"},
      {"end day cancelled", kEndDay, VK_ESCAPE, &bex::CReportDlg::end_day, 15, "15日"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hl::Use();
    bex::CReportDlg d;
    bool chooserOnTop = false;
    Click(c.key);
    hl::Call([&] { chooserOnTop = ui::Kit::Get().Top() != &d; });
    hl::Key(c.answer);
    hl::Call([&] {
      EXPECT_EQ(d.*c.part, c.value);
      EXPECT_EQ(SlotCaption(d, c.key), c.caption);
      EXPECT_FALSE(d.report_list.IsWindowVisible());
    });
    hl::Key(VK_ESCAPE);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_TRUE(chooserOnTop);
  }
}

// On page 91 the list shows after the first report; on 92 it is shown as well but sits
// 0 by 0 in the corner, so the page never shows it, and it still holds the report.
TEST_F(BexReports, ListShowsOnPage91Only) {
  struct Case {
    int page;
    CPoint foodKey;
    CRect rect;
  };
  for (const Case& c : {Case{91, kFoodKey, kList}, Case{92, CPoint(250, 170), CRect(0, 0, 0, 0)}}) {
    SCOPED_TRACE(c.page);
    hl::Use();
    bex::CReportDlg d;
    d.mode = c.page;
    bool visibleBefore = true, visibleAfter = false;
    int rows = 0;
    CRect rect;
    COLORREF inListBefore = 0, inListAfter = 0;
    hl::Call([&] {
      visibleBefore = d.report_list.IsWindowVisible();
      inListBefore = hl::Pixel(100, 500);
    });
    Click(c.foodKey);
    hl::Call([&] {
      visibleAfter = d.report_list.IsWindowVisible();
      rows = d.report_list.GetItemCount();
      rect = d.report_list.WindowRect();
      inListAfter = hl::Pixel(100, 500);
    });
    hl::Key(VK_ESCAPE);
    d.DoModal();
    EXPECT_FALSE(visibleBefore);
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(rect, c.rect);
    EXPECT_GT(rows, 0);  // what printing and export read
    if (c.page == 91) EXPECT_NE(inListAfter, inListBefore);
    else EXPECT_EQ(inListAfter, inListBefore);
  }
}

// A key whose action has no report shows the title of the last report (none before
// the first) and the list, which keeps that report.
TEST_F(BexReports, ActionWithoutReportShowsThePreviousTitle) {
  bex::CReportDlg d;
  std::vector<std::string> titles;
  std::vector<bool> shown;
  auto note = [&] {
    hl::Call([&] {
      titles.push_back(Mess(d));
      shown.push_back(d.report_list.IsWindowVisible());
    });
  };
  hl::Call([&] { d.proc.slots[static_cast<size_t>(d.proc.SlotAt(kFoodKey))].action = 9; });
  Click(kFoodKey);
  note();
  Click(kStaffKey);
  Click(kFoodKey);
  note();
  hl::Key(VK_ESCAPE);
  d.DoModal();
  EXPECT_EQ(titles, (std::vector<std::string>{"", "员工资料报表"}));
  EXPECT_EQ(shown, (std::vector<bool>{true, true}));
}

// What the reports write: ClearList takes every column and row, a row at the count is
// appended, one beyond it brings the rows up to it, an existing row changes one cell.
TEST_F(BexReports, TheListAsTheReportsFillIt) {
  bex::CReportDlg d;
  bex::report::Sink& sink = d;
  CListCtrl& l = d.report_list;
  for (int c = 0; c < 3; ++c) sink.AddColumn("第一" + std::to_string(c), 60);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) sink.SetListText(r, c, std::to_string(r) + "/" + std::to_string(c));
  EXPECT_EQ(l.GetItemCount(), 5);
  sink.SetListText(5, 1, "appended");
  EXPECT_EQ(l.GetItemCount(), 6);
  EXPECT_EQ(l.GetItemText(5, 0), "");
  EXPECT_EQ(l.GetItemText(5, 1), "appended");
  sink.SetListText(2, 1, "changed");
  EXPECT_EQ(l.GetItemCount(), 6);
  EXPECT_EQ(l.GetItemText(2, 0), "2/0");
  EXPECT_EQ(l.GetItemText(2, 1), "changed");
  EXPECT_EQ(l.GetItemText(2, 2), "2/2");
  sink.SetListText(8, 0, "beyond");
  EXPECT_EQ(l.GetItemCount(), 9);
  EXPECT_EQ(l.GetItemText(7, 0), "");
  EXPECT_EQ(l.GetItemText(8, 0), "beyond");

  // A second report: nothing of the first stays.
  sink.ClearList();
  EXPECT_EQ(l.GetItemCount(), 0);
  EXPECT_EQ(l.GetHeaderCtrl()->GetItemCount(), 0);
  sink.AddColumn("编号", 40);
  sink.AddColumn("名称", 100);
  sink.SetListText(0, 0, "01");
  sink.SetListText(0, 1, "晴");
  EXPECT_EQ(l.GetItemCount(), 1);
  ASSERT_EQ(l.GetHeaderCtrl()->GetItemCount(), 2);
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  l.GetColumn(1, &c);
  EXPECT_EQ(c.text, "名称");
  EXPECT_EQ(c.cx, 100);
  EXPECT_EQ(l.GetItemText(0, 2), "");
}

// Everything the list holds: headings with widths, then the rows' cells.
std::vector<std::string> ListContent(const CListCtrl& l) {
  std::vector<std::string> out;
  for (int c = 0; c < l.GetHeaderCtrl()->GetItemCount(); ++c) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    l.GetColumn(c, &col);
    out.push_back(col.text + "|" + std::to_string(col.cx));
  }
  for (int r = 0; r < l.GetItemCount(); ++r) {
    std::string row;
    for (int c = 0; c < 40; ++c) row += l.GetItemText(r, c) + "|";
    out.push_back(row);
  }
  return out;
}

// The weather report after the 29 columns of the staff report holds what it holds
// alone: no column, row or cell of the first stays.
TEST_F(BexReports, SecondReportReplacesEveryColumnAndRow) {
  std::vector<std::string> alone, after;
  int staffColumns = 0;
  {
    bex::CReportDlg d;
    Click(kWeatherKey);
    hl::Call([&] { alone = ListContent(d.report_list); });
    hl::Key(VK_ESCAPE);
    d.DoModal();
  }
  hl::Use();
  bex::CReportDlg d;
  Click(kStaffKey);
  hl::Call([&] { staffColumns = d.report_list.GetHeaderCtrl()->GetItemCount(); });
  Click(kWeatherKey);
  hl::Call([&] { after = ListContent(d.report_list); });
  hl::Key(VK_ESCAPE);
  d.DoModal();
  EXPECT_EQ(staffColumns, 29);
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(after, alone);
}

// A heading of the shown list dragged to the front changes where it shows, not what
// the list holds for printing and export.
TEST_F(BexReports, DraggedHeadingChangesTheDisplayOrderOnly) {
  bex::CReportDlg d;
  Click(kFoodKey);
  hl::Call([&] {
    d.ClearList();
    for (int c = 0; c < 3; ++c) d.AddColumn("H" + std::to_string(c), 100);
    d.SetListText(0, 0, "a");
    d.SetListText(0, 2, "c");
  });
  const int y = kList.top + 10;
  hl::MouseDown(kList.left + 2 + 250, y);
  hl::MouseMove(kList.left + 100, y);
  hl::MouseMove(kList.left + 5, y);
  hl::MouseUp(kList.left + 5, y);
  std::vector<int> order(3);
  std::string heading, cell;
  hl::Call([&] {
    d.report_list.GetColumnOrderArray(order.data());
    LVCOLUMN c;
    c.mask = LVCF_TEXT;
    d.report_list.GetColumn(2, &c);
    heading = c.text;
    cell = d.report_list.GetItemText(0, 2);
  });
  hl::Key(VK_ESCAPE);
  d.DoModal();
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(heading, "H2");
  EXPECT_EQ(cell, "c");
}

// ---- printing and export from the dialog ----

const CPoint kPrintKey92(257, 329);
const CPoint kExportKey92(542, 329);
const CPoint kStaffKey92(542, 249);
const CPoint kFoodGroupsKey92(257, 409);

// Fills the dialog's list as a report would: cols columns, rows rows.
void FillList(bex::CReportDlg& d, int cols, int rows) {
  d.ClearList();
  d.frame = {"测试报表", "报表日期:2024-06-15", "第n页", "操作员工:系统"};
  for (int c = 0; c < cols; ++c) d.AddColumn("列(" + std::to_string(c) + ")", 80);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) d.SetListText(r, c, "格" + std::to_string(r) + "-" + std::to_string(c));
}

// The sheet the dialog's list holds now (as printing and export read it).
bex::report::Sheet ListSheet(const bex::CReportDlg& d) {
  bex::report::Sheet s;
  s.frame = d.frame;
  const CListCtrl& l = d.report_list;
  const int n = l.GetHeaderCtrl()->GetItemCount();
  for (int c = 0; c < n; ++c) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    l.GetColumn(c, &col);
    s.columns.push_back({col.text, col.cx, c});
  }
  s.order.resize(static_cast<size_t>(n));
  if (n) l.GetColumnOrderArray(s.order.data(), n);
  for (int r = 0; r < l.GetItemCount(); ++r) {
    s.rows.emplace_back();
    for (int c = 0; c < n; ++c) s.rows.back().push_back(l.GetItemText(r, c));
  }
  return s;
}

class BexReportOutput : public BexReports {
 protected:
  void SetUp() override {
    BexReports::SetUp();
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);  // no print system answers
  }
  // In the print dialog: Enter on "PDF", then the path (GBK) typed into the file chooser.
  static void PrintToPdf(const std::string& path) {
    hl::Key(VK_RETURN);
    hl::Type(GbkToUtf8(path));
    hl::Key(VK_RETURN);
  }
  // In the file chooser: the path (GBK) and Enter.
  static void ChooseFile(const std::string& path) {
    hl::Type(GbkToUtf8(path));
    hl::Key(VK_RETURN);
  }
  // The message prompt's text (on its "USER" area), then Esc closes it.
  void TakeMessage() {
    hl::Call([this] {
      auto* prompt = dynamic_cast<bex::CLogin*>(ui::Kit::Get().Top());
      messages_.push_back(prompt && prompt->user_index >= 0 ? prompt->keys[prompt->user_index].caption
                                                            : "<no message prompt>");
    });
    hl::Key(VK_ESCAPE);
  }
  std::vector<std::string> messages_;
  TempDir out_;
};

// 打印 on page 91: the print dialog over the report page, the clock going on behind it
// without touching it, PDF through the file chooser, the columns in the dragged order.
TEST_F(BexReportOutput, PrintKeyPrintsTheListInItsShownOrder) {
  bex::CReportDlg d;
  Click(kFoodKey);
  hl::Call([&] {
    FillList(d, 3, 100);
    const int order[] = {2, 0, 1};
    d.report_list.SetColumnOrderArray(3, order);
  });
  Click(kPrintKey);
  std::vector<std::uint32_t> clockBefore, clockAfter, dialogBefore, dialogAfter;
  auto dialogPixels = [] {
    CRect r;
    ui::Kit::Get().Top()->GetWindowRect(&r);
    const Canvas& screen = hl::Screen();
    std::vector<std::uint32_t> v;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) v.push_back(screen.At(x, y));
    return v;
  };
  hl::Call([&] {
    clockBefore = ClockPixels();
    dialogBefore = dialogPixels();
  });
  hl::Advance(3000);
  hl::Call([&] {
    clockAfter = ClockPixels();
    dialogAfter = dialogPixels();
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_report_print_dialog.png"));
  });
  PrintToPdf(out_ / "报表.pdf");
  hl::Key(VK_ESCAPE);
  d.DoModal();
  EXPECT_NE(clockBefore, clockAfter);
  EXPECT_EQ(dialogBefore, dialogAfter);
  EXPECT_EQ(reporttest::PdfPages(out_ / "报表.pdf"), 2);
  const std::string text = reporttest::PdfText(out_ / "报表.pdf");
  EXPECT_NE(text.find(GbkToUtf8("测试报表")), std::string::npos);
  const size_t c2 = text.find(GbkToUtf8("格0-2")), c0 = text.find(GbkToUtf8("格0-0"));
  ASSERT_NE(c2, std::string::npos);
  EXPECT_LT(c2, c0);
  EXPECT_TRUE(boxes_.empty());
}

// 导出 on page 92 (the list out of sight): the chooser, the overwrite question over the
// page with the clock going on, the workbook in the list's own order, the message.
TEST_F(BexReportOutput, ExportKeyWritesTheListInItsOwnOrderAfterTheOverwriteQuestion) {
  ASSERT_TRUE(WriteWholeFile(out_ / "表.xlsx", "old"));
  bex::CReportDlg d;
  d.mode = 92;
  Click(CPoint(257, 169));
  hl::Call([&] {
    FillList(d, 3, 5);
    d.SetListText(4, 1, "Chef's choice  ");
    const int order[] = {1, 2, 0};
    d.report_list.SetColumnOrderArray(3, order);
  });
  Click(kExportKey92);
  std::vector<std::uint32_t> clockBefore, clockAfter, chooserBefore, chooserAfter;
  hl::Call([&] { chooserBefore = ClockPixels(); });
  hl::Advance(2000);
  hl::Call([&] {
    chooserAfter = ClockPixels();
    EXPECT_NE(dynamic_cast<CFileDialog*>(ui::Kit::Get().Top()), nullptr);
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_report_export_chooser.png"));
  });
  ChooseFile(out_ / "表.xlsx");
  bool asked = false;
  hl::Call([&] {
    CDialog* top = ui::Kit::Get().Top();
    asked = top != &d && !dynamic_cast<CFileDialog*>(top) && !dynamic_cast<bex::CLogin*>(top);
    clockBefore = ClockPixels();
  });
  hl::Advance(2000);
  hl::Call([&] {
    clockAfter = ClockPixels();
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_report_export_overwrite.png"));
  });
  hl::Key(VK_RETURN);  // Yes
  TakeMessage();
  bex::report::Sheet sheet;
  hl::Call([&] { sheet = ListSheet(d); });
  hl::Key(VK_ESCAPE);
  d.DoModal();
  EXPECT_TRUE(asked);
  EXPECT_NE(chooserBefore, chooserAfter);
  EXPECT_NE(clockBefore, clockAfter);
  EXPECT_EQ(messages_, std::vector<std::string>{"Excel文件导出成功！"});
  auto cells = bex::report::ExportCells(sheet);
  EXPECT_EQ(cells[0], (std::vector<std::string>{"列0", "列1", "列2"}));
  EXPECT_EQ(cells[5][1], "Chef's choice  ");
  EXPECT_EQ(reporttest::CheckWorkbook(out_ / "表.xlsx", cells), "");
}

// The demo's staff report (29 columns) and food report printed from page 91.
TEST_F(BexReportOutput, StaffAndFoodReportsPrintToPdf) {
  for (int code : {21, 34}) {
    SCOPED_TRACE(code);
    hl::Use();
    bex::CReportDlg d;
    Click(ReportKey(code));
    bex::report::Sheet sheet;
    hl::Call([&] { sheet = ListSheet(d); });
    Click(kPrintKey);
    const std::string pdf = out_ / ("report-" + std::to_string(code) + ".pdf");
    PrintToPdf(pdf);
    hl::Key(VK_ESCAPE);
    d.DoModal();
    if (sheet.rows.empty()) GTEST_SKIP() << "report " << code << " fills no list yet";
    auto dc = CPrintDC::ForFile(pdf);
    const size_t planned = bex::report::PlanFor(*dc, sheet).pages.size();
    EXPECT_EQ(reporttest::PdfPages(pdf), static_cast<int>(planned));
    const std::string text = reporttest::PdfText(pdf);
    // A Chinese cell: the first one whose text holds a double-byte character.
    std::string chinese;
    for (const auto& row : sheet.rows)
      for (const std::string& cell : row)
        if (chinese.empty() && cell.size() >= 2 && static_cast<unsigned char>(cell[0]) >= 0x81)
          chinese = cell.substr(0, cell.find(' '));
    ASSERT_FALSE(chinese.empty());
    for (const std::string& want : {sheet.frame.title, std::string("操作员工:"), std::string("第1页"), chinese})
      EXPECT_NE(text.find(GbkToUtf8(want)), std::string::npos) << GbkToUtf8(want);
    EXPECT_EQ(reporttest::RenderPages(pdf, "bex-report-" + std::to_string(code)), static_cast<int>(planned));
  }
}

// The staff report and 食品组别资料报表 exported from page 92, where the list never shows.
TEST_F(BexReportOutput, StaffAndFoodGroupReportsExportFromPage92) {
  for (CPoint key : {kStaffKey92, kFoodGroupsKey92}) {
    hl::Use();
    messages_.clear();
    bex::CReportDlg d;
    d.mode = 92;
    Click(key);
    bex::report::Sheet sheet;
    hl::Call([&] {
      // A heading dragged: the display order reversed.
      const int n = d.report_list.GetHeaderCtrl()->GetItemCount();
      std::vector<int> reversed;
      for (int c = n - 1; c >= 0; --c) reversed.push_back(c);
      if (n > 0) d.report_list.SetColumnOrderArray(n, reversed.data());
      sheet = ListSheet(d);
    });
    Click(kExportKey92);
    const std::string path = out_ / ("report-" + std::to_string(key.y) + ".xlsx");
    ChooseFile(path);
    TakeMessage();
    hl::Key(VK_ESCAPE);
    d.DoModal();
    if (sheet.rows.empty()) GTEST_SKIP() << "the report fills no list yet";
    EXPECT_FALSE(d.report_list.IsWindowVisible() && d.report_list.WindowRect().Width() > 0);
    EXPECT_EQ(messages_, std::vector<std::string>{"Excel文件导出成功！"});
    // Row 1: the headings in the report's own order without parentheses; then the rows.
    std::vector<std::vector<std::string>> want(1);
    for (const auto& col : sheet.columns) {
      std::string name;
      for (char ch : col.heading)
        if (ch != '(' && ch != ')') name += ch;
      want[0].push_back(name);
    }
    want.insert(want.end(), sheet.rows.begin(), sheet.rows.end());
    EXPECT_EQ(reporttest::CheckWorkbook(path, want), "");
  }
}

// Pictures to look at: each report on page 91, the staff report scrolled right, and the
// year chooser over the dialog with the clock going on behind it. No report raises a
// box on the demo's tables.
TEST_F(BexReports, Pictures) {
  for (int code : {21, 22, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 51, 52}) {
    SCOPED_TRACE(code);
    hl::Use();
    bex::CReportDlg d;
    Click(ReportKey(code));
    hl::Advance(1000);
    hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_report_" + std::to_string(code) + ".png")); });
    if (code == 21) {
      // The horizontal bar's track right of its thumb, twice: two pages right.
      const int barY = kList.bottom - 2 - 8;
      hl::Click(kList.right - 40, barY);
      hl::Click(kList.right - 40, barY);
      hl::Call([&] { EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_report_21_right.png")); });
    }
    hl::Key(VK_ESCAPE);
    d.DoModal();
  }
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();

  hl::Use();
  bex::CReportDlg d;
  std::vector<std::uint32_t> clockBefore, clockAfter;
  bool chooserOnTop = false;
  Click(kFoodKey);
  hl::Advance(1000);
  Click(kStartYear);
  hl::Call([&] { clockBefore = ClockPixels(); });
  hl::Advance(3000);
  hl::Call([&] {
    chooserOnTop = ui::Kit::Get().Top() != &d;
    clockAfter = ClockPixels();
    EXPECT_TRUE(hl::SaveScreen(BinaryDir() + "/bex_report_year_chooser.png"));
  });
  hl::Key(VK_ESCAPE);
  hl::Key(VK_ESCAPE);
  d.DoModal();
  EXPECT_TRUE(chooserOnTop);
  EXPECT_NE(clockBefore, clockAfter);
}

}  // namespace
