/*
 * Runs a prompt's page and input apart from the window. LoadPage picks the mode's page, loads its
 * soft keys, fills them from message_fill and resets the input state. Keyboard keys pass through
 * the card capture first. A burst that yields card digits logs in, closes or sets the number,
 * depending on the mode; other captured keys are replayed one by one through HandleKey. HandleKey
 * sends each key to its mode's handler and redraws the message area unless the prompt closed.
 * Mouse presses act only when released inside the pressed key, and every input entry point returns
 * at once once closed is set.
 */
#include "frontend/shell/LoginCore.h"

#include "common/core/CodeList.h"

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/screen/LoginText.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

using namespace promptkey;

// Each hook reads its global when it is called, not when the hooks are built, so later changes to
// escatime, lang_flag or the logged-in flag are seen.
PromptHooks DefaultPromptHooks() {
  return PromptHooks{
      [] { return escatime.load(); },
      [] { return lang_flag.load() != 0; },
      [](CProc& p, const std::string& u, const std::string& pw, bool card) { return p.StaffLogin(u, pw, card); },
      [](CProc& p, const std::string& u, const std::string& pw, bool card) { return p.WorkerLogin(u, pw, card); },
      [] { return oper.logged_in.load() != 0; },
  };
}

PromptHooks& prompt_hooks() {
  // Built once on first use; a test that overwrites members of this object changes what every
  // later caller gets.
  static PromptHooks hooks = DefaultPromptHooks();
  return hooks;
}

CLoginCore::CLoginCore() = default;
CLoginCore::~CLoginCore() = default;

namespace {

// The key codes mode 13 fills from message_fill; a key with any other code keeps its loaded
// caption.
const char* const kMemberKeys[] = {"MENO", "MEMT", "MSTU", "MCUR", "MDIS", "MAMT",
                                   "MSUM", "MOUT", "MTEL", "MEMO", "MMOK", "MDAT"};

bool IsCode(const SoftKey& k, const char* code) { return k.code == code; }

// A key of the area or preview lists with no pair left: no caption, no code, no action.
void MakeInert(SoftKey& k) {
  k.caption.clear();
  // Key 0 means no keyboard digit sends it, and action 0 is below the action >= 2 that ButtonDown
  // and KeyboardKey need, so the key can no longer be hit.
  k.key = 0;
  k.action = 0;
}

}  // namespace

void CLoginCore::LoadPage(CMemDbf& cursor) {
  // OpenPickList can change prompt_mode, so it must run before the page of that mode is loaded.
  promptmodes::OpenPickList(message_fill, prompt_mode, list_page, last_list_page);
  key_count = LoadSoftKeyPage(cursor, prompt_mode, prompt_hooks().second_language(), keys, kKeys);
  FillFromMessage();
  pressed = kNone;
  typed_text.clear();
  result_code = 0;
  burst_ticks = 0;
  idle_seconds = 0;
  capture.Reset();
  closed = false;
  // With expect_len 1, the first digit typed in mode 4 completes the entry: typing '3' makes
  // typed_text "3", whose length 1 reaches expect_len, so the prompt closes with guest_count 3
  // unless Star raised the length first.
  if (prompt_mode == 4) {
    expect_len = 1;
    guest_count = 0;
  }
}

// The first key with each code wins. A message_text shown in the USER area is cleared, so it is
// not echoed again as the message. This runs again after a list page is filled, because the fill
// rewrites the keys.
void CLoginCore::NoteNamedAreas() {
  mess_index = kNone;
  user_index = kNone;
  for (int i = 0; i < key_count; ++i) {
    if (mess_index == kNone && IsCode(keys[i], "MESS")) mess_index = i;
    if (user_index == kNone && IsCode(keys[i], "USER")) user_index = i;
  }
  if (user_index != kNone && !message_text.empty()) {
    keys[user_index].caption = message_text;
    message_text.clear();
  }
}

