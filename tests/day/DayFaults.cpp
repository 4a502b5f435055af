#include "tests/day/DayFaults.h"

#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "storage/Dbf.h"
#include "tests/day/DayBex.h"
#include "tests/day/DayCashier.h"
#include "tests/day/DayChecks.h"
#include "tests/support/TempDir.h"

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
  // A free room's files keep the lines of the table that left it (by a transfer) until
  // the room is opened again: they are no table's.
  if (RoomStatus(t.room) < 3) {
    f.missing = OwnLines(t.dishes);
    return f;
  }
  CDbf bill;
  f.open = OpenRoomFile("bill", t.room, &bill) && bill.RecordCount() > 0;
  std::map<std::string, int> held;
  CDbf food;
  if (OpenRoomFile("food", t.room, &food))
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1)) {
      // 无总单 and below, a set meal's part too (a send killed part way): not yet settleable.
      if (food.GetInt("sent") < 3) ++f.unsent;
      if (!food.GetString("food_grp").empty()) continue;  // a set meal's part comes with its set
      ++f.lines;
      ++held[food.GetString("food_no")];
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
  s << "# bill " << f.billNo << " paid\n" << kOpenMap;
  // 请登录 with the cashier's card, 收银, the bill's row, 付款 and 人民币 with the amount
  // due in whole units, rounded up (one cash line covers it), then the key at the bottom
  // right that hands the payment over.
  s << "click 690 108\nwait 500\nkeys ;9000000002?\nkey Return\nwait 1000\nclick 638 452\nwait 1000\n";
  s << "click 300 " << 73 + 45 * (f.billRow - 1) << "\nwait 300\nkey 1\nsleep 200\nkey 1\nwait 500\nkeys "
    << (f.billSum + 99) / 100 << "\nkey Return\nwait 500\n";
  s << "click 751 520\nwait 1000\nsleep 1000\n";
  return s.str();
}

namespace {

const char* const kMovedFrom = "203";
const char* const kMovedTo = "204";
const std::vector<std::string> kMovedDishes = {"0102", "0104"};
const char* const kWaiter = "0000188888";
const char* const kManager = "0000188888";

// The room's bill file holds a reversing bill: a void that stopped after its mark.
bool VoidMarked(const std::string& room) {
  CDbf bill;
  if (!OpenRoomFile("bill", room, &bill)) return false;
  for (bill.GoTop(); bill.RecordCount() > 0 && !bill.IsEof(); bill.Skip(1))
    if (bill.GetInt("bill_mode") == 2) return true;
  return false;
}

}  // namespace

int RoomStatus(const std::string& room) {
  CDbf rooms;
  if (rooms.Open("Y:\\zovur\\run\\readroom.KUV") != 0) return -1;
  for (rooms.GoTop(); rooms.RecordCount() > 0 && !rooms.IsEof(); rooms.Skip(1))
    if (rooms.GetString("room_no") == room) return rooms.GetInt("status");
  return -1;
}

namespace {

// Runs the actions of the faulted day, each station's screens started for one action
// and killed at random (seeded) while it runs.
class Actions {
 public:
  Actions(DayRig& rig, std::mt19937& random, DayWrites& writes, FaultCount& c, std::map<std::string, pid_t>& spoolers)
      : rig_(rig), random_(random), writes_(writes), c_(c), spoolers_(spoolers) {}

  void Fail(const std::string& what) {
    c_.failures.push_back(what);
    std::printf("day: FAILED %s\n", what.c_str());
  }

  // A table's action: its screens killed before one of their writes, a spooler killed
  // within span ms of the start, or nothing. Each kind of action is killed at least once
  // a day once it is counted.
  void Act(const std::string& room, const std::string& station, const std::string& name, const std::string& script,
           int span) {
    unsigned fault = random_() % 4;  // 0, 1: the screens killed; 2: a spooler; 3: none
    if (Sweeping()) fault = name == writes_.sweepKind && !swept_ ? 0 : 3;
    if (!writes_.keep.empty()) fault = 0;  // every run counted, its shop kept
    if (fault < 2 || (!Sweeping() && writes_.Count(name) > 0 && killed_.count(name) == 0))
      return ActKilled(station, name + " table " + room, name, script);
    const pid_t pid = Start(station, script, "t" + room + "-" + std::to_string(++runs_));
    if (fault == 2) {
      Pause(static_cast<int>(random_() % static_cast<unsigned>(span)));
      ++c_.kills;
      const std::string victim = random_() % 2 == 0 ? "0001" : "0002";
      kill(spoolers_[victim], SIGKILL);
      DayRig::Wait(spoolers_[victim], 10000);
      spoolers_[victim] = rig_.StartSpoolers(victim);
      std::printf("day: kill %d: spooler of station %s during %s table %s\n", c_.kills, victim.c_str(), name.c_str(),
                  room.c_str());
    }
    Finish(pid, name + " table " + room);
  }

