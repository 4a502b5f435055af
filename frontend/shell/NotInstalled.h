#pragma once
// The prompt of a function whose part of the program this installation does not carry
// yet: the screens and commands the main menu reaches answer with it until they come.
#include <string>

// The prompt's text in the station's language: the function's name, then the notice.
std::string NotInstalledText(const std::string& nameFirst, const std::string& nameSecond);

// Shows that text in the general prompt and returns when it is closed.
void ShowNotInstalled(const std::string& nameFirst, const std::string& nameSecond);
