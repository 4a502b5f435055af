#pragma once
// The prompt of a function whose part of the program this installation does not carry
// yet: stand-in screens answer with it until their function comes.
#include <string>

// The prompt's text in the station's language: the function's name, then the notice.
std::string NotInstalledText(const std::string& nameFirst, const std::string& nameSecond);
