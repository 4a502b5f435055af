/*
 * A modal keypad prompt that serves several modes chosen by prompt_mode: staff login, amount,
 * number, pick list, digit or letter entry, and plain messages closed by Enter or Esc.
 * OnInitDialog loads fonts and skins, then LoadPage builds the key page from showmsg for that
 * mode, and a one-second timer starts. Keyboard keys, clicked keys, Esc, the help request and idle
 * timeouts all reach HandleKey, which sends each key to the handler for the mode. Handlers edit
 * entry, set message and result, and call Close, which ends the dialog once. A card swipe caught
 * by capture_ counts only in login mode 3.
 */
#include "backoffice/shell/Login.h"

#include "backoffice/shell/State.h"
#include "common/screen/CardCapture.h"
#include "common/screen/LoginText.h"
#include "common/screen/PromptModes.h"
#include "common/screen/PromptPaint.h"
#include "storage/MemDbf.h"

namespace bex {

namespace {

constexpr UINT kSkinIds[CLogin::kSkinSlots] = {130, 132, 132, 140, 165, 136, 182, 140, 161, 140};
using namespace promptkey;
// Length of the user number and of the password: a 10-character entry splits into 5 and 5.
constexpr size_t kLoginPart = 5;
const char* const kLoginRefused = "用户输入错请重来.";

bool IsDigit(int key) { return key >= '0' && key <= '9'; }
// Trims blanks at both ends; a string of blanks only gives an empty string.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

CLogin::CLogin(CWnd* parent) : CBitmapDialog(IDD, parent, nullptr, 0, 0, nullptr) {
  // A pop-up panel centred on the screen, without a frame.
  RegisterDialogTemplate(IDD, kWidth, kHeight, true);
}

CLogin::~CLogin() = default;

BOOL CLogin::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  font16_.CreateFont(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  font24_.CreateFont(24, 12, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  for (int slot = 0; slot < kSkinSlots; ++slot) skins_.Load(slot, kSkinIds[slot]);
  // A Shift pressed by hand before the prompt opened is no part of what is typed here.
  EndLoneCapture();
  LoadPage();
  SetTimer(kTimer, 1000);
  return TRUE;
}

void CLogin::LoadPage() {
  promptmodes::OpenPickList(message_fill, prompt_mode, list_page, last_list_page);
  CMemDbf cursor;
  cursor.Attach(&state().images.showmsg);
  LoadSoftKeyPage(cursor, prompt_mode, state().lang_no != 0, keys, kKeys);
  // -1 means no such area; RedrawMessage then writes on key 0.
  mess_index = user_index = -1;
  if (prompt_mode == 11 || prompt_mode == 22) {
    FillListPage();
  } else {
    for (SoftKey& k : keys) {
      if (k.code.empty()) continue;
      if (auto value = logintext::ValueAfter(message_fill, k.code)) k.caption += *value;
    }
    NoteNamedAreas();
  }
  work_index = 0;
  entry.clear();
  result = 0;
  idle_seconds = 0;
  closed_ = false;
}

// When several keys carry the same code, the last one wins; the USER key takes any pending message
// as its caption and clears it.
void CLogin::NoteNamedAreas() {
  for (int i = 0; i < kKeys; ++i) {
    const std::string code = Trimmed(keys[i].code);
    if (code == "MESS") mess_index = i;
    if (code == "USER") {
      user_index = i;
      if (!message.empty()) {
        keys[i].caption = message;
        message.clear();
      }
    }
  }
}

void CLogin::FillListPage() {
  promptmodes::FillListPage(keys, kKeys, message_fill, list_page);
  NoteNamedAreas();
}

void CLogin::Close() {
  // Runs once: closed_ also stops later keys and timer ticks.
  if (closed_) return;
  closed_ = true;
  if (IsWindow()) {
    KillTimer(kTimer);
    EndDialog(IDOK);
  }
}

void CLogin::HandleKey(int key, bool fromKeyboard) {
  if (closed_) return;
  idle_seconds = 0;
  // Each key clears the message, so the handler builds it again before the redraw.
  message.clear();
  if (fromKeyboard) key = logintext::MapKeyboardKey(key);
  // The pages' back key and the keyboard's backspace are the delete key.
  if (key == kBack) key = kDelete;
  bool redraw = true;
  switch (prompt_mode) {
    case 3: redraw = KeyLogin(key); break;
    case 9: redraw = KeyAmount(key); break;
    case 10: redraw = KeyNumber(key); break;
    case 11:
    case 22: redraw = KeyPickList(key); break;
    case 16: redraw = KeyDigits(key, false); break;
    case 19: redraw = KeyDigits(key, true); break;
    default:
      // Other modes close only on Enter (result 1) or Esc (result 0); any other key only redraws.
      if (key == kEnter) {
        result = 1;
        Close();
      } else if (key == kEsc) {
        result = 0;
        Close();
      }
  }
  if (redraw) RedrawMessage();
}

bool CLogin::KeyLogin(int key) {
  if (key == kEnter || key == kEsc) {
    // Both end the prompt without a login: Enter gives result 0 and Esc gives -1.
    result = key == kEnter ? 0 : -1;
    Close();
    return false;
  }
  if (key == kClear) entry.clear();
  else if (key == kFill) message = message_fill;
  else if (key == kDelete) {
    if (!entry.empty()) entry.pop_back();
  } else if (key >= 32) {
    entry += static_cast<char>(key);
  }
  // At 10 characters the entry splits into user number and password, which are stored in the
  // operator before StaffLogin; a return of 0 closes, and anything else restarts the entry with
  // the refusal shown.
  if (entry.size() == 2 * kLoginPart) {
    Operator& oper = state().oper;
    oper.user_no = entry.substr(0, kLoginPart);
    oper.password = entry.substr(kLoginPart, kLoginPart);
    entry.clear();
    if (proc.StaffLogin(oper.user_no, oper.password, false) == 0) {
      Close();
      return false;
    }
    message = kLoginRefused;
  }
  // The user number as typed, the password as stars.
  if (message.empty()) message = entry.substr(0, kLoginPart) + std::string(entry.size() > kLoginPart ? entry.size() - kLoginPart : 0, '*');
  return true;
}

bool CLogin::KeyAmount(int key) {
  if (promptmodes::AmountKey(key, entry, amount) == promptmodes::Step::kClosed) Close();
  message = entry;
  return true;
}

bool CLogin::KeyNumber(int key) {
  if (key == kClear || key == kDelete) {
    entry.clear();
  } else if (key == kEnter) {
    result = static_cast<int>(logintext::DigitValue(entry));
    Close();
  } else if (key == kEsc) {
    // Esc gives -1 when limit is negative, else 0.
    result = limit < 0 ? -1 : 0;
    Close();
    return false;
  } else if (IsDigit(key) && static_cast<int>(entry.size()) < logintext::kMaxNumberDigits) {
    entry += static_cast<char>(key);
  }
  result = static_cast<int>(logintext::DigitValue(entry));
  message = entry;
  // A value above a positive limit clears the entry: with limit 50, typing 5 and then 1 gives 51
  // and shows message_fill.
  if (limit >= 1 && result > limit) {
    entry.clear();
    message = message_fill;
  }
  return true;
}

bool CLogin::KeyPickList(int key) {
  switch (promptmodes::PickListKey(key, message_fill, last_list_page, list_page, result)) {
    case promptmodes::Step::kClosed:
      Close();
      return true;
    // A new list page refills the keys and repaints all of them, so no message redraw follows.
    case promptmodes::Step::kPaged:
      FillListPage();
      DrawPage();
      return false;
    default: return false;
  }
}

bool CLogin::KeyDigits(int key, bool letters) {
  if (promptmodes::EntryKey(key, letters, limit, entry, result) == promptmodes::Step::kClosed) Close();
  // A letter at a digits-only prompt is refused aloud, not dropped unseen.
  if (!letters && key >= 'A' && key <= 'Z') refused_key = true;
  // With masked set, one star stands for each typed character.
  message = masked ? std::string(entry.size(), '*') : entry;
  return true;
}

void CLogin::ReplayKeys(const std::string& keys) {
  // Each character goes in as a keyboard key, so it passes through MapKeyboardKey.
  for (char c : keys) HandleKey(static_cast<unsigned char>(c), true);
}

void CLogin::OnKeyDown(UINT nChar, UINT, UINT) {
  if (capture_.Key(nChar)) return;
  HandleKey(static_cast<int>(nChar), true);
}

void CLogin::OnOK() {
  std::string keys;
  const CaptureWatch::Ended ended = capture_.Enter(&keys);
  if (ended == CaptureWatch::Ended::kSwipe) {
    // A card swipe: only the login takes it.
    if (prompt_mode != 3) return;
    const std::string card = CardCapture::CardNumber(keys);
    if (card.empty()) return;
    idle_seconds = 0;
    // A card number logs in with an empty password and the flag set to true; a refusal leaves the
    // prompt open.
    if (proc.StaffLogin(card, "", true) == 0) {
      Close();
      return;
    }
    message = kLoginRefused;
    RedrawMessage();
    return;
  }
  // One start was a Shift pressed by hand: its keys count as typed.
  if (ended == CaptureWatch::Ended::kLone) ReplayKeys(keys);
  HandleKey(kEnter, false);
}

void CLogin::OnCancel() { HandleKey(kEsc, false); }

BOOL CLogin::OnHelpInfo(HELPINFO*) {
  HandleKey(kFill, false);
  return TRUE;
}

void CLogin::OnTimer(UINT_PTR id) {
  if (id != kTimer || closed_) return;
  // A one-start capture quiet for a whole tick ends: its keys count as typed.
  if (auto keys = capture_.Tick()) ReplayKeys(*keys);
  // The timer ticks once a second, so this is the idle limit in seconds; after it the timer stops.
  if (++idle_seconds <= kKeypadIdleLimit) return;
  if (IsWindow()) KillTimer(kTimer);
  // Nobody there: the login opens afresh and a message is taken as read; every
  // question and entry is left unanswered, as with Esc.
  if (prompt_mode == 3 || prompt_mode == 91) OnOK();
  else HandleKey(kEsc, false);
}

void CLogin::OnLButtonDown(UINT, CPoint point) {
  idle_seconds = 0;
  work_index = 0;
  // Only keys whose action is 2 or more can be pressed; work_index keeps the key + 1, with 0
  // meaning none.
  const int i = SoftKeyAt(keys, kKeys, point, [](const SoftKey& k) { return k.action >= 2; });
  if (i < 0) return;
  if (IsWindow()) {
    CClientDC dc(this);
    promptpaint::Pressed(&dc, skins_, keys[i], &font24_);
  }
  work_index = i + 1;
}

void CLogin::OnLButtonUp(UINT, CPoint point) {
  idle_seconds = 0;
  if (work_index < 1) return;
  const SoftKey k = keys[work_index - 1];
  work_index = 0;
  if (IsWindow()) {
    CClientDC dc(this);
    PaintKey(&dc, k);
  }
  // The key acts only when the release lands inside the key that was pressed.
  if (!k.Contains(point)) return;
  // Action 2 feeds the key's code to HandleKey, noting its memo in clicked_code; other pressable
  // keys close the prompt only when their level is nonzero, with -1 for pick lists and the Esc
  // result for numbers.
  if (k.action == 2) {
    clicked_code = k.memo;
    HandleKey(k.key, false);
  } else if (k.level != 0) {
    if (prompt_mode == 11 || prompt_mode == 22) result = -1;
    else if (prompt_mode == 10) result = limit < 0 ? -1 : 0;
    Close();
  }
}

void CLogin::OnPaint() {
  CPaintDC dc(this);
  PaintPage(&dc);
}

void CLogin::DrawPage() {
  if (!IsWindow()) return;
  CClientDC dc(this);
  PaintPage(&dc);
}

void CLogin::PaintKey(CDC* dc, const SoftKey& k) { promptpaint::Key(dc, skins_, k, &font16_, &font24_); }

// Keys are drawn when action plus level is at least 1; the message is drawn over the MESS area
// when there is one.
void CLogin::PaintPage(CDC* dc) {
  for (const SoftKey& k : keys)
    if (k.action + k.level >= 1) PaintKey(dc, k);
  if (!message.empty() && mess_index >= 0) promptpaint::Message(dc, skins_, keys[mess_index], message, &font24_);
}

void CLogin::RedrawMessage() {
  ++redraws;
  if (!IsWindow()) return;
  CClientDC dc(this);
  promptpaint::MessageLine(&dc, skins_, keys[mess_index >= 0 ? mess_index : 0], message, &font24_);
}

}  // namespace bex
