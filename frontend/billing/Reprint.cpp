// A settled bill of the day printed again from the day logs (重印帐单).
#include <string>

#include "frontend/billing/CashChangeBill.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "storage/MemDbf.h"

namespace {

// Keeps in the image only the records whose bill_no text is exactly billNo, in order.
void KeepBill(TableImage& image, const std::string& billNo) {
  CMemDbf t;
  t.Attach(&image);
  std::string kept;
  int n = 0;
  for (t.GoTop(); t.GetCount() > 0 && !t.IsEof(); t.Skip(1))
    if (t.GetString("bill_no", false) == billNo) {
      kept += t.ReadRecords(1);
      ++n;
    }
  t.Zap();
  if (n > 0) t.AppendRecords(kept, n);
}

}  // namespace

void CProc::ReprintBill(const std::string& passed) {
  std::string billNo = passed;
  if (billNo.empty()) InputBillNo(billNo);
  if (billNo.empty()) return;
  int sum = LoadFileImage(&images.cur_bill, day_path + "\\bill_log.KUV", 1);
  sum += LoadFileImage(&images.cur_food, day_path + "\\food_log.KUV", 1);
  // Tastes of the bill's own lines, for the lines printed net of their cancellations.
  sum += LoadFileImage(&images.cur_feel, day_path + "\\feel_log.KUV", 1);
  LastErrorCode() = sum;
  if (sum != 0) return;
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (!settledbill::FindBillNo(bill, billNo)) return;
  const std::string number = bill.GetString("bill_no", false);
  if (number != billNo) return;  // only all five digits find a bill
  KeepBill(images.cur_bill, number);
  KeepBill(images.cur_food, number);
  KeepBill(images.cur_feel, number);
  BuildReprintDocument(number);
  PrintBillBuffer();
}
