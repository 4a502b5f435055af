// The transfer ticket to the kitchen printers.
#include "frontend/core/Proc.h"

void CProc::PrintTransferTicket(const std::string& fromRoom, const std::string& toRoom) {
  // The ticket prints once the spooler lands; until then the kitchen is not told.
  (void)fromRoom;
  (void)toRoom;
}
