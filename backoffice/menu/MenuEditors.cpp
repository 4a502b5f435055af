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
int CProc::DeleteFoodTaste(S, S) { return 1; }
void CProc::RenumberFoodTaste(S, S) {}
void CProc::EditFoodTasteMethod(S, S) {}
void CProc::EditFoodTasteName1(S, S) {}
void CProc::EditFoodTasteName2(S, S) {}
void CProc::EditFoodTasteDeal(S, S) {}
void CProc::EditFoodTasteUnits(S, S) {}
void CProc::EditFoodTastePrice(S, S) {}
void CProc::EditFoodTastePrinter(S, S) {}
void CProc::ToggleFoodTastePrint(S, S) {}
int CProc::AddFoodToGroup(S) { return 1; }
int CProc::AddGroupMember(S) { return 1; }
int CProc::DeleteGroupMember(S, S) { return 1; }
void CProc::EditGroupMemberUnits(S, S) {}
void CProc::EditGroupMemberDeal(S, S) {}
int CProc::AddTaste(S) { return 1; }
int CProc::DeleteTaste(S) { return 1; }
void CProc::ToggleFoodTaste(S, S) {}
void CProc::EditTasteName(S, int) {}
int CProc::AddRequirementTaste(S) { return 1; }
int CProc::DeleteRequirementTaste(S) { return 1; }
void CProc::EditRequirementTasteDeal(S) {}
void CProc::EditRequirementTastePrinter(S, int) {}
void CProc::EditRequirementTastePrice(S) {}

}  // namespace bex