  // The screens run the action once, killed just before a change drawn from all the
  // changes a run of this kind makes; while the kind is not counted yet, the run is
  // left to its end and counted.
  void ActKilled(const std::string& station, const std::string& name, const std::string& kind,
                 const std::string& script) {
    const std::string tag = "w" + std::to_string(++runs_);
    const std::string countFile = rig_.root() + "/writes-" + tag + ".txt";
    std::vector<std::string> env = {"KUV_WRITE_COUNT_FILE=" + countFile};
    const bool keeping = !writes_.keep.empty();
    uint64_t at = keeping ? 0 : writes_.Draw(kind, random_);
    if (Sweeping()) {
      at = kind == writes_.sweepKind && !swept_ ? writes_.sweepAt : 0;
      swept_ = swept_ || kind == writes_.sweepKind;
    }
    const uint64_t total = writes_.Count(kind);
    if (at > 0) env.push_back("KUV_WRITE_KILL_AT=" + std::to_string(at));
    // The shop as this run finds it (as the step began, when it is the step's first run).
    if (keeping && runsInStep_ > 0) rig_.Keep(Pending());
    const pid_t pid = Start(station, script, tag, env);
    const int rc = DayRig::Wait(pid, 120000);
    if (at > 0 && rc == 128 + SIGKILL) {
      ++c_.kills;
      ++c_.screens;
      killed_.insert(kind);
      writes_.Hit(kind, at);
      std::printf("day: kill %d: screens of station %s before write %llu of %llu of %s [%s]\n", c_.kills,
                  station.c_str(), static_cast<unsigned long long>(at), static_cast<unsigned long long>(total),
                  name.c_str(), kind.c_str());
      return;
    }
    if (rc != 0) return Fail(name + " ended with " + std::to_string(rc) + " [" + kind + "]");
    const uint64_t made = std::strtoull(ReadTextFile(countFile).c_str(), nullptr, 10);
    writes_.Learn(kind, made);
    if (keeping) KeepFor(kind, made);
    if (at > 0)
      std::printf("day: %s [%s] ended before write %llu: it made %llu\n", name.c_str(), kind.c_str(),
                  static_cast<unsigned long long>(at), static_cast<unsigned long long>(made));
    else
      std::printf("day: %s [%s] counted: %llu writes\n", name.c_str(), kind.c_str(),
                  static_cast<unsigned long long>(made));
  }

  // The table's order cut short: its first dish keyed, then the screens killed before
  // 送单, as a station dies mid-order, so that the order taken up again runs next.
  void CutOrder(const Table& t) {
    const std::string shot = rig_.root() + "/cut-" + t.room + ".png";
    Table first = t;
    first.dishes.resize(1);
    const pid_t pid = Start(t.station, OpenAndKeyScript(first) + "shot " + shot + "\nsleep 600000\n", "cut" + t.room);
    if (!WaitForFile(shot)) Fail("the order of " + t.room + " never keyed its first dish");
    kill(pid, SIGKILL);
    DayRig::Wait(pid, 10000);
    ++c_.kills;
    ++c_.screens;
    std::printf("day: kill %d: screens of station %s after %s keyed at %s, before 送单\n", c_.kills, t.station.c_str(),
                t.dishes[0].c_str(), t.room.c_str());
  }

  std::string Local(const std::string& windowsPath) const { return rig_.Local(windowsPath); }
  int Kills() const { return c_.kills; }

  void Run(const std::string& station, const std::string& name, const std::string& script) {
    Finish(Start(station, script, name + "-" + std::to_string(++runs_)), name);
  }

  // A step of the day begins: false when it is skipped, as a sweep runs only its step and
  // finds the steps before it done in the kept shop. While keeping, the shop as the step
  // begins is copied aside.
  bool Begin(const std::string& step) {
    if (step == step_) return active_;
    step_ = step;
    runsInStep_ = 0;
    if (!Sweeping()) {
      if (!writes_.keep.empty()) rig_.Keep(Pending());
      return active_ = true;
    }
    if (step == writes_.sweepStep) reached_ = true;
    else if (reached_) over_ = true;
    return active_ = reached_ && !over_;
  }
  bool Sweeping() const { return !writes_.sweepStep.empty(); }
  // A sweep's step not reached yet or already over: the day's steps are skipped.
  bool Skipping() const { return Sweeping() && !active_; }
  bool Reached() const { return reached_; }

  // An action's first run killed while it writes (or counted), the next ones left to end.
  void Step(bool first, const std::string& station, const std::string& name, const std::string& kind,
            const std::string& script) {
    if (first) ActKilled(station, name, kind, script);
    else Run(station, name, script);
  }

