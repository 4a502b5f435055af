#pragma once
// Text rules of the prompt dialog: the key/value text callers pass ("|CODE|value|..."),
// decimal amounts typed on the keypad, and the card digits of a reader's burst.
#include <cstddef>
#include <optional>
#include <string>

namespace logintext {

// The value that follows the first occurrence of code in kv (a plain substring search
// from the start, found only at a position above 0): the text after the code and one
// separator, up to the next bar. nullopt when the code is not found there or the value
// has no closing bar.
std::optional<std::string> ValueAfter(const std::string& kv, const std::string& code);

// Walks "|first|second|first|second|..." from a position. Next reads one pair starting
// at the cursor; false when no bar follows (the pairs have run out).
struct PairWalker {
  explicit PairWalker(const std::string& text, size_t from = 1) : kv(text), pos(from) {}
  bool Next(std::string* first, std::string* second, size_t* firstPos);

  const std::string& kv;
  size_t pos;
};

// The position of the bar found after skipping n bars from position 0 (n = 0: 0 itself
// when the text is not empty); npos when the text has fewer bars.
size_t SkipBars(const std::string& kv, int n);

// The vertical bars from position 1 on, plus one: 2n + 1 for n items between bars.
int CountListFields(const std::string& kv);
// The last page of a pick list of ten items a page.
inline int LastListPage(const std::string& kv) { return (CountListFields(kv) - 2) / 20; }

// The start of the code of item n (from 0) of a pick list: just after the bar that
// precedes it. nullopt when the list has no such item (its code and caption must both
// be closed by a bar).
std::optional<size_t> ListItemPosition(const std::string& kv, int item);

// One item of a pick list: code, bar, caption, bar. A bar inside the code or the caption
// becomes a blank, so it cannot shift the items after it.
std::string ListItem(const std::string& code, const std::string& caption);
// Whether a pick list's answer is the start of an item's code (just after a bar).
bool IsListAnswer(const std::string& kv, int position);
// The text from position through the n-th bar after it (n = 1: a code and its bar;
// n = 2: the whole item); the rest of the text when it has fewer bars.
std::string ThroughBar(const std::string& kv, size_t position, int n);
// count characters just after the first bar at or after position (a caption's start).
std::string AfterBar(const std::string& kv, size_t position, size_t count);

// Decimal text typed as an amount, exactly in hundredths: digits with at most one point
// and at most two decimals; "" and "." are 0. nullopt for anything else, or an amount
// whose whole part has more than kAmountWholeDigits digits.
constexpr int kAmountWholeDigits = 7;
std::optional<int> ParseHundredths(const std::string& text);
// The most digits a typed whole number may have (so it always fits an int).
constexpr int kMaxNumberDigits = 9;
// Whether the typed amount may take one more character (a digit or '.').
bool AmountAccepts(const std::string& typed, char next);

// A keyboard key as the prompts take it: the numeric keypad's codes lowered to the
// characters they type, '/' from both slash keys, '.' from F3 and both point keys.
int MapKeyboardKey(int vk);

// The first run of digits among the first `window` characters (non-digits before it are
// skipped; the run ends at the first non-digit).
std::string FirstDigitRun(const std::string& text, size_t window = 30);

// The value of typed digits (0 for none).
long long DigitValue(const std::string& digits);

}  // namespace logintext
