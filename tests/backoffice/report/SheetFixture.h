#pragma once
// A report sheet for the printing and export tests, and the outside tools that read what
// they made (poppler's pdfinfo, pdftotext, pdftoppm; python3 with openpyxl).
#include <string>
#include <vector>

#include "backoffice/report/ReportPrint.h"

namespace reporttest {

// Columns: 编号 80, 姓名(中文) 120, 部门 100, 备注 160 px; rows numbered from 1. Row 5 holds
// "红烧狮子头", row 6 "Chef's choice" and a name with trailing blanks.
bex::report::Sheet StaffSheet(int rows);
// cols x rows of "r<row>c<col>" texts, headings "列<col>", width px each.
bex::report::Sheet GridSheet(int cols, int rows, int width = 80);

// A tool's standard output (UTF-8), and its exit code in *code.
std::string Tool(const std::string& program, const std::vector<std::string>& args, int* code = nullptr);
bool HaveTool(const std::string& program);
// pdfinfo's page count; -1 when the file is no PDF it reads.
int PdfPages(const std::string& path);
// Every page's text (pdftotext), UTF-8.
std::string PdfText(const std::string& path);
// pdftoppm of every page, at dpi, into <build>/report-print/<stem>-N.png; the number of pages made.
int RenderPages(const std::string& pdf, const std::string& stem, int dpi = 40);

// Reads the workbook with openpyxl and compares it with the cells (GBK, row 1 the headings):
// one sheet "Exceldemo", every non-empty cell a string equal to its text, as many rows.
// "" when it holds them, else what differs.
std::string CheckWorkbook(const std::string& path, const std::vector<std::vector<std::string>>& cells);

}  // namespace reporttest
