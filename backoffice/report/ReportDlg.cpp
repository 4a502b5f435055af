#include "backoffice/report/ReportDlg.h"

#include <cstdio>
#include <cstring>

#include "backoffice/shell/State.h"
#include "common/core/Clock.h"
#include "platform/ui/DC.h"

namespace bex {

namespace {

const COLORREF kListBack = RGB(0, 39, 122);
const COLORREF kListText = RGB(0, 255, 0);
constexpr int kClockPeriod = 1000;
// The list's place in the template: 7, 41, 293 x 244 dialog units, two pixels each.
const CRect kListRect(14, 82, 14 + 586, 82 + 488);

// The six date keys: their area code, the part they show, its format and chooser; the
// key's action is the place in this table plus one.
struct DatePart {
  const char* code;
  int CReportDlg::*part;
  const char* format;
  int (CProc::*choose)(int);
};
const DatePart kDateParts[] = {
    {"SYEA", &CReportDlg::start_year, "%d年", &CProc::ChooseYear},
    {"SMON", &CReportDlg::start_month, "%d月", &CProc::ChooseMonth},
    {"SDAY", &CReportDlg::start_day, "%d日", &CProc::ChooseDay},
    {"TYEA", &CReportDlg::end_year, "%d年", &CProc::ChooseYear},
    {"TMON", &CReportDlg::end_month, "%d月", &CProc::ChooseMonth},
    {"TDAY", &CReportDlg::end_day, "%d日", &CProc::ChooseDay},
};
constexpr int kDateActions = 6;
constexpr int kPrintAction = 7;
constexpr int kExportAction = 8;

std::string Format(const char* format, int value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace

CReportDlg::CReportDlg(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr) {
  // A centred pop-up without frame, the whole screen.
  RegisterDialogTemplate(IDD, kScreenWidth, kScreenHeight, true);
  report_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, kListRect,
                     this, IDC_REPORT_LIST);
}

CReportDlg::~CReportDlg() = default;

void CReportDlg::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_REPORT_LIST, report_list); }

BOOL CReportDlg::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  proc.CreateSkinFonts();
  proc.LoadSkinBitmaps();
  proc.LoadSoftKeys(mode);
  proc.tick_state = 0;
  proc.now = ClockNow();
  mess_index = -1;
  for (const DatePart& d : kDateParts) this->*d.part = -1;
  const std::tm today = LocalTimeOf(proc.now);
  const int todayParts[] = {today.tm_year + 1900, today.tm_mon + 1, today.tm_mday};
  for (int i = 0; i < CProc::kFirstGroup; ++i) {
    SoftKey& key = proc.slots[static_cast<size_t>(i)];
    for (int p = 0; p < kDateActions; ++p)
      if (key.code == kDateParts[p].code) {
        this->*kDateParts[p].part = todayParts[p % 3];
        key.caption = Format(kDateParts[p].format, todayParts[p % 3]);
      }
    // The last message key of the page wins.
    if (key.code == "MESS") mess_index = i;
  }
  frame = report::Frame{};
  // The dialog's own font, 宋体 12 by 6, as the columns' widths expect.
  report_list.SetFont(proc.Font(0));
  report_list.SetBkColor(kListBack);
  report_list.SetTextBkColor(kListBack);
  report_list.SetTextColor(kListText);
  report_list.SetExtendedStyle(report_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                               LVS_EX_HEADERDRAGDROP);
  report_list.ShowWindow(SW_HIDE);
  // Out of sight on every other page; printing and export still read it.
  if (mode != kListPage) report_list.MoveWindow(0, 0, 0, 0);
  SetTimer(kClockTimer, kClockPeriod);
  return TRUE;
}

void CReportDlg::OnPaint() {
  CPaintDC dc(this);
  proc.PaintPage(&dc, 3);
}

void CReportDlg::DrawKeys() {
  CClientDC dc(this);
  for (int i = 0; i < CProc::kFirstGroup; ++i)
    if (proc.slots[static_cast<size_t>(i)].page == proc.window_level) proc.RedrawSlot(&dc, i, 3);
}

void CReportDlg::OnTimer(UINT_PTR id) {
  if (id == kClockTimer && proc.tick_state == 0) proc.DrawClock(this);
}

void CReportDlg::OnLButtonDown(UINT, CPoint point) { proc.PressAt(this, point); }

void CReportDlg::OnLButtonUp(UINT, CPoint point) {
  // The released key is drawn with its caption in font 2, as every release here.
  const int slot = proc.Release(this, 2);
  if (slot < 0) return;
  const SoftKey& key = proc.slots[static_cast<size_t>(slot)];
  if (!key.Contains(point)) return;
  // A key of another function code leaves, as Enter does.
  if (key.level != mode) {
    OnOK();
    return;
  }
  const int action = key.action;
  if (action >= 1 && action <= kDateActions) {
    ChooseDatePart(slot, action);
  } else if (action == kPrintAction) {
    PrintReport();
  } else if (action == kExportAction) {
    ExportExcel();
  } else {
    if (report::IsReport(action)) report::Run(action, proc, *this, frame);
    // With or without a report, the title shows and so does the list.
    if (mess_index >= 0) proc.slots[static_cast<size_t>(mess_index)].caption = frame.title;
    DrawKeys();
    report_list.ShowWindow(SW_SHOW);
  }
}

void CReportDlg::ChooseDatePart(int slot, int action) {
  const DatePart& d = kDateParts[action - 1];
  // A cancelled chooser gives the current value back.
  this->*d.part = (proc.*d.choose)(this->*d.part);
  proc.slots[static_cast<size_t>(slot)].caption = Format(d.format, this->*d.part);
  DrawKeys();
}

void CReportDlg::ClearList() {
  report_list.DeleteAllItems();
  for (int i = 0, n = report_list.GetHeaderCtrl()->GetItemCount(); i < n; ++i) report_list.DeleteColumn(0);
}

void CReportDlg::AddColumn(const std::string& heading, int width) {
  report_list.InsertColumn(report_list.GetHeaderCtrl()->GetItemCount(), heading, LVCFMT_LEFT, width);
}

void CReportDlg::SetListText(int row, int column, const std::string& text) {
  // Rows come in order; a row beyond the count brings the rows up to it.
  while (report_list.GetItemCount() <= row) report_list.InsertItem(report_list.GetItemCount(), "");
  report_list.SetItemText(row, column, text);
}

}  // namespace bex
