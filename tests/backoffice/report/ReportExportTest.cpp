// A report sheet exported as a workbook, read back with openpyxl: one sheet "Exceldemo",
// headings without parentheses in the list's own order, every cell a string unchanged;
// the old file kept on an empty list, a refusal, a failure or a kill.
#include "backoffice/report/ReportExport.h"

#include <gtest/gtest.h>

#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/file/WriteHook.h"
#include "platform/system/Program.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "tests/backoffice/report/SheetFixture.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace bex::report {
namespace {

using namespace reporttest;
namespace h = ui::headless;
using Cells = std::vector<std::vector<std::string>>;

// Every test here skips unless /usr/bin/python3 can import openpyxl, which the header names as the
// library used to read workbooks back.
class ReportExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunProgramOutput("/usr/bin/python3", {"-c", "import openpyxl"}).exitCode != 0)
      GTEST_SKIP() << "python3-openpyxl is not installed";
  }
  // Any failure armed with writehook::FailAt is cleared, so it cannot affect a later test.
  void TearDown() override { writehook::Reset(); }
  // The cells the workbook must hold: headings as exported, then the sheet's rows.
  static Cells Expected(const Sheet& sheet, std::vector<std::string> headings) {
    // The expected grid is the heading row followed by every sheet row unchanged. Callers pass the
    // headings because the export strips parentheses and ignores the dragged order.
    Cells cells = {std::move(headings)};
    for (const auto& row : sheet.rows) cells.push_back(row);
    return cells;
  }
  TempDir dir_;
};

TEST_F(ReportExportTest, StaffSheetIsWrittenAsStringsUnchanged) {
  Sheet sheet = StaffSheet(40);
  // Despite this order, the expected headings below stay in the columns' own order.
  sheet.order = {3, 1, 0, 2};  // a dragged heading does not move the export's columns
  // Text that looks like SQL, a leading zero and a formula must all come back as the same strings:
  // "0012" keeps its zero, and "=1+1" is not evaluated.
  sheet.rows[7][1] = "'; DROP TABLE Exceldemo; --";
  sheet.rows[8][0] = "0012";
  sheet.rows[8][2] = "=1+1";
  std::string message;
  ASSERT_EQ(ExportSheet(sheet, dir_ / "staff.xlsx", &message), ExportResult::Written) << message;
  EXPECT_EQ(CheckWorkbook(dir_ / "staff.xlsx", Expected(sheet, {"编号", "姓名中文", "部门", "备注"})), "");
  // Only the target file may remain in the folder after writing.
  EXPECT_EQ(ListFolder(dir_ / "*"), std::vector<std::string>{"staff.xlsx"});
}

TEST_F(ReportExportTest, ThreeColumnsAndFiveRowsAndParenthesesInHeadings) {
  Sheet sheet = GridSheet(3, 5);
  sheet.columns[0].heading = "(金额)";
  sheet.columns[2].heading = "a(b)c()";
  std::string message;
  ASSERT_EQ(ExportSheet(sheet, dir_ / "grid.xlsx", &message), ExportResult::Written);
  EXPECT_EQ(CheckWorkbook(dir_ / "grid.xlsx", Expected(sheet, {"金额", "列1", "abc"})), "");
  // The count is one heading row plus the five data rows.
  EXPECT_EQ(ExportCells(sheet).size(), 6u);
}

TEST_F(ReportExportTest, BlankRowsAreRowsOfTheWorkbook) {
  // A deleted record's row is blank in every column; last, in the middle, or both.
  Sheet last = GridSheet(3, 4);
  last.rows.back() = {"", "", ""};
  Sheet middle = GridSheet(3, 4);
  middle.rows[1] = {"", "", ""};
  Sheet both = GridSheet(2, 5);
  both.rows[2] = {"", ""};
  both.rows[3] = {"", ""};
  both.rows[4] = {"", ""};
  for (const Sheet& sheet : {last, middle, both}) {
    SCOPED_TRACE(sheet.rows.size());
    std::string message;
    ASSERT_EQ(ExportSheet(sheet, dir_ / "blank.xlsx", &message), ExportResult::Written) << message;
    std::vector<std::string> headings;
    for (const ListColumn& c : sheet.columns) headings.push_back(c.heading);
    EXPECT_EQ(CheckWorkbook(dir_ / "blank.xlsx", Expected(sheet, headings)), "");
  }
}

