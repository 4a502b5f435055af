// The station's own bill printer on port slot 0.
#include "frontend/core/Proc.h"
#include "frontend/printing/PrintLine.h"

int CProc::CheckBillPrinter() { return 1; }

void CProc::PrintBillBuffer() {}

void CProc::PrintBillBufferCopies() {}
