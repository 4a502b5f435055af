#pragma once
// A spreadsheet workbook (.xlsx) of one sheet whose cells are all strings, written whole:
// the writer builds it in a scratch file of its own, and the target is replaced through
// WriteWholeFile only when the workbook is complete, so a failure or a kill leaves the
// old file.
#include <string>
#include <vector>

struct WorkbookResult {
  bool ok = false;
  std::string writerError;  // the writer's own error text (ASCII) when it failed
  int fileCause = 0;        // the file-error cause (1-14) when the target could not be replaced
};

// rows[r][c] are program text (GBK); each becomes a string cell at row r, column c,
// unchanged (an empty text leaves its cell empty). Every row is a row of the sheet, one of
// empty texts too (it holds a blank cell). The sheet's name is program text too.
WorkbookResult WriteStringWorkbook(const std::string& path, const std::string& sheet,
                                   const std::vector<std::vector<std::string>>& rows);
