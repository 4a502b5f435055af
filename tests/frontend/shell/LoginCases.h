/*
 * Gathers one table of prompt cases and the helpers that drive it. PromptCases builds the rows,
 * and SetUpPrompt copies a row's inputs into a CLoginCore before its page is loaded. A runner
 * replays the tokens SplitScript cuts from the row's script, then ExpectOutcome checks closed plus
 * only the outputs the row sets. ListOf and the two list constants build pick-list fill text of
 * "|code|name|" pairs, and DemoShowmsgBytes supplies the page table the rows are played on.
 */
#pragma once
// The prompt modes driven through the demo pages: what is set, what is clicked and
// typed, and what the caller reads afterwards. One table, run both against the prompt's
// logic and against the dialog on the headless screen.
//
// Script tokens, separated by blanks:
//   c:X    click the page's key that sends the character X (c:7, c:.)
//   c#N    click the page's key that sends key code N (c#13 Enter, c#27 Esc)
//   k:XYZ  keyboard keys, one per character (digits and capitals are their own codes)
//   k#N    the keyboard key with virtual-key code N
//   enter  Enter through the dialog; esc  Esc through the dialog
//   tick   one burst-timer tick; sec  one idle second
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/shell/LoginCore.h"
#include "tests/support/KuvTables.h"
#include "tests/support/TempDir.h"

// One prompt case: the inputs SetUpPrompt copies (mode, limit, message, kv, kept), the script to
// replay and the expected outcome. Rows use designated initialisers, which must follow this
// declaration order; any field a row leaves out keeps the default given here.
struct PromptCase {
  const char* name = "";
  int mode = 0;
  int limit = 0;
  const char* message = "";
  const char* kv = "";
  const char* script = "";
  bool closes = true;
  // Each optional is checked only when set. ExpectOutcome tests has_value, not the value, so a set
  // 0 or empty string is still compared; .result = 0 demands a zero code.
  std::optional<int> result{};
  std::optional<std::string> typed{};
  std::optional<int> amount{};
  std::optional<int> guests{};
  std::optional<std::string> card{};
  std::optional<std::string> message_after{};
  // Copied to kept_digits. With 4, a swiped "6222000011112222" leaves "2222"; with 0 the whole
  // number is kept.
  int kept = 0;
};

// The bytes of the demo showmsg table, built from data/work/showmsg.csv.
inline std::string DemoShowmsgBytes() { return DemoTableBytes("work/showmsg.csv"); }

// Cuts a script into blank-separated tokens. Runs of blanks and leading or trailing blanks yield
// no empty token, so "  c:1  c#13 " gives {"c:1", "c#13"}. A token can never hold a blank, so no
// script can click a key sending one with c:.
inline std::vector<std::string> SplitScript(const std::string& script) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < script.size()) {
    while (i < script.size() && script[i] == ' ') ++i;
    size_t s = i;
    while (i < script.size() && script[i] != ' ') ++i;
    // The length check drops the empty run left after a trailing blank.
    if (i > s) out.push_back(script.substr(s, i - s));
  }
  return out;
}

// Three items. Pick rows expect find("|0N|") + 1, the index of the chosen code within this fill
// text, so item 01 gives 1.
inline const std::string kList3 = "|01|宫保鸡丁|02|麻婆豆腐|03|清蒸鲈鱼|";
// Builds n items with two-digit codes 01 to n, each named by a fixed word followed by its code.
// ListOf(2) is "|01|" + word + "01|02|" + word + "02|", and n of 0 gives just "|".
inline std::string ListOf(int n) {
  std::string s = "|";
  for (int i = 1; i <= n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "%02d", i);
    s += std::string(code) + "|项目" + code + "|";
  }
  return s;
}
// Fifteen items, more than the ten a page holds, so a pick on it runs paged: codes 01 to 10 on the
// first page and 11 to 15 on the second.
inline const std::string kList15 = ListOf(15);

