/*
 * Builds the report sheets that the print and export tests feed in, and wraps the outside programs
 * that read back what those tests produce. pdfinfo gives page counts, pdftotext gives text,
 * pdftoppm renders pictures, and a python script compares workbooks. Every program is started
 * through RunProgramOutput, and each helper reads its exit code and standard output. The sheet
 * builders only fill fields; paging and drawing are left to the code under test.
 */
#include "tests/backoffice/report/SheetFixture.h"

#include <fstream>

#include "platform/file/FileSystem.h"
#include "platform/system/Program.h"
#include "tests/support/TempDir.h"

namespace reporttest {

using bex::report::Sheet;

Sheet StaffSheet(int rows) {
  Sheet s;
  s.frame.title = "前台员工资料报表";
  s.frame.date_line = "报表日期:2026-12-13";
  s.frame.page_text = "第n页";
  s.frame.operator_line = "操作员工:张三  打印时间:10:20:30";
  s.columns = {{"编号", 80, 0}, {"姓名(中文)", 120, 1}, {"部门", 100, 2}, {"备注", 160, 3}};
  for (int r = 1; r <= rows; ++r) {
    std::string no = std::to_string(r);
    // The number is zero-padded to four: row 7 gives "0007" and row 150 gives "0150". The min
    // keeps the pad count at zero for numbers of five or more digits.
    std::vector<std::string> row = {std::string(4 - std::min<size_t>(4, no.size()), '0') + no, "员工" + no, "厨房", ""};
    if (r == 5) row[3] = "红烧狮子头";
    if (r == 6) {
      row[1] = "Chef's choice";
      row[3] = "尾随空格  ";
    }
    s.rows.push_back(row);
  }
  return s;
}

Sheet GridSheet(int cols, int rows, int width) {
  Sheet s;
  s.frame.title = "网格";
  s.frame.page_text = "第n页";
  // Each column's third value is its own index c, so a fresh grid is shown in its natural order.
  for (int c = 0; c < cols; ++c) s.columns.push_back({"列" + std::to_string(c), width, c});
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < cols; ++c) row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    s.rows.push_back(row);
  }
  return s;
}

std::string Tool(const std::string& program, const std::vector<std::string>& args, int* code) {
  ProgramOutput out = RunProgramOutput(program, args);
  if (code) *code = out.exitCode;
  return out.out;
}

bool HaveTool(const std::string& program) {
  // command -v exits with 0 only when the shell finds the program, so this tests presence without
  // running the tool itself.
  return RunProgramOutput("sh", {"-c", "command -v " + program}).exitCode == 0;
}

int PdfPages(const std::string& path) {
  int code = 0;
  std::string info = Tool("pdfinfo", {MapPath(path)}, &code);
  size_t at = info.find("Pages:");
  // The result is -1 when pdfinfo fails or prints no "Pages:" line. Otherwise stoi reads the
  // number after the six-character label, skipping the spaces before it.
  if (code != 0 || at == std::string::npos) return -1;
  return std::stoi(info.substr(at + 6));
}

std::string PdfText(const std::string& path) { return Tool("pdftotext", {"-layout", MapPath(path), "-"}); }

int RenderPages(const std::string& pdf, const std::string& stem, int dpi) {
  const std::string dir = BinaryDir() + "/report-print";
  RunProgramOutput("mkdir", {"-p", dir});
  // Pictures left from an earlier render with this stem are removed, so the count below covers
  // only this run.
  for (const std::string& old : ListFolder(dir + "/" + stem + "-*.png")) DeleteFile(dir + "/" + old);
  int code = 0;
  Tool("pdftoppm", {"-r", std::to_string(dpi), "-png", pdf, dir + "/" + stem}, &code);
  // pdftoppm names its files stem-N.png, so counting them gives the pages made. A failed run gives
  // 0.
  return code == 0 ? static_cast<int>(ListFolder(dir + "/" + stem + "-*.png").size()) : 0;
}

namespace {

std::string JsonText(const std::string& gbk) {
  std::string out = "\"";
  for (char c : GbkToUtf8(gbk)) {
    // Only the quote and the backslash are escaped. Every other byte of the UTF-8 text, multi-byte
    // characters included, goes through unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string CheckWorkbook(const std::string& path, const std::vector<std::vector<std::string>>& cells) {
  TempDir dir;
  std::string json = "[";
  for (size_t r = 0; r < cells.size(); ++r) {
    // A comma comes before every row but the first, and the cells follow the same rule.
    json += r ? ",[" : "[";
    for (size_t c = 0; c < cells[r].size(); ++c) json += (c ? "," : "") + JsonText(cells[r][c]);
    json += "]";
  }
  json += "]";
  WriteTextFile(dir / "want.json", json);
  ProgramOutput out = RunProgramOutput(
      "/usr/bin/python3", {SourceDir() + "/tests/backoffice/report/check_workbook.py", MapPath(path), dir / "want.json"});
  if (out.exitCode == 0) return "";
  // The failure text carries the script's exit code and both of its output streams.
  return "check_workbook (" + std::to_string(out.exitCode) + "): " + out.out + out.err;
}

}  // namespace reporttest
