#pragma once
// The menu tables as the food editors change them through the record edit pattern, and
// the checks the food records' editors share.
#include <string>

#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/Proc.h"

namespace bex {

namespace foodtables {

// The day's count of the food in foodnum.kuv: written, or appended when the food has
// none, under the table's header lock. false (and the file error shown) when not written.
bool SetDayCount(CProc& proc, const std::string& foodNo, int count);

// true, with a message naming the table, while an order line of an open table names the
// food (food_no or food_grp) or a room's working food file cannot be read.
bool OrderedOnOpenTable(CProc& proc, const std::string& foodNo);

}  // namespace foodtables
}  // namespace bex
