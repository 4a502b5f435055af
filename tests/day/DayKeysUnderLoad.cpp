// Keys typed at once reach the screen that is open when they are read, however busy
// the machine: a station opens a table, types its dishes and 送单结帐 without any wait,
// again and again beside busy loops, and every table ends settled with every dish on
// its bill.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "storage/Dbf.h"
#include "tests/day/DayChecks.h"
#include "tests/day/DayRig.h"
#include "tests/support/TempDir.h"

namespace {

using day::DayRig;
using day::Table;

// KUV_KEYS_RUNS sets another count (the gate sets 30); unset, a full look runs 200.
int Runs() {
  const char* given = std::getenv("KUV_KEYS_RUNS");
  const int n = given != nullptr ? std::atoi(given) : 0;
  return n > 0 ? n : 200;
}
constexpr int kBusyLoops = 8;
// The busy loops end by themselves after this long should the test not end them.
constexpr unsigned kBusySeconds = 1500;

// A process that only keeps a processor busy until killed or its alarm rings.
pid_t StartBusyLoop() {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(kBusySeconds);
  volatile unsigned long n = 0;
  for (;;) n = n + 1;
}

// The bills of the room and the dishes of each (food_no in the day's logs).
std::vector<std::multiset<std::string>> BillsOf(const std::string& room) {
  std::vector<std::string> numbers;
  CDbf bills;
  if (bills.Open("Y:\\zovur\\day\\bill_log.KUV") == 0)
    for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1))
      if (bills.GetString("room_no") == room && bills.GetInt("bill_mode") == 0) numbers.push_back(bills.GetString("bill_no"));
  std::vector<std::multiset<std::string>> dishes(numbers.size());
  CDbf food;
  if (food.Open("Y:\\zovur\\day\\food_log.KUV") == 0)
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1))
      for (size_t i = 0; i < numbers.size(); ++i)
        if (food.GetString("bill_no") == numbers[i]) dishes[i].insert(food.GetString("food_no"));
  return dishes;
}

// A failed run's shop and the station's output are kept in the build folder for a look.
void KeepFailedRun(const DayRig& rig, int run) {
  namespace fs = std::filesystem;
  const std::string kept = BinaryDir() + "/keys-failed-" + std::to_string(run);
  std::error_code e;
  fs::remove_all(kept, e);
  rig.Keep(kept);
  fs::copy_file(rig.root() + "/out-keys.txt", kept + "/out-keys.txt", fs::copy_options::overwrite_existing, e);
}

TEST(Day, KeysTypedAtOnceReachTheirScreensUnderLoad) {
  DayRig rig;
  const std::string kept = rig.root() + "/kept";
  rig.Keep(kept);
  const Table table = {"0001", "A03", 251, 74, "", "0000188888", {"0101", "0201", "0102"}};
  // The table clicked, the log-in and the guests, the dishes and 送单结帐 with its
  // question answered: no wait anywhere after the table was clicked.
  std::string script = day::MapScript(table) + "keys " + table.login + "\nkeys 4\nkey Return\n";
  for (const std::string& dish : table.dishes) script += "keys " + dish + "\n";
  script += "click 751 192\nkey Return\n";
  const std::multiset<std::string> ordered(table.dishes.begin(), table.dishes.end());

  std::vector<pid_t> busy;
  for (int i = 0; i < kBusyLoops; ++i) busy.push_back(StartBusyLoop());
  int settled = 0, exited = 0;
  std::vector<std::string> failures;
  const int runs = Runs();
  for (int run = 0; run < runs; ++run) {
    rig.StartFrom(kept);
    const int status = rig.RunStation(table.station, script, "keys", 60000);
    exited += status == 0;
    const std::vector<std::multiset<std::string>> bills = BillsOf(table.room);
    day::Tally t;
    day::CheckRooms({table.room}, rig.root(), &t);
    const bool ok = bills.size() == 1 && bills[0] == ordered && t.failures.empty();
    settled += ok;
    if (!ok) KeepFailedRun(rig, run);
    if (!ok && failures.size() < 5)
      failures.push_back("run " + std::to_string(run) + ": status " + std::to_string(status) + ", " +
                         std::to_string(bills.size()) + " bills, " +
                         std::to_string(bills.empty() ? 0 : bills[0].size()) + " dishes on the first" +
                         (t.failures.empty() ? std::string() : ", " + t.failures[0]));
  }
  for (pid_t pid : busy) {
    kill(pid, SIGKILL);
    DayRig::Wait(pid, 10000);
  }
  std::printf("day: keys at once beside %d busy loops: %d of %d tables settled with every dish\n", kBusyLoops,
              settled, runs);
  EXPECT_EQ(exited, runs);
  EXPECT_EQ(settled, runs);
  for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
