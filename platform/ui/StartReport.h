#pragma once
// A program that cannot start says why: the file at fault and the cause, on standard
// error and in a message box of the kit (which works before any window exists), before
// the program ends. Texts are GBK, as every program text; standard error gets UTF-8.
#include <string>

namespace ui {

// "<program>: <file>: <cause>" on standard error, then a box of two parts (the file,
// the cause) with the program's title, until it is closed. Without a display the kit
// runs headless and the box ends at once.
void ReportStartFailure(const std::string& file, const std::string& cause);
// The same for a box text of the load routines: its first line names the file, the
// rest is the cause.
void ReportStartFailure(const std::string& text);
// A fault the program starts on with: "<program>: warning: <file>: <cause>" on
// standard error only.
void ReportStartWarning(const std::string& file, const std::string& cause);
// The standard error line of a failure (without its line break), for tests.
std::string StartFailureLine(const std::string& file, const std::string& cause);

}  // namespace ui
