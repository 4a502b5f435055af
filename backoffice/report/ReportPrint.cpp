/*
 * Prints a report sheet as a framed table. PrintReport gets a printer DC from the print dialog.
 * PlanFor measures the sheet's columns and frame texts and lets MakePagePlan lay out the pages,
 * and PrintSheet then draws each planned page and returns a failure text. Both read the DC's text
 * metrics before PrintSheet selects any font of its own, so the plan and the drawing measure with
 * the same device font. Sheet::Cell hands out one shared empty string for any cell out of range,
 * so short rows print as blanks.
 */
#include "backoffice/report/ReportPrint.h"

#include <algorithm>

#include "common/core/Proc.h"
#include "platform/ui/PrintDC.h"
#include "platform/ui/PrintDialog.h"
#include "storage/FieldText.h"

namespace bex::report {

const std::string& Sheet::Cell(size_t row, size_t column) const {
  static const std::string kEmpty;
  // A static empty string, so the reference returned for a missing cell stays valid after the
  // call.
  if (row >= rows.size() || column >= rows[row].size()) return kEmpty;
  return rows[row][column];
}

PagePlan PlanFor(CPrintDC& dc, const Sheet& sheet) {
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  const int cw = tm.tmAveCharWidth;
  PlanNeeds needs;
  for (size_t c = 0; c < sheet.columns.size(); ++c) {
    const std::string& heading = sheet.columns[c].heading;
    // A column needs the larger of its cut heading's bytes and its widest cell's bytes.
    size_t widest = fieldtext::GbkPrefix(heading, kHeadingBytes);
    for (size_t r = 0; r < sheet.rows.size(); ++r) widest = std::max(widest, sheet.Cell(r, c).size());
    needs.columnBytes.push_back(static_cast<int>(widest));
  }
  // The title is set in double-width characters; the page text's number is at most the
  // rows times the column groups.
  const int pages = static_cast<int>(sheet.rows.size() * (sheet.columns.size() / kGroupColumns + 1));
  // Plus one byte so the left-aligned date and the right-aligned page text, drawn in the same
  // rectangle, keep a gap.
  const size_t dateLine = sheet.frame.date_line.size() + 1 + PageText(sheet.frame.page_text, pages).size();
  // The title counts twice because it is drawn at twice the character width.
  const size_t frame = std::max({2 * sheet.frame.title.size(), sheet.frame.operator_line.size(), dateLine});
  needs.frameWidth = static_cast<int>(frame) * cw;
  return MakePagePlan(sheet.columns, sheet.order, static_cast<int>(sheet.rows.size()), dc.GetDeviceCaps(HORZRES),
                      dc.GetDeviceCaps(VERTRES), tm.tmHeight, cw, needs);
}

std::string PrintSheet(CPrintDC& dc, const Sheet& sheet, const PagePlan& plan) {
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  const int th = tm.tmHeight, cw = tm.tmAveCharWidth;
  // The header lines in the header font; the headings and cells in a font of the same
  // height and weight, as narrow as the page's characters.
  CFont header, body, title;
  // Header font: the device's height and average width at weight 500; the title font below doubles
  // both.
  header.CreateFont(th, cw, 0, 0, 500, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体_GB2312");
  title.CreateFont(2 * th, 2 * cw, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体_GB2312");
  // The device's own font is kept so it can be selected back before each EndPage.
  CFont* deviceFont = dc.SelectObject(&header);

  const int lh = plan.lineHeight;
  // The rectangle of text line n, counted in the plan's line height, from left to right and lines
  // tall.
  auto line = [&](int left, int right, int n, int lines = 1) { return CRect(left, n * lh, right, (n + lines) * lh); };
  const UINT kCell = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

  // After a failed StartPage that page is still drawn and ended, but ok stays false and the loop
  // stops before the next page.
  bool ok = dc.StartDoc("Repoter Printing") > 0;
  for (const PlanPage& page : plan.pages) {
    if (!ok) break;
    ok = dc.StartPage() > 0;
    // The body font is rebuilt only when the page's character width differs from the one it holds,
    // so pages of equal width share one font.
    if (body.HalfWidth() != page.charWidth)
      body.CreateFont(th, page.charWidth, 0, 0, 500, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体_GB2312");
    dc.SelectObject(&title);
    CRect r = line(page.frameLeft, page.frameRight, kTitleLine, kTitleLines);
    dc.DrawText(sheet.frame.title, &r, kCell);
    dc.SelectObject(&header);
    r = line(page.frameLeft, page.frameRight, kOperatorLine);
    dc.DrawText(sheet.frame.operator_line, &r, kCell);
    r = line(page.frameLeft, page.frameRight, kDateLine);
    dc.DrawText(sheet.frame.date_line, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.DrawText(PageText(sheet.frame.page_text, page.number), &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(&body);
    for (const PlanCell& cell : page.cells) {
      r = line(cell.left, cell.right, kHeadingLine);
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
      // cell.position indexes plan.entries; the heading comes from the entry, while the data below
      // reads the sheet through the entry's column.
      dc.DrawText(plan.entries[static_cast<size_t>(cell.position)].heading, &r, kCell);
    }
    for (int i = 0; i < page.rowCount; ++i) {
      const size_t row = static_cast<size_t>(page.firstRow + i);
      for (const PlanCell& cell : page.cells) {
        r = line(cell.left, cell.right, kFirstRowLine + i);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
        dc.DrawText(sheet.Cell(row, static_cast<size_t>(plan.entries[static_cast<size_t>(cell.position)].column)), &r,
                    kCell);
      }
    }
    dc.SelectObject(deviceFont);
    // The && keeps a failure from StartPage even when EndPage succeeds.
    ok = dc.EndPage() > 0 && ok;
  }
  std::string failure;
  // EndDoc is skipped once any page failed; the DC's file-error cause replaces the print system's
  // text, and when both are missing the text of file error 1 is taken.
  if (!ok || dc.EndDoc() <= 0) {
    failure = dc.ErrorText();
    if (dc.ErrorCause() != 0) failure = ::CProc::GetFileErrorText(dc.ErrorCause());
    if (failure.empty()) failure = ::CProc::GetFileErrorText(1);
  }
  // The DC and all three fonts are released on every path, printed or failed.
  dc.DeleteDC();
  header.DeleteObject();
  body.DeleteObject();
  title.DeleteObject();
  return failure;
}

void PrintReport(const Sheet& sheet, const ShowFn& show) {
  // Checked before the dialog, so an empty list never opens it.
  if (sheet.columns.empty() || sheet.rows.empty()) {
    show(kNothingToPrint);
    return;
  }
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
  dialog.m_pd.Flags |= PD_RETURNDC;
  dialog.m_pd.hwndOwner = nullptr;
  // The range stays 1 to 1 with page numbers hidden in the dialog; the plan alone decides how many
  // pages come out.
  dialog.m_pd.nFromPage = dialog.m_pd.nToPage = dialog.m_pd.nMinPage = dialog.m_pd.nMaxPage = 1;
  dialog.m_pd.nCopies = 1;
  // Cancel, or a dialog that returns no DC, ends silently.
  if (dialog.DoModal() != IDOK || !dialog.GetPrinterDC()) return;
  CPrintDC& dc = *dialog.GetPrinterDC();
  std::string failure = PrintSheet(dc, sheet, PlanFor(dc, sheet));
  // Only a non-empty failure text is shown; a successful print says nothing.
  if (!failure.empty()) show("打印失败: " + failure);
}

}  // namespace bex::report
