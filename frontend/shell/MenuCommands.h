#pragma once
// The commands that both the main menu and the table map offer, run on the screen's own
// CProc. The rights are checked by each screen in its own way before.
class CProc;

namespace menucommand {

// The tables backed up, then the end of day.
void CloseDay(CProc& proc);
// A settled bill voided; its room's tables and lock, and the log tables, let go after.
void VoidSettledBill(CProc& proc);
// A settled bill's payment cleared; its room's tables and lock let go after.
void ClearPayment(CProc& proc);
// The floor list by kind of dish when the shop keeps kinds, else by sales.
void FloorList(CProc& proc);

}  // namespace menucommand
