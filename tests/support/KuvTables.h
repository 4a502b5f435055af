#pragma once
// Table files for the programs' tests, built from CSV the way kuvtab builds them.
#include <string>

// The bytes of a .KUV table built from CSV text (UTF-8), dated 2024-01-01; throws when
// the CSV is no table.
std::string TableBytes(const std::string& csv);
// The same from a CSV file of the installation data (relative to data/).
std::string DemoTableBytes(const std::string& relative);
