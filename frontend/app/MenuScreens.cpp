// The main menu's screen openers and the back-office launch. Each screen is built on
// the stack, runs modally over the menu and is gone when its opener returns.
#include "frontend/billing/BillingEntry.h"
#include "frontend/cashier/CashierEntry.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/printing/PrintMonitor.h"
#include "frontend/service/ScreenEntry.h"
#include "frontend/app/KUVDlg.h"
#include "frontend/shell/Threads.h"
#include "platform/system/Program.h"

namespace {

// The ordering screen's order-list layout page.
constexpr int kOrderListLevel = 98;

bool RoomLockValid() { return room_lock_handle.load() > 0; }

// The table-lock thread takes a room's hold file once it exists: a table opened a moment
// ago is held within a few passes of its loop.
bool RoomHeld() { return RoomLockValid() && WaitForRoomHold(); }

}  // namespace

BOOL CKUVDlg::OpenTableMap() {
  if (feature.loginone.load() == 0 && oper.cash.load() == 0) proc.Logout();
  return RunTableMap(this);
}

BOOL CKUVDlg::OpenBillView() {
  if (!RoomHeld()) return TRUE;
  if (oper.logged_in.load() == 0 && oper.cash_mode.load() != 0) return TRUE;
  CRvw view(this);
  if (!view.CreateResources()) return TRUE;
  NoteScreenResult(view.DoModal());
  return FALSE;
}

BOOL CKUVDlg::OpenOrdering() {
  // A table just opened on the map has had its hold file for a moment only.
  if (!RoomHeld() || oper.logged_in.load() == 0 || oper.food_down.load() == 0)
    return TRUE;
  oper.cash_mode = 0;
  return RunOrdering(this, oper.work_level.load(), kOrderListLevel);
}

std::string CKUVDlg::BackOfficePath() const {
  std::string folder = program_dir.Get();
  if (folder.empty()) folder = ProgramFolder();
  return folder + "bex";
}

void CKUVDlg::RunBackOffice() {
  const std::string path = BackOfficePath();
  ChildProgram backOffice;
  if (backOffice.Start(path)) {
    // The menu waits, unresponsive, until the back office ends.
    backOffice.Wait();
  } else if (lang_flag.load() != 0) {
    ShowText("The back office cannot be started:\n" + path);
  } else {
    ShowText("后台程序不能启动:\n" + path);
  }
  menu_level = 1;
  menu_step = 1;
}

void CKUVDlg::OpenCashier() {
  if (oper.logged_in.load() == 0 && !AskLogin()) return;
  if (oper.cash.load() == 0 && oper.ganger.load() == 0 && oper.finish.load() == 0 && oper.nocash.load() == 0 &&
      oper.cashed.load() == 0 && oper.removebill.load() == 0)
    return;
  CCash cashier(this);
  if (cashier.LoadResources()) cashier.DoModal();
}

BOOL CKUVDlg::OpenPrintMonitor() {
  CRps monitor(this);
  monitor.DoModal();
  return TRUE;
}

BOOL CKUVDlg::OpenBooking() {
  RunBookings(this);
  return TRUE;
}
