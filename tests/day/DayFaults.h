#pragma once
// The faulted day as short actions a person takes at a station (open, order and send a
// table; settle it; pay its bill), with the station's screens or a spooler killed at random moments.
// After each kill the driver reads the files, as a person reads the screen, and runs
// the action again only where it did not take effect.
#include <random>
#include <string>
#include <vector>

#include "tests/day/DayRig.h"
#include "tests/day/DayWrites.h"

namespace day {

// What the files say of one table, read while no screen of the shop runs.
struct TableFiles {
  int bills = 0;      // its bills in bill_log.KUV
  bool open = false;  // its working bill holds a row
  int lines = 0;      // ordered lines in its working food file (set components apart)
  int unsent = 0;     // lines there, set parts too, not yet settleable (sent below 3)
  std::vector<std::string> missing;  // keyed dishes the file does not hold
  std::string billNo;                // its (last) bill
  int billRow = 0;                   // that bill's place in bill_log.KUV, from 1
  long long billSum = 0;
  int payments = 0;                  // payment lines of the bill in pay_log.KUV
  long long paid = 0;
};
TableFiles ReadTable(const Table& t);
// The room's status in readroom.KUV (3 and above: taken), -1 when not found.
int RoomStatus(const std::string& room);
// accounts.KUV's business date.
std::string BusinessDate();

// The scripts of the actions: a free table opened, keyed and sent (送单看帐); an open
// table reached from the map (its bill view, the manager's card swiped) to key what is
// missing through 点菜, to send what waits (送单), or to settle (结帐); its bill paid in
// cash at 收银 on station 0001 by the cashier, the amount due taken as it stands.
std::string OrderScript(const Table& t);
std::string ResumeScript(const Table& t, const TableFiles& f, bool settle);
std::string PayScript(const TableFiles& f);

struct FaultCount {
  int kills = 0;     // processes killed
  int screens = 0;   // of them, station screens
  int reruns = 0;    // actions run again because the files showed them not done
  std::vector<std::string> failures;
};

// Serves the tables one action after another, killing at random (seeded) a station's
// screens during an action or a spooler, starting them again; the printer 0001/COM2
// stops answering while one table is ordered. Ends with each station's bill printer
// drained and the spoolers stopped.
FaultCount RunFaultedDay(DayRig& rig, const std::vector<Table>& tables, std::mt19937& random, DayWrites& writes);

// Closes the day on station 0001, its screens killed once while the close writes, and
// again until accounts.KUV's business date moved on (a close killed resumes from its
// journal), while the other station opens, orders and settles the table during (its
// station's map). A close refused for that table runs again once it is settled and paid.
FaultCount CloseFaultedDay(DayRig& rig, std::mt19937& random, DayWrites& writes, const Table& during);

}  // namespace day
