// The bill printer's part of the program is not in this installation yet: printing
// says so and the buffer keeps the document.
#include "frontend/core/Proc.h"
#include "frontend/shell/NotInstalled.h"

void CProc::PrintBillBuffer() { ShowNotInstalled("结帐印机", "Bill printer"); }
