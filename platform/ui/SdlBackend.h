#pragma once
// The SDL2 back end: one 800 x 600 window (or full screen, from the station
// configuration's "fullscreen"; "window = WIDTHxHEIGHT" scales it), real time, the
// desktop's keyboard, mouse and input method.
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/WinTypes.h"

namespace ui::sdl {
// Switches the kit to the SDL back end; false (with *error) when no display opens.
bool Use(std::string* error);
// The picture the window shows now, at 800 x 600.
bool CaptureWindow(Canvas* out);
// The window's size on the desktop.
CSize WindowSize();
// The window's title (UTF-8).
std::string WindowTitle();
// Puts a left click into SDL's own event queue, as a real press and release would.
void PushClick(int x, int y);
// A press at x0, y0, the mouse moved to x1, y1 and released there.
void PushDrag(int x0, int y0, int x1, int y1);
// The wheel turned by notches (away from the user above 0) with the pointer at x, y.
void PushWheel(int x, int y, int notches);
}  // namespace ui::sdl