  // Runs an action until done() reads it done from the files: the first run killed, the
  // next ones left to end. False when it never took effect or a run failed.
  bool UntilDone(const std::string& name, const std::function<std::string()>& done,
                 const std::function<void(bool first)>& run) {
    if (!Begin(name)) return true;
    for (int attempt = 0;; ++attempt) {
      const std::string state = done();
      if (state.empty()) {
        std::printf("day: %s done\n", name.c_str());
        return true;
      }
      if (attempt > 0) {
        ++c_.reruns;
        std::printf("day: %s not done (%s): again\n", name.c_str(), state.c_str());
      }
      if (attempt == 6) {
        Fail(name + " never took effect (" + state + ")");
        return false;
      }
      const size_t failed = c_.failures.size();
      run(attempt == 0);
      if (c_.failures.size() > failed) return false;
    }
  }

 private:
  pid_t Start(const std::string& station, const std::string& script, const std::string& tag,
              const std::vector<std::string>& env = {}) {
    ++runsInStep_;
    return rig_.StartStation(station, script, tag, env);
  }

  std::string Pending() const { return writes_.keep + "/.pending"; }

  // The shop kept before the step's run of kind, when that run made more changes than the
  // run a shop is kept for so far on this business day.
  void KeepFor(const std::string& kind, uint64_t made) {
    std::string name = kind + " " + BusinessDate();
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
    const std::string kept = writes_.keep + "/" + name;
    std::istringstream before(ReadTextFile(kept + "/step.txt"));
    std::string line;
    std::getline(before, line);  // its step
    std::getline(before, line);  // its kind
    uint64_t keptMade = 0;
    before >> keptMade;
    if (std::filesystem::exists(kept) && keptMade >= made) return;
    std::filesystem::remove_all(kept);
    std::filesystem::copy(Pending(), kept, std::filesystem::copy_options::recursive);
    WriteTextFile(kept + "/step.txt", step_ + "\n" + kind + "\n" + std::to_string(made) + "\n");
  }

  void Finish(pid_t pid, const std::string& what) {
    const int rc = DayRig::Wait(pid, 120000);
    if (rc != 0 && rc != 128 + SIGKILL) Fail(what + " ended with " + std::to_string(rc));
  }

