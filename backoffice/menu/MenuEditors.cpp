// The menu's editors that the screen's keys call. Until they are built each one does
// nothing and reports that nothing was done.
#include "backoffice/shell/Proc.h"

namespace bex {

using S = const std::string&;

int CProc::AddFood(S) { return 1; }
int CProc::DeleteFood(S) { return 1; }
bool CProc::RenumberFood(S, S) { return false; }
std::string CProc::CopyFood(S) { return ""; }
void CProc::EditFoodKind(S) {}
void CProc::EditFoodName1(S) {}
void CProc::EditFoodName2(S) {}
void CProc::EditFoodDeal(S) {}
void CProc::EditFoodUnits(S) {}
void CProc::ToggleFoodCurrentPrice(S) {}
void CProc::EditFoodPrice(S) {}
void CProc::EditFoodDailyQuota(S) {}
void CProc::EditFoodGiftLevel(S) {}
void CProc::ToggleFoodCommission(S) {}
void CProc::ToggleFoodRehow(S) {}
void CProc::ToggleFoodCharge(S) {}
void CProc::EditFoodPrinter(S) {}
void CProc::ToggleFoodClosePrint(S) {}
void CProc::EditFoodMode(S) {}
void CProc::ToggleFoodPause(S) {}
void CProc::EditFoodDiscountLevel(S) {}
void CProc::PrintSoldOutList() {}
void CProc::ToggleFoodStatistics(S) {}

}  // namespace bex
