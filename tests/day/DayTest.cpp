// A day of service on two stations sharing one folder, driven from outside as people
// drive it: each table opened, ordered (a taste, a set meal, a quota dish, a dish made
// at the counter, one never ticketed), sent and settled through the screens, the
// kitchen tickets printed by the stations' spoolers; the clean day goes on with the
// cashier's part (a table moved, a discount, a rush, a cancel, a void, every bill paid,
// a reprint, the shift, the day close). Then the files alone must show no order line,
// ticket, bill or payment lost or counted twice. The faulted day kills station screens
// and spoolers at random moments (seeded) and stops one printer for a while.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/day/DayCashier.h"
#include "tests/day/DayChecks.h"
#include "tests/day/DayFaults.h"
#include "tests/day/DayRig.h"
#include "storage/Dbf.h"

namespace {

using day::DayRig;
using day::Table;

const std::string kWaiter = "0000188888";   // on station 0002
const std::string kManager = "0000188888";  // 张经理 on station 0001
const std::string kFloor1 = "639 236";      // 一楼 on the map

std::vector<Table> Tables() {
  return {
      {"0002", "201", 55, 74, "", kWaiter, {"0201+", "0101", "0801"}},
      {"0001", "A03", 251, 74, "", kManager, {"0102", "0207", "0703"}},
      {"0002", "202", 153, 74, "", kWaiter, {"0207", "0103", "0502"}},
      {"0001", "A06", 545, 74, "", kManager, {"0201+", "0104"}},
      {"0002", "A05", 447, 74, kFloor1, kWaiter, {"0105", "0201", "0101"}},
      {"0001", "301", 545, 186, "", kManager, {"0801", "0202"}},
  };
}

std::vector<std::string> Rooms(const std::vector<Table>& tables) {
  std::vector<std::string> rooms;
  for (const Table& t : tables) rooms.push_back(t.room);
  return rooms;
}

day::Tally Check(DayRig& rig, const std::vector<std::string>& rooms, int extraPrints) {
  day::Tally t;
  day::CheckBills(rooms, &t);
  day::CheckTickets(rig.Jobs(), rig.root(), extraPrints, &t);
  day::CheckRooms(rooms, rig.root(), &t);
  std::printf("day: checked %d records, lost %d, doubled %d\n", t.checked, t.lost, t.doubled);
  return t;
}

void StopSpoolers(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) {
    kill(pid, SIGKILL);
    DayRig::Wait(pid, 10000);
  }
}

// Both stations at once, each serving its own tables one after another.
TEST(Day, Clean) {
  DayRig rig;
  const std::vector<Table> tables = Tables();
  const std::vector<pid_t> spoolers = {rig.StartSpoolers("0001"), rig.StartSpoolers("0002")};
  std::vector<int> results(tables.size(), -1);
  int rushAndCancel = -1;
  auto serve = [&](const std::string& station) {
    for (size_t i = 0; i < tables.size(); ++i)
      if (tables[i].station == station)
        results[i] = rig.RunStation(station, day::OrderAndSettleScript(tables[i]), "t" + tables[i].room);
    if (station == "0002") rushAndCancel = rig.RunStation(station, day::RushAndCancelScript(), "t203");
  };
  std::thread second(serve, "0002");
  serve("0001");
  second.join();
  for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(results[i], 0) << tables[i].room;
  EXPECT_EQ(rushAndCancel, 0);
  // The cashier's part: 203 moved to 204, discounted, settled, voided and settled again;
  // every bill paid; a reprint; the shift handed over.
  for (int result : day::ServeCashierDay(rig)) EXPECT_EQ(result, 0);
  EXPECT_TRUE(rig.PrintFoldersEmpty(90000));
  std::vector<std::string> rooms = Rooms(tables);
  rooms.push_back("204");
  day::Tally t = Check(rig, rooms, 0);
  EXPECT_EQ(day::CheckCancels(rig.Jobs(), &t), 1);
  // Cash, 港币 and the member card.
  day::CheckPayments({"1001", "1002", "2001"}, &t);
  EXPECT_EQ(day::CheckVoids(&t), 1);
  day::CheckShift("0001", &t);
  day::CheckPrinted(rig.Printer("0001", "COM1")->Bytes(), "重印帐单", 1, &t);
  // The day close moves the day logs to the history folder.
  const day::LogRecords day = day::DayLogRecords(rig.root() + "/zovur/day");
  EXPECT_EQ(rig.RunStation("0001", day::CloseDayScript(), "close"), 0);
  StopSpoolers(spoolers);
  day::CheckHistory(day, rig.root(), "2024/06/01", &t);
  day::CheckRooms(rooms, rig.root(), &t);
  std::printf("day: checked %d records, lost %d, doubled %d\n", t.checked, t.lost, t.doubled);
  EXPECT_EQ(t.lost, 0);
  EXPECT_EQ(t.doubled, 0);
  EXPECT_TRUE(t.failures.empty());
  EXPECT_GT(t.checked, 0);
}

