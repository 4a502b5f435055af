#pragma once
// The daily dish quota an order line holds. Ordering takes the portions it adds to a
// line (a set or banquet by its sets, a dish that joined a banquet per banquet, a set
// member nothing for the portion its set brings), so what a line holds is what giving
// back returns.
#include "common/core/Proc.h"
#include "storage/MemDbf.h"

namespace quota {

// The portions of its dish's quota the line took: amount / deal / grp_num (blank or 0
// counting as 1), less the one a set member has from its set. lines stands on the line.
int Portions(CMemDbf& line);

// Gives back to the quota what every line never uploaded (sent 0) took.
void ReturnUnsent(CProc& proc, CMemDbf& lines);

}  // namespace quota
