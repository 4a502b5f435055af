// The transfer ticket to the kitchen printers.
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/printing/MoveTicket.h"

void CProc::PrintTransferTicket(const std::string& fromRoom, const std::string& toRoom) {
  CMemDbf food;
  food.Attach(&images.cur_food);
  std::vector<int> lines;
  // Every record of the order, 1 through Refresh's count, goes to the ticket whatever its send
  // state.
  for (int r = 1; r <= food.Refresh(); ++r) lines.push_back(r);
  moveticket::Print(*this, moveticket::Kind::kTransfer, fromRoom, toRoom, lines);
}