// Bills of room with mode 0 in the bill_log.KUV of folder (a Windows path).
int BillsOfRoom(const std::string& folder, const std::string& room) {
  CDbf bills;
  if (bills.Open(folder + "\\bill_log.KUV") != 0) return 0;
  int n = 0;
  for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1))
    n += bills.GetString("room_no") == room && bills.GetInt("bill_mode") == 0;
  return n;
}

// The day's tables and those opened after them on the cashier's station: 203 moved to
// 204; 205 moved into 206 and split back; A01 by 送单结帐; A07 paid in two methods.
std::vector<std::string> DayRooms(const std::vector<Table>& tables) {
  std::vector<std::string> rooms = Rooms(tables);
  for (const char* more : {"204", "205", "206", "A01", "A07"}) rooms.push_back(more);
  return rooms;
}

// Opened on station 0002 (一楼 first) while each day closes.
const std::vector<Table> kDuring = {{"0002", "A02", 153, 74, kFloor1, kWaiter, {"0101", "0102"}},
                                    {"0002", "A04", 349, 74, kFloor1, kWaiter, {"0101", "0102"}}};
const char* const kDates[] = {"2024/06/01", "2024/06/02"};

std::string HistoryFolder(const std::string& date) {
  std::string folder = "Y:\\zovur\\history\\" + date;
  for (char& c : folder)
    if (c == '/') c = '\\';
  return folder;
}

// After the close of day d: its history and no bill number twice there, no room of rooms
// claimed, and the table settled during the close in a closed day's history or in the
// new day's logs once at most (none while its settlement waits in its room).
void CheckClosed(DayRig& rig, const day::LogRecords& before, size_t d, const std::vector<std::string>& rooms,
                 day::Tally* t) {
  day::CheckHistory(before, rig.root(), kDates[d], t, kDuring[d].room);
  day::CheckBillNumbers(HistoryFolder(kDates[d]), t);
  day::CheckRooms(rooms, rig.root(), t);
  int settled = BillsOfRoom("Y:\\zovur\\day", kDuring[d].room);
  for (size_t e = 0; e <= d; ++e) settled += BillsOfRoom(HistoryFolder(kDates[e]), kDuring[d].room);
  std::printf("day: table %s settled during the close of %s: %d bills\n", kDuring[d].room.c_str(), kDates[d], settled);
  if (settled > 1) t->Fail("table " + kDuring[d].room + " settled during the close has " + std::to_string(settled) + " bills");
}

