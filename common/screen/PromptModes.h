#pragma once
// What the keypad prompt of both programs does with a key in its entry modes (9 amount,
// 16 digits, 19 code) and its pick list (11, and 22 for a list of several pages), and
// how a pick list's page fills its item keys. Each program keeps its own echo of the
// entry, its closing and its drawing.
#include <string>

#include "common/screen/SoftKeys.h"

// Key codes the prompts work on.
namespace promptkey {
enum : int {
  kBack = 8, kTab = 9, kClear = 10, kEnter = 13, kEsc = 27, kFill = 28, kPageUp = 33,
  kPageDown = 34, kStar = 42, kPlus = 43, kMinus = 45, kPoint = 46, kSlash = 47,
  kStarPad = 58, kPlusPad = 59, kMinusPad = 61, kDelete = 127,
};
}

namespace promptmodes {

// What a key did.
enum class Step {
  kTyped,   // the entry may have changed; the prompt stays open
  kClosed,  // the answer is set; the prompt closes
  kPaged,   // pick list: the page turned (the caller refills the item keys and repaints)
  kNone,    // pick list: nothing happened
};

// Mode 9, an amount exactly in hundredths: a digit or '.' is typed while the text still
// reads as an amount; Backspace, delete and clear empty it; Enter closes with the
// amount; Esc closes with -1.
Step AmountKey(int key, std::string& typed, int& amount);

// Modes 16 (digits) and 19 (digits and capitals: letters set): a key is typed while the
// entry is shorter than limit; delete and clear empty it; Enter closes with result 0,
// in mode 19 the entry padded with blanks toward the limit (at most 14 added, never
// beyond the limit); Esc closes with result 1.
Step EntryKey(int key, bool letters, int limit, std::string& typed, int& result);

// Modes 11 and 22 on a pick list of ten items a page: Esc closes with -1; the page keys
// turn the page, round from either end; a digit ('1' to '9', '0' for the tenth) names
// an item of the shown page, and an item that exists closes with the position of its
// code in the list.
Step PickListKey(int key, const std::string& list, int lastPage, int& page, int& result);

// A pick list opening in mode 11 (or 22): the first page shown, its last page counted,
// and mode 22 (the page with paging keys) when it has more than one.
void OpenPickList(const std::string& list, int& mode, int& page, int& lastPage);

// The keys coded RSNO, in slot order, take the items of page `page` of the list: action
// 2, the position of the item's code, the code as memo and the caption. Keys left over
// get no caption, no memo and action 0, so they neither show nor react.
void FillListPage(SoftKey* keys, int count, const std::string& list, int page);

}  // namespace promptmodes
