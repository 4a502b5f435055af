// A settled bill of the day taken up again from the day logs, its room locked, so that
// it can be paid or looked at in the bill view; the room stays settled.
#include <string>

#include "frontend/billing/CashChangeBill.h"
#include "frontend/billing/Payments.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "common/core/StationIdentity.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace {

std::string Trim(const std::string& s) { return fieldtext::Trim(s); }

bool SameBill(CMemDbf& t, const std::string& billNo) { return Trim(t.GetString("bill_no", false)) == billNo; }

// The first record of the log image with that bill number; false when none.
bool FindBill(CMemDbf& log, const std::string& billNo) {
  for (log.GoTop(); log.GetCount() > 0 && !log.IsEof(); log.Skip(1))
    if (SameBill(log, billNo)) return true;
  return false;
}

// Appends to image every record of the log for which keep holds, in log order.
template <typename Keep>
void CopyMatching(TableImage& logImage, TableImage& image, Keep keep) {
  CMemDbf log, to;
  log.Attach(&logImage);
  settledbill::StartLike(image, log, logImage);
  to.Attach(&image);
  for (log.GoTop(); log.GetCount() > 0 && !log.IsEof(); log.Skip(1))
    if (keep(log)) to.AppendRecords(log.ReadRecords(1), 1);
}

}  // namespace

void CProc::OpenSettledBill(const std::string& billNoIn) {
  const std::string billNo = Trim(billNoIn);
  struct Log {
    TableImage* image;
    const char* file;
  } const logs[] = {{&images.bill_log, "bill_log.KUV"}, {&images.food_log, "food_log.KUV"},
                    {&images.feel_log, "feel_log.KUV"}, {&images.work_log, "work_log.KUV"},
                    {&images.pay_log, "pay_log.KUV"}};
  int sum = 0;
  for (const Log& l : logs) sum += LoadFileImage(l.image, day_path + "\\" + l.file, 1);
  LastErrorCode() = sum;
  if (sum != 0 || billNo.empty()) return;

  CMemDbf log;
  log.Attach(&images.bill_log);
  if (!FindBill(log, billNo)) return;
  const std::string room = log.GetString("room_no", false);
  cur_room_no = room;

  if (!settledbill::LockForPayment(*this, room)) return;
  // The log as it is now that the room is ours: a station that paid the bill meanwhile
  // has written it, and the hand-over compares with what is taken up here.
  LastErrorCode() = LoadFileImage(&images.bill_log, day_path + "\\bill_log.KUV", 1);
  log.Attach(&images.bill_log);
  if (LastErrorCode() != 0 || !FindBill(log, billNo)) {
    UnlockRoom();
    return;
  }
  settledbill::KeepOnly(log, images.bill_log, images.cur_bill);
  payments::SetReopenedMark(payments::PaidMark(log));

  if (LoadRoomInfo(room) < 0) {
    UnlockRoom();
    return;
  }
  if (OpenRoomTables(room) != 0 || RestoreBillRows(billNo) != 0) {
    CloseRoomTables();
    UnlockRoom();
    return;
  }
  menu_level = 2;
  menu_step = 1;
}

int CProc::RestoreBillRows(const std::string& billNoIn) {
  if (LastErrorCode() != 0) return LastErrorCode();
  const std::string billNo = Trim(billNoIn);

  // Order lines: the settlement noted where the bill's first line went (remark); a
  // wrong note costs a search. The lines lie together in the log.
  CMemDbf bill, food, to;
  bill.Attach(&images.cur_bill);
  bill.GoTop();
  const int first = bill.GetCount() > 0 ? bill.GetInt("remark") + 1 : 1;
  food.Attach(&images.food_log);
  settledbill::StartLike(images.cur_food, food, images.food_log);
  to.Attach(&images.cur_food);
  bool found = false;
  if (first >= 1 && first <= food.GetCount()) {
    food.Go(first);
    found = SameBill(food, billNo);
  }
  if (!found) found = FindBill(food, billNo);
  if (found) {
    const int start = food.GetRecNo();
    int n = 0;
    for (; !food.IsEof() && SameBill(food, billNo); food.Skip(1)) ++n;
    food.Go(start);
    to.AppendRecords(food.ReadRecords(n), n);
  }

  CopyMatching(images.feel_log, images.cur_feel, [&](CMemDbf& t) { return SameBill(t, billNo); });
  // Rows an earlier hand-over replaced were set to 0 there.
  CopyMatching(images.pay_log, images.cur_pay,
               [&](CMemDbf& t) { return SameBill(t, billNo) && t.GetMoney("pay_sum") != 0; });
  return LastErrorCode();
}
