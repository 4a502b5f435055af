// Changes to the bill record: guests, the discount amount, the service charge and the
// discounts. The room's bill file follows the image; a completed change closes the view
// so that it reopens recomputed.
#include <string>

#include "frontend/billing/RoomFileSync.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/service/RoomFiles.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kMaxGuests = 10000;

}  // namespace

void CRvw::ToggleServiceCharge() {
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return;
  RoomFileSync sync(images.cur_bill, RoomBillPath());
  bill.GoTop();
  bill.SetInt("charge", bill.GetInt("charge") != 0 ? 0 : 1);
  if (!sync.Commit(proc, RoomBillName(), false)) return;
  CloseScreen();
}

void CRvw::DiscountAmount() {
  const int64_t limit = oper.agio_bamt.load();
  int64_t a = proc.InputAmount("折扣金额:");
  if (a > limit) a = limit;
  if (a < 0) return;
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return;
  bill.GoTop();
  // An amount granted under a higher limit stays with whoever may grant it.
  if (bill.GetMoney("agio_bamt") > limit) return;
  RoomFileSync sync(images.cur_bill, RoomBillPath());
  bill.SetMoney("agio_bamt", a);
  bill.SetString("agior", user_no.Get());
  bill.SetString("agio_name", disp_name.Get());
  if (!sync.Commit(proc, RoomBillName(), false)) return;
  CloseScreen();
}

void CRvw::ChangeGuests() {
  const int n = proc.InputNumber(kMaxGuests);
  if (n < 1) return;
  const std::string room = cur_room_no.Get();
  if (proc.SetGuestsAndWaiter(room, n) != 0) {
    const int cause = LastErrorCode() != 0 ? LastErrorCode() : causeGeneric;
    proc.ShowMessage(RoomBillName() + " " + CProc::GetFileErrorText(cause));
    return;
  }
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() > 0) {
    bill.GoTop();
    bill.SetInt("poll", n);
  }
  CDbf rooms;
  const int opened = rooms.Open(run_path.Get() + "\\readroom.KUV");
  LastErrorCode() = opened;
  if (opened == 0 && rooms::FindRoom(rooms, room) && !rooms.SetInt("poll", n)) {
    const int cause = LastErrorCode() != 0 ? LastErrorCode() : causeHardIO;
    proc.ShowMessage("readroom.KUV " + CProc::GetFileErrorText(cause));
  }
  rooms.Close();
  CloseScreen();
}
