#pragma once
// The notice of a function whose part of the program this installation does not carry
// yet: stand-in screens and prompts answer with it until their function comes.
#include <string>

// The function's name in the language shown, then the notice.
std::string NotInstalledText(const std::string& nameFirst, const std::string& nameSecond, bool secondLanguage);
