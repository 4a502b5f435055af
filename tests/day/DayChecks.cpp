#include "tests/day/DayChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "frontend/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "storage/Dbf.h"
#include "storage/MemDbf.h"

namespace fs = std::filesystem;

namespace day {
namespace {

const char* const kTotals[] = {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt",
                               "agio_bamt", "agio_amt",  "bill_sum",  "tail"};

std::string Log(const std::string& name) { return "Y:\\zovur\\day\\" + name + ".KUV"; }

int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

bool Contains(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

}  // namespace

void Tally::Fail(const std::string& what) {
  failures.push_back(what);
  std::printf("day: FAILED %s\n", what.c_str());
}

std::vector<std::string> JobLines(const std::string& b) {
  std::vector<std::string> out;
  if (b.size() < 32) return out;
  auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8); };
  const size_t count = u16(4) | u16(6) << 16, header = u16(8), length = u16(10);
  size_t offset = 1, hz = 0, hzLength = 0;
  for (size_t at = 32; at + 32 <= header && b[at] != 0x0D; at += 32) {
    const std::string name = b.substr(at, b.find('\0', at) - at);
    const size_t width = static_cast<unsigned char>(b[at + 16]);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "hzstr") {
      hz = offset;
      hzLength = width;
    }
    offset += width;
  }
  for (size_t r = 0; r < count && header + (r + 1) * length <= b.size(); ++r)
    if (hzLength > 0) out.push_back(b.substr(header + r * length + hz, hzLength));
  return out;
}

void CheckBills(const std::vector<std::string>& rooms, Tally* t) {
  CProc proc;
  // The sums round as the stations round them: by the shop's own unit.
  CDbf shop;
  if (shop.Open("Y:\\zovur\\shop\\shop.KUV") != 0 || shop.RecordCount() == 0) return t->Fail("cannot read shop.KUV");
  shop.GoTop();
  round_amt = shop.GetInt("round_amt");
  round_add = shop.GetInt("round_add");
  for (auto [image, name] : {std::pair{&images.bill_log, "bill_log"}, {&images.food_log, "food_log"},
                             {&images.feel_log, "feel_log"}, {&images.pay_log, "pay_log"}})
    if (CProc::LoadFileImage(image, Log(name), 1) != 0) t->Fail(std::string("cannot load ") + name);
  CMemDbf bills;
  bills.Attach(&images.bill_log);
  std::map<std::string, int> perRoom, perNo;
  int recomputed = 0, lines = 0, unsent = 0;
  for (bills.GoTop(); bills.GetCount() > 0 && !bills.IsEof(); bills.Skip(1)) {
    const std::string no = bills.GetString("bill_no");
    ++perNo[no];
    ++perRoom[bills.GetString("room_no")];
    // The bill again from its own logged lines.
    CProc::LoadFileImage(&images.cur_bill, Log("bill_tmp"), 1);
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    bill.AppendRecords(bills.ReadRecords(1), 1);
    LastErrorCode() = 0;
    if (proc.RestoreBillRows(no) != 0 || proc.ComputeBill(false) != 0) {
      t->Fail("bill " + no + ": its lines could not be computed again");
      continue;
    }
    bill.GoTop();
    for (const char* field : kTotals)
      if (bill.GetMoney(field) != bills.GetMoney(field))
        t->Fail("bill " + no + " " + field + ": logged " + std::to_string(bills.GetMoney(field)) + ", computed " +
                std::to_string(bill.GetMoney(field)));
    ++recomputed;
    CMemDbf food;
    food.Attach(&images.cur_food);
    for (food.GoTop(); food.GetCount() > 0 && !food.IsEof(); food.Skip(1)) {
      ++lines;
      if (food.GetInt("sent") < 2) ++unsent;
    }
  }
  int settled = 0;
  for (const std::string& room : rooms) {
    const int n = perRoom.count(room) ? perRoom[room] : 0;
    if (n == 0) ++t->lost;
    if (n > 1) ++t->doubled;
    if (n != 1) t->Fail("table " + room + " has " + std::to_string(n) + " bills");
    settled += n;
  }
  for (const auto& [no, n] : perNo)
    if (n != 1) t->Fail("bill number " + no + " logged " + std::to_string(n) + " times");
  if (unsent != 0) t->Fail(std::to_string(unsent) + " settled lines never sent");
  t->checked += static_cast<int>(perNo.size()) + lines;
  std::printf("day: bills: %zu tables, %d bills in bill_log (%zu numbers), %d recomputed equal, %d lines, %d unsent\n",
              rooms.size(), settled, perNo.size(), recomputed, lines, unsent);
}