// Two business days of the same tables as short actions (order, settle, pay), a table
// moved into a free table and one into a table in use, a split and a temporary bill,
// 送单结帐, a void and the settlement again, payments, and the day close with a table
// settled on the other station while it runs. Station screens are killed before a
// change drawn from all the changes of the action they run (each kind counted on its
// first run), spoolers at random moments, each action run again only where the files
// show it did not take effect; the hot-dish printer stops answering for a while. Each
// day is then checked from its files, its history folder after the close, and no bill
// number twice within a day.
TEST(Day, Faulted) {
  const char* given = std::getenv("KUV_DAY_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  std::printf("day: seed %u\n", seed);
  std::mt19937 random(seed);
  DayRig rig;
  const char* kept = std::getenv("KUV_DAY_WRITES");
  day::DayWrites writes(kept != nullptr ? kept : "");
  // The member discount reads the card on the (simulated) reader.
  WriteTextFile(rig.root() + "/zovur/flags/rf10.bat", "");
  // Kept shops for the soak's sweeps (each action only counted then).
  if (const char* keep = std::getenv("KUV_DAY_KEEP")) writes.keep = keep;
  const std::vector<Table> tables = Tables();
  day::Tally all;
  int kills = 0;
  for (size_t d = 0; d < 2; ++d) {
    const char* date = kDates[d];
    std::printf("day: business day %s\n", date);
    // The table opened during the last close, still open when its settlement was refused
    // while the logs were held, is settled in the new day.
    if (d > 0) {
      const Table& last = kDuring[d - 1];
      const Table onMap = {"0001", last.room, last.x, last.y, "", last.login, last.dishes};
      const day::TableFiles f = day::ReadTable(onMap);
      if (f.open) {
        EXPECT_EQ(rig.RunStation("0001", day::ResumeScript(onMap, f, true), "settle-" + last.room), 0);
      }
      // Its station serves the new day's first guest there, so the new day numbers one bill
      // more than the closed one: a number carried over the close would be met again.
      std::printf("day: the new day's first guest served at %s on station %s\n", last.room.c_str(),
                  last.station.c_str());
      EXPECT_EQ(rig.RunStation(last.station, day::OrderAndSettleScript(last), "first-" + last.room), 0);
      const std::vector<day::Payment> waiting = day::WaitingBills();
      if (!waiting.empty()) {
        EXPECT_EQ(rig.RunStation("0001", day::PayBillsScript(waiting), "pay-first-" + last.room), 0);
      }
    }
    const day::FaultCount faults = day::RunFaultedDay(rig, tables, random, writes);
    EXPECT_TRUE(faults.failures.empty()) << date;
    kills += faults.kills;
    // 203 moved to 204, settled, voided, settled again and paid; 205 moved into 206, split
    // back to 205, both settled; A01 by 送单结帐; A07 discounted from the card reader, paid
    // in two methods, cleared and paid again.
    const std::vector<std::string> rooms = DayRooms(tables);
    day::Tally t;
    day::CheckBills(rooms, &t);
    // The tickets of the first day: at most the ticket in hand printed again per kill and
    // per stop of the printer.
    // 205's line split from 206 was ticketed under 206.
    if (std::string(date) == "2024/06/01")
      day::CheckTickets(rig.Jobs(), rig.root(), faults.kills + 1, &t, {{"205", "206"}});
    day::CheckRooms(rooms, rig.root(), &t);
    std::map<std::string, std::vector<std::string>> keyed;
    for (const Table& table : tables) keyed[table.room] = table.dishes;
    day::CheckOrderLines(keyed, &t);
    if (std::string(date) == "2024/06/01") day::CheckReprintMarks(rig.LastJobs(), rig.root(), &t);
    day::CheckPaidOnce(Rooms(tables), &t);
    EXPECT_EQ(day::CheckVoids(&t), 1) << date;
    day::CheckPayments({"1001"}, &t);
    day::CheckBillNumbers("Y:\\zovur\\day", &t);
    const day::LogRecords day = day::DayLogRecords(rig.root() + "/zovur/day");
    const day::FaultCount close = day::CloseFaultedDay(rig, random, writes, kDuring[d]);
    EXPECT_TRUE(close.failures.empty()) << date;
    kills += close.kills;
    CheckClosed(rig, day, d, rooms, &t);
    std::printf("day: %s checked %d records, lost %d, doubled %d\n", date, t.checked, t.lost, t.doubled);
    all.checked += t.checked;
    all.lost += t.lost;
    all.doubled += t.doubled;
    all.failures.insert(all.failures.end(), t.failures.begin(), t.failures.end());
  }
  writes.Save();
  std::printf("day: kills survived %d\n", kills);
  std::printf("day: in all, checked %d records, lost %d, doubled %d\n", all.checked, all.lost, all.doubled);
  EXPECT_EQ(all.lost, 0);
  EXPECT_EQ(all.doubled, 0);
  EXPECT_TRUE(all.failures.empty());
}

// The checks of a day part way through, from the files: each settled table's bill once,
// its totals computed again from its lines and its keyed dishes logged once; the bills
// paid balance their payment lines; no bill number twice; voids net to nothing; no room
// claimed, and a free settled room's working files empty.
void CheckSoFar(DayRig& rig, const std::vector<Table>& tables, day::Tally* t) {
  const std::vector<std::string> rooms = DayRooms(tables);
  std::vector<std::string> settled;
  std::set<std::string> mayHold;
  for (const std::string& room : rooms) {
    const bool billed = BillsOfRoom("Y:\\zovur\\day", room) > 0;
    if (billed) settled.push_back(room);
    if (!billed || day::RoomStatus(room) >= 3) mayHold.insert(room);
  }
  std::map<std::string, std::vector<std::string>> keyed;
  for (const Table& table : tables)
    if (std::count(settled.begin(), settled.end(), table.room)) keyed[table.room] = table.dishes;
  day::CheckBills(settled, t);
  day::CheckOrderLines(keyed, t);
  day::CheckPayments({}, t, true);
  day::CheckBillNumbers("Y:\\zovur\\day", t);
  if (day::CheckVoids(t) > 1) t->Fail("more than one void");
  day::CheckRooms(rooms, rig.root(), t, mayHold);
}

// Not in the gate (scripts/soak runs it): one step of the faulted day from a shop kept
// just before it (KUV_SWEEP_FROM, kept by Day.Faulted under KUV_DAY_KEEP), its action's
// first run killed before write KUV_SWEEP_AT, finished as the day finishes it, then the
// checks of the files that apply so far (after a close, those of the close).
TEST(DaySweep, Write) {
  const char* from = std::getenv("KUV_SWEEP_FROM");
  const char* at = std::getenv("KUV_SWEEP_AT");
  if (from == nullptr || at == nullptr) GTEST_SKIP();
  DayRig rig;
  rig.StartFrom(from);
  const char* kept = std::getenv("KUV_DAY_WRITES");
  day::DayWrites writes(kept != nullptr ? kept : "");
  std::istringstream step(ReadTextFile(std::string(from) + "/step.txt"));
  std::getline(step, writes.sweepStep);
  std::getline(step, writes.sweepKind);
  writes.sweepAt = std::strtoull(at, nullptr, 10);
  std::mt19937 random(static_cast<unsigned>(writes.sweepAt));
  std::string date = day::BusinessDate();  // "2024.06.01"
  std::replace(date.begin(), date.end(), '.', '/');
  const size_t d = date == kDates[0] ? 0 : 1;
  std::printf("day: business day %s, step %s [%s] killed before write %s\n", date.c_str(), writes.sweepStep.c_str(),
              writes.sweepKind.c_str(), at);
  const std::vector<Table> tables = Tables();
  day::Tally t;
  day::FaultCount faults;
  if (writes.sweepStep.rfind("close of ", 0) == 0) {
    const day::LogRecords before = day::DayLogRecords(rig.root() + "/zovur/day");
    faults = day::CloseFaultedDay(rig, random, writes, kDuring[d]);
    CheckClosed(rig, before, d, DayRooms(tables), &t);
  } else {
    faults = day::RunFaultedDay(rig, tables, random, writes);
    // In the day each station opens its map again for its next action, and the map
    // finishes a hand-over a kill left under way; so the files are judged after that.
    for (const char* station : {"0001", "0002"})
      if (rig.RunStation(station, std::string(day::kOpenMap) + "wait 500\nsleep 500\n", "map-after-sweep") != 0)
        faults.failures.push_back(std::string("station ") + station + "'s map did not open again cleanly");
    CheckSoFar(rig, tables, &t);
  }
  writes.Save();
  std::printf("day: kills survived %d\n", faults.kills);
  std::printf("day: in all, checked %d records, lost %d, doubled %d\n", t.checked, t.lost, t.doubled);
  EXPECT_TRUE(faults.failures.empty());
  EXPECT_EQ(t.lost, 0);
  EXPECT_EQ(t.doubled, 0);
  EXPECT_TRUE(t.failures.empty());
}

}  // namespace

