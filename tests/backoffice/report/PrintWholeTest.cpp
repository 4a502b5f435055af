// Every report over the demo shop printed to PDF: each heading and cell lies whole inside
// its frame on the page (the words' boxes that pdftotext finds, against the plan's cells),
// and every value of the list is in the text of the page that prints it. The pages are
// rendered at 100 dpi into <build>/report-print/whole-<code>-N.png for a look.
#include <gtest/gtest.h>

#include <regex>

#include "backoffice/report/ReportKit.h"
#include "backoffice/report/ReportPrint.h"
#include "backoffice/shell/State.h"
#include "platform/file/FileSystem.h"
#include "platform/ui/PrintDC.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/report/ReportFixture.h"
#include "tests/backoffice/report/SheetFixture.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/TempDir.h"

namespace reporttest {
namespace {

using bex::report::PagePlan;
using bex::report::PlanPage;
using bex::report::Sheet;

// The list as the report dialog would hold it.
Sheet SheetOf(const VectorSink& sink, const bex::report::Frame& frame) {
  Sheet s;
  s.frame = frame;
  for (size_t c = 0; c < sink.columns.size(); ++c)
    s.columns.push_back({sink.columns[c].first, sink.columns[c].second, static_cast<int>(c)});
  s.rows = sink.rows;
  return s;
}

// A word pdftotext found, in the printer's dots.
struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;  // UTF-8, as pdftotext escapes it
};

// Each page's words (pdftotext -bbox), points turned into dots.
std::vector<std::vector<Word>> Words(const std::string& pdf) {
  const std::string html = Tool("pdftotext", {"-bbox", pdf, "-"});
  std::vector<std::vector<Word>> pages;
  const double dots = CPrintDC::kDotsPerInch / 72.0;
  static const std::regex kTag(
      R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kTag); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      pages.emplace_back();
      continue;
    }
    if (pages.empty()) continue;
    pages.back().push_back({std::stod(m[1]) * dots, std::stod(m[2]) * dots, std::stod(m[3]) * dots,
                            std::stod(m[4]) * dots, m[5]});
  }
  return pages;
}

std::string NoBlanks(std::string s) {
  std::erase_if(s, [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\f'; });
  return s;
}

class PrintWholeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("pdftotext") || !HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  }
};

TEST_F(PrintWholeTest, EveryReportPrintsEveryValueWhole) {
  BexInstallation inst("station = 1\n");
  bex::CBexApp app;
  inst.Start(app);
  // 麻婆豆腐 at 30.50: a price wider than the food report's price column.
  CMemDbf food;
  food.Attach(&bex::state().images.food);
  food.GoTop();
  ASSERT_EQ(food.Locate("food_no", '=', "0203"), 0);
  ASSERT_TRUE(food.SetMoney("price", 3050));
  bex::CProc proc;
  TempDir dir;
  std::string printed;  // every page's text of every report, for the values named below
  for (int code : {21, 22, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 51, 52}) {
    SCOPED_TRACE(code);
    VectorSink sink;
    bex::report::Frame frame;
    ASSERT_TRUE(bex::report::Run(code, proc, sink, frame));
    const Sheet sheet = SheetOf(sink, frame);
    const std::string pdf = dir / ("report-" + std::to_string(code) + ".pdf");
    auto dc = CPrintDC::ForFile(pdf);
    const PagePlan plan = bex::report::PlanFor(*dc, sheet);
    ASSERT_EQ(bex::report::PrintSheet(*dc, sheet, plan), "");
    const auto words = Words(pdf);
    ASSERT_EQ(words.size(), plan.pages.size());
    const double lh = plan.lineHeight, tolerance = 1;
    for (size_t p = 0; p < plan.pages.size(); ++p) {
      const PlanPage& page = plan.pages[p];
      for (const Word& w : words[p]) {
        const int line = static_cast<int>((w.yMin + w.yMax) / 2 / lh);
        const double middle = (w.xMin + w.xMax) / 2;
        double left = page.frameLeft, right = page.frameRight;
        if (line >= bex::report::kHeadingLine) {
          left = right = -1;
          for (const auto& cell : page.cells)
            if (middle >= cell.left && middle < cell.right) left = cell.left, right = cell.right;
        }
        EXPECT_TRUE(w.xMin >= left - tolerance && w.xMax <= right + tolerance)
            << "page " << p + 1 << " line " << line << ": \"" << w.text << "\" spans " << w.xMin << " to " << w.xMax
            << ", its frame " << left << " to " << right;
      }
      // Every value of the page's rows and columns is in the page's text.
      const std::string text = NoBlanks(Tool("pdftotext", {"-f", std::to_string(p + 1), "-l", std::to_string(p + 1),
                                                             "-layout", pdf, "-"}));
      printed += text;
      for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r)
        for (const auto& cell : page.cells) {
          const size_t column = static_cast<size_t>(plan.entries[static_cast<size_t>(cell.position)].column);
          const std::string value = NoBlanks(GbkToUtf8(sheet.Cell(static_cast<size_t>(r), column)));
          EXPECT_NE(text.find(value), std::string::npos) << "row " << r << " column " << column << ": " << value;
        }
    }
    EXPECT_EQ(RenderPages(pdf, "whole-" + std::to_string(code), 100), static_cast<int>(plan.pages.size()));
  }
  for (const char* value : {"30.50", "二楼包房", "麻婆豆腐"})
    EXPECT_NE(printed.find(GbkToUtf8(value)), std::string::npos) << GbkToUtf8(value);
}

}  // namespace
}  // namespace reporttest
