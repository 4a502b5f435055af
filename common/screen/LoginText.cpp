/*
 * Parses and builds the bar-separated texts of the prompt dialog: code lookups, pair walking, bar
 * counting and pick-list positions, plus typed amounts and card digits. The list functions share
 * one layout: a leading bar, then items of code and caption, each closed by a bar. So a position
 * from ListItemPosition feeds ThroughBar, AfterBar and IsListAnswer directly.
 */
#include "common/screen/LoginText.h"

#include "storage/FieldText.h"

namespace logintext {

std::optional<std::string> ValueAfter(const std::string& kv, const std::string& code) {
  if (code.empty()) return std::nullopt;
  size_t at = kv.find(code);
  if (at == std::string::npos || at == 0) return std::nullopt;
  // The one character after the code is skipped whatever it is. Example: kv "|AB|12|", code "AB":
  // found at 1, start = 1 + 2 + 1 = 4, closing bar at 6, value "12".
  size_t start = at + code.size() + 1;
  if (start > kv.size()) return std::nullopt;
  size_t end = kv.find('|', start);
  if (end == std::string::npos) return std::nullopt;
  return kv.substr(start, end - start);
}

bool PairWalker::Next(std::string* first, std::string* second, size_t* firstPos) {
  if (pos >= kv.size()) return false;
  size_t bar1 = kv.find('|', pos);
  if (bar1 == std::string::npos || bar1 < 2) return false;
  size_t bar2 = kv.find('|', bar1 + 1);
  if (bar2 == std::string::npos) return false;
  if (first) *first = kv.substr(pos, bar1 - pos);
  if (second) *second = kv.substr(bar1 + 1, bar2 - bar1 - 1);
  if (firstPos) *firstPos = pos;
  // The cursor lands on the first field of the next pair, just past the second bar.
  pos = bar2 + 1;
  return true;
}

size_t SkipBars(const std::string& kv, int n) {
  if (kv.empty()) return std::string::npos;
  size_t p = 0;
  for (int i = 0; i < n; ++i) {
    // Searching from p + 1 means the bar at position 0 is never counted; "|a|b|" with n = 2 finds
    // 2, then 4.
    p = kv.find('|', p + 1);
    if (p == std::string::npos) return p;
  }
  return p;
}

int CountListFields(const std::string& kv) {
  int bars = 0;
  // Starting at 1 leaves out the leading bar: "|A|x|B|y|" has four bars after it, giving 5 = 2 * 2
  // + 1, and LastListPage gives (5 - 2) / 20 = 0.
  for (size_t i = 1; i < kv.size(); ++i)
    if (kv[i] == '|') ++bars;
  return bars + 1;
}

std::optional<size_t> ListItemPosition(const std::string& kv, int item) {
  if (item < 0) return std::nullopt;
  size_t first = kv.find('|');
  if (first == std::string::npos) return std::nullopt;
  size_t p = first;
  // Each earlier item spans two bars: for item 1 of "|A|x|B|y|" this goes from the bar at 0 to the
  // one at 4, so the code starts at 5.
  for (int i = 0; i < 2 * item; ++i) {
    p = kv.find('|', p + 1);
    if (p == std::string::npos) return std::nullopt;
  }
  // The item is there only when its code and its caption are both closed.
  size_t codeEnd = kv.find('|', p + 1);
  if (codeEnd == std::string::npos) return std::nullopt;
  if (kv.find('|', codeEnd + 1) == std::string::npos) return std::nullopt;
  return p + 1;
}

// A bar becomes a blank; so does a double-byte character whose second byte is a bar
// (two blanks, the width kept), since the list is cut at every bar byte.
static std::string WithoutBars(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (fieldtext::IsGbkLead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      if (out[i + 1] == '|') out[i] = out[i + 1] = ' ';
      ++i;
    } else if (out[i] == '|') {
      out[i] = ' ';
    }
  }
  return out;
}

std::string ListItem(const std::string& code, const std::string& caption) {
  return WithoutBars(code) + "|" + WithoutBars(caption) + "|";
}

bool IsListAnswer(const std::string& kv, int position) {
  // The position must lie inside kv and must not be 0, since the character before it is read.
  return position >= 1 && static_cast<size_t>(position) < kv.size() && kv[static_cast<size_t>(position) - 1] == '|';
}

std::string ThroughBar(const std::string& kv, size_t position, int n) {
  size_t end = position;
  for (int i = 0; i < n; ++i) {
    // The first search starts at position itself, so a bar right there is the first one; "A|x|"
    // from 0 with n = 2 gives "A|x|".
    end = kv.find('|', i == 0 ? position : end + 1);
    if (end == std::string::npos) return kv.substr(position);
  }
  return kv.substr(position, end - position + 1);
}

std::string AfterBar(const std::string& kv, size_t position, size_t count) {
  const size_t bar = kv.find('|', position);
  if (bar == std::string::npos) return "";
  // When fewer than count characters follow the bar, substr returns only what remains.
  return kv.substr(bar + 1, count);
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> ParseHundredths(const std::string& text) {
  long long whole = 0, cents = 0;
  int wholeDigits = 0, decimals = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
    } else if (IsDigit(c)) {
      if (point) {
        // A third decimal refuses the whole text, which is how AmountAccepts stops typing after
        // two.
        if (++decimals > 2) return std::nullopt;
        cents = cents * 10 + (c - '0');
      } else {
        // Seven whole digits keep the result within int: 9999999 * 100 + 99 = 999999999.
        if (++wholeDigits > kAmountWholeDigits) return std::nullopt;
        whole = whole * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  // A single decimal is tenths: "12.5" gives whole 12 and cents 5, then 50, so 1250.
  if (decimals == 1) cents *= 10;
  return static_cast<int>(whole * 100 + cents);
}

bool AmountAccepts(const std::string& typed, char next) {
  return ParseHundredths(typed + next).has_value();
}

std::string FirstDigitRun(const std::string& text, size_t window) {
  // The window is clamped to the text, so a short text is scanned whole.
  size_t end = text.size() < window ? text.size() : window;
  size_t i = 0;
  while (i < end && !IsDigit(text[i])) ++i;
  size_t start = i;
  while (i < end && IsDigit(text[i])) ++i;
  return text.substr(start, i - start);
}

long long DigitValue(const std::string& digits) {
  long long v = 0;
  for (char c : digits) {
    if (!IsDigit(c)) break;
    v = v * 10 + (c - '0');
    // Accumulation stops once the value passes 1000000000000, so a longer digit string returns the
    // value of its prefix instead of overflowing.
    if (v > 1000000000000LL) break;
  }
  return v;
}

int MapKeyboardKey(int vk) {
  // Keypad codes 96 to 105 become '0' to '9' (96 - 48 = 48), and 106, 107 and 109 become 58, 59
  // and 61, the codes promptkey calls kStarPad, kPlusPad and kMinusPad.
  if (vk >= 96 && vk <= 109) return vk - 48;
  if (vk == 111 || vk == 191) return '/';
  // F3, and the decimal point of the keypad and of the main keys, so amounts can be typed.
  if (vk == 114 || vk == 110 || vk == 190) return '.';
  return vk;
}

}  // namespace logintext
