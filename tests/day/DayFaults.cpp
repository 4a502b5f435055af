#include "tests/day/DayFaults.h"

#include <signal.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "storage/Dbf.h"
#include "tests/day/DayChecks.h"

namespace day {
namespace {

const char* const kManagerCard = ";9000000001?";  // 张经理: every right

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Dish(const std::string& keyed) { return keyed.substr(0, 4); }

// The room's working file (an absent file reads as empty).
bool OpenRoomFile(const std::string& kind, const std::string& room, CDbf* table) {
  return table->Open("Y:\\zovur\\tmp\\" + kind + "\\" + kind + room + ".KUV") == 0;
}

std::string Describe(const TableFiles& f) {
  std::ostringstream s;
  s << "bills " << f.bills << ", " << (f.open ? "open" : "free") << ", " << f.lines << " lines, " << f.unsent
    << " unsent, " << f.missing.size() << " to key, " << f.payments << " payments";
  return s.str();
}

}  // namespace

TableFiles ReadTable(const Table& t) {
  TableFiles f;
  CDbf log;
  if (log.Open("Y:\\zovur\\day\\bill_log.KUV") == 0)
    for (log.GoTop(); log.RecordCount() > 0 && !log.IsEof(); log.Skip(1))
      if (log.GetString("room_no") == t.room) {
        ++f.bills;
        f.billNo = log.GetString("bill_no");
        f.billRow = static_cast<int>(log.RecNo());
        f.billSum = log.GetMoney("bill_sum");
      }
  CDbf pay;
  if (!f.billNo.empty() && pay.Open("Y:\\zovur\\day\\pay_log.KUV") == 0)
    for (pay.GoTop(); pay.RecordCount() > 0 && !pay.IsEof(); pay.Skip(1))
      if (pay.GetString("bill_no") == f.billNo) {
        ++f.payments;
        f.paid += pay.GetMoney("pay_money");
      }
  CDbf bill;
  f.open = OpenRoomFile("bill", t.room, &bill) && bill.RecordCount() > 0;
  std::map<std::string, int> held;
  CDbf food;
  if (OpenRoomFile("food", t.room, &food))
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1)) {
      if (!food.GetString("food_grp").empty()) continue;  // a set meal's part comes with its set
      ++f.lines;
      ++held[food.GetString("food_no")];
      if (food.GetInt("sent") < 2) ++f.unsent;
    }
  for (const std::string& keyed : OwnLines(t.dishes))
    if (held[Dish(keyed)] > 0) --held[Dish(keyed)];
    else f.missing.push_back(keyed);
  return f;
}

std::string OrderScript(const Table& t) {
  // 送单看帐: the tickets go to the kitchen, the bill view follows.
  return OpenAndKeyScript(t) + "click 751 103\nwait 1000\nsleep 1000\n";
}

std::string ResumeScript(const Table& t, const TableFiles& f, bool settle) {
  std::string s = MapScript(t) + "wait 1000\nkeys " + kManagerCard + "\nkey Return\nwait 500\n";
  if (settle) return s + "click 751 183\nwait 500\nkey Return\nwait 3000\nsleep 2000\n";
  if (f.missing.empty()) return s + "click 751 143\nwait 1000\nsleep 1000\n";  // 送单
  // 点菜, what is missing keyed again, 送单看帐.
  return s + "click 751 103\nwait 1000\n" + KeyScript(f.missing) + "click 751 103\nwait 1000\nsleep 1000\n";
}

std::string PayScript(const TableFiles& f) {
  std::ostringstream s;
  s << "# bill " << f.billNo << " paid\nwait 1000\nclick 110 183\nwait 500\n";
  // 请登录 with the cashier's card, 收银, the bill's row, 付款 and 人民币 with the amount
  // due, then the key at the bottom right that hands the payment over.
  s << "click 690 108\nwait 500\nkeys ;9000000002?\nkey Return\nwait 1000\nclick 638 452\nwait 1000\n";
  s << "click 300 " << 73 + 45 * (f.billRow - 1) << "\nwait 300\nkey 1\nsleep 200\nkey 1\nwait 500\nkey Return\nwait 500\n";
  s << "click 751 520\nwait 1000\nsleep 1000\n";
  return s.str();
}