  DayRig& rig_;
  std::mt19937& random_;
  DayWrites& writes_;
  std::set<std::string> killed_;  // kinds killed so far
  FaultCount& c_;
  std::map<std::string, pid_t>& spoolers_;
  int runs_ = 0;
  std::string step_;     // the step under way
  bool active_ = true;   // it runs
  int runsInStep_ = 0;   // screens started in it so far
  bool reached_ = false, over_ = false, swept_ = false;  // a sweep's step reached, over; its kill drawn
};

std::string ClaimScript(const Table& t);

// The table moved, settled, voided, settled again and paid on station 0001, each action
// killed once while it writes.
void ServeCashier(Actions& a) {
  const Table from = {"0002", kMovedFrom, 251, 74, "", kWaiter, kMovedDishes};
  const Table to = {"0001", kMovedTo, 251, 186, "", kManager, kMovedDishes};
  a.UntilDone("order table 203", [&] {
    const TableFiles f = ReadTable(from);
    return f.open && f.missing.empty() && f.unsent == 0 ? "" : Describe(f);
  }, [&](bool) {
    const TableFiles f = ReadTable(from);
    a.Act(from.room, from.station, "order", f.open ? ResumeScript(from, f, false) : OrderScript(from), 600);
  });
  // Moved when its lines are in 204's food file and the map shows 204 taken and 203
  // free; moved again only while the map still shows the table in 203 alone (a table in
  // both rooms or in none is a fault, never keyed over).
  // A move killed part way leaves its journal (or a state the next claim finishes):
  // both rooms are claimed once, then the table must stand in exactly one room.
  const Table fromOnMap = {"0001", kMovedFrom, 153, 186, "", kManager, {}};
  const std::string moveJournal = a.Local("Y:\\zovur\\tmp\\move\\move203.jnl");
  bool moveLost = false, claimed = false;
  a.UntilDone("move 203 to 204", [&] {
    const TableFiles t = ReadTable(to);
    const int source = RoomStatus(kMovedFrom), target = RoomStatus(kMovedTo);
    const std::string state = "203 status " + std::to_string(source) + ", 204 status " + std::to_string(target) +
                              "; 204: " + Describe(t);
    const bool half = std::filesystem::exists(moveJournal) || (source >= 3) == (target >= 3);
    moveLost = half && claimed && !std::filesystem::exists(moveJournal);
    return source < 3 && target >= 3 && t.missing.empty() ? "" : state + (half ? " (half done)" : "");
  }, [&](bool first) {
    if (moveLost) return a.Fail("the table in both rooms or in none [move into a free table]");
    const int source = RoomStatus(kMovedFrom), target = RoomStatus(kMovedTo);
    if (!first && (std::filesystem::exists(moveJournal) || (source >= 3) == (target >= 3))) {
      claimed = true;
      a.Run("0001", "claim 203", ClaimScript(fromOnMap));
      return a.Run("0001", "claim 204", ClaimScript(to));
    }
    a.Step(first, "0001", "move 203 to 204", "move into a free table", MoveScript());
  });
  if (moveLost) return;
  auto settle = [&](const std::string& name) {
    a.UntilDone(name, [&] {
      for (const LoggedBill& b : LoggedBills())
        if (b.room == kMovedTo && b.mode == 0) return std::string();
      return Describe(ReadTable(to));
    }, [&](bool first) {
      a.Step(first, "0001", name, "settle from the bill view", ResumeScript(to, ReadTable(to), true));
    });
  };
  settle("settle 204");
  std::string voided;
  for (const LoggedBill& b : LoggedBills())
    if (b.room == kMovedTo && b.mode == 0) voided = b.no;
  if (voided.empty()) {
    if (!a.Skipping()) a.Fail("no bill of 204 to void");
    return;
  }
  // Voided once a reversing bill names it and the room's bill file no longer holds the
  // mark of a void in progress; with the mark left, claiming the room finishes it.
  a.UntilDone("void bill " + voided, [&] {
    int reversing = 0;
    for (const LoggedBill& b : LoggedBills())
      if (b.mode == 2 && b.voids == voided) ++reversing;
    if (reversing > 1) {
      a.Fail("bill " + voided + " voided twice");
      return std::string();  // never voided again
    }
    if (VoidMarked(kMovedTo)) return std::string("the mark of the void in 204's bill file");
    return reversing == 1 ? std::string() : std::string("no reversing bill");
  }, [&](bool first) {
    if (VoidMarked(kMovedTo)) {
      a.Run("0001", "claim 204", MapScript(to) + "wait 1000\nkey Escape\nwait 1000\n");
      return;
    }
    a.Step(first, "0001", "void bill " + voided, "void", VoidScript(voided));
  });
  settle("settle 204 again");
  a.UntilDone("pay 204", [&] {
    const TableFiles f = ReadTable(to);
    return f.payments > 0 && f.paid >= f.billSum ? "" : Describe(f);
  }, [&](bool first) {
    const TableFiles f = ReadTable(to);
    a.Step(first, "0001", "pay 204", "pay at the cashier", PayBillsScript({{f.billNo, Method::Cash, f.billSum}}));
  });
}

// Lines of dish in the room's working food file, while the room is taken: a free room's
// files keep the lines of the table that left it until the room is opened again.
int LinesOf(const std::string& room, const std::string& dish) {
  CDbf food;
  int n = 0;
  if (RoomStatus(room) < 3) return 0;
  if (OpenRoomFile("food", room, &food))
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1))
      if (food.GetString("food_no") == dish) ++n;
  return n;
}

// Station 0001: the table on the map's tile x, y moved to target (转台, confirmed).
std::string MoveIntoScript(int x, int y, const std::string& target) {
  std::ostringstream s;
  s << "# 0001: the table at " << x << "," << y << " moved to " << target << "\n";
  s << kOpenMap << "click " << x << " " << y << "\nwait 1000\n";
  s << "keys ;9000000002?\nkey Return\nwait 500\n";
  s << "click 473 575\nwait 500\nkeys " << target << "\nkey Return\nwait 500\nkey Return\nwait 1000\nsleep 2000\n";
  return s.str();
}

// The table claimed on its station's map and left again: the claim finishes what a
// killed action left in its files.
std::string ClaimScript(const Table& t) { return MapScript(t) + "wait 1000\nkey Escape\nwait 500\nkey Escape\nwait 500\n"; }

// Station 0001: the bill view of the table, the cashier's card, then the given clicks.
std::string BillViewScript(const Table& t, const std::string& then) {
  return MapScript(t) + "wait 1000\nkeys ;9000000002?\nkey Return\nwait 500\n" + then;
}

// A table ordered, sent and left open (送单看帐), run again only where the files show it not done.
void OrderTable(Actions& a, const Table& t) {
  a.UntilDone("order table " + t.room, [&] {
    const TableFiles f = ReadTable(t);
    return f.open && f.missing.empty() && f.unsent == 0 ? "" : Describe(f);
  }, [&](bool) {
    const TableFiles f = ReadTable(t);
    if (f.open) a.Act(t.room, t.station, "order again", ResumeScript(t, f, false), 600);
    else a.Act(t.room, t.station, "order", OrderScript(t), 600);
  });
}

