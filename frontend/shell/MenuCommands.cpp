/*
 * Runs the commands shared by the main menu and the table map on the caller's CProc. The bill
 * commands clear room_files_open first, then close the room tables and unlock the room.
 */
#include "frontend/shell/MenuCommands.h"

#include "frontend/core/FeatureFlags.h"
#include "common/core/Proc.h"

namespace menucommand {

void CloseDay(CProc& proc) {
  proc.BackupTables("");
  proc.EndOfDay();
}

void VoidSettledBill(CProc& proc) {
  proc.room_files_open = 0;
  proc.VoidBill("");
  proc.CloseRoomTables();
  proc.UnlockRoom();
  // Only log tables that are open are closed.
  for (int slot : {CProc::kBillLog, CProc::kFoodLog, CProc::kFeelLog})
    if (proc.dbf[slot].IsOpen()) proc.dbf[slot].Close();
}

void ClearPayment(CProc& proc) {
  proc.room_files_open = 0;
  proc.ClearBillPayment("");
  proc.CloseRoomTables();
  proc.UnlockRoom();
}

void FloorList(CProc& proc) {
  if (feature.kindfood.load() != 0)
    proc.PrintFloorKindList();
  else
    proc.PrintFloorSalesList();
}

}  // namespace menucommand
