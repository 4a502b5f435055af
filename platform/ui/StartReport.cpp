/*
 * Reports start-up problems on standard error as a single UTF-8 line, with the cause's line breaks
 * folded into "; ". Failures are also shown as a kit message box that carries the original GBK
 * text.
 */
#include "platform/ui/StartReport.h"

#include <cstdio>

#include "platform/ui/Text.h"
#include "platform/ui/Wnd.h"

namespace ui {
namespace {

// One line: the cause's own line breaks become "; ".
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "; ";
    else
      out += c;
  }
  return out;
}

void WriteLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  // The flush makes the line appear even if the program ends abruptly right after.
  std::fflush(stderr);
}

}  // namespace

std::string StartFailureLine(const std::string& file, const std::string& cause) {
  return GbkToUtf8Text(AppTitle() + ": " + file + ": " + OneLine(cause));
}

void ReportStartFailure(const std::string& file, const std::string& cause) {
  ReportStartFailure(file + "\n" + cause);
}

void ReportStartFailure(const std::string& text) {
  // A text with no line break is printed whole after the program name. Otherwise the first line is
  // the file and the rest is the cause, so "a.ini\nbad\nkey" prints "<program>: a.ini: bad; key".
  const size_t cut = text.find('\n');
  WriteLine(cut == std::string::npos ? GbkToUtf8Text(AppTitle() + ": " + text)
                                     : StartFailureLine(text.substr(0, cut), text.substr(cut + 1)));
  MessageBox(nullptr, text, AppTitle(), MB_OK);
}

void ReportStartWarning(const std::string& file, const std::string& cause) {
  WriteLine(GbkToUtf8Text(AppTitle() + ": warning: " + file + ": " + OneLine(cause)));
}

}  // namespace ui
