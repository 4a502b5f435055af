#pragma once
// Kitchen calls: what each call does to a line in a given send state, and the dialog's
// choices.
#include <string>

class CProc;

namespace kitchencall {

enum class Call { kHold, kFire, kRush };

// The verdict on one line: its new state, or a refusal's message, or neither (ignored).
struct Verdict {
  int next = 0;  // 0: no change
  std::string refusal;
};
Verdict OnLine(Call call, int sent);
// The state a whole-table call gives a line; 0 when the line is passed over.
int OnTable(Call call, int sent);

// Runs the dialog's choice (1-6) on the line's key; choices 1 to 4 need cookroom.bat.
// False when the choice ran nothing.
bool RunChoice(CProc& proc, int choice, const std::string& key);

}  // namespace kitchencall