TEST_F(ReportExportTest, EmptyListWritesNothingAndKeepsTheOldFile) {
  WriteTextFile(dir_ / "old.xlsx", "old");
  // Three shapes count as empty: a default Sheet, columns with no rows, and neither. The message
  // is preset to "x" to prove ExportSheet clears it.
  for (const Sheet& sheet : {Sheet{}, GridSheet(3, 0), GridSheet(0, 0)}) {
    std::string message = "x";
    EXPECT_EQ(ExportSheet(sheet, dir_ / "old.xlsx", &message), ExportResult::Empty);
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadTextFile(dir_ / "old.xlsx"), "old");
  }
}

TEST_F(ReportExportTest, FailuresSayDatabaseErrorAndKeepTheOldFile) {
  std::string message;
  EXPECT_EQ(ExportSheet(GridSheet(2, 2), dir_ / "missing/x.xlsx", &message), ExportResult::Failed);
  EXPECT_EQ(message, std::string("数据库错误: ") + ::CProc::GetFileErrorText(3));
  WriteTextFile(dir_ / "old.xlsx", "old");
  // The first write is failed with a full-disk error. The old file must stay intact, and no other
  // file may remain beside it.
  writehook::FailAt(1, sysDiskFull);
  EXPECT_EQ(ExportSheet(GridSheet(2, 2), dir_ / "old.xlsx", &message), ExportResult::Failed);
  writehook::Reset();
  EXPECT_EQ(message, std::string("数据库错误: ") + ::CProc::GetFileErrorText(13));
  EXPECT_EQ(ReadTextFile(dir_ / "old.xlsx"), "old");
  EXPECT_EQ(ListFolder(dir_ / "*"), std::vector<std::string>{"old.xlsx"});
}

TEST_F(ReportExportTest, ExportKilledAtEachWriteLeavesTheOldOrTheNewWorkbookWhole) {
  const std::string path = dir_ / "kill.xlsx";
  const Sheet oldSheet = GridSheet(2, 2), newSheet = StaffSheet(30);
  auto put = [&](const Sheet& s) {
    std::string m;
    return ExportSheet(s, path, &m) == ExportResult::Written ? 0 : 1;
  };
  ASSERT_EQ(put(oldSheet), 0);
  // CountWrites runs one complete new export to learn how many writes it makes. That count sets
  // how many kill points are tried.
  const uint64_t total = CountWrites([&] { return put(newSheet); });
  ASSERT_GE(total, 1u);
  const Cells oldCells = ExportCells(oldSheet);
  for (uint64_t n = 1; n <= total; ++n) {
    ASSERT_EQ(put(oldSheet), 0);
    // The export is killed before write n, for every n up to the total. The old workbook must
    // still read back whole, so the new one replaces it only after its last write.
    StationEnd end = RunKilledAt(n, [&] { return put(newSheet); });
    ASSERT_TRUE(end.killed) << n;
    EXPECT_EQ(CheckWorkbook(path, oldCells), "") << "killed before write " << n;
    // The next export clears what the killed one left.
    ASSERT_EQ(put(oldSheet), 0);
    EXPECT_EQ(ListFolder(dir_ / "*"), std::vector<std::string>{"kill.xlsx"}) << "killed before write " << n;
  }
  // With the kill point beyond the last write, the export finishes and the new workbook is
  // complete.
  EXPECT_EQ(RunKilledAt(total + 1, [&] { return put(newSheet); }).exitCode, 0);
  EXPECT_EQ(CheckWorkbook(path, ExportCells(newSheet)), "");
}

