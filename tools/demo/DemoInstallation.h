#pragma once
// The demo installation: every table of data/ built into the folder tree the programs
// expect under drive Y:, the feature flags, the program folder, and station.conf.
#include <string>
#include <vector>

#include "tools/kuvtab/KuvTable.h"

namespace demo {

// Where each data/ folder goes in the installation (relative to the drive root).
struct FolderMapping {
  const char* dataFolder;
  const char* installFolder;
};
const std::vector<FolderMapping>& DataFolders();

// Folders made empty, beside the table folders: room working sets and locks, print
// jobs, history, flags, bookings, bitmap fonts, help, the program folder, resources.
const std::vector<std::string>& EmptyFolders();

// Builds the whole tree in outDir (created when missing; existing tables are replaced).
// dataDir is the source tree's data/ folder. false with a message on the first failure.
bool BuildDemoInstallation(const std::string& dataDir, const std::string& outDir, std::string* error);

// data/book's demo bookings (not a table of their own): rows keyed by day offset and
// meal, written as the day files of the days counted from today.
extern const char* const kDemoBookings;
bool WriteDemoBookings(const std::string& dataDir, const std::string& outDir, const kuvtab::Date& today,
                       std::string* error);

// The skins (outDir/res) and the glyph tables (hzk folder) go here once their
// generators exist; for now it only makes sure both folders are there.
bool PlaceSkinsAndGlyphs(const std::string& outDir, std::string* error);

// The station configuration text for an installation in outDir.
std::string StationConfText(const std::string& outDir);

}  // namespace demo