FaultCount RunFaultedDay(DayRig& rig, const std::vector<Table>& tables, std::mt19937& random) {
  FaultCount c;
  std::map<std::string, pid_t> spoolers = {{"0001", rig.StartSpoolers("0001")}, {"0002", rig.StartSpoolers("0002")}};
  const size_t stopAt = random() % tables.size();
  int runs = 0;
  auto fail = [&c](const std::string& what) {
    c.failures.push_back(what);
    std::printf("day: FAILED %s\n", what.c_str());
  };
  auto act = [&](const Table& t, const std::string& station, const std::string& name, const std::string& script, int span) {
    const pid_t pid = rig.StartStation(station, script, "t" + t.room + "-" + std::to_string(++runs));
    const unsigned fault = random() % 4;  // 0, 1: the screens killed; 2: a spooler; 3: none
    const int after = static_cast<int>(random() % static_cast<unsigned>(span));
    if (fault < 3) {
      Pause(after);
      ++c.kills;
      if (fault < 2) {
        kill(pid, SIGKILL);
        ++c.screens;
        std::printf("day: kill %d: screens of station %s after %d ms of %s table %s\n", c.kills, station.c_str(),
                    after, name.c_str(), t.room.c_str());
      } else {
        const std::string victim = random() % 2 == 0 ? "0001" : "0002";
        kill(spoolers[victim], SIGKILL);
        DayRig::Wait(spoolers[victim], 10000);
        spoolers[victim] = rig.StartSpoolers(victim);
        std::printf("day: kill %d: spooler of station %s after %d ms of %s table %s\n", c.kills, victim.c_str(), after,
                    name.c_str(), t.room.c_str());
      }
    }
    const int rc = DayRig::Wait(pid, 120000);
    if (rc != 0 && rc != 128 + SIGKILL) fail(name + " table " + t.room + " ended with " + std::to_string(rc));
  };
  for (size_t i = 0; i < tables.size(); ++i) {
    const Table& t = tables[i];
    if (i == stopAt) {
      std::printf("day: printer 0001/COM2 stops answering while table %s is ordered\n", t.room.c_str());
      rig.Printer("0001", "COM2")->StopReading(true);
    }
    for (const std::string name : {"order", "settle", "pay"}) {
      const bool settle = name == "settle";
      for (int attempt = 0;; ++attempt) {
        const TableFiles f = ReadTable(t);
        if (name == "order" && (f.bills > 0 || (f.open && f.missing.empty() && f.unsent == 0))) break;
        if (settle && f.bills > 0) break;
        if (name == "pay" && (f.bills == 0 || (f.payments > 0 && f.paid >= f.billSum))) break;
        if (attempt > 0) {
          ++c.reruns;
          std::printf("day: %s table %s not done (%s): again\n", name.c_str(), t.room.c_str(), Describe(f).c_str());
        }
        if (attempt == 8) {
          fail(name + " table " + t.room + " never took effect");
          break;
        }
        if (name == "pay") act(t, "0001", name, PayScript(f), 700);
        else act(t, t.station, name, !settle && !f.open ? OrderScript(t) : ResumeScript(t, f, settle), settle ? 250 : 600);
      }
      if (i == stopAt && name == "order") {
        // The printer answers again a while after the table's tickets were sent.
        Pause(4000);
        rig.Printer("0001", "COM2")->StopReading(false);
      }
    }
  }
  // A settlement killed after its bill was logged is finished by whoever next opens the
  // table: a person sees it still taken on the map and opens it.
  for (const Table& t : tables)
    for (int n = 0; n < 3; ++n) {
      const TableFiles f = ReadTable(t);
      if (!f.open && f.lines == 0) break;
      std::printf("day: table %s settled but still taken (%s): opened again\n", t.room.c_str(), Describe(f).c_str());
      rig.RunStation(t.station, MapScript(t) + "wait 1000\nkey Escape\nwait 1000\n", "again" + t.room);
    }
  // Each station's bill printer finishes what a killed screen left.
  for (const char* station : {"0001", "0002"}) rig.RunStation(station, "sleep 4000\n", std::string("drain") + station);
  if (!rig.PrintFoldersEmpty(120000)) fail("print folders not drained");
  for (auto& [station, pid] : spoolers) {
    kill(pid, SIGKILL);
    DayRig::Wait(pid, 10000);
  }
  std::printf("day: %d kills of screens, %d of spoolers, actions run again %d\n", c.screens, c.kills - c.screens, c.reruns);
  std::printf("day: kills survived %d\n", c.kills);
  return c;
}

}  // namespace day
