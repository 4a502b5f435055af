// The day close and the floor lists, as far as this installation has
// them: each tells the operator it is not installed yet and changes nothing.
#include "frontend/core/Proc.h"
#include "frontend/shell/NotInstalled.h"

void CProc::EndOfDay() { ShowNotInstalled("清机", "Day close"); }
void CProc::PrintFloorKindList() { ShowNotInstalled("分层单", "Floor list by category"); }
void CProc::PrintFloorSalesList() { ShowNotInstalled("分层单", "Floor sales list"); }
