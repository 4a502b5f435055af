// The operations on settled bills, as far as this installation has them: each tells
// the operator it is not installed yet and changes nothing.
#include "frontend/core/Proc.h"
#include "frontend/shell/NotInstalled.h"

void CProc::PrintChangeReceipt(const std::string&) { ShowNotInstalled("找零对帐单", "Change receipt"); }
void CProc::SettleAndPrintBill() { ShowNotInstalled("结帐", "Settle the bill"); }
void CProc::VoidBill(const std::string&) { ShowNotInstalled("消单", "Void a bill"); }
void CProc::ReprintBill(const std::string&) { ShowNotInstalled("重印帐单", "Reprint a bill"); }
void CProc::ClearBillPayment(const std::string&) { ShowNotInstalled("清脚", "Clear a bill's payment"); }
void CProc::PauseFood() { ShowNotInstalled("暂停菜品", "Pause a dish"); }
