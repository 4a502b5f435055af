// A report sheet printed on the PDF printer device: the pages the plan gives, the texts
// found again in the PDF, failures told and never half-written, kills at each write, and
// the print dialog with its file chooser.
#include "backoffice/report/ReportPrint.h"

#include <gtest/gtest.h>

#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/file/WriteHook.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "platform/ui/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "tests/backoffice/report/SheetFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace bex::report {
namespace {

using namespace reporttest;
namespace h = ui::headless;

class ReportPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every assertion below reads the PDF back through these tools, so without them the test is
    // skipped instead of failed.
    if (!HaveTool("pdfinfo") || !HaveTool("pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
    // No print system answers unless a test sets one up.
    setenv("CUPS_SERVER", "127.0.0.1:1", 1);
  }
  void TearDown() override { writehook::Reset(); }

  // Prints the sheet into path; the failure text ("" when printed).
  static std::string PrintTo(const std::string& path, const Sheet& sheet) {
    // The plan is made on the same device that prints, so the page breaks match that device's page
    // and font size.
    auto dc = CPrintDC::ForFile(path);
    return PrintSheet(*dc, sheet, PlanFor(*dc, sheet));
  }
  static bool Has(const std::string& utf8Text, const std::string& gbk) {
    // Sheet texts and the literals in this file are GBK bytes, while pdftotext writes UTF-8, so
    // the needle is converted before the search.
    return utf8Text.find(GbkToUtf8(gbk)) != std::string::npos;
  }
  TempDir dir_;
};

TEST_F(ReportPrintTest, DeviceIsA4At300DotsWithATenPointFont) {
  auto dc = CPrintDC::ForFile(dir_ / "x.pdf");
  // 2480 by 3508 dots is an A4 page at 300 dots per inch.
  EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 2480);
  EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 3508);
  TEXTMETRIC tm;
  dc->GetTextMetrics(&tm);
  // At 300 dots per inch a ten-point font is 10/72 × 300 ≈ 41.7 dots, which rounds to the expected
  // height of 42.
  EXPECT_EQ(tm.tmHeight, 42);
  EXPECT_EQ(tm.tmAveCharWidth, 21);
  // No document ended: nothing is written.
  dc->DeleteDC();
  EXPECT_EQ(GetFileAttributes(dir_ / "x.pdf"), kNoFile);
}

TEST_F(ReportPrintTest, StaffSheetPrintsItsPlannedPagesWithTitleOperatorPageAndCells) {
  const Sheet sheet = StaffSheet(150);
  const std::string pdf = dir_ / "staff.pdf";
  auto dc = CPrintDC::ForFile(pdf);
  const PagePlan plan = PlanFor(*dc, sheet);
  // The page count is asserted before printing, so a change in the planning is reported apart from
  // a printing failure.
  ASSERT_EQ(plan.pages.size(), 3u);
  ASSERT_EQ(PrintSheet(*dc, sheet, plan), "");
  EXPECT_EQ(PdfPages(pdf), 3);
  // pdfinfo lists the document's metadata, and the name that the device gives the document must
  // appear among it.
  EXPECT_NE(Tool("pdfinfo", {pdf}).find("Repoter Printing"), std::string::npos);
  const std::string text = PdfText(pdf);
  // These checks cover the title, the operator and date lines, a distinct number for each page
  // from the "第n页" text, the special cells of rows 5 and 6, and the last row's name.
  for (const char* want : {"前台员工资料报表", "操作员工:", "报表日期:2026-12-13", "第1页", "第2页", "第3页", "红烧狮子头",
                           "姓名(中文)", "Chef's choice", "员工150"})
    EXPECT_TRUE(Has(text, want)) << GbkToUtf8(want);
  // The face is embedded with the text.
  const std::string fonts = Tool("pdffonts", {pdf});
  // pdffonts prints "yes" in its embedded column for an embedded face, so finding any "yes" is
  // enough here.
  EXPECT_NE(fonts.find("yes"), std::string::npos) << fonts;
  EXPECT_EQ(RenderPages(pdf, "staff-sheet"), 3);
  // A copy is kept in the build folder, beside the rendered pages, so it can be looked at by hand.
  CopyFile(pdf, BinaryDir() + "/report-print/staff-sheet.pdf", false);
}

