#pragma once
// The ticket that tells the kitchen printers where dishes still to come now go: after a
// table moves to another room (transfer ticket) and after part of one order line moves
// to another bill (split ticket). It changes no data.
#include <string>
#include <vector>

class CProc;

namespace moveticket {

enum class Kind { kTransfer, kSplit };

// Builds and saves one ticket per printer concerned. lines: record numbers of the
// current-room food image, in order (the whole table, or the one line split off).
// oldRoom and newRoom are printed as given.
void Print(CProc& proc, Kind kind, const std::string& oldRoom, const std::string& newRoom,
           const std::vector<int>& lines);

}  // namespace moveticket