void CLoginCore::FillFromMessage() {
  NoteNamedAreas();
  const std::string& kv = message_fill;
  switch (prompt_mode) {
    case 11:
    case 22:
      FillListPage();
      return;
    case 20:
    case 21: {
      // Pairs from message_fill are taken in key order, one per matching key; once the pairs run
      // out, each remaining key of that code is made inert.
      const char* code = prompt_mode == 20 ? "RSNO" : "CASH";
      logintext::PairWalker walk(kv);
      std::string area = fieldtext::Trim(area_list.Get());
      for (int i = 0; i < key_count; ++i) {
        SoftKey& k = keys[i];
        if (!IsCode(k, code)) continue;
        std::string first, second;
        size_t at = 0;
        if (!walk.Next(&first, &second, &at)) {
          MakeInert(k);
          continue;
        }
        k.list_pos = static_cast<int>(at);
        k.memo = first;
        k.caption = second;
        if (prompt_mode == 21) {
          k.key = 2;
        } else if (area.empty() || AreaListHas(area, first)) {
          k.show = 4;
          k.hide = 9;
        } else {
          k.show = 9;
          k.hide = 4;
        }
      }
      return;
    }
    case 13:
      for (int i = 0; i < key_count; ++i) {
        SoftKey& k = keys[i];
        for (const char* member : kMemberKeys) {
          if (!IsCode(k, member)) continue;
          // The member's value is the pair that starts one separator after the first place its
          // code appears in message_fill; the first field becomes the caption and the second the
          // memo.
          size_t at = kv.find(member);
          if (at == std::string::npos) break;
          logintext::PairWalker walk(kv, at + k.code.size() + 1);
          std::string caption, memo;
          if (walk.Next(&caption, &memo, nullptr)) {
            k.caption = caption;
            k.memo = memo;
          }
          break;
        }
      }
      return;
    default:
      for (int i = 0; i < key_count; ++i) {
        // The value found after the key's code is appended, so the loaded caption serves as its
        // label; a key whose code is absent is left as loaded.
        auto value = logintext::ValueAfter(kv, keys[i].code);
        if (value) keys[i].caption += *value;
      }
      return;
  }
}

void CLoginCore::FillListPage() {
  promptmodes::FillListPage(keys, key_count, message_fill, list_page);
  NoteNamedAreas();
}

int CLoginCore::MapKeyboardKey(int vk) { return logintext::MapKeyboardKey(vk); }

void CLoginCore::HandleKey(int key, bool fromKeyboard) {
  // message_text is cleared before the handler runs, so a handler that sets no message lets
  // EchoTyped show typed_text instead.
  if (closed) return;
  idle_seconds = 0;
  message_text.clear();
  if (fromKeyboard) key = KeyboardKey(key);
  bool redraw;
  if (prompt_mode == 20) {
    redraw = KeyAreas(key);
  } else {
    switch (prompt_mode) {
      case 3: redraw = KeyLogin(key); break;
      case 4: redraw = KeyGuests(key); break;
      case 5: redraw = KeyWholeAmount(key); break;
      case 9: redraw = KeyAmount(key); break;
      case 10: redraw = KeyBounded(key); break;
      case 11:
      case 22: redraw = KeyPickList(key); break;
      case 12: redraw = KeyCardSwipe(key); break;
      case 14: redraw = KeyCardNumber(key); break;
      case 16:
      case 19: redraw = KeyDigits(key); break;
      case 18:
      case 26: redraw = KeyChoice(key); break;
      case 21: redraw = KeyPreview(key); break;
      default: redraw = KeyPlain(key); break;
    }
  }
  // A handler that closed the prompt gets no redraw.
  if (redraw && !closed) RedrawMessage();
}

// ---- keyboard, bursts and the idle clock ----

int CLoginCore::KeyboardKey(int vk) const {
  int key = MapKeyboardKey(vk);
  // The numbered choices send codes 1 to 10 that no key of the keyboard has: its digit
  // n (0 for 10) picks the page's choice n.
  if ((prompt_mode == 18 || prompt_mode == 26) && key >= '0' && key <= '9') {
    int choice = key == '0' ? 10 : key - '0';
    for (int i = 0; i < key_count; ++i)
      if (keys[i].key == choice && keys[i].action >= 2 && keys[i].level == 0) return choice;
    // A digit with no matching live choice becomes key 0, which KeyChoice ignores. For example,
    // '0' on a page without choice 10 does nothing.
    return 0;
  }
  return key;
}

void CLoginCore::KeyDown(unsigned vk) {
  if (closed) return;
  // Resetting the tick count makes BurstTick measure the quiet time since the last key, not since
  // the burst began.
  burst_ticks = 0;
  if (capture.Key(vk)) return;
  HandleKey(static_cast<int>(vk), true);
}

void CLoginCore::EnterPressed() {
  if (closed) return;
  // Two or more starts mean a reader burst that ends at Enter. A single start is replayed as typed
  // keys before Enter is handled, so those characters come before it.
  if (capture.starts() >= 2) {
    CompleteBurst();
    return;
  }
  if (capture.starts() == 1) EndSingleCapture();
  HandleKey(kEnter, false);
}

void CLoginCore::BurstTick() {
  if (closed) return;
  ++burst_ticks;
  // The burst ends on the third tick without a key: ticks 1 and 2 return here.
  if (burst_ticks <= 2) return;
  if (capture.starts() >= 2) CompleteBurst();
  // A capture begun by one Shift (a capital typed on the keyboard) that no second
  // start followed: its keys were typed, not swiped.
  else if (capture.starts() == 1) EndSingleCapture();
}

void CLoginCore::EndSingleCapture() { Replay(capture.End()); }

void CLoginCore::Replay(const std::string& keysTyped) {
  for (char c : keysTyped) {
    if (closed) return;
    // The cast keeps bytes above 127 from turning into negative key codes.
    HandleKey(static_cast<unsigned char>(c), true);
  }
}

