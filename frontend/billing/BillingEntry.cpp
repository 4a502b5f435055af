// The operations on settled bills, as far as this installation has them: each tells
// the operator it is not installed yet and changes nothing.
#include "frontend/core/Proc.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/NotInstalled.h"

void CProc::VoidBill(const std::string&) { ShowNotInstalled("消单", "Void a bill"); }
void CProc::InputBillNo(std::string& out) {
  constexpr int kDigitsMode = 16;
  constexpr int kBillNoLength = 5;
  CLogin dlg(nullptr);
  dlg.prompt_mode = kDigitsMode;
  dlg.input_limit = kBillNoLength;
  dlg.message_text = "帐单编号";
  dlg.DoModal();
  out = dlg.result_code != 0 ? std::string() : dlg.typed_text;
}
