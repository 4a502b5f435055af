// Tastes and requirements on order lines.
#include "frontend/service/Rfd.h"

BOOL CRfd::AddTaste(const std::string&) { return FALSE; }
void CRfd::ShowTasteList(const std::string&) {}
void CRfd::ShowNeedList() {}
void CRfd::ShowNeedTasteList(const std::string&) {}
void CRfd::AddNeedTaste(const std::string&) {}
