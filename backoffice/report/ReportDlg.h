#pragma once
// CReportDlg: the report dialog the main menu opens for its keys 91-99. Its page of
// showbex.kuv holds the date keys, a key per report, print and export, the message key
// that shows the title of the report last run, and a key back to the menu; the report
// list shows on page 91 and stays out of sight (0 by 0 at the corner) on the others,
// where printing and export still read it.
#include <string>

#include "backoffice/report/ReportSink.h"
#include "backoffice/shell/Proc.h"
#include "common/screen/BitmapDialog.h"
#include "platform/ui/ListCtrl.h"

namespace bex {

class CReportDlg : public CBitmapDialog, public report::Sink {
 public:
  static constexpr UINT IDD = 133;
  static constexpr int IDC_REPORT_LIST = 1000;
  static constexpr UINT_PTR kClockTimer = 1;
  // The page whose list is in sight.
  static constexpr int kListPage = 91;

  explicit CReportDlg(CWnd* parent = nullptr);
  ~CReportDlg() override;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }

  // The page's keys again, as painting draws them (without background and title).
  void DrawKeys();
  // The list as it stands, to paper and to a spreadsheet.
  void PrintReport();
  void ExportExcel();

  // ---- what the reports write into ----
  void ClearList() override;
  void AddColumn(const std::string& heading, int width) override;
  void SetListText(int row, int column, const std::string& text) override;

  CProc proc;
  int mode = kListPage;  // the function code of the menu's key, 91-99: the page
  int start_year = -1, start_month = -1, start_day = -1;
  int end_year = -1, end_month = -1, end_day = -1;
  int mess_index = -1;      // the slot of the "MESS" key; -1 when the page has none
  std::string report_date;  // nothing fills it
  report::Frame frame;      // title, date line, page text, operator line
  CListCtrl report_list;

 private:
  // Runs the key's chooser (actions 1-6) and shows the part chosen on the key.
  void ChooseDatePart(int slot, int action);
  void DrawClock();
};

}  // namespace bex