// A table settled from its bill view, run again only while it has no bill of its own.
void SettleTable(Actions& a, const Table& t) {
  a.UntilDone("settle " + t.room, [&] {
    for (const LoggedBill& b : LoggedBills())
      if (b.room == t.room && b.mode == 0) return std::string();
    return Describe(ReadTable(t));
  }, [&](bool first) {
    a.Step(first, t.station, "settle " + t.room, "settle from the bill view", ResumeScript(t, ReadTable(t), true));
  });
}

// Every ordinary bill of the day not yet paid, paid in cash at 收银.
void PayWaitingBills(Actions& a, const std::string& kind) {
  a.UntilDone("pay the waiting bills", [&] {
    int waiting = 0;
    for (const LoggedBill& b : LoggedBills())
      if (b.mode == 0 && b.paid < b.sum) ++waiting;
    return waiting == 0 ? std::string() : std::to_string(waiting) + " bills waiting";
  }, [&](bool first) {
    std::vector<Payment> payments;
    for (const LoggedBill& b : LoggedBills())
      if (b.mode == 0 && b.paid < b.sum) payments.push_back({b.no, Method::Cash, b.sum});
    a.Step(first, "0001", "pay " + std::to_string(payments.size()) + " bills", kind, PayBillsScript(payments));
  });
}

// A table moved into a table in use, split between two tables, a temporary bill, the
// tables settled (one by 送单结帐) and paid, each action killed once while it writes.
void ServeMoreCashier(Actions& a) {
  const Table from = {"0002", "205", 447, 74, "", kWaiter, {"0201"}};
  const Table into = {"0002", "206", 545, 74, "", kWaiter, {"0101"}};
  const Table from1 = {"0001", "205", 349, 186, "", kManager, {}};
  const Table into1 = {"0001", "206", 447, 186, "", kManager, {}};
  OrderTable(a, from);
  OrderTable(a, into);
  // Moved when 205 is free with no line left and 206 holds both dishes. A move killed part
  // way (its journal there, or the dish in both rooms) is finished by claiming both rooms;
  // a dish in both rooms or in none after that is a fault.
  const std::string moveJournal = a.Local("Y:\\zovur\\tmp\\move\\move205.jnl");
  bool claimedBoth = false;
  a.UntilDone("move 205 into 206", [&] {
    const int inFrom = LinesOf("205", "0201"), inInto = LinesOf("206", "0201");
    const std::string state = "205 status " + std::to_string(RoomStatus("205")) + " with " + std::to_string(inFrom) +
                              " of 0201, 206 with " + std::to_string(inInto);
    if (std::filesystem::exists(moveJournal)) return state + "; the move's journal";
    if (inFrom + inInto != 1) {
      if (!claimedBoth) return state + " (half done)";
      a.Fail("move 205 into 206: " + state + " [move into a table in use]");
      return std::string();
    }
    return RoomStatus("205") < 3 && inInto == 1 && LinesOf("206", "0101") == 1 ? "" : state;
  }, [&](bool first) {
    const int inFrom = LinesOf("205", "0201"), inInto = LinesOf("206", "0201");
    if (!first && !std::filesystem::exists(moveJournal) && inFrom == 1 && inInto == 0)
      return a.Run("0001", "move 205 into 206", MoveIntoScript(from1.x, from1.y, "206"));
    if (!first) {
      claimedBoth = true;
      a.Run("0001", "claim 205", ClaimScript(from1));
      return a.Run("0001", "claim 206", ClaimScript(into1));
    }
    a.Step(true, "0001", "move 205 into 206", "move into a table in use", MoveIntoScript(from1.x, from1.y, "206"));
  });
  // Split: 206's first line (0101) to the free table 205. Done when each dish stands in
  // one room once; half done (a split journal, a dish in both or in neither) is finished
  // by claiming the rooms.
  const std::string journal = a.Local("Y:\\zovur\\tmp\\split\\split206.jnl");
  a.UntilDone("split 206 to 205", [&] {
    const int a205 = LinesOf("205", "0101"), a206 = LinesOf("206", "0101"), b205 = LinesOf("205", "0201"),
              b206 = LinesOf("206", "0201");
    const std::string state = "0101: 205 " + std::to_string(a205) + ", 206 " + std::to_string(a206) +
                              "; 0201: 205 " + std::to_string(b205) + ", 206 " + std::to_string(b206);
    if (std::filesystem::exists(journal)) return state + "; the split's journal";
    if (a205 + a206 != 1 || b205 + b206 != 1) {
      a.Fail("split 206 to 205: " + state + " [split]");
      return std::string();
    }
    return a205 == 1 && b206 == 1 ? "" : state;
  }, [&](bool first) {
    if (std::filesystem::exists(journal)) {
      a.Run("0001", "claim 206", ClaimScript(into1));
      return a.Run("0001", "claim 205", ClaimScript(from1));
    }
    a.Step(first, "0001", "split 206 to 205", "split",
           BillViewScript(into1, "click 300 82\nwait 300\nclick 389 575\nwait 500\nkeys 205\nkey Return\nwait 1000\nsleep 1000\n"));
  });
  // A temporary bill of 206 (暂结): printed, nothing settled.
  if (a.Begin("temporary bill of 206"))
    a.Step(true, "0001", "temporary bill of 206", "temporary bill",
           BillViewScript(into1, "click 305 575\nwait 1000\nkey Return\nwait 1000\nsleep 2000\n"));
  SettleTable(a, into1);
  SettleTable(a, from1);
  // 送单结帐: A01 ordered, sent and settled in one go.
  const Table quick = {"0001", "A01", 55, 74, "", kManager, {"0102", "0201+"}};
  a.UntilDone("送单结帐 A01", [&] {
    for (const LoggedBill& b : LoggedBills())
      if (b.room == "A01" && b.mode == 0) return std::string();
    return Describe(ReadTable(quick));
  }, [&](bool first) {
    const TableFiles f = ReadTable(quick);
    // Killed before its tickets went: sent (送单) first, as nothing unsent is settled.
    if (f.open && (f.unsent > 0 || !f.missing.empty()))
      return a.Run("0001", "send A01", ResumeScript(quick, f, false));
    if (f.open) return a.Run("0001", "settle A01", ResumeScript(quick, f, true));
    a.Step(first, "0001", "送单结帐 A01", "order and settle at once", OrderAndSettleScript(quick));
  });
  PayWaitingBills(a, "pay several bills at the cashier");
}

