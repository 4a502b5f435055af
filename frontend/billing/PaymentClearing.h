#pragma once
// Clearing a settled bill's payment: the writes that make it unpaid again, shared by the
// cashier screen and the bill view's clearing.
#include <string>

#include "common/core/Proc.h"

namespace payments {

enum class ClearResult {
  kCleared,
  kFileError,  // a log or readroom.KUV could not be opened or written
  kNotFound,   // the bill is not an ordinary bill of bill_log.KUV (or its amount is negative)
  kNoRoom,     // its room has no record in readroom.KUV: nothing was written
};
struct Clearing {
  ClearResult result = ClearResult::kCleared;
  std::string message;  // what to tell the operator ("" for kNotFound)
  int64_t bill_sum = 0;
};

// The bill's live lines in pay_log.KUV are zeroed with their amount kept in pay_old,
// the clearing time in old_time and the station, operator name and number in pay_id;
// then its paid amount, change and cashier stamp (and, unless keepInvoice, its invoice)
// are blanked in bill_log.KUV; last, its room in readroom.KUV waits for payment again
// (status 5, the bill's number and amount). Every open is waited for a few seconds.
Clearing ClearPayment(CProc& proc, const std::string& billNo, bool keepInvoice);

}  // namespace payments
