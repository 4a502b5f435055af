#pragma once
// Export of a report to a spreadsheet workbook (.xlsx): one sheet "Exceldemo", row 1 the
// headings in the list's own column order with every "(" and ")" removed, then one row
// per list row, every cell a string holding the list's text unchanged. The workbook is
// written under a temporary name in the target's folder and renamed over the target
// only when complete: a failure, a kill or an empty list keeps the old file.
#include <string>
#include <vector>

#include "backoffice/report/ReportPrint.h"

namespace bex::report {

inline constexpr const char* kExportSheetName = "Exceldemo";
inline constexpr const char* kExportFilter = "*.xlsx|*.xlsx||";
inline constexpr const char* kOverwriteQuestion = "是否覆盖此文件？";
inline constexpr const char* kExportDone = "Excel文件导出成功！";
inline constexpr const char* kExportFailed = "数据库错误: ";

// The sheet's cells: the headings row, then the list's rows, each in own column order.
std::vector<std::vector<std::string>> ExportCells(const Sheet& sheet);

enum class ExportResult { Written, Empty, Failed };
// Writes the workbook at path (program text). Empty (nothing written) without columns
// or rows; Failed with *message "数据库错误: " and the writer's or the file layer's text.
ExportResult ExportSheet(const Sheet& sheet, const std::string& path, std::string* message);

// The export key: the file chooser (filter *.xlsx, no default extension, path as typed);
// for an existing file the question "是否覆盖此文件？" (Yes goes on); then the export,
// silent for an empty list, else "Excel文件导出成功！" or the failure through show.
void ExportReport(const Sheet& sheet, const ShowFn& show);

}  // namespace bex::report