TEST_F(ReportPrintTest, TwentyColumnsPrintTheSecondGroupFromTheFirstRowAgain) {
  const Sheet sheet = GridSheet(20, 100, 48);  // 13 columns of 6 characters fit the page
  const std::string pdf = dir_ / "grid.pdf";
  ASSERT_EQ(PrintTo(pdf, sheet), "");
  ASSERT_EQ(PdfPages(pdf), 4);
  // -f and -l limit pdftotext to a single page, and "-" sends the text to standard output.
  auto page = [&](int n) { return Tool("pdftotext", {"-f", std::to_string(n), "-l", std::to_string(n), pdf, "-"}); };
  const std::string p1 = page(1), p3 = page(3), p4 = page(4);
  // Page 1 holds the first group of columns, which ends at column 12.
  EXPECT_TRUE(Has(p1, "列12"));
  EXPECT_TRUE(Has(p1, "r0c12"));
  EXPECT_FALSE(Has(p1, "列13"));
  EXPECT_TRUE(Has(p3, "列0"));
  EXPECT_TRUE(Has(p3, "列1"));
  EXPECT_TRUE(Has(p3, "列19"));
  // Page 3 begins the second group of columns at row 0 again.
  EXPECT_TRUE(Has(p3, "r0c13"));
  EXPECT_FALSE(Has(p3, "列2 "));
  EXPECT_TRUE(Has(p3, "第3页"));
  EXPECT_TRUE(Has(p4, "r99c19"));
  EXPECT_EQ(RenderPages(pdf, "grid-20-columns"), 4);
}

TEST_F(ReportPrintTest, TenthPageShowsItsWholeNumberAndDraggedOrderIsPrinted) {
  // 67 × 9 + 1 = 604 rows. At the 67 rows a page that this count assumes, nine pages are full and
  // the tenth holds a single row.
  Sheet sheet = GridSheet(3, 67 * 9 + 1);
  // order gives the column indexes in the order they are shown: column 2 first, then 0, then 1.
  sheet.order = {2, 0, 1};
  const std::string pdf = dir_ / "ten.pdf";
  ASSERT_EQ(PrintTo(pdf, sheet), "");
  ASSERT_EQ(PdfPages(pdf), 10);
  const std::string last = Tool("pdftotext", {"-f", "10", "-l", "10", "-layout", pdf, "-"});
  EXPECT_TRUE(Has(last, "第10页"));
  // Column 2 first, then 0 and 1, each with its own cells.
  const std::string first = Tool("pdftotext", {"-f", "1", "-l", "1", "-layout", pdf, "-"});
  // With -layout each printed row is one line of text, so a smaller offset means further to the
  // left.
  size_t c2 = first.find("r0c2"), c0 = first.find("r0c0"), c1 = first.find("r0c1");
  ASSERT_NE(c2, std::string::npos);
  EXPECT_LT(c2, c0);
  EXPECT_LT(c0, c1);
}

TEST_F(ReportPrintTest, OneColumnAndOneHundredTwentyColumnsPrint) {
  ASSERT_EQ(PrintTo(dir_ / "one.pdf", GridSheet(1, 3)), "");
  EXPECT_EQ(PdfPages(dir_ / "one.pdf"), 1);
  EXPECT_TRUE(Has(PdfText(dir_ / "one.pdf"), "r2c0"));
  // 120 columns of 80 px each are split across 11 pages, and the last column of the last row must
  // still be found.
  ASSERT_EQ(PrintTo(dir_ / "wide.pdf", GridSheet(120, 2)), "");
  EXPECT_EQ(PdfPages(dir_ / "wide.pdf"), 11);
  EXPECT_TRUE(Has(PdfText(dir_ / "wide.pdf"), "r1c119"));
}

TEST_F(ReportPrintTest, AFileThatCannotBeWrittenIsToldAndNothingHalfWrittenStays) {
  // A folder that is not there.
  EXPECT_EQ(PrintTo(dir_ / "gone/r.pdf", StaffSheet(3)), ::CProc::GetFileErrorText(3));
  EXPECT_EQ(GetFileAttributes(dir_ / "gone/r.pdf"), kNoFile);
  // A full disk at the document's write: the old file stays whole.
  ASSERT_EQ(PrintTo(dir_ / "r.pdf", GridSheet(2, 1)), "");
  std::string before;
  ASSERT_TRUE(ReadWholeFile(dir_ / "r.pdf", &before));
  writehook::Reset();
  // The first write fails with a full disk. The print must report it and leave the earlier r.pdf
  // unchanged, byte for byte.
  writehook::FailAt(1, sysDiskFull);
  EXPECT_EQ(PrintTo(dir_ / "r.pdf", StaffSheet(150)), ::CProc::GetFileErrorText(13));
  writehook::Reset();
  std::string after;
  ASSERT_TRUE(ReadWholeFile(dir_ / "r.pdf", &after));
  EXPECT_EQ(after, before);
  // One entry in the folder means no temporary or partial file was left behind.
  EXPECT_EQ(ListFolder(dir_ / "*").size(), 1u);
}