// Payment lines of method payNo in the room's working pay file.
int PayLines(const std::string& room, const std::string& payNo) {
  CDbf pay;
  int n = 0;
  if (OpenRoomFile("pay", room, &pay))
    for (pay.GoTop(); pay.RecordCount() > 0 && !pay.IsEof(); pay.Skip(1))
      if (pay.GetString("pay_no") == payNo && pay.GetMoney("pay_money") != 0) ++n;
  return n;
}

// The table's last ordinary bill in bill_log.KUV (no: empty when none).
LoggedBill BillOf(const std::string& room) {
  LoggedBill found;
  for (const LoggedBill& b : LoggedBills())
    if (b.room == room && b.mode == 0) found = b;
  return found;
}

// Station 0001: the map's second page, 清脚 of billNo, confirmed.
std::string ClearPaymentScript(const std::string& billNo) {
  std::ostringstream s;
  s << "# 0001: the payment of bill " << billNo << " cleared\n";
  s << kOpenMap << "keys ;9000000001?\nkey Return\nwait 500\n";
  s << "click 735 150\nwait 500\nclick 734 279\nwait 500\nkeys " << billNo << "\nkey Return\nwait 500\n";
  s << "key Return\nwait 1000\nsleep 1000\n";
  return s.str();
}

// The shift number station 0001 handed over last (0: none).
int ShiftOf(const std::string& station) {
  CDbf rooms;
  int shift = 0;
  if (rooms.Open("Y:\\zovur\\run\\workroom.KUV") == 0)
    for (rooms.GoTop(); rooms.RecordCount() > 0 && !rooms.IsEof(); rooms.Skip(1))
      if (rooms.GetString("work_no") == station) shift = rooms.GetInt("no");
  return shift;
}

