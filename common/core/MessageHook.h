#pragma once
// The message box of the core operations (a load failure before any window exists).
// The window kit installs its own box; until then the message goes to stderr.
#include <functional>
#include <string>

using MessageBoxHook = std::function<void(const std::string& text, const std::string& caption)>;

// Installs the box; an empty hook goes back to stderr.
void SetMessageBoxHook(MessageBoxHook hook);
// Shows text (GBK) with an OK button and the caption, and returns when it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption);

// The program's title, the caption of its message boxes.
inline constexpr const char* kProgramTitle = "KUV";
