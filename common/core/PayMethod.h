#pragma once
// What the two flags of a payment method (payment.KUV, and the pay lines that copy them)
// mean, read alike by the stations, the code-table screen and the reports: a flag is set
// when its integer value is not 0.
#include "storage/MemDbf.h"

namespace paymethod {

// have_tips: the method gives change (找赎).
inline bool GivesChange(CMemDbf& method) { return method.GetInt("have_tips") != 0; }
// have_card: a payment with the method carries a card number.
inline bool TakesCard(CMemDbf& method) { return method.GetInt("have_card") != 0; }

}  // namespace paymethod
