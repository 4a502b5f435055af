// What each prompt mode does with a key. Every handler returns whether the message
// area is redrawn afterwards.
#include <string>

#include "common/core/Globals.h"
#include "frontend/shell/LoginCore.h"
#include "common/screen/LoginText.h"

using namespace promptkey;

namespace {

bool IsDigitKey(int key) { return key >= '0' && key <= '9'; }
void DropLast(std::string& s) {
  if (!s.empty()) s.pop_back();
}

}  // namespace

void CLoginCore::Finish(int result) {
  result_code = result;
  Close();
}

// The end of a typing mode's key: the help key shows the mode's hint, and a message
// area left empty echoes what is typed.
bool CLoginCore::EchoTyped(int key) {
  if (key == kFill) message_text = message_fill;
  if (message_text.empty()) message_text = typed_text;
  return true;
}

// Mode 3: user number (5) and password (5), or a staff card.
bool CLoginCore::KeyLogin(int key) {
  if (key == kEsc || key == kEnter) {
    Close();
    return true;
  }
  if (key == kBack || key == kDelete) {
    DropLast(typed_text);
  } else if (key == kClear) {
    typed_text.clear();
  } else if (key == kFill) {
    message_text = message_fill;
  } else if (key > 32 && key < 256) {
    typed_text += static_cast<char>(key);
  }
  if (typed_text.size() >= 10) {
    std::string user = typed_text.substr(0, 5);
    std::string password = typed_text.substr(5, 5);
    user_no = user;
    login_pass = password;
    if (Login(user, password, false)) {
      Close();
      return true;
    }
    typed_text.clear();
    message_text = "用户名或密码错.";
  }
  if (message_text.empty()) {
    size_t shown = typed_text.size() < 5 ? typed_text.size() : 5;
    size_t stars = typed_text.size() - shown;
    message_text = typed_text.substr(0, shown) + std::string(stars > 5 ? 5 : stars, '*');
  }
  return true;
}

// Mode 4: number of guests.
bool CLoginCore::KeyGuests(int key) {
  bool enter = false;
  if (key == kEsc || key == kSlash) {
    guest_count = 0;
    Close();
    DropLast(typed_text);
    return true;
  }
  if (key == kDelete) {
    DropLast(typed_text);
    guest_count /= 10;
  } else if (key == kClear) {
    guest_count = 0;
    typed_text.clear();
  } else if (IsDigitKey(key)) {
    guest_count = guest_count * 10 + (key - '0');
    typed_text += static_cast<char>(key);
  } else if (key == kPlus || key == kPlusPad || key == kMinus || key == kMinusPad) {
    if (key == kPlus || key == kPlusPad) {
      ++guest_count;
    } else if (guest_count > 0) {
      --guest_count;
    }
    typed_text = std::to_string(guest_count);
    expect_len = static_cast<int>(typed_text.size()) + 1;
  } else if (key == kStar || key == kStarPad) {
    if (expect_len < 8) ++expect_len;
  } else if (key == kFill) {
    message_text = message_fill;
  } else if (key == kEnter) {
    enter = true;
  }
  if (!enter && static_cast<int>(typed_text.size()) >= expect_len) enter = true;
  if (enter) {
    if (guest_count > 0) {
      Close();
      return true;
    }
    typed_text.clear();
    guest_count = 0;
    message_text = "人数为０不能开单!";
  }
  if (message_text.empty()) message_text = typed_text;
  return true;
}

// Mode 5: a whole amount with a default (the input limit, in hundredths).
bool CLoginCore::KeyWholeAmount(int key) {
  if (IsDigitKey(key)) {
    if (static_cast<int>(typed_text.size()) < kMaxNumberDigits) {
      result_code = result_code * 10 + (key - '0');
      typed_text += static_cast<char>(key);
    }
  } else if (key == kBack || key == kDelete) {
    result_code /= 10;
    DropLast(typed_text);
  } else if (key == kClear) {
    result_code = 0;
    typed_text.clear();
  } else if (key == kEsc) {
    Finish(0);
    return true;
  } else if (key == kEnter) {
    if (typed_text.empty()) result_code = input_limit / 100;
    Close();
    return true;
  }
  return EchoTyped(key);
}

// Mode 9: a decimal amount, in hundredths.
bool CLoginCore::KeyAmount(int key) {
  if (promptmodes::AmountKey(key, typed_text, amount_result) == promptmodes::Step::kClosed) {
    Close();
    return true;
  }
  return EchoTyped(key);
}