TEST_F(ReportPrintTest, PrintToFileKilledAtEachWriteLeavesTheOldOrTheNewDocumentWhole) {
  const std::string pdf = dir_ / "kill.pdf";
  const Sheet sheet = StaffSheet(150);
  // The print is reduced to an exit code so that it can run in a child process that gets killed.
  auto print = [&] { return PrintTo(pdf, sheet).empty() ? 0 : 1; };
  auto putOld = [&] {
    DeleteFile(pdf);
    ASSERT_EQ(PrintTo(pdf, GridSheet(2, 1)), "");
  };
  putOld();
  // A full run counts its writes. Each n from 1 to total then kills the child just before write n.
  const uint64_t total = CountWrites(print);
  ASSERT_GE(total, 1u);
  // The counting run completed, so the file now holds the three-page staff sheet. putOld replaces
  // it before each kill.
  ASSERT_EQ(PdfPages(pdf), 3);
  for (uint64_t n = 1; n <= total; ++n) {
    putOld();
    StationEnd end = RunKilledAt(n, print);
    ASSERT_TRUE(end.killed) << n;
    // Whichever write the kill lands on, the old one-page document is still whole.
    EXPECT_EQ(PdfPages(pdf), 1) << "killed before write " << n;
    // The next print clears what the killed one left.
    ASSERT_EQ(PrintTo(pdf, GridSheet(2, 1)), "");
    // After the kill and a fresh print, only kill.pdf remains, with no leftover from the killed
    // run.
    EXPECT_EQ(ListFolder(dir_ / "*"), std::vector<std::string>{"kill.pdf"}) << "killed before write " << n;
  }
  // With total + 1, no write is interrupted: the child exits with 0 and the new three-page
  // document takes the old one's place.
  EXPECT_EQ(RunKilledAt(total + 1, print).exitCode, 0);
  EXPECT_EQ(PdfPages(pdf), 3);
}

TEST_F(ReportPrintTest, NoRowsOrNoColumnsPrintNothingAndSaySo) {
  h::Use();
  // The cases are no columns and no rows, columns with no rows, and a sheet left at its defaults.
  for (const Sheet& sheet : {GridSheet(0, 0), GridSheet(3, 0), Sheet{}}) {
    std::vector<std::string> shown;
    PrintReport(sheet, [&](const std::string& m) { shown.push_back(m); });
    // Each of these gives exactly one message, kNothingToPrint, and no print dialog or file.
    EXPECT_EQ(shown, std::vector<std::string>{kNothingToPrint});
  }
}

TEST_F(ReportPrintTest, PrintDialogChoosesPdfThroughTheFileChooser) {
  h::Use();
  const Sheet sheet = StaffSheet(70);
  std::vector<std::string> shown;
  std::vector<std::string> choices;
  // The script is queued before PrintReport and runs once the print dialog is on top. The inner
  // Call runs when the file chooser opened by the click is on top.
  h::Call([&] {
    auto* dialog = dynamic_cast<CPrintDialog*>(ui::Kit::Get().Top());
    ASSERT_NE(dialog, nullptr);
    choices = dialog->Choices();
    h::SaveScreen(BinaryDir() + "/report-print/print-dialog.png");
    // The first choice is the only one, PDF.
    h::Click(dialog->ChoiceRect(0).CenterPoint().x, dialog->ChoiceRect(0).CenterPoint().y);
    h::Call([&] {
      ASSERT_NE(dynamic_cast<CFileDialog*>(ui::Kit::Get().Top()), nullptr);
      // The path is typed as UTF-8, and the file name literal is GBK, so the whole path is
      // converted first.
      h::Type(GbkToUtf8(dir_.path() + "/打印.pdf"));
      h::Call([] { h::SaveScreen(BinaryDir() + "/report-print/print-file-chooser.png"); });
      h::Key(VK_RETURN);
    });
  });
  PrintReport(sheet, [&](const std::string& m) { shown.push_back(m); });
  EXPECT_EQ(choices, std::vector<std::string>{"PDF"});
  EXPECT_TRUE(shown.empty());
  // StaffSheet(70) fills two pages.
  EXPECT_EQ(PdfPages(dir_ / "打印.pdf"), 2);
  EXPECT_EQ(ListFolder(dir_ / "*.pdf"), std::vector<std::string>{"打印.pdf"});
}

TEST_F(ReportPrintTest, CancelInThePrintDialogPrintsNothing) {
  h::Use();
  // This Esc is queued before PrintReport and closes the print dialog at once, so nothing is
  // printed or shown.
  h::Key(VK_ESCAPE);
  std::vector<std::string> shown;
  PrintReport(StaffSheet(3), [&](const std::string& m) { shown.push_back(m); });
  EXPECT_TRUE(shown.empty());
  // Cancel in the file chooser goes back to the print dialog; Cancel there ends.
  h::Call([&] {
    auto* dialog = dynamic_cast<CPrintDialog*>(ui::Kit::Get().Top());
    ASSERT_NE(dialog, nullptr);
    h::Click(dialog->ChoiceRect(0).CenterPoint().x, dialog->ChoiceRect(0).CenterPoint().y);
    h::Key(VK_ESCAPE);
    h::Call([] { EXPECT_NE(dynamic_cast<CPrintDialog*>(ui::Kit::Get().Top()), nullptr); });
    h::Key(VK_ESCAPE);
  });
  // The queued script drives this dialog: it picks PDF, cancels the file chooser, finds the print
  // dialog on top again, and cancels that too. The result is IDCANCEL and no printer DC.
  CPrintDialog dialog(FALSE);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetPrinterDC(), nullptr);
}

}  // namespace
}  // namespace bex::report
