#pragma once
// The day logs bill_log, food_log and feel_log of day_path, as the settlement, the void,
// the cashier and the close write them. Every call returns 0 or the file-error cause
// (1-14); nothing here shows a message.
#include <string>

#include "storage/Dbf.h"

namespace daylogs {

// A log held by another station (the day close opens them exclusively) is tried again
// every kOpenWaitMs for kOpenAttempts tries, about three seconds in all, then given up.
constexpr int kOpenWaitMs = 50;
constexpr int kOpenAttempts = 60;

// day_path\<file>
std::string Path(const std::string& file);

// Opens the log shared, retried as above: 0 or the last cause.
int Open(CDbf& log, const std::string& file);
// The same for any shared table by its full path (readroom.KUV beside the logs).
int OpenShared(CDbf& table, const std::string& path);

// Appends n whole records in one run under the header lock, so they lie together and a
// station killed meanwhile leaves all or none of them. *countBefore (when given) is the
// log's record count just before the run, taken under the same lock.
int AppendTogether(CDbf& log, const std::string& records, int n, int* countBefore = nullptr);

// The first record of the log whose bill_no is billNo (both trimmed), and whose room_no
// is room when one is given; 0 when none.
int FindBill(CDbf& log, const std::string& billNo, const std::string& room = "");

// The operator's text for a failed log: its file name and the cause's text.
std::string FailureText(const std::string& file, int cause);

}  // namespace daylogs