// Mode 10: a whole number up to the input limit.
bool CLoginCore::KeyBounded(int key) {
  if (IsDigitKey(key)) {
    if (static_cast<int>(typed_text.size()) < kMaxNumberDigits) typed_text += static_cast<char>(key);
  } else if (key == kBack || key == kDelete || key == kClear) {
    typed_text.clear();
  } else if (key == kEsc) {
    Finish(0);
    return true;
  } else if (key == kEnter) {
    long long n = logintext::DigitValue(typed_text);
    if (n > input_limit) n = input_limit;
    result_code = static_cast<int>(n);
    if (result_code >= 0) {
      Close();
      return true;
    }
  } else if (key == kFill) {
    typed_text = std::to_string(static_cast<long long>(input_limit) + 1);
  }
  long long n = logintext::DigitValue(typed_text);
  if (n > input_limit) {
    message_text = message_fill;
    typed_text.clear();
    n = 0;
  }
  result_code = static_cast<int>(n);
  if (message_text.empty()) message_text = typed_text;
  return true;
}

// Modes 11 and 22: a pick list, ten items a page.
bool CLoginCore::KeyPickList(int key) {
  switch (promptmodes::PickListKey(key, message_fill, last_list_page, list_page, result_code)) {
    case promptmodes::Step::kClosed: Close(); break;
    case promptmodes::Step::kPaged:
      FillListPage();
      RepaintPage();
      break;
    default: break;
  }
  return false;
}

// Mode 12: a member card swipe; the digits come through the burst.
bool CLoginCore::KeyCardSwipe(int key) {
  if (key == kEnter || key == kEsc) {
    message_text.clear();
    Close();
    return true;
  }
  return false;
}

// Mode 14: a payment card number, typed or swiped.
bool CLoginCore::KeyCardNumber(int key) {
  if (IsDigitKey(key)) {
    if (static_cast<int>(typed_text.size()) < kMaxCardDigits) typed_text += static_cast<char>(key);
  } else if (key == kBack) {
    DropLast(typed_text);
  } else if (key == kDelete || key == kClear) {
    typed_text.clear();
  } else if (key == kEnter) {
    card_no = typed_text;
    Close();
    return true;
  } else if (key == kEsc) {
    card_no.clear();
    Close();
    return true;
  }
  return EchoTyped(key);
}

// Mode 16: digits up to the input limit (a bill or dish number); mode 19: a code of
// digits and capitals.
bool CLoginCore::KeyDigits(int key) {
  if (promptmodes::EntryKey(key, prompt_mode == 19, input_limit, typed_text, result_code) ==
      promptmodes::Step::kClosed) {
    Close();
    return true;
  }
  return EchoTyped(key);
}

// Modes 18 and 26: a numbered choice, codes 1 to 10.
bool CLoginCore::KeyChoice(int key) {
  if (key == kEnter || key == kEsc) {
    Finish(0);
  } else if (key >= 1 && key <= 10) {
    Finish(key);
  }
  return false;
}

// Mode 20: the station's areas, toggled one by one.
bool CLoginCore::KeyAreas(int key) {
  if (key == kEsc) {
    Close();
    return false;
  }
  if (!IsDigitKey(key)) return false;
  std::string code = clicked_code;
  clicked_code.clear();
  if (code.empty()) {
    // From the keyboard: the area key that sends this digit.
    for (int i = 0; i < key_count; ++i) {
      if (keys[i].code == "RSNO" && keys[i].action == 2 && keys[i].key == key) {
        code = keys[i].memo;
        break;
      }
    }
  }
  if (code.empty()) return false;
  area_list = AreaListToggle(area_list.Get(), code);
  RestyleAreas();
  RepaintPage();
  return false;
}

void CLoginCore::RestyleAreas() {
  std::string list = area_list.Get();
  bool all = list.find_first_not_of(' ') == std::string::npos;
  for (int i = 0; i < key_count; ++i) {
    SoftKey& k = keys[i];
    if (k.code != "RSNO") continue;
    bool chosen = k.key > 47 && (all || AreaListHas(list, k.memo));
    k.show = chosen ? 4 : 9;
    k.hide = chosen ? 9 : 4;
  }
}

// Mode 21: a report preview.
bool CLoginCore::KeyPreview(int key) {
  if (key == kEnter || key == kPoint) {
    Finish(1);
  } else if (key == kEsc) {
    Finish(0);
  }
  return true;
}

// Every other mode: a message or a confirmation.
bool CLoginCore::KeyPlain(int key) {
  if (key == kEnter) {
    Finish(1);
  } else if (key == kEsc) {
    Finish(0);
  }
  return true;
}
