/*
 * Applies one key to prompt state that the caller holds: the typed text and answer in the entry
 * modes, or the page in a pick list. Each key handler returns a Step telling the caller to stay,
 * close, repaint or ignore. OpenPickList sets the last page that PickListKey wraps around.
 * FillListPage walks LoginText's bar layout to put one page of items on the RSNO keys.
 */
#include "common/screen/PromptModes.h"

#include <algorithm>

#include "common/screen/LoginText.h"

namespace promptmodes {

using namespace promptkey;

namespace {

constexpr size_t kPadLimit = 14;  // the most blanks a code entry is padded with

bool IsDigitKey(int key) { return key >= '0' && key <= '9'; }

}  // namespace

Step AmountKey(int key, std::string& typed, int& amount) {
  if (IsDigitKey(key) || key == kPoint) {
    // The text is tested with the key appended, so typed never holds anything ParseHundredths
    // would refuse.
    if (logintext::AmountAccepts(typed, static_cast<char>(key))) typed += static_cast<char>(key);
  } else if (key == kBack || key == kDelete || key == kClear) {
    typed.clear();
  } else if (key == kEsc) {
    amount = -1;
    return Step::kClosed;
  } else if (key == kEnter) {
    // The entry only ever holds text that reads as an amount.
    if (auto value = logintext::ParseHundredths(typed)) {
      amount = *value;
      return Step::kClosed;
    }
  }
  return Step::kTyped;
}

Step EntryKey(int key, bool letters, int limit, std::string& typed, int& result) {
  // A limit of 0 or below makes cap 0, so no key is ever typed.
  const size_t cap = limit > 0 ? static_cast<size_t>(limit) : 0;
  if (key == kDelete || key == kClear) {
    typed.clear();
  } else if (key == kEnter) {
    if (letters) {
      // Example: cap 20 and typed "AB" leave 18 missing, but at most 14 blanks are added, giving
      // 16 characters. The resize only trims text already longer than cap.
      if (typed.size() < cap) typed += std::string(std::min(cap - typed.size(), kPadLimit), ' ');
      typed.resize(std::min(typed.size(), cap));
    }
    result = 0;
    return Step::kClosed;
  } else if (key == kEsc) {
    result = 1;
    return Step::kClosed;
  } else if ((IsDigitKey(key) || (letters && key >= 'A' && key <= 'Z')) && typed.size() < cap) {
    typed += static_cast<char>(key);
  }
  return Step::kTyped;
}

Step PickListKey(int key, const std::string& list, int lastPage, int& page, int& result) {
  if (key == kEsc) {
    result = -1;
    return Step::kClosed;
  }
  if (key == kPageUp) {
    page = page > 0 ? page - 1 : lastPage;
    return Step::kPaged;
  }
  if (key == kPageDown) {
    page = page < lastPage ? page + 1 : 0;
    return Step::kPaged;
  }
  if (!IsDigitKey(key)) return Step::kNone;
  // Keys '1' to '9' pick slots 0 to 8 and '0' picks slot 9; on page 2, '3' names item 22.
  const int item = page * 10 + (key == '0' ? 9 : key - '1');
  const auto pos = logintext::ListItemPosition(list, item);
  if (!pos) return Step::kNone;
  result = static_cast<int>(*pos);
  return Step::kClosed;
}

void OpenPickList(const std::string& list, int& mode, int& page, int& lastPage) {
  if (mode != 11 && mode != 22) return;
  page = 0;
  lastPage = logintext::LastListPage(list);
  // A list of one page leaves the mode as it was.
  if (lastPage != 0) mode = 22;
}

void FillListPage(SoftKey* keys, int count, const std::string& list, int page) {
  // Each page begins after twenty bars (ten items) per page before it.
  const size_t start = logintext::SkipBars(list, page * 20);
  // Page 1 starts one past the twentieth bar, which closes item 9's caption. A page beyond the
  // list starts the walk at its end, so every RSNO key is cleared.
  logintext::PairWalker walk(list, start == std::string::npos ? list.size() : start + 1);
  for (int i = 0; i < count; ++i) {
    SoftKey& k = keys[i];
    if (k.code != "RSNO") continue;
    std::string code, caption;
    size_t at = 0;
    if (!walk.Next(&code, &caption, &at)) {
      k.caption.clear();
      k.memo.clear();
      k.action = 0;
      continue;
    }
    k.action = 2;
    k.list_pos = static_cast<int>(at);
    k.memo = code;
    k.caption = caption;
  }
}

}  // namespace promptmodes
