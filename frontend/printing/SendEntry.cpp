// Until the send pipeline is built here, a send tells the operator it is not installed
// and no send state moves.
#include "frontend/printing/SendEntry.h"

#include "frontend/core/Proc.h"
#include "frontend/shell/NotInstalled.h"

bool SendPipelineInstalled() {
  ShowNotInstalled("送单", "Send the order");
  return false;
}

void CProc::UploadNewLines() {}
void CProc::PrintKitchenOrders() {}
void CProc::PrintKitchenSummary() {}
void CProc::SyncSentStates() {}
