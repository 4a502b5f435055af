#pragma once
// The prompt's state and key handling, apart from the window: what CLogin does with
// its page, its keys, card-reader bursts and the idle time-out. CLogin supplies the
// drawing and the closing; tests can drive this directly.
#include <functional>
#include <string>

#include "common/core/Proc.h"
#include "common/screen/CardCapture.h"
#include "common/screen/LoginText.h"
#include "common/screen/PromptModes.h"
#include "common/screen/SoftKeys.h"

class CMemDbf;

// What the prompt takes from the program-wide state that other parts own. Start-up
// points these at the owners; the defaults stand in until then.
struct PromptHooks {
  // The idle seconds after which a prompt closes as with Esc.
  std::function<int()> idle_limit;
  // The station shows its second language.
  std::function<bool()> second_language;
  // The operator log-in routines (0 accepted, 1 refused) and the logged-in flag.
  std::function<int(CProc&, const std::string& user, const std::string& password, bool byCard)> staff_login;
  std::function<int(CProc&, const std::string& user, const std::string& password, bool byCard)> worker_login;
  std::function<bool()> logged_in;
};
// The session's own state and log-in routines, unless a test puts stand-ins here.
PromptHooks& prompt_hooks();
PromptHooks DefaultPromptHooks();

class CLoginCore {
 public:
  static constexpr int kKeys = 50;
  static constexpr int kNone = -1;  // no such area on the page
  static constexpr int kMaxNumberDigits = logintext::kMaxNumberDigits;
  // The most digits a typed card number may have (a reader's window).
  static constexpr int kMaxCardDigits = 30;

  CLoginCore();
  virtual ~CLoginCore();
  CLoginCore(const CLoginCore&) = delete;
  CLoginCore& operator=(const CLoginCore&) = delete;

  // ---- what callers set and read ----
  int prompt_mode = 0;
  int input_limit = 0;
  int result_code = 0;
  std::string typed_text;
  std::string message_text;
  std::string message_fill;
  std::string card_no;
  int expect_len = 0;              // mode 4: the expected length of the entry
  int& kept_digits = expect_len;   // mode 14: trailing digits kept from a card swipe (0: all)
  int guest_count = 0;
  int amount_result = 0;           // mode 9, hundredths; -1 cancelled

  // ---- the page ----
  CProc proc;
  SoftKey keys[kKeys];
  int key_count = 0;
  int mess_index = kNone;
  int user_index = kNone;
  int list_page = 0;
  int last_list_page = 0;
  std::string clicked_code;

  // ---- input state ----
  int idle_seconds = 0;
  int burst_ticks = 0;
  CardCapture capture;
  int pressed = kNone;  // the key held down
  bool closed = false;

  // Loads the page of the prompt mode from the showmsg image and fills it from the
  // caller's texts, then resets the input state. Mode 11 turns into 22 first when the
  // list has more than one page.
  void LoadPage(CMemDbf& cursor);
  // Fills the RSNO keys with the current page of a pick list.
  void FillListPage();

  // One key: the keyboard mapping, the mode's handling and the message redraw.
  void HandleKey(int key, bool fromKeyboard);
  // A key-down from the keyboard: into a running capture, or handled.
  void KeyDown(unsigned vk);
  // Enter through the dialog (OnOK): completes a burst, else key 13.
  void EnterPressed();
  // Timer 2: the burst clock. Timer 1: the idle clock (once a second).
  void BurstTick();
  void IdleTick();
  // Mouse button down (or double click) and up.
  void ButtonDown(CPoint point, bool faster);
  void ButtonUp(CPoint point);

  // The keyboard's key codes as the modes take them.
  static int MapKeyboardKey(int vk);

 protected:
  // Ends the modal run.
  virtual void Close() { closed = true; }
  // Redraws the message area after a key (MESS from its own picture).
  virtual void RedrawMessage() {}
  // Repaints the whole page after a key changed it.
  virtual void RepaintPage() {}
  // Draws one key normal or pressed.
  virtual void DrawKeyLook(int index, bool pressedLook) { (void)index; (void)pressedLook; }

 private:
  // A keyboard key as this mode takes it.
  int KeyboardKey(int vk) const;
  void FillFromMessage();
  void NoteNamedAreas();
  void CompleteBurst();
  void EndSingleCapture();
  void Replay(const std::string& keys);
  bool Login(const std::string& user, const std::string& password, bool byCard);
  // The modes (LoginModes.cpp); each returns whether the message area is redrawn.
  bool KeyLogin(int key);
  bool KeyGuests(int key);
  bool KeyWholeAmount(int key);
  bool KeyAmount(int key);
  bool KeyBounded(int key);
  bool KeyPickList(int key);
  bool KeyCardSwipe(int key);
  bool KeyCardNumber(int key);
  bool KeyDigits(int key);
  bool KeyChoice(int key);
  bool KeyAreas(int key);
  bool KeyPreview(int key);
  bool KeyPlain(int key);
  void RestyleAreas();
  void Finish(int result);
  bool EchoTyped(int key);
};

// The station's area list (blank-separated codes): whether it holds the code as a whole
// entry, and the list with the code toggled (removed everywhere, or added).
bool AreaListHas(const std::string& list, const std::string& code);
std::string AreaListToggle(const std::string& list, const std::string& code);
