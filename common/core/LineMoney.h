#pragma once
#include <cstdint>

// The money of an order line: (price x n x rate + feel_money x feel_rate x k) / 100,
// k = 1 when unitsMode is 1 (a taste priced once per line), else n; in 64-bit integers,
// truncated toward zero.
inline int64_t LineMoney(int64_t price, int64_t n, int64_t rate, int64_t feelMoney, int64_t feelRate,
                         int unitsMode) {
  const int64_t k = unitsMode == 1 ? 1 : n;
  return (price * n * rate + feelMoney * feelRate * k) / 100;
}
