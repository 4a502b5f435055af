#pragma once
// Drawing bill numbers from the shop's one counter in accounts.KUV, with the business
// day (accounts.KUV today) the number belongs to.
#include <functional>
#include <string>

namespace billno {

struct Drawn {
  enum Result { kDrawn, kHeld, kNotANumber, kUsed, kNotWritten };
  Result result = kHeld;
  std::string number;   // the five digits given out (kDrawn only)
  std::string day;      // accounts.KUV today, trimmed, read in the same open
  std::string counter;  // the counter as found, trimmed
};

// The next number under the exclusive open of accounts.KUV. A counter that is not a
// number (blanks read as 0, the start of a day), or a next number that used() says the
// day already has, is refused and the counter left as it was. Failing, the last-error
// code is 1.
Drawn Draw(const std::function<bool(const std::string&)>& used = {});

// The operator's text for a refused draw; "" for kDrawn.
std::string RefusalText(const Drawn& drawn);

// accounts.KUV today, trimmed, opened shared (retried while a station draws a number):
// 0 or the file-error cause.
int Today(std::string* day);

}  // namespace billno
