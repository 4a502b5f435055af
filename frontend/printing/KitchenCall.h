#pragma once
// The kitchen call dialog's choices, for the screens that offer it.
#include <string>

class CProc;

namespace kitchencall {

// Runs the dialog's choice (1-6) on the line's key; choices 1 to 4 need cookroom.bat.
// False when the choice ran nothing.
bool RunChoice(CProc& proc, int choice, const std::string& key);

}  // namespace kitchencall
