// The bill number asked by the operations on settled bills.
#include "common/core/Proc.h"
#include "frontend/shell/Login.h"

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