void CheckTickets(const std::map<std::string, std::string>& jobs, const std::string& root, int extra, Tally* t) {
  const std::string summary = "总  单";
  // Order tickets by printer: their text. A printer group may hand a floor's tickets to
  // another printer, so a line is looked for on the tickets of every printer.
  std::map<std::string, std::vector<std::string>> orders;
  int summaries = 0;
  for (const auto& [key, bytes] : jobs) {
    std::string text;
    // The first two lines are the print monitor's headers, not the ticket.
    const std::vector<std::string> lines = JobLines(bytes);
    for (size_t i = 2; i < lines.size(); ++i) text += lines[i] + "\n";
    if (std::getenv("KUV_DAY_SHOW") != nullptr) std::printf("job %s (%zu bytes, %02x %02x):\n%s", key.c_str(), bytes.size(), bytes.size() > 1 ? static_cast<unsigned char>(bytes[0]) : 0, bytes.size() > 40 ? static_cast<unsigned char>(bytes[32]) : 0, GbkToUtf8(text).c_str());
    if (Contains(text, summary)) {
      ++summaries;
      continue;
    }
    orders[key.substr(0, key.find('\\'))].push_back(text);
  }
  // Each logged order line on one order ticket of its printer: the tickets of that
  // printer naming its room hold the dish as often as the room has lines of it there.
  CDbf food;
  std::map<std::string, int> wanted;  // printer|room|dish
  if (food.Open(Log("food_log")) == 0)
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1)) {
      const std::string printer = food.GetString("print_no");
      if (printer.empty() || printer == "XX" || printer == "LL") continue;
      ++wanted[printer + "|" + food.GetString("room_no") + "|" + food.GetString("food_namc")];
    }
  int lines = 0, onTickets = 0;
  for (const auto& [key, n] : wanted) {
    const size_t a = key.find('|'), b = key.find('|', a + 1);
    const std::string printer = key.substr(0, a), room = key.substr(a + 1, b - a - 1), dish = key.substr(b + 1);
    int found = 0;
    for (const auto& [any, texts] : orders)
      for (const std::string& text : texts)
        if (Contains(text, room + " ")) found += Occurrences(text, dish);
    lines += n;
    onTickets += std::min(found, n);
    if (found < n) t->lost += n - found;
    if (found > n) t->doubled += found - n;
    if (found != n)
      t->Fail("printer " + printer + " table " + room + " " + GbkToUtf8(dish) + ": " + std::to_string(n) + " lines, " +
              std::to_string(found) + " on tickets");
  }
  // Each job printed: its spooler's log names it.
  std::map<std::string, int> printed = PrintedJobs(root);
  int once = 0, again = 0;
  for (const auto& [key, bytes] : jobs) {
    const int n = printed.count(key) ? printed[key] : 0;
    if (n == 0) {
      ++t->lost;
      t->Fail("job " + key + " never printed");
    } else if (n > 1 + extra) {
      ++t->doubled;
      t->Fail("job " + key + " printed " + std::to_string(n) + " times");
    }
    if (n == 1) ++once;
    if (n > 1) again += n - 1;
  }
  int waiting = 0;
  for (const auto& folder : fs::directory_iterator(root + "/zovur/print"))
    if (folder.is_directory())
      for (const auto& f : fs::directory_iterator(folder.path()))
        if (f.path().extension() == ".KUV") ++waiting;
  if (waiting != 0) t->Fail(std::to_string(waiting) + " jobs still waiting to print");
  t->checked += static_cast<int>(jobs.size()) + lines;
  std::printf("day: tickets: %zu jobs (%d summaries), %d routed lines, %d on their order tickets, %d printed once, "
              "%d printed again, %d waiting\n",
              jobs.size(), summaries, lines, onTickets, once, again, waiting);
}

std::map<std::string, int> PrintedJobs(const std::string& root) {
  std::map<std::string, int> printed;
  for (const auto& f : fs::directory_iterator(root + "/zovur/print/txt")) {
    std::ifstream in(f.path());
    for (std::string line; std::getline(in, line);) {
      if (line.size() < 20 || line[2] != ':' || line[11] != '\\') continue;
      ++printed[line.substr(9, 11)];
    }
  }
  return printed;
}

void CheckPaidOnce(const std::vector<std::string>& rooms, Tally* t) {
  const std::set<std::string> ours(rooms.begin(), rooms.end());
  std::map<std::string, int64_t> due;  // bill number -> its sum
  CDbf bills, pays;
  if (bills.Open(Log("bill_log")) != 0 || pays.Open(Log("pay_log")) != 0) return t->Fail("cannot open bill_log or pay_log");
  for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1))
    if (ours.count(bills.GetString("room_no"))) due[bills.GetString("bill_no")] = bills.GetMoney("bill_sum");
  std::map<std::string, int> lines;
  std::map<std::string, int64_t> paid;
  for (pays.GoTop(); pays.RecordCount() > 0 && !pays.IsEof(); pays.Skip(1)) {
    ++lines[pays.GetString("bill_no")];
    paid[pays.GetString("bill_no")] += pays.GetMoney("pay_money");
  }
  int once = 0;
  for (const auto& [no, sum] : due) {
    const int n = lines.count(no) ? lines[no] : 0;
    if (n == 0) ++t->lost;
    if (n > 1) ++t->doubled;
    if (n == 1 && paid[no] == sum) ++once;
    else t->Fail("bill " + no + ": " + std::to_string(n) + " payments of " + std::to_string(paid[no]) + " for " + std::to_string(sum));
  }
  t->checked += static_cast<int>(due.size());
  std::printf("day: payments: %zu bills, %d paid once in full\n", due.size(), once);
}

