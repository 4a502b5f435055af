#pragma once
// The front end's printing seams: the write points of the send, the send-state write and
// the prompts the printing code raises, so tests stop a station there or answer them.
#include <functional>
#include <string>

class CDbf;
class CProc;

namespace printing {

// Called right before each write the send makes to shared files (a job saved, a line
// appended, a state written): tests stop a station there.
std::function<void()>& WritePointHook();
inline void WritePoint() {
  if (WritePointHook()) WritePointHook()();
}

// Writes an order line's send state into the file's current record (a write point): 0,
// or the cause of the refused or failed write.
int WriteSentState(CDbf& file, int state);

// The prompts the printing code raises, so tests can answer them.
struct PrintPrompts {
  std::function<void(CProc&, const std::string& text)> message;
  // 1 retry, 0 give up.
  std::function<int(CProc&)> printer_error;
};
// Start as the general prompt dialog; tests replace them.
PrintPrompts& Prompts();
PrintPrompts DefaultPrompts();

}  // namespace printing
