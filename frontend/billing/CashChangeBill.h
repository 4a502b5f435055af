#pragma once
// What the operations on a settled bill share: the bill number asked and padded, and
// the key/value summary their confirmation shows.
#include <string>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

namespace settledbill {

// The passed number, or the typed one padded with "0" to 5 digits; "" when Esc.
std::string AskPaddedBillNo(CProc& proc, const std::string& passed);

// "|ROOM|:...|RMNM|:...|BILL|:...|CHER|:...|TIME|:..." of the bill record under the
// cursor, followed by the three amount texts and the closing "|".
std::string Summary(CMemDbf& bill, const std::string& roomNo, const std::string& bamt, const std::string& pamt,
                    const std::string& zamt);

// The bill of the image with that number (the cursor's "=" on bill_no); false if none.
bool FindBillNo(CMemDbf& bill, const std::string& billNo);

// Empties image with the layout of the log it is filled from, so a current-room image
// that was never loaded still takes the log's records.
void StartLike(TableImage& image, CMemDbf& log, TableImage& logImage);
// Puts the record the cursor of fromImage stands on into image as its only record.
void KeepOnly(CMemDbf& from, TableImage& fromImage, TableImage& image);

// Claims the room for a payment: true when locked. A room held by another station shows
// who holds it now; on any failure nothing stays claimed.
bool LockForPayment(CProc& proc, const std::string& room);

// Opens readroom.KUV shared with the day logs' bounded wait and moves to the room's row:
// "" when there, else what to tell: "<room>房台号不存在,不能<action>!", or "不能<action>!"
// and the open failure.
std::string FindRoomRow(CDbf& table, const std::string& room, const std::string& action);

// A message to the operator, through the prompts the printing stations share.
void Tell(CProc& proc, const std::string& text);

}  // namespace settledbill
