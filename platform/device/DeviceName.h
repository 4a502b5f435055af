#pragma once
// Port names ("COM3", "Lpt1") to the devices the station configuration gives them.
#include <string>

// The value of "port.<name>" (the name trimmed, any case); "" when none is configured.
std::string ConfiguredDevice(const std::string& name);

std::string TrimAscii(const std::string& s);
bool EqualNoCaseAscii(const std::string& a, const std::string& b);
// The value of a hex digit (either case); -1 for any other character.
int HexDigit(char c);
