#pragma once
// Golden files, named by their path below tests/ in the source tree. A test compares
// what it made with the file; with KUV_UPDATE_GOLDEN set in the environment it writes the
// file instead, to be read through and committed.
#include <string>

// The golden file's bytes ("" when it is missing).
std::string GoldenBytes(const std::string& name);
// true when actual equals the golden file (or the file was just written).
bool MatchesGolden(const std::string& name, const std::string& actual);
// Bytes as readable text: printable ASCII and GBK converted to UTF-8, other bytes as
// <1b>, each record or line on its own line.
std::string ShowBytes(const std::string& bytes);
