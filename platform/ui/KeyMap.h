#pragma once
// Keyboard keys to Windows virtual-key codes.
#include <string>

#include "platform/ui/WinTypes.h"

namespace ui {
// From the SDL key symbol and scan code; 0 for keys that have no code. With number
// lock off the keypad gives the editing and paging keys, as on Windows.
UINT VirtualKeyFromSdl(int sdlKeycode, int sdlScancode, bool numLock);
// From the desktop's key name ("A", "Keypad 5", "F3", "PageDown", "Return"...).
UINT VirtualKeyFromKeyName(const std::string& name, bool numLock = true);
}  // namespace ui