// A07 on station 0001: the member's discount from the card reader (会员, 读卡, 打折) and
// the bill settled; part paid by member card in the bill view and left by 返回; the bill
// opened again and the rest added in cash, left by 返回; handed over at 收银; the payment cleared
// (清脚) and paid again; the shift handed over. Each action killed once while it writes.
void ServePayments(Actions& a) {
  const Table t = {"0001", "A07", 55, 130, "", kManager, {"0201", "0101"}};
  const std::string room = t.room;
  OrderTable(a, t);
  a.UntilDone("member discount and settle " + room, [&] {
    return BillOf(room).no.empty() ? Describe(ReadTable(t)) : std::string();
  }, [&](bool first) {
    const TableFiles f = ReadTable(t);
    if (!first) return a.Run("0001", "settle " + room, ResumeScript(t, f, true));
    a.Step(true, "0001", "member discount and settle " + room, "member discount from the card reader",
           BillViewScript(t, "click 751 539\nwait 1000\nclick 647 393\nwait 1000\nclick 647 325\nwait 1000\n"
                             "click 751 179\nwait 500\nkey Return\nwait 2000\nsleep 2500\nwait 2000\n"));
  });
  const LoggedBill bill = BillOf(room);
  if (bill.no.empty()) return;
  const std::string half = std::to_string(bill.sum / 200);
  // The settled table opened again by the logged-in cashier: its bill in payment mode.
  const std::string reopen = "# 0001: A07 opened again to pay\n" + std::string(kOpenMap) + "click 690 108\n"
                             "wait 500\nkeys ;9000000002?\nkey Return\nwait 1000\nclick 55 130\nwait 1000\n";
  a.UntilDone("member card payment keyed on " + room, [&] {
    return PayLines(room, "2001") == 1 ? std::string() : std::to_string(PayLines(room, "2001")) + " member card lines";
  }, [&](bool first) {
    a.Step(first, "0001", "member card payment on " + room, "payment keyed in the bill view, left by BACK",
           reopen + "click 751 259\nwait 1000\nkeys 8800000001\nkey Return\nwait 1000\nkeys " + half +
               "\nkey Return\nwait 1000\nclick 751 59\nwait 1000\nsleep 1000\n");
  });
  // The rest in cash: 人民币 takes what is due and 返回 keeps the lines for the cashier to
  // hand over. A default cash line may already stand for the rest, so the files cannot
  // tell this done: a killed run is run once more to its end.
  const std::string addCash =
      reopen + "click 751 139\nwait 1000\nkey Return\nwait 1000\nclick 751 59\nwait 1000\nsleep 1000\n";
  if (a.Begin("cash added on " + room)) {
    const int kills = a.Kills();
    a.Step(true, "0001", "cash added on " + room, "reopened bill, payment added", addCash);
    if (a.Kills() > kills) a.Run("0001", "cash added on " + room, addCash);
  }
  auto paid = [&] {
    const LoggedBill b = BillOf(room);
    return b.paid >= b.sum && b.sum > 0 ? std::string() : "paid " + std::to_string(b.paid) + " of " + std::to_string(b.sum);
  };
  a.UntilDone("hand-over of bill " + bill.no, paid, [&](bool first) {
    a.Step(first, "0001", "hand-over of bill " + bill.no, "hand-over at the cashier",
           PayBillsScript({{bill.no, Method::Kept, bill.sum}}));
  });
  a.UntilDone("清脚 of bill " + bill.no, [&] {
    return BillOf(room).paid == 0 ? std::string() : "paid " + std::to_string(BillOf(room).paid);
  }, [&](bool first) {
    a.Step(first, "0001", "clear the payment of " + bill.no, "clear a payment", ClearPaymentScript(bill.no));
  });
  a.UntilDone("pay bill " + bill.no + " again", paid, [&](bool first) {
    a.Step(first, "0001", "pay bill " + bill.no + " again", "pay at the cashier",
           PayBillsScript({{bill.no, Method::Cash, bill.sum}}));
  });
  const int before = ShiftOf("0001");
  a.UntilDone("shift hand-over", [&] {
    return ShiftOf("0001") > before ? std::string() : "shift " + std::to_string(ShiftOf("0001"));
  }, [&](bool first) { a.Step(first, "0001", "shift hand-over", "shift hand-over", ShiftScript()); });
}

}  // namespace

