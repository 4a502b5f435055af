/*
 * Helpers shared by the settled-bill operations. They ask for the bill number and pad it, find a
 * bill in an in-memory image, build the confirmation summary and rebuild an image from a log's
 * layout. They also lock a room for payment and find its readroom.KUV row. Summary and KeepOnly
 * read whichever record the cursor stands on, which is where FindBillNo leaves its match.
 */
#include "frontend/billing/CashChangeBill.h"

#include "frontend/billing/DayLogs.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "frontend/printing/PrintHooks.h"
#include "common/core/RoomFiles.h"
#include "storage/FieldText.h"

namespace settledbill {

std::string AskPaddedBillNo(CProc& proc, const std::string& passed) {
  if (!passed.empty()) return passed;
  std::string typed;
  proc.InputBillNo(typed);
  typed = fieldtext::Trim(typed);
  // An empty or Esc entry returns before padding, so it never becomes "00000".
  if (typed.empty()) return typed;
  // Shorter entries are left-padded to five: "42" becomes "00042"; five or more characters pass
  // unchanged.
  if (typed.size() < 5) typed.insert(0, 5 - typed.size(), '0');
  return typed;
}

std::string Summary(CMemDbf& bill, const std::string& roomNo, const std::string& bamt, const std::string& pamt,
                    const std::string& zamt) {
  // Only room_name is read trimmed; bill_no, check_name and bill_time keep their full field width.
  return "|ROOM|:" + roomNo + "|RMNM|:" + bill.GetString("room_name") + "|BILL|:" + bill.GetString("bill_no", false) +
         "|CHER|:" + bill.GetString("check_name", false) + "|TIME|:" + bill.GetString("bill_time", false) +
         "|BAMT|:" + bamt + "|PAMT|:" + pamt + "|ZAMT|:" + zamt + "|";
}

bool FindBillNo(CMemDbf& bill, const std::string& billNo) {
  const std::string want = fieldtext::Trim(billNo);
  if (want.empty()) return false;
  // The count check keeps an empty image from being read; a match returns with the cursor still on
  // it.
  for (bill.GoTop(); bill.GetCount() > 0 && !bill.IsEof(); bill.Skip(1))
    if (fieldtext::Trim(bill.GetString("bill_no", false)) == want) return true;
  return false;
}

void StartLike(TableImage& image, CMemDbf& log, TableImage& logImage) {
  // Only the header bytes are copied, so the image takes the log's fields and no record bytes; the
  // copied header still carries the log's record count, which Zap clears.
  image.Replace(logImage.Bytes().substr(0, static_cast<size_t>(log.GetHeaderLength())));
  CMemDbf to;
  to.Attach(&image);
  to.Zap();
}

void KeepOnly(CMemDbf& from, TableImage& fromImage, TableImage& image) {
  const std::string record = from.ReadRecords(1);
  StartLike(image, from, fromImage);
  CMemDbf to;
  to.Attach(&image);
  to.AppendRecords(record, 1);
}

bool LockForPayment(CProc& proc, const std::string& room) {
  const int r = proc.LockRoom(room);
  if (r == 0) return true;
  if (r == 2) {
    // The holder as the room table says now, not as this station last read it.
    CProc::LoadFileImage(&images.readroom, run_path + "\\readroom.KUV", 0);
    proc.ShowRoomHolder(room);
  }
  // Reached on every non-zero result, including codes other than 2, which show nothing.
  proc.UnlockRoom();
  return false;
}

std::string FindRoomRow(CDbf& table, const std::string& room, const std::string& action) {
  if (int cause = daylogs::OpenShared(table, run_path + "\\readroom.KUV"); cause != 0)
    return "不能" + action + "!\n" + daylogs::FailureText("readroom.KUV", cause);
  const std::string number = fieldtext::Trim(room);
  if (!rooms::FindRoom(table, number)) return number + "房台号不存在,不能" + action + "!";
  return {};
}

void Tell(CProc& proc, const std::string& text) { printing::Prompts().message(proc, text); }

}  // namespace settledbill
