// The reports of the back office: which code runs which report.
#include "backoffice/report/ReportSink.h"

#include "backoffice/shell/Proc.h"

namespace bex::report {

bool IsReport(int code) {
  return code == 21 || code == 22 || code == 24 || (code >= 31 && code <= 40) || code == 51 || code == 52;
}

bool Run(int code, CProc&, Sink&, Frame&) { return IsReport(code) && false; }

}  // namespace bex::report
