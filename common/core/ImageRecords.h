#pragma once
// A walk over a table image's records where they lie, for scans of many records.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/core/TableImage.h"
#include "storage/MemDbf.h"

// Calls visit(records, length) once with the bytes of the records the cursor counts that
// the image holds whole, laid one after another, where they lie: one lock, no copy.
// visit must not call back into the image.
template <typename Visit>
void RecordsInPlace(const CMemDbf& cursor, const TableImage& image, Visit visit) {
  const size_t header = static_cast<size_t>(cursor.GetHeaderLength());
  const size_t length = static_cast<size_t>(cursor.GetRecordLength());
  const int records = cursor.GetCount();
  if (length == 0 || records <= 0) return;
  image.View([&](std::string_view bytes) {
    const size_t whole = bytes.size() > header ? (bytes.size() - header) / length : 0;
    const size_t count = std::min(whole, static_cast<size_t>(records));
    visit(bytes.substr(std::min(header, bytes.size()), count * length), length);
  });
}

// Calls visit(r, record bytes) for each record the cursor counts, in the image where
// the records lie: one lock for the whole walk, no copy. visit must not call back into
// the image; a walk that changes records notes them and writes them after.
template <typename Visit>
void EachRecordInPlace(const CMemDbf& cursor, const TableImage& image, Visit visit) {
  RecordsInPlace(cursor, image, [&](std::string_view records, size_t length) {
    for (size_t at = 0, r = 1; at < records.size(); at += length, ++r) visit(static_cast<int>(r), records.substr(at, length));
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
