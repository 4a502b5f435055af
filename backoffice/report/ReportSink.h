#pragma once
// What a report writes into: the report dialog's list, or a test's table. The reports
// know nothing of the window; the list control and the printing read what they wrote.
#include <string>

namespace bex {
class CProc;
}

namespace bex::report {

class Sink {
 public:
  virtual ~Sink() = default;
  // Every row and every column goes.
  virtual void ClearList() = 0;
  // A left-aligned column at the end, width in pixels.
  virtual void AddColumn(const std::string& heading, int width) = 0;
  // The cell's text; a row beyond the count adds the rows up to it.
  virtual void SetListText(int row, int column, const std::string& text) = 0;
};

// The texts around a report's list that the printing puts on every page.
struct Frame {
  std::string title;          // the report's title
  std::string date_line;      // "报表日期:" ...
  std::string page_text;      // "第n页": each n becomes the page number
  std::string operator_line;  // "操作员工:" name, time label, time
};

// The codes of the reports: 21, 22, 24, 31-40, 51, 52.
bool IsReport(int code);
// Fills sink with the report of code from proc's images and sets frame's texts; false
// (nothing touched) for a code that is no report.
bool Run(int code, CProc& proc, Sink& sink, Frame& frame);

}  // namespace bex::report