// Builds the rows afresh on each call and returns them by value. The c_str() pointers of the
// inline list constants stay valid for the whole run.
inline std::vector<PromptCase> PromptCases() {
  std::vector<PromptCase> c;
  auto add = [&](PromptCase p) { c.push_back(p); };
  // Fill text pairs a key code with a value between bars, and the page's key of that code shows
  // its caption with the value appended.
  const char* roomFill = "|ROOM|:101|RMNM|:牡丹厅|STIN|:02|STNM|:收银台|URNM|:张三|STEL|:订餐|";
  add({.name = "holder_enter", .mode = 1, .limit = 0, .message = "", .kv = roomFill, .script = "c#13", .closes = true, .result = 1});
  add({.name = "holder_esc", .mode = 1, .limit = 0, .message = "", .kv = roomFill, .script = "c#27", .closes = true, .result = 0});
  add({.name = "holder_keyboard_enter", .mode = 1, .limit = 0, .message = "", .kv = roomFill, .script = "enter", .closes = true, .result = 1});
  // Nine keys: the log-in is tried only at the tenth, so the page stays open with all nine kept.
  add({.name = "login_keys_unaccepted", .mode = 3, .limit = 0, .message = "", .kv = "输入用名和密码.", .script = "k:00001 k:1234", .closes = false, .typed = "000011234"});
  add({.name = "login_enter_closes", .mode = 3, .limit = 0, .message = "", .kv = "输入用名和密码.", .script = "c:1 c:2 c#13", .closes = true, .result = 0, .typed = "12"});
  add({.name = "guests_single_digit", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:4", .closes = true, .guests = 4});
  // Zero guests is refused. The page stays open, the entry empties and the message names the
  // refusal.
  add({.name = "guests_zero_refused", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:0", .closes = false, .typed = "", .guests = 0, .message_after = "人数为０不能开单!"});
  // '*' lets a second digit follow, so the count is 12 instead of closing at the first digit.
  add({.name = "guests_star_two_digits", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:* c:1 c:2", .closes = true, .guests = 12});
  // Keypad keys by virtual-key code: 106 is its '*', and 97 and 98 are its 1 and 2.
  add({.name = "guests_keypad_star", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "k#106 k#97 k#98", .closes = true, .guests = 12});
  add({.name = "guests_plus_then_enter", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:+ c:+ c#13", .closes = true, .guests = 2});
  // The count never drops below zero, so - + - - ends at 0. Enter on 0 is then refused like a
  // typed zero.
  add({.name = "guests_minus_floor", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:- c:+ c:- c:- c#13", .closes = false, .typed = "", .guests = 0});
  // Leaving drops any count typed, so guests stays 0.
  add({.name = "guests_esc", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:* c:3 c#27", .closes = true, .guests = 0});
  add({.name = "guests_slash", .mode = 4, .limit = 0, .message = "", .kv = "输入客人数.", .script = "c:* c:3 k#111", .closes = true, .guests = 0});
  // Enter with nothing typed takes the whole part of the value shown in kv: "  123.45" gives 123.
  add({.name = "whole_default", .mode = 5, .limit = 12345, .message = "", .kv = "  123.45", .script = "c#13", .closes = true, .result = 123});
  // 8, 0 and 5 are typed, then Backspace removes one digit, leaving "80".
  add({.name = "whole_typed", .mode = 5, .limit = 12345, .message = "", .kv = "  123.45", .script = "c:8 c:0 c:5 c#8 c#13", .closes = true, .result = 80, .typed = "80"});
  // Key 10 clears the entry, so the 9 is lost and only the 7 counts.
  add({.name = "whole_clear", .mode = 5, .limit = 500, .message = "", .kv = "    5.00", .script = "c:9 c#10 c:7 c#13", .closes = true, .result = 7});
  add({.name = "whole_esc", .mode = 5, .limit = 500, .message = "", .kv = "    5.00", .script = "c:9 c#27", .closes = true, .result = 0});
  // Eleven nines are cut to nine digits, 999999999.
  add({.name = "whole_capped", .mode = 5, .limit = 0, .message = "", .kv = "", .script = "k:99999999999 c#13", .closes = true, .result = 999999999, .typed = "999999999"});
  // Amounts come back in hundredths, so 12.5 becomes 1250.
  add({.name = "amount_12_5", .mode = 9, .limit = 0, .message = "输入价格:", .kv = "", .script = "c:1 c:2 c:. c:5 c#13", .closes = true, .amount = 1250});
  // Virtual key 190 maps to '.', so 19.99 gives 1999.
  add({.name = "amount_19_99", .mode = 9, .limit = 0, .message = "输入价格:", .kv = "", .script = "k:19 k#190 k:99 enter", .closes = true, .amount = 1999});
  add({.name = "amount_0_57", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "c:0 c:. c:5 c:7 c#13", .closes = true, .amount = 57});
  // Only two decimals are kept: 2.019 gives 201.
  add({.name = "amount_third_decimal_ignored", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "c:2 c:. c:0 c:1 c:9 c#13", .closes = true, .amount = 201});
  // A second point is ignored, so 3..5 reads as 3.5, which is 350.
  add({.name = "amount_second_point_ignored", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "c:3 c:. c:. c:5 c#13", .closes = true, .amount = 350});
  add({.name = "amount_keypad_point", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "k#97 k#110 k#101 enter", .closes = true, .amount = 150});
  // Nine digits are cut to seven whole digits, 1234567, then scaled to 123456700.
  add({.name = "amount_capped", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "k:123456789 c#13", .closes = true, .amount = 123456700});
  add({.name = "amount_empty", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "c#13", .closes = true, .amount = 0});
  // Backspace here empties the entry rather than removing one digit, so 44 becomes nothing and 7
  // then gives 700.
  add({.name = "amount_back_empties", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "c:4 c:4 c#8 c:7 c#13", .closes = true, .amount = 700});
  // Esc gives -1, which keeps it apart from the 0 of an empty entry.
  add({.name = "amount_esc", .mode = 9, .limit = 0, .message = "", .kv = "", .script = "c:4 c#27", .closes = true, .amount = -1});
  // 25 exceeds the limit of 20. The page stays open, the entry empties and the message shows the
  // maximum.
  add({.name = "bounded_over_limit", .mode = 10, .limit = 20, .message = "", .kv = "最大值为20!", .script = "c:2 c:5", .closes = false, .result = 0, .typed = "", .message_after = "最大值为20!"});
  add({.name = "bounded_enter", .mode = 10, .limit = 20, .message = "", .kv = "最大值为20!", .script = "c:1 c:5 c#13", .closes = true, .result = 15});
  // Key 28 leaves the page open with the maximum as its message.
  add({.name = "bounded_hint_shows_max", .mode = 10, .limit = 3, .message = "", .kv = "最大值为3!", .script = "c#28", .closes = false, .result = 0, .typed = "", .message_after = "最大值为3!"});
  add({.name = "bounded_esc", .mode = 10, .limit = 20, .message = "", .kv = "最大值为20!", .script = "c:9 c#27", .closes = true, .result = 0});
  // Clicking the key that sends '2' picks item 02.
  add({.name = "pick_click_second", .mode = 11, .limit = 0, .message = "选择原因", .kv = kList3.c_str(), .script = "c:2", .closes = true, .result = static_cast<int>(kList3.find("|02|") + 1)});
  add({.name = "pick_digit_third", .mode = 11, .limit = 0, .message = "选择原因", .kv = kList3.c_str(), .script = "k:3", .closes = true, .result = static_cast<int>(kList3.find("|03|") + 1)});
  // There are only three items, so 5 names nothing and the page stays open.
  add({.name = "pick_digit_names_nothing", .mode = 11, .limit = 0, .message = "", .kv = kList3.c_str(), .script = "k:5", .closes = false, .result = 0});
  add({.name = "pick_esc", .mode = 11, .limit = 0, .message = "", .kv = kList3.c_str(), .script = "c#27", .closes = true, .result = -1});
  // Six idle seconds, one more than the five the prompt test's idle hook returns, close the list
  // as a cancel.
  add({.name = "pick_idle_timeout", .mode = 11, .limit = 0, .message = "", .kv = kList3.c_str(), .script = "sec sec sec sec sec sec", .closes = true, .result = -1});
  // Key 34 turns to the second page, whose second key is item 12.
  add({.name = "pages_next_item", .mode = 11, .limit = 0, .message = "", .kv = kList15.c_str(), .script = "c#34 c:2", .closes = true, .result = static_cast<int>(kList15.find("|12|") + 1)});
  // Two page turns on a two-page list wrap back to the first page, where 1 picks item 01.
  add({.name = "pages_wrap", .mode = 11, .limit = 0, .message = "", .kv = kList15.c_str(), .script = "c#34 c#34 c:1", .closes = true, .result = 1});
  // Key 33 turns back from the first page to the last, where 5 picks item 15.
  add({.name = "pages_back_wraps", .mode = 11, .limit = 0, .message = "", .kv = kList15.c_str(), .script = "c#33 k:5", .closes = true, .result = static_cast<int>(kList15.find("|15|") + 1)});
  // On the second page, 0 and 6 name no item.
  add({.name = "pages_zero_names_nothing", .mode = 11, .limit = 0, .message = "", .kv = kList15.c_str(), .script = "c#34 k:0 k:6", .closes = false, .result = 0});
  // Mode 22 set by the caller behaves like the paged mode that mode 11 turns into.
  add({.name = "pages_asked_directly", .mode = 22, .limit = 0, .message = "", .kv = kList15.c_str(), .script = "c#34 c:2", .closes = true, .result = static_cast<int>(kList15.find("|12|") + 1)});
  add({.name = "pages_esc", .mode = 11, .limit = 0, .message = "", .kv = kList15.c_str(), .script = "c#34 c#27", .closes = true, .result = -1});
  // Enter with no swipe gives 0 and empties the message.
  add({.name = "card_swipe_enter", .mode = 12, .limit = 0, .message = "请刷会员卡!", .kv = "请刷会员卡!", .script = "c#13", .closes = true, .result = 0, .message_after = ""});
  // A reader burst is virtual key 186, the digits, then Shift and 191. The card number is left as
  // the message.
  add({.name = "card_swipe_burst", .mode = 12, .limit = 0, .message = "请刷会员卡!", .kv = "请刷会员卡!", .script = "k#186 k:8800123 k#16 k#191 enter", .closes = true, .result = 0, .message_after = "8800123"});
  add({.name = "member_enter", .mode = 13, .limit = 0, .message = "", .kv = "|MENO|会员号|M001|MEMT|类别|金卡|", .script = "c#13", .closes = true, .result = 1});
  // Backspace here removes one digit: 622 becomes 62, then 5 gives 625.
  add({.name = "card_number_typed", .mode = 14, .limit = 0, .message = "刷卡", .kv = "", .script = "c:6 c:2 c:2 c#8 c:5 c#13", .closes = true, .typed = "625", .card = "625"});
  // With kept at 4, only the last four digits of the swiped number remain. The final Enter
  // confirms.
  add({.name = "card_number_swiped", .mode = 14, .limit = 0, .message = "刷卡", .kv = "", .script = "k#186 k:6222000011112222 k#16 k#191 enter c#13", .closes = true, .typed = "2222", .card = "2222", .kept = 4});
  add({.name = "card_number_swiped_without_length", .mode = 14, .limit = 0, .message = "刷卡", .kv = "", .script = "k#186 k:6222000011112222 k#16 k#191 enter c#13", .closes = true, .card = "6222000011112222", .kept = 0});
  // Thirty-two digits are cut to thirty.
  add({.name = "card_number_typed_capped", .mode = 14, .limit = 0, .message = "", .kv = "", .script = "k:1234567890 k:1234567890 k:1234567890 k:99 c#13", .closes = true, .card = "123456789012345678901234567890"});
  add({.name = "card_number_esc", .mode = 14, .limit = 0, .message = "", .kv = "", .script = "c:6 c#27", .closes = true, .card = ""});
  add({.name = "printer_retry", .mode = 15, .limit = 1, .message = "印机错误!", .kv = "|PCOM|端口:COM1|", .script = "c#13", .closes = true, .result = 1});
  add({.name = "printer_give_up", .mode = 15, .limit = 1, .message = "印机错误!", .kv = "|PCOM|端口:COM1|", .script = "c#27", .closes = true, .result = 0});
  // The sixth digit is dropped at the limit of 5.
  add({.name = "digits_limit", .mode = 16, .limit = 5, .message = "帐单编号", .kv = "", .script = "k:123456 c#13", .closes = true, .result = 0, .typed = "12345"});
  // The keyboard's Backspace is ignored here, while the page's key 127 clears the whole entry.
  add({.name = "digits_backspace_ignored", .mode = 16, .limit = 4, .message = "食品编号", .kv = "", .script = "c:1 c:2 k#8 c#13", .closes = true, .result = 0, .typed = "12"});
  add({.name = "digits_delete_clears", .mode = 16, .limit = 4, .message = "食品编号", .kv = "", .script = "c:1 c:2 c#127 c:3 c#13", .closes = true, .result = 0, .typed = "3"});
  // Esc keeps what was typed but gives 1 instead of 0.
  add({.name = "digits_esc", .mode = 16, .limit = 4, .message = "食品编号", .kv = "", .script = "c:1 c#27", .closes = true, .result = 1, .typed = "1"});
  add({.name = "pause_confirm", .mode = 17, .limit = 0, .message = "", .kv = "|FDNO|:1001|FDNM|:宫保鸡丁|STOP|暂停供应|FDST|:食品在热售!|", .script = "c#13", .closes = true, .result = 1});
  // Kitchen calls close with the code of the key sent, here 5.
  add({.name = "kitchen_call_rush", .mode = 18, .limit = 0, .message = "", .kv = "", .script = "c#5", .closes = true, .result = 5});
  add({.name = "kitchen_call_backspace", .mode = 18, .limit = 0, .message = "", .kv = "", .script = "k#8", .closes = true, .result = 8});
  add({.name = "kitchen_call_keyboard_digit", .mode = 18, .limit = 0, .message = "", .kv = "", .script = "k:3", .closes = true, .result = 3});
  // 7 and 0 have no key on this page, so nothing closes.
  add({.name = "kitchen_call_digit_off_page", .mode = 18, .limit = 0, .message = "", .kv = "", .script = "k:7 k:0", .closes = false, .result = 0});
  add({.name = "kitchen_call_esc", .mode = 18, .limit = 0, .message = "", .kv = "", .script = "c#27", .closes = true, .result = 0});
  // Codes are padded with blanks up to the limit, so A1 becomes "A1  ".
  add({.name = "code_padded", .mode = 19, .limit = 4, .message = "房台编号", .kv = "", .script = "k:A c:1 c#13", .closes = true, .result = 0, .typed = "A1  "});
  // Keys past the limit of 4 are dropped, leaving B123.
  add({.name = "code_limit", .mode = 19, .limit = 4, .message = "房间编号", .kv = "", .script = "k:B12345 c#13", .closes = true, .result = 0, .typed = "B123"});
  add({.name = "code_by_letter_keys", .mode = 19, .limit = 4, .message = "房间编号", .kv = "", .script = "c:A c:0 c:1 c#13", .closes = true, .result = 0, .typed = "A01 "});
  // A code shorter than its limit by more than fourteen takes fourteen blanks, never a
  // byte that is no character.
  add({.name = "code_padded_fourteen_at_most", .mode = 19, .limit = 20, .message = "房台编号", .kv = "", .script = "k:A1 c#13", .closes = true, .result = 0, .typed = "A1              "});
  add({.name = "code_esc", .mode = 19, .limit = 4, .message = "房台编号", .kv = "", .script = "c:1 c#27", .closes = true, .result = 1});
  // Virtual key 114 maps to '.', which confirms the preview with 1.
  add({.name = "preview_point", .mode = 21, .limit = 0, .message = "", .kv = "|CASH|现金:100.00|CASH|信用卡:20.00|", .script = "k#114", .closes = true, .result = 1});
  add({.name = "preview_esc", .mode = 21, .limit = 0, .message = "", .kv = "|CASH|现金:100.00|", .script = "c#27", .closes = true, .result = 0});
  add({.name = "confirm_yes", .mode = 24, .limit = 0, .message = "", .kv = "|ISOK|是|ISNO|否|MSGI|清机提示|MES1| |MES2|是否现在清机? |", .script = "c#13", .closes = true, .result = 1});
  add({.name = "confirm_no", .mode = 24, .limit = 0, .message = "", .kv = "|ISOK|是|ISNO|否|MSGI|清机提示|MES1| |MES2|是否现在清机? |", .script = "c#27", .closes = true, .result = 0});
  add({.name = "reprint_yes", .mode = 25, .limit = 0, .message = "", .kv = "|BAMT|帐单金额:123.40|", .script = "enter", .closes = true, .result = 1});
  // Memo keys close with their code. The keyboard's 0 gives 10, keypad 8 gives 8, and Enter gives
  // 0.
  add({.name = "kitchen_memo_omit_all", .mode = 26, .limit = 0, .message = "", .kv = "", .script = "c#8", .closes = true, .result = 8});
  add({.name = "kitchen_memo_keyboard_zero", .mode = 26, .limit = 0, .message = "", .kv = "", .script = "k:0", .closes = true, .result = 10});
  add({.name = "kitchen_memo_keypad_digit", .mode = 26, .limit = 0, .message = "", .kv = "", .script = "k#104", .closes = true, .result = 8});
  add({.name = "kitchen_memo_enter", .mode = 26, .limit = 0, .message = "", .kv = "", .script = "enter", .closes = true, .result = 0});
  // A message closes with 1 on Enter and 0 on Esc, and any other key leaves it open.
  add({.name = "message_enter", .mode = 91, .limit = 0, .message = "打开文件失败!", .kv = "", .script = "c#13", .closes = true, .result = 1});
  add({.name = "message_esc_keyboard", .mode = 91, .limit = 0, .message = "打开文件失败!", .kv = "", .script = "esc", .closes = true, .result = 0});
  add({.name = "message_other_key_stays", .mode = 91, .limit = 0, .message = "打开文件失败!", .kv = "", .script = "k:5", .closes = false, .result = 0});
  return c;
}

// The inputs the case sets before its prompt runs.
inline void SetUpPrompt(CLoginCore& p, const PromptCase& c) {
  // Called before the page is loaded, because loading reads these. A long pick list changes
  // prompt_mode, and the message moves into the user area.
  p.prompt_mode = c.mode;
  p.input_limit = c.limit;
  p.message_text = c.message;
  p.message_fill = c.kv;
  p.kept_digits = c.kept;
}

// What the caller reads afterwards, each part the case names.
inline void ExpectOutcome(const CLoginCore& p, const PromptCase& c) {
  // closed is always compared; the other outputs only where the row sets them.
  EXPECT_EQ(p.closed, c.closes);
  if (c.result) {
    EXPECT_EQ(p.result_code, *c.result);
  }
  if (c.typed) {
    EXPECT_EQ(p.typed_text, *c.typed);
  }
  if (c.amount) {
    EXPECT_EQ(p.amount_result, *c.amount);
  }
  if (c.guests) {
    EXPECT_EQ(p.guest_count, *c.guests);
  }
  if (c.card) {
    EXPECT_EQ(p.card_no, *c.card);
  }
  // message_text as left by the script, such as the swiped card number or a refusal text.
  if (c.message_after) {
    EXPECT_EQ(p.message_text, *c.message_after);
  }
}
