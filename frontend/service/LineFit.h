#pragma once
// Whether values fit the numeric fields of the order lines: a value wider than its field
// is refused, never cut, and the operator is told with one message.
#include <cstdint>
#include <utility>
#include <vector>

#include "storage/MemDbf.h"

namespace linefit {

extern const char* const kTooWide;

// Whether every value fits its numeric field of the table.
bool FitsFields(CMemDbf& table, const std::vector<std::pair<const char*, int64_t>>& values);

}  // namespace linefit
