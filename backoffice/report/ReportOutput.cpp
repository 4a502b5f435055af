// Printing and spreadsheet export of the report list. Until they are part of this
// installation, each answers with the notice that it is not there.
#include "backoffice/report/ReportDlg.h"
#include "backoffice/shell/State.h"
#include "common/core/MessageHook.h"
#include "common/screen/NotInstalled.h"

namespace bex {

void CReportDlg::PrintReport() {
  ShowMessageBox(NotInstalledText("打印报表", "Print report", state().lang_no != 0), "bex");
}

void CReportDlg::ExportExcel() {
  ShowMessageBox(NotInstalledText("导出报表", "Export report", state().lang_no != 0), "bex");
}

}  // namespace bex
