#pragma once
// Publishing a change of a table file to the running stations: the file's record in
// renewal.kuv counts one more, and every station's watcher reloads the table when it sees
// the count move. Both programs publish through here.
//
// Kept so that nothing is lost or torn:
//  - the open is retried briefly, and the header lock is waited for only a bounded time,
//    so a held or missing file is reported instead of silently skipped or waited on;
//  - search, append and bump run under the header lock, so two publishers never both
//    append a record for one path nor lose an increase;
//  - a new record (its path and status 1) goes in with one write, a bump is one write.
#include <string>

namespace renewal {

// How a record that is found spells its path afterwards (the search ignores case).
enum class Spelling {
  kWriter,  // rewritten in the writer's spelling
  kKept,    // left as it is stored
};

// Raises the counter of tablePath in the counter table at renewalPath (a new record at 1
// when none is there; records marked deleted are not found). 0 when published, else the
// file-error cause; nothing is changed then.
int Publish(const std::string& renewalPath, const std::string& tablePath, Spelling spelling);

}  // namespace renewal
