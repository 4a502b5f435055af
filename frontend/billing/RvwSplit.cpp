// Split bill, temporary bill and the split ticket.
#include "frontend/billing/Rvw.h"
#include "frontend/shell/NotInstalled.h"

void CRvw::SplitBill() { ShowNotInstalled("分单", "Split bill"); }

void CRvw::PrintTempBill() { ShowNotInstalled("临时单", "Temporary bill"); }

void CRvw::PrintSplitTicket(const std::string&, const std::string&) {}
