// The day close, as far as this installation has it: it tells the operator
// it is not installed yet and changes nothing.
#include "frontend/core/Proc.h"
#include "frontend/shell/NotInstalled.h"

void CProc::EndOfDay() { ShowNotInstalled("清机", "Day close"); }
