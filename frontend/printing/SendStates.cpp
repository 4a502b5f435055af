// Send states of order lines and the send pipeline.
#include "frontend/core/Proc.h"

void CProc::UploadNewLines() {}
void CProc::SyncSentStates() {}
void CProc::PrintKitchenOrders() {}
void CProc::PrintKitchenSummary() {}
void CProc::PrintCancelTicket(int) {}
int CProc::SendToKitchen(SendKind, std::string*) { return 0; }
