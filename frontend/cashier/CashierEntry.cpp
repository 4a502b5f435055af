/*
 * Builds the cashier screen only as a not-installed stub: the constructor just sets up the bitmap
 * dialog, and LoadResources shows the notice and reports failure.
 */
#include "frontend/cashier/CashierEntry.h"

#include "frontend/shell/NotInstalled.h"

CCash::CCash(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr) {}
CCash::~CCash() = default;

BOOL CCash::LoadResources() {
  ShowNotInstalled("收银台", "Cashier");
  return FALSE;
}
