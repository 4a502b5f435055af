/*
 * Maps SDL keyboard input to Windows virtual-key codes so the dialogs keep working with VK_
 * constants. Letters come from the key symbol and so follow the active layout. Every other key
 * comes from the scan code, which is the key's position. The key-name lookup uses the scan code
 * alone.
 */
#include "platform/ui/KeyMap.h"

#include <SDL.h>

namespace ui {

UINT VirtualKeyFromSdl(int sdlKeycode, int sdlScancode, bool numLock) {
  // Letters follow the layout's symbol; everything else the key's position.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return static_cast<UINT>('A' + (sdlKeycode - SDLK_a));
  SDL_Scancode sc = static_cast<SDL_Scancode>(sdlScancode);
  // The scan-code fallback for letters, used when the symbol is not a letter, for example from
  // VirtualKeyFromKeyName, which passes SDLK_UNKNOWN.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<UINT>('A' + (sc - SDL_SCANCODE_A));
  // SDL's digit-row scan codes run 1 to 9 and then 0, while the codes run '0' to '9', so 0 is
  // handled separately.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<UINT>('1' + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return '0';
  // Both F1 to F12 ranges are contiguous; F5 is VK_F1 + 4.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) {
    if (numLock) return VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1);
    // With number lock off, keypad 1 to 9 index this table: Keypad 8 is index 7, which is VK_UP,
    // and Keypad 5 gives VK_CLEAR.
    static const UINT nav[] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
    return nav[sc - SDL_SCANCODE_KP_1];
  }
  switch (sc) {
    // Keypad 0 and the keypad period follow number lock in the same way, giving Insert and Delete
    // when it is off.
    case SDL_SCANCODE_KP_0: return numLock ? VK_NUMPAD0 : VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    // Any other key gives 0, which includes function keys past F12.
    default: return 0;
  }
}

UINT VirtualKeyFromKeyName(const std::string& name, bool numLock) {
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  // A name SDL does not know gives 0 without reaching the mapping.
  if (sc == SDL_SCANCODE_UNKNOWN) return 0;
  return VirtualKeyFromSdl(SDLK_UNKNOWN, sc, numLock);
}

}  // namespace ui
