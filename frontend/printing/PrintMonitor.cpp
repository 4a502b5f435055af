#include "frontend/printing/PrintMonitor.h"

#include "frontend/shell/NotInstalled.h"

CRps::CRps(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr) {}
CRps::~CRps() = default;

int CRps::DoModal() {
  ShowNotInstalled("打印监控", "Print monitor");
  return IDCANCEL;
}