void CLoginCore::CompleteBurst() {
  const std::string captured = capture.End();
  const std::string card = CardCapture::CardNumber(captured);
  if (card.empty()) {
    // No card digits: the keys were a typist's (Shift held), not a reader's.
    Replay(captured);
    return;
  }
  switch (prompt_mode) {
    case 3:
      // A card login uses an empty password; if it is refused, the prompt stays open.
      if (Login(card, "", true)) Close();
      break;
    case 12:
      message_text = card;
      Close();
      break;
    case 14: {
      // A payment method without a card length keeps the whole number.
      std::string digits = card;
      // kept_digits shares storage with expect_len. For example, card "1234567890" with
      // kept_digits 4 gives "7890".
      if (kept_digits > 0 && static_cast<int>(digits.size()) > kept_digits)
        digits = digits.substr(digits.size() - kept_digits);
      typed_text = digits;
      message_text = digits;
      RedrawMessage();
      break;
    }
    default:
      break;
  }
}

void CLoginCore::IdleTick() {
  if (closed) return;
  ++idle_seconds;
  // The limit is read on every tick, so a changed limit applies at once. Sending Esc through
  // HandleKey lets each mode cancel in its own way; with a limit of 30, the 31st tick closes the
  // prompt.
  if (idle_seconds > prompt_hooks().idle_limit()) HandleKey(kEsc, false);
}

bool CLoginCore::Login(const std::string& user, const std::string& password, bool byCard) {
  PromptHooks& hooks = prompt_hooks();
  // The routine's own return value is ignored: success is judged only by the logged-in hook, and a
  // missing hook counts as refused.
  auto& routine = feature.oldsys.load() ? hooks.staff_login : hooks.worker_login;
  if (!routine) return false;
  routine(proc, user, password, byCard);
  return hooks.logged_in && hooks.logged_in();
}

// ---- mouse ----

void CLoginCore::ButtonDown(CPoint point, bool faster) {
  if (closed) return;
  idle_seconds = 0;
  int hit = SoftKeyAt(keys, key_count, point, [](const SoftKey& k) { return k.action >= 2; });
  if (hit == kNone) return;
  pressed = hit;
  DrawKeyLook(hit, true);
  // A double click completes the press at once at the same point, which is inside the key that was
  // hit.
  if (faster) ButtonUp(point);
}

void CLoginCore::ButtonUp(CPoint point) {
  if (closed) return;
  idle_seconds = 0;
  if (pressed == kNone) return;
  int index = pressed;
  // pressed is cleared before the redraw so the key is drawn released. Releasing outside the key
  // only cancels the press.
  pressed = kNone;
  DrawKeyLook(index, false);
  const SoftKey& k = keys[index];
  if (!k.Contains(point)) return;
  if (prompt_mode == 11 || prompt_mode == 22) {
    // Only an item of the list is a choice; the page's other keys act by their code.
    if (prompt_mode == 11 && k.action == 2 && IsCode(k, "RSNO") && k.list_pos > 0) {
      result_code = k.list_pos;
      Close();
      return;
    }
    // Leaving a pick list is never the choice of an item.
    if (k.level != 0) {
      result_code = -1;
      Close();
      return;
    }
  } else if (k.level != 0) {
    // Leaving by a key of another level is never a confirmation: the prompt closes as
    // with Esc, so no mode hands back a half-typed entry as its answer.
    HandleKey(kEsc, false);
    return;
  }
  if (k.action == 2) {
    // KeyAreas reads and clears clicked_code, toggling exactly the clicked area instead of
    // searching by digit.
    clicked_code = k.memo;
    HandleKey(k.key, false);
  }
}

// ---- area list ----

namespace {

struct Token {
  // Offset and length of one blank-separated code within the list.
  size_t pos, len;
};

template <typename F>
void EachToken(const std::string& list, F f) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    size_t start = i;
    while (i < list.size() && list[i] != ' ') ++i;
    if (i > start) f(Token{start, i - start});
  }
}

}  // namespace

bool AreaListHas(const std::string& list, const std::string& code) { return codelist::Has(list, code); }

std::string AreaListToggle(const std::string& list, const std::string& code) {
  std::string c = fieldtext::Trim(code);
  if (c.empty()) return list;
  // An absent code is appended between spaces: toggling "B2" in " A1 " gives " A1  B2 ".
  if (!AreaListHas(list, c)) return list + " " + c + " ";
  std::string out;
  size_t copied = 0;
  // Every whole-token match is cut out while the spaces around it are kept. Toggling "A1" in " A1
  // B2 " copies " ", skips "A1" and then appends " B2 ", giving "  B2 ".
  EachToken(list, [&](Token t) {
    if (list.compare(t.pos, t.len, c) != 0) return;
    out.append(list, copied, t.pos - copied);
    copied = t.pos + t.len;
  });
  out.append(list, copied, std::string::npos);
  // A list left with only blanks becomes the empty string.
  if (fieldtext::Trim(out).empty()) out.clear();
  return out;
}
