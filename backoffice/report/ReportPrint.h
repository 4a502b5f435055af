#pragma once
// Printing a report: the texts around it and its list, read into a plain sheet, drawn as
// a framed table on a printer device context.
#include <functional>
#include <string>
#include <vector>

#include "backoffice/report/PagePlan.h"
#include "backoffice/report/ReportSink.h"

class CPrintDC;

namespace bex::report {

// What the report dialog holds of the report last run.
struct Sheet {
  Frame frame;
  std::vector<ListColumn> columns;             // the list's own order
  std::vector<int> order;                      // display order (indexes into columns)
  std::vector<std::vector<std::string>> rows;  // rows[r][c], c in the list's own order
  // The text of a cell; "" for one the row does not have.
  const std::string& Cell(size_t row, size_t column) const;
};

// Shows a message to the operator (the report dialog passes CProc::ShowMessage).
using ShowFn = std::function<void(const std::string&)>;

// Shown when the list holds nothing to print (no columns or no rows).
inline constexpr const char* kNothingToPrint = "报表没有数据，没有打印!";

// Draws the sheet on dc page by page and ends the document, which hands it to its file
// or queue. The plan must come from MakePagePlan for this sheet and dc's device. Returns
// "" when printed, else the text the operator sees (the file-error text, or the print
// system's message).
std::string PrintSheet(CPrintDC& dc, const Sheet& sheet, const PagePlan& plan);
// The plan of the sheet on dc's device.
PagePlan PlanFor(CPrintDC& dc, const Sheet& sheet);

// The print key: the print dialog (page range 1 to 1, one copy, no owner), then the
// sheet on the device chosen; nothing after Cancel. A sheet without rows or columns is
// not printed: show tells kNothingToPrint. A failure is told through show.
void PrintReport(const Sheet& sheet, const ShowFn& show);

}  // namespace bex::report