FaultCount RunFaultedDay(DayRig& rig, const std::vector<Table>& tables, std::mt19937& random, DayWrites& writes) {
  FaultCount c;
  std::map<std::string, pid_t> spoolers = {{"0001", rig.StartSpoolers("0001")}, {"0002", rig.StartSpoolers("0002")}};
  const size_t stopAt = random() % tables.size();
  Actions a(rig, random, writes, c, spoolers);
  auto fail = [&a](const std::string& what) { a.Fail(what); };
  auto act = [&a](const Table& t, const std::string& station, const std::string& name, const std::string& script,
                  int span) { a.Act(t.room, station, name, script, span); };
  for (size_t i = 0; i < tables.size(); ++i) {
    const Table& t = tables[i];
    if (i == stopAt && !a.Sweeping()) {
      std::printf("day: printer 0001/COM2 stops answering while table %s is ordered\n", t.room.c_str());
      rig.Printer("0001", "COM2")->StopReading(true);
    }
    for (const std::string name : {"order", "settle", "pay"}) {
      if (!a.Begin(name + " table " + t.room)) continue;
      const bool settle = name == "settle";
      // While shops are kept, one order of three dishes is cut short after its first, so
      // that the order taken up again (met otherwise only after a kill) has a shop too.
      if (name == "order" && !writes.keep.empty() && !writes.orderCut && t.dishes.size() >= 3 &&
          t.dishes[0].find('+') == std::string::npos) {
        const TableFiles f = ReadTable(t);
        if (!f.open && f.bills == 0) {
          writes.orderCut = true;
          a.CutOrder(t);
        }
      }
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
        else if (!settle && f.open) act(t, t.station, "order again", ResumeScript(t, f, false), 600);
        else act(t, t.station, name, settle ? ResumeScript(t, f, true) : OrderScript(t), settle ? 250 : 600);
      }
      if (i == stopAt && name == "order" && !a.Sweeping()) {
        // The printer answers again a while after the table's tickets were sent.
        Pause(4000);
        rig.Printer("0001", "COM2")->StopReading(false);
      }
    }
  }
  ServeCashier(a);
  if (c.failures.empty()) ServeMoreCashier(a);
  if (c.failures.empty()) ServePayments(a);
  // A settlement killed after its bill was logged is finished by whoever next opens the
  // table: a person sees it still taken on the map and opens it.
  for (const Table& t : tables)
    for (int n = 0; n < 3; ++n) {
      const TableFiles f = ReadTable(t);
      if (f.bills == 0 || (!f.open && f.lines == 0)) break;
      std::printf("day: table %s settled but still taken (%s): opened again\n", t.room.c_str(), Describe(f).c_str());
      rig.RunStation(t.station, MapScript(t) + "wait 1000\nkey Escape\nwait 1000\n", "again" + t.room);
    }
  if (a.Sweeping() && !a.Reached()) fail("the step " + writes.sweepStep + " was never reached");
  // Each station's bill printer finishes what a killed screen left (a sweep checks no tickets).
  if (!a.Sweeping()) {
    for (const char* station : {"0001", "0002"}) rig.RunStation(station, "sleep 4000\n", std::string("drain") + station);
    if (!rig.PrintFoldersEmpty(120000)) fail("print folders not drained");
  }
  for (auto& [station, pid] : spoolers) {
    kill(pid, SIGKILL);
    DayRig::Wait(pid, 10000);
  }
  std::printf("day: %d kills of screens, %d of spoolers, actions run again %d\n", c.screens, c.kills - c.screens, c.reruns);
  return c;
}

std::string BusinessDate() {
  CDbf accounts;
  if (accounts.Open("Y:\\zovur\\run\\accounts.KUV") != 0) return "";
  accounts.GoTop();
  return accounts.IsEof() ? "" : accounts.GetString("today");
}

FaultCount CloseFaultedDay(DayRig& rig, std::mt19937& random, DayWrites& writes, const Table& during) {
  FaultCount c;
  std::map<std::string, pid_t> noSpoolers;
  Actions a(rig, random, writes, c, noSpoolers);
  const std::string before = BusinessDate();
  if (!a.Begin("close of " + before)) return c;
  const std::string journal = rig.Local("Y:\\zovur\\day\\dayclose.jnl");
  // The other station opens, orders and settles a table while the close runs, starting
  // a seeded while after it: the settlement lands before the close holds the logs, while
  // it holds them, or after a kill, before the close runs again.
  const unsigned delay = random() % 8000;
  std::printf("day: table %s opened and settled on station %s while the day closes, %.1f s after it starts\n",
              during.room.c_str(), during.station.c_str(), delay / 1000.0);
  pid_t other = rig.StartStation(during.station, "sleep " + std::to_string(delay) + "\n" + OrderAndSettleScript(during),
                                 "during-close");
  a.UntilDone("close of " + before, [&] {
    return BusinessDate() != before ? std::string() : std::string("business date still ") + before;
  }, [&](bool first) {
    if (first) return a.ActKilled("0001", "close", "day close", CloseDayScript());
    if (other > 0) {
      const int rc = DayRig::Wait(other, 120000);
      if (rc != 0) a.Fail("the table settled during the close ended with " + std::to_string(rc));
      other = -1;
    }
    // The table opened during the close is settled on its own station before the close
    // runs again, also when the close was killed after it emptied the logs: its bill then
    // opens the next day's. Every bill waiting is paid first.
    const TableFiles f = ReadTable(during);
    if (f.open) {
      std::printf("day: table %s settled on station %s before the close runs again\n", during.room.c_str(),
                  during.station.c_str());
      a.Run(during.station, "settle " + during.room, ResumeScript(during, f, true));
    }
    const std::vector<Payment> waiting = WaitingBills();
    if (!waiting.empty()) a.Run("0001", "pay before the close", PayBillsScript(waiting));
    // A close that resumes says so first: one more key.
    const bool resumes = std::filesystem::exists(journal);
    std::printf("day: close run again%s\n", resumes ? ", resuming from its journal" : "");
    a.Run("0001", "close", CloseDayScript() + (resumes ? "key Return\nwait 1000\nsleep 3000\nwait 1000\n" : ""));
  });
  if (other > 0 && DayRig::Wait(other, 120000) != 0) a.Fail("the table settled during the close did not end well");
  std::printf("day: business date %s -> %s\n", before.c_str(), BusinessDate().c_str());
  return c;
}

}  // namespace day