std::vector<std::string> OwnLines(const std::vector<std::string>& keyed) {
  CDbf menu;
  std::set<std::string> groups;
  if (menu.Open("Y:\\zovur\\food\\food.KUV") == 0)
    for (menu.GoTop(); menu.RecordCount() > 0 && !menu.IsEof(); menu.Skip(1))
      if (menu.GetInt("food_mode") == 2 || menu.GetInt("food_mode") == 3) groups.insert(menu.GetString("food_no"));
  std::vector<std::string> own;
  bool grouped = false;
  for (const std::string& dish : keyed) {
    if (!grouped) own.push_back(dish);
    if (groups.count(dish.substr(0, 4))) grouped = true;
  }
  return own;
}

void CheckOrderLines(const std::map<std::string, std::vector<std::string>>& keyed, Tally* t) {
  std::map<std::string, int> wanted, logged;  // room|dish
  for (const auto& [room, dishes] : keyed)
    for (const std::string& dish : OwnLines(dishes)) ++wanted[room + "|" + dish.substr(0, 4)];
  CDbf food;
  if (food.Open(Log("food_log")) != 0) return t->Fail("cannot open food_log");
  for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1))
    if (food.GetString("food_grp").empty() && keyed.count(food.GetString("room_no")))
      ++logged[food.GetString("room_no") + "|" + food.GetString("food_no")];
  int lines = 0, once = 0;
  for (const auto& [key, n] : wanted) {
    const int m = logged.count(key) ? logged[key] : 0;
    lines += n;
    once += std::min(n, m);
    if (m < n) t->lost += n - m;
    if (m != n) t->Fail("table|dish " + key + ": keyed " + std::to_string(n) + ", logged " + std::to_string(m));
  }
  for (const auto& [key, m] : logged) {
    const int n = wanted.count(key) ? wanted[key] : 0;
    if (m > n) t->doubled += m - n;
    if (n == 0) t->Fail("table|dish " + key + ": never keyed, logged " + std::to_string(m));
  }
  t->checked += lines;
  std::printf("day: order lines: %zu tables, %d keyed, %d logged once\n", keyed.size(), lines, once);
}

void CheckReprintMarks(const std::map<std::string, std::string>& lastJobs, const std::string& root, Tally* t) {
  int again = 0, marked = 0;
  for (const auto& [job, n] : PrintedJobs(root)) {
    if (n < 2) continue;
    ++again;
    const auto it = lastJobs.find(job);
    const std::vector<std::string> lines = it == lastJobs.end() ? std::vector<std::string>() : JobLines(it->second);
    if (lines.size() > 2 && Contains(lines[1], "重印") && Contains(lines[2], "印机故障自动重印")) ++marked;
    else t->Fail("job " + job + " printed " + std::to_string(n) + " times without its reprint mark");
  }
  t->checked += again;
  std::printf("day: reprints: %d jobs printed again, %d carried the reprint mark\n", again, marked);
}

void CheckRooms(const std::vector<std::string>& rooms, const std::string& root, Tally* t) {
  CProc proc;
  int free = 0, emptyFiles = 0, files = 0;
  for (const std::string& room : rooms) {
    hold_held = 0;
    hold_request = 0;
    room_lock_handle = 0;
    if (proc.LockRoom(room) == 0) {
      ++free;
      proc.UnlockRoom();
    } else {
      t->Fail("table " + room + " is still claimed");
    }
    for (const char* kind : {"bill", "food", "feel", "pay"}) {
      const std::string path = root + "/zovur/tmp/" + kind + "/" + kind + room + ".KUV";
      if (!fs::exists(path)) continue;
      ++files;
      CDbf table;
      if (table.Open("Y:\\zovur\\tmp\\" + std::string(kind) + "\\" + kind + room + ".KUV") == 0 && table.RecordCount() == 0)
        ++emptyFiles;
      else
        t->Fail(std::string(kind) + room + ".KUV is not empty");
    }
  }
  t->checked += static_cast<int>(rooms.size()) + files;
  std::printf("day: rooms: %zu tables, %d free to claim, %d working files, %d empty\n", rooms.size(), free, files,
              emptyFiles);
}

}  // namespace day