namespace {

// Not in the gate (bench/day/run runs it): the day's tables served by one station, each
// timed alone, against the same tables served by two stations at once on one folder.
TEST(DayBench, Ratios) {
  std::vector<Table> tables = Tables();
  double alone = 0, one = 0;
  {
    DayRig rig;
    const std::vector<pid_t> spoolers = {rig.StartSpoolers("0001"), rig.StartSpoolers("0002")};
    const double start = day::Seconds();
    for (Table t : tables) {
      t.station = "0001";
      t.floorClick.clear();  // station 0001's map shows every floor
      if (t.room == "201") t.x = 545, t.y = 130;
      if (t.room == "202") t.x = 55, t.y = 186;
      if (t.room == "A05") t.x = 447, t.y = 74;
      const double s = day::Seconds();
      EXPECT_EQ(rig.RunStation(t.station, day::OrderAndSettleScript(t), "t" + t.room), 0);
      alone += day::Seconds() - s;
    }
    one = day::Seconds() - start;
    StopSpoolers(spoolers);
  }
  double two = 0;
  {
    DayRig rig;
    const std::vector<pid_t> spoolers = {rig.StartSpoolers("0001"), rig.StartSpoolers("0002")};
    const double start = day::Seconds();
    auto serve = [&](const std::string& station) {
      for (const Table& t : tables)
        if (t.station == station) {
          EXPECT_EQ(rig.RunStation(station, day::OrderAndSettleScript(t), "t" + t.room), 0);
        }
    };
    std::thread second(serve, "0002");
    serve("0001");
    second.join();
    two = day::Seconds() - start;
    StopSpoolers(spoolers);
  }
  const double n = static_cast<double>(tables.size());
  std::printf("bench: %zu tables; steps alone %.1f s, one station %.1f s, two stations %.1f s\n", tables.size(), alone,
              one, two);
  std::printf("bench: day wall / sum of steps alone = %.2f\n", two / alone);
  std::printf("bench: orders per second: one station %.3f, two stations %.3f, ratio %.2f (goal >= 1.5)\n", n / one,
              n / two, one / two);
}

}  // namespace
