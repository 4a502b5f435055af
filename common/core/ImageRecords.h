#pragma once
// A walk over a table image's records where they lie, for scans of many records.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/core/TableImage.h"
#include "storage/MemDbf.h"

// Calls visit(r, record bytes) for each record the cursor counts, in the image where
// the records lie: one lock for the whole walk, no copy. visit must not call back into
// the image; a walk that changes records notes them and writes them after.
template <typename Visit>
void EachRecordInPlace(const CMemDbf& cursor, const TableImage& image, Visit visit) {
  const size_t header = static_cast<size_t>(cursor.GetHeaderLength());
  const size_t length = static_cast<size_t>(cursor.GetRecordLength());
  const int records = cursor.GetCount();
  if (length == 0) return;
  image.View([&](std::string_view bytes) {
    for (int r = 1; r <= records; ++r) {
      const size_t at = header + static_cast<size_t>(r - 1) * length;
      if (at + length > bytes.size()) break;
      visit(r, bytes.substr(at, length));
    }
  });
}

// The entry of a map for each spelling of a field a walk meets: the spelling's key is
// made (key(spelling)) and found in the map once; later records of the same spelling
// find the entry by their bytes. The spellings are views of the image, good for the
// walk only.
template <typename Map, typename Key>
class EntryBySpelling {
 public:
  EntryBySpelling(Map& map, Key key) : map_(map), key_(key) {}
  typename Map::mapped_type& operator()(std::string_view spelled) {
    auto [found, first] = seen_.try_emplace(spelled, nullptr);
    if (first) found->second = &map_[key_(spelled)];
    return *found->second;
  }

 private:
  Map& map_;
  Key key_;
  std::unordered_map<std::string_view, typename Map::mapped_type*> seen_;
};