// The export key's dialogs: the chooser, the overwrite question, the message.
class ExportDialogTest : public ReportExportTest {
 protected:
  // Queues typing the path into the chooser and Enter, then answer for the question
  // (VK_RETURN: Yes, VK_ESCAPE: No; 0 when none is expected).
  void Choose(const std::string& utf8Path, UINT answer) {
    // The outer call runs once the chooser is up. It records that the top window is a file
    // chooser, types the path, and presses Enter. If an answer is given, a nested call records
    // that a non-chooser window (the overwrite question) is on top, saves a screenshot, and
    // presses the answer.
    h::Call([this, utf8Path, answer] {
      chooser_ = dynamic_cast<CFileDialog*>(ui::Kit::Get().Top()) != nullptr;
      h::Type(GbkToUtf8(utf8Path));
      h::Key(VK_RETURN);
      if (answer) {
        h::Call([this] {
          asked_ = ui::Kit::Get().Top() != nullptr && dynamic_cast<CFileDialog*>(ui::Kit::Get().Top()) == nullptr;
          h::SaveScreen(BinaryDir() + "/report-print/export-overwrite-question.png");
        });
        h::Key(answer);
      }
    });
  }
  std::vector<std::string> Run(const Sheet& sheet) {
    std::vector<std::string> shown;
    ExportReport(sheet, [&](const std::string& m) { shown.push_back(m); });
    return shown;
  }
  // The base SetUp runs first, so a skipped test never switches to the headless kit.
  void SetUp() override {
    ReportExportTest::SetUp();
    h::Use();
  }
  bool chooser_ = false, asked_ = false;
};

TEST_F(ExportDialogTest, ANewFileIsWrittenAndSuccessIsShown) {
  const Sheet sheet = GridSheet(3, 5);
  Choose(dir_.path() + "/新表.xlsx", 0);
  EXPECT_EQ(Run(sheet), std::vector<std::string>{kExportDone});
  EXPECT_TRUE(chooser_);
  EXPECT_EQ(CheckWorkbook(dir_ / "新表.xlsx", ExportCells(sheet)), "");
}

// No extension is added, so the file is created under exactly the typed name.
TEST_F(ExportDialogTest, APathWithoutExtensionIsUsedAsTyped) {
  Choose(dir_.path() + "/plain", 0);
  EXPECT_EQ(Run(GridSheet(2, 2)), std::vector<std::string>{kExportDone});
  EXPECT_EQ(ListFolder(dir_ / "*"), std::vector<std::string>{"plain"});
  EXPECT_EQ(CheckWorkbook(dir_ / "plain", ExportCells(GridSheet(2, 2))), "");
}

TEST_F(ExportDialogTest, OverwriteDeclinedKeepsTheOldFileAndAcceptedReplacesIt) {
  WriteTextFile(dir_ / "old.xlsx", "old");
  // Escape answers No: nothing is shown and the old file is untouched.
  Choose(dir_.path() + "/old.xlsx", VK_ESCAPE);
  EXPECT_TRUE(Run(GridSheet(2, 2)).empty());
  EXPECT_TRUE(asked_);
  EXPECT_EQ(ReadTextFile(dir_ / "old.xlsx"), "old");
  // Yes with no report yet: silent, and the old file is still there.
  asked_ = false;
  Choose(dir_.path() + "/old.xlsx", VK_RETURN);
  // Yes with an empty sheet leaves the old file in place and shows nothing, because ExportSheet
  // returns Empty without writing.
  EXPECT_TRUE(Run(Sheet{}).empty());
  EXPECT_TRUE(asked_);
  EXPECT_EQ(ReadTextFile(dir_ / "old.xlsx"), "old");
  Choose(dir_.path() + "/old.xlsx", VK_RETURN);
  EXPECT_EQ(Run(GridSheet(2, 2)), std::vector<std::string>{kExportDone});
  EXPECT_EQ(CheckWorkbook(dir_ / "old.xlsx", ExportCells(GridSheet(2, 2))), "");
}

TEST_F(ExportDialogTest, AnUnwritableFolderShowsTheDatabaseError) {
  Choose(dir_.path() + "/nowhere/x.xlsx", 0);
  EXPECT_EQ(Run(GridSheet(2, 2)), std::vector<std::string>{std::string("数据库错误: ") + ::CProc::GetFileErrorText(3)});
}

TEST_F(ExportDialogTest, CancelledChooserEndsTheExport) {
  // The Escape is queued before Run, so it cancels the chooser: nothing is shown and the folder
  // stays empty.
  h::Key(VK_ESCAPE);
  EXPECT_TRUE(Run(GridSheet(2, 2)).empty());
  EXPECT_TRUE(ListFolder(dir_ / "*").empty());
}

}  // namespace
}  // namespace bex::report
