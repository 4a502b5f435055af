/*
 * Keeps one process-wide write-point hook, empty until a test sets it, and one prompt set.
 */
#include "frontend/printing/PrintHooks.h"

#include "common/core/Proc.h"

namespace printing {

std::function<void()>& WritePointHook() {
  static std::function<void()> hook;
  return hook;
}

PrintPrompts DefaultPrompts() {
  PrintPrompts p;
  p.message = [](CProc& proc, const std::string& text) { proc.ShowMessage(text); };
  p.printer_error = [](CProc& proc) { return proc.ShowPrinterError(); };
  return p;
}

PrintPrompts& Prompts() {
  // Initialised from the defaults on the first call only; replacements made through the returned
  // reference persist.
  static PrintPrompts prompts = DefaultPrompts();
  return prompts;
}

}  // namespace printing
