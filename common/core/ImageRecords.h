#pragma once
// A walk over a table image's records where they lie, for scans of many records.
#include <cstddef>
#include <string_view>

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
