/*
 * Builds workbook cells from a report sheet and writes them, with the file chooser and the
 * overwrite question in front. ExportReport gets a path, asks before replacing an existing file,
 * then calls ExportSheet. ExportSheet refuses a sheet without columns or rows before any writing,
 * builds the cells through ExportCells and hands them to the workbook writer. It reports the
 * outcome as an ExportResult, so the caller alone decides what the operator sees.
 */
#include "backoffice/report/ReportExport.h"

#include "common/core/Proc.h"
#include "platform/file/FileSystem.h"
#include "platform/file/Workbook.h"
#include "platform/ui/FileDialog.h"
#include "storage/FieldText.h"

namespace bex::report {

std::vector<std::vector<std::string>> ExportCells(const Sheet& sheet) {
  const size_t n = sheet.columns.size();
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> names;
  for (const ListColumn& col : sheet.columns) {
    // The heading is cut to kHeadingBytes on a GBK character boundary, the same cut printing
    // measures, and only then are the parentheses dropped.
    std::string heading = col.heading.substr(0, fieldtext::GbkPrefix(col.heading, kHeadingBytes));
    std::string name;
    // No GBK trail byte is a parenthesis, so removing the bytes removes the characters.
    for (char c : heading)
      if (c != '(' && c != ')') name += c;
    names.push_back(std::move(name));
  }
  cells.push_back(std::move(names));
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    std::vector<std::string> row;
    // Cells follow the list's own column order, not the display order; Sheet::Cell gives "" past a
    // short row's end, so every row gets exactly n cells.
    for (size_t c = 0; c < n; ++c) row.push_back(sheet.Cell(r, c));
    cells.push_back(std::move(row));
  }
  return cells;
}

ExportResult ExportSheet(const Sheet& sheet, const std::string& path, std::string* message) {
  message->clear();
  if (sheet.columns.empty() || sheet.rows.empty()) return ExportResult::Empty;
  WorkbookResult written = WriteStringWorkbook(path, kExportSheetName, ExportCells(sheet));
  if (written.ok) return ExportResult::Written;
  *message = std::string(kExportFailed) +
             (written.fileCause ? ::CProc::GetFileErrorText(written.fileCause) : written.writerError);
  return ExportResult::Failed;
}

void ExportReport(const Sheet& sheet, const ShowFn& show) {
  CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kExportFilter, nullptr);
  if (chooser.DoModal() != IDOK) return;
  const std::string path = chooser.GetPathName();
  if (path.empty()) return;
  if (GetFileAttributes(path) != kNoFile && AfxMessageBox(kOverwriteQuestion, MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  std::string message;
  switch (ExportSheet(sheet, path, &message)) {
    case ExportResult::Empty: return;
    case ExportResult::Written: show(kExportDone); return;
    case ExportResult::Failed: show(message); return;
  }
}

}  // namespace bex::report
