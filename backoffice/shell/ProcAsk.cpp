// Asking one value of the operator: prompts, pick lists and name look-ups.
// Placeholder bodies: every question is answered as cancelled until the prompts are in.
#include "backoffice/shell/Proc.h"
#include "common/core/MessageHook.h"

namespace bex {

void CProc::ShowMessage(const std::string& text) { ShowMessageBox(text, "bex"); }
int CProc::PromptBox(int, const std::string&) { return 0; }
int64_t CProc::InputAmount(const std::string&) { return -1; }
int CProc::InputNumber() { return -1; }
void CProc::InputUserNo(std::string& out, const std::string&) { out.clear(); }
void CProc::InputRoomNo(std::string& out, const std::string&) { out.clear(); }
void CProc::InputFoodNo(std::string& out, const std::string&) { out.clear(); }
void CProc::InputFoodName(std::string& out, const std::string&, const std::string&) { out.clear(); }
void CProc::ChooseFoodType(std::string& out) { out.clear(); }
void CProc::ChoosePricingMethod(std::string& out) { out.clear(); }
void CProc::ChooseLevel(std::string& out, const std::string&) { out.clear(); }
int CProc::ChooseYear(int current) { return current; }
int CProc::ChooseMonth(int current) { return current; }
int CProc::ChooseDay(int current) { return current; }
void CProc::ChooseFoodKind(std::string& out) { out.clear(); }
void CProc::ChooseKitchenPrinter(std::string& out) { out.clear(); }
void CProc::ChooseMemberType(std::string& out) { out.clear(); }
void CProc::ChooseUnit(std::string& out) { out.clear(); }
void CProc::GetUnitName(std::string& out, const std::string&, int) { out.clear(); }
void CProc::GetFoodKindName(std::string& out, const std::string&, int) { out.clear(); }
void CProc::GetKitchenPrinterName(std::string& out, const std::string&, int) { out.clear(); }
void CProc::GetFoodTypeName(std::string& out, int, int) { out.clear(); }

}  // namespace bex
