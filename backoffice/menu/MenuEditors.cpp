// The menu's taste, group and requirement editors that the screen's keys call. Until
// they are built each one does nothing and reports that nothing was done.
#include "backoffice/shell/Proc.h"

namespace bex {

using S = const std::string&;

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
