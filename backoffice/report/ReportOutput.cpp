// Printing and spreadsheet export of the report list: the list and the report's texts
// read into a sheet, then printed or exported; the results shown through the keypad
// prompt's message (mode 91).
#include "backoffice/report/ReportDlg.h"
#include "backoffice/report/ReportExport.h"
#include "backoffice/report/ReportPrint.h"

namespace bex {

namespace {

// The report as the list holds it now: columns in its own order with the display order
// beside them, and every row's texts.
report::Sheet SheetOf(const CListCtrl& list, const report::Frame& frame) {
  report::Sheet sheet;
  sheet.frame = frame;
  const int n = list.GetHeaderCtrl()->GetItemCount();
  for (int c = 0; c < n; ++c) {
    LVCOLUMN col;
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    list.GetColumn(c, &col);
    sheet.columns.push_back({col.text, col.cx, col.iSubItem});
  }
  sheet.order.assign(static_cast<size_t>(n), 0);
  if (n > 0) list.GetColumnOrderArray(sheet.order.data(), n);
  for (int r = 0; r < list.GetItemCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < n; ++c) row.push_back(list.GetItemText(r, c));
    sheet.rows.push_back(std::move(row));
  }
  return sheet;
}

}  // namespace

void CReportDlg::PrintReport() {
  report::PrintReport(SheetOf(report_list, frame), [this](const std::string& m) { proc.ShowMessage(m); });
}

void CReportDlg::ExportExcel() {
  report::ExportReport(SheetOf(report_list, frame), [this](const std::string& m) { proc.ShowMessage(m); });
}

}  // namespace bex
