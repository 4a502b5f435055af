#pragma once
// The headless back end: no window; a script of input on a virtual clock. Tests queue
// clicks, keys, typed text and the passing of time, run a dialog, and read the screen.
// When the script runs out, the top dialog ends with -1 (and so on down the stack).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/WinTypes.h"

namespace ui::headless {

// Switches the kit to a fresh headless back end: empty script, clock at 0.
void Use();

// Screen coordinates. Click = press and release; DoubleClick = press, release, second
// press (the double-click), release.
void Click(int x, int y);
void RightClick(int x, int y);
void DoubleClick(int x, int y);
void MouseDown(int x, int y, int button = 1);
void MouseUp(int x, int y, int button = 1);
void MouseMove(int x, int y);
// The wheel turned by notches (away from the user above 0) with the pointer at x, y.
void Wheel(int x, int y, int notches);

// Keys by Windows virtual-key code. Key = down and up.
void Key(UINT vk);
void KeyDown(UINT vk, bool repeat = false);
void KeyUp(UINT vk);
// A key by the desktop key name ("A", "5", "Keypad 5", "F1", "PageUp", "Return"...),
// mapped as the keyboard's keys are (number lock on).
void KeyNamed(const std::string& name);
// Text typed through the input method (UTF-8, as the desktop delivers it).
void Type(const std::string& utf8);
// Text still being composed in the input method (UTF-8); empty when composing ends.
void Compose(const std::string& utf8);
// The window's close button.
void CloseWindow();
// Lets ms milliseconds pass; timers fire at their times on the way.
void Advance(int ms);
// Runs fn at this point of the script (inside whatever dialog is then open).
void Call(std::function<void()> fn);

std::int64_t Now();
size_t Pending();
// The screen as composed now.
const Canvas& Screen();
COLORREF Pixel(int x, int y);
bool SaveScreen(const std::string& path);
// The window icon last set (empty when none).
const Canvas& Icon();
// Whether text input (the input method) is on, and the caret's rectangle it was last
// given, in screen coordinates.
bool TextInputOn();
CRect TextInputRect();

}  // namespace ui::headless

namespace ui::headless {

// Queues the actions of an input script, one a line (a line whose first non-blank
// character is '#' is a comment):
//   click X Y, rclick X Y, press X Y, release X Y   screen coordinates
//   move X Y        the mouse moved there (a held button drags)
//   wheel X Y N     the wheel turned N notches there (away from the user above 0)
//   key NAME        a desktop key name as KeyNamed takes it
//   vk CODE         a virtual-key code
//   keys TEXT       each character pressed as its key on a US keyboard, Shift held for
//                   those that need it, no time passing in between
//   type TEXT       UTF-8 through the input method
//   wait MS         the clock advances; timers fire on the way
//   shot FILE.png   the screen as composed at that point
// false, with "file:line: reason" in *error, at the first line it cannot read; nothing
// is queued then. With progress, each shot line and every tenth line of the file is
// printed on standard output ("script: file:line: text") as it is played.
bool QueueScriptFile(const std::string& path, std::string* error, bool progress = false);

}  // namespace ui::headless
