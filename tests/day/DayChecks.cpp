/*
 * Checks the outcome of a run day by reading the day logs on Y:, the print jobs and the spooler
 * logs under root, and the rooms' working files, and records every mismatch in a Tally along with
 * lost, doubled and checked counts. Each Check function opens its own files, adds to t->checked
 * and prints one "day:" summary line, so they can run in any order. CheckBills loads the logs into
 * the global images that CProc computes from, and it first takes the shop's rounding into globals.
 * JobLines turns a print job's table bytes into ticket text lines. DayLogRecords snapshots raw log
 * records so that CheckHistory can compare the day before and after the close.
 */
#include "tests/day/DayChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace fs = std::filesystem;

namespace day {
namespace {

// Money fields of a bill. CheckBills compares them between the logged and the recomputed bill.
// CheckVoids sums them index by index between a voided bill and its reversal, so both sides are
// built in this same order.
const char* const kTotals[] = {"book_amt", "chargebook", "agio_book", "charge_amt", "agio_ramt",
                               "agio_bamt", "agio_amt",  "bill_sum",  "tail"};

// For example, Log("pay_log") gives Y:\zovur\day\pay_log.KUV.
std::string Log(const std::string& name) { return "Y:\\zovur\\day\\" + name + ".KUV"; }

// Counts non-overlapping matches, because each search resumes after the end of the previous match:
// "aaaa" holds "aa" twice, not three times.
int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

bool Contains(const std::string& text, const std::string& word) { return text.find(word) != std::string::npos; }

// Record count, header length and record length of a table file's bytes (at least 32).
struct Layout {
  // Read from the standard dBase header: a 32-bit record count at byte 4, then 16-bit header and
  // record lengths at bytes 8 and 10.
  size_t count, header, length;
};
Layout LayoutOf(const std::string& b) {
  // Little-endian: bytes 05 01 at offset 8 give a header length of 0x0105 = 261.
  auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8); };
  return {u16(4) | u16(6) << 16, u16(8), u16(10)};
}

}  // namespace

// Prints at once as well as keeping the message, so failures show up in the output in the order
// they happen.
void Tally::Fail(const std::string& what) {
  failures.push_back(what);
  std::printf("day: FAILED %s\n", what.c_str());
}

// Returns -1 when the file cannot be opened. Otherwise it counts the records whose trimmed fields
// all equal the given values; an empty map counts every record that is not skipped.
int CountRecords(const std::string& path, const std::map<std::string, std::string>& values) {
  CDbf t;
  if (t.Open(path) != 0) return -1;
  int n = 0;
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    t.Go(static_cast<int>(r));
    // A record whose first byte is '*' carries the dBase deletion mark and is left out.
    if (t.GetRecords(1).substr(0, 1) == "*") continue;
    // all_of yields a bool, which adds 0 or 1.
    n += std::all_of(values.begin(), values.end(),
                     [&](const auto& v) { return fieldtext::Trim(t.GetString(v.first, false)) == v.second; });
  }
  return n;
}

// Returns the hzstr column of every record, in record order. Input shorter than a header, or a
// table without that field, gives no lines.
std::vector<std::string> JobLines(const std::string& b) {
  std::vector<std::string> out;
  if (b.size() < 32) return out;
  const Layout l = LayoutOf(b);
  const size_t count = l.count, header = l.header, length = l.length;
  // Offsets start at 1 because each record begins with its one-byte deletion flag. With fields A
  // (width 10) and HZSTR (width 80), hz is 11 and hzLength is 80.
  size_t offset = 1, hz = 0, hzLength = 0;
  // Field descriptors are 32 bytes each and start at byte 32. The list ends at the 0x0D byte or at
  // the header length, whichever comes first.
  for (size_t at = 32; at + 32 <= header && b[at] != 0x0D; at += 32) {
    const std::string name = b.substr(at, b.find('\0', at) - at);
    const size_t width = static_cast<unsigned char>(b[at + 16]);
    std::string lower = name;
    // The name is lowered with plain ASCII arithmetic, so HZSTR, HzStr and hzstr all match.
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "hzstr") {
      hz = offset;
      hzLength = width;
    }
    offset += width;
  }
  // Stops at the record count or at the first record that would run past the bytes, so a truncated
  // job yields fewer lines.
  for (size_t r = 0; r < count && header + (r + 1) * length <= b.size(); ++r)
    if (hzLength > 0) out.push_back(b.substr(header + r * length + hz, hzLength));
  return out;
}

// The shop's rounding, as every station of the shop loads it at start-up.
void TakeShopRounding(Tally* t) {
  // Takes round_amt and round_add from the first record of shop.KUV; when the file cannot be
  // opened the globals keep what they held.
  CDbf shop;
  if (shop.Open("Y:\\zovur\\shop\\shop.KUV") != 0) {
    t->Fail("cannot open shop.KUV");
    return;
  }
  shop.GoTop();
  round_amt = shop.GetInt("round_amt");
  round_add = shop.GetInt("round_add");
}

// Each room in rooms must hold exactly one ordinary bill. Every ordinary or voided bill must
// recompute from its logged lines to the logged totals, and each of its lines must have been sent.
void CheckBills(const std::vector<std::string>& rooms, Tally* t) {
  CProc proc;
  TakeShopRounding(t);
  // A log that fails to load is reported, but the check goes on with whatever the image holds.
  for (auto [image, name] : {std::pair{&images.bill_log, "bill_log"}, {&images.food_log, "food_log"},
                             {&images.feel_log, "feel_log"}, {&images.pay_log, "pay_log"}})
    if (CProc::LoadFileImage(image, Log(name), 1) != 0) t->Fail(std::string("cannot load ") + name);
  // The discount types a bill names, as the settling station had them.
  if (CProc::LoadFileImage(&images.agiotype, "Y:\\zovur\\work\\agiotype.KUV", 1) != 0 ||
      CProc::LoadFileImage(&images.foodagio, "Y:\\zovur\\food\\foodagio.KUV", 1) != 0)
    t->Fail("cannot load the discount types");
  CMemDbf bills;
  bills.Attach(&images.bill_log);
  std::map<std::string, int> perRoom, perNo;
  int recomputed = 0, lines = 0, unsent = 0;
  for (bills.GoTop(); bills.GetCount() > 0 && !bills.IsEof(); bills.Skip(1)) {
    const std::string no = bills.GetString("bill_no");
    // Counted before reversing bills are skipped, so a reversing bill that reuses a number is
    // still caught as a duplicate.
    ++perNo[no];
    // A reversing bill takes back a voided one (CheckVoids); the table's own bill is the ordinary one.
    const int mode = bills.GetInt("bill_mode");
    if (mode == 2) continue;
    if (mode == 0) ++perRoom[bills.GetString("room_no")];
    // The bill again from its own logged lines.
    CProc::LoadFileImage(&images.cur_bill, Log("bill_tmp"), 1);
    CMemDbf bill;
    bill.Attach(&images.cur_bill);
    bill.AppendRecords(bills.ReadRecords(1), 1);
    // Cleared so that an error code left by an earlier bill is not seen here.
    LastErrorCode() = 0;
    // A bill that fails here counts neither as recomputed nor toward its lines.
    if (proc.RestoreBillRows(no) != 0 || proc.ComputeBill(false) != 0) {
      t->Fail("bill " + no + ": its lines could not be computed again");
      continue;
    }
    bill.GoTop();
    // Each differing field is its own failure, so one bad bill can report up to nine.
    for (const char* field : kTotals)
      if (bill.GetMoney(field) != bills.GetMoney(field))
        t->Fail("bill " + no + " " + field + ": logged " + std::to_string(bills.GetMoney(field)) + ", computed " +
                std::to_string(bill.GetMoney(field)));
    ++recomputed;
    CMemDbf food;
    food.Attach(&images.cur_food);
    // The rows left in cur_food after the recomputation are the bill's lines; a sent value below 2
    // counts as never sent.
    for (food.GoTop(); food.GetCount() > 0 && !food.IsEof(); food.Skip(1)) {
      ++lines;
      if (food.GetInt("sent") < 2) ++unsent;
    }
  }
  int settled = 0;
  for (const std::string& room : rooms) {
    // A room with no ordinary bill counts as lost and one with two or more as doubled, and either
    // one fails.
    const int n = perRoom.count(room) ? perRoom[room] : 0;
    if (n == 0) ++t->lost;
    if (n > 1) ++t->doubled;
    if (n != 1) t->Fail("table " + room + " has " + std::to_string(n) + " bills");
    settled += n;
  }
  for (const auto& [no, n] : perNo)
    if (n != 1) t->Fail("bill number " + no + " logged " + std::to_string(n) + " times");
  if (unsent != 0) t->Fail(std::to_string(unsent) + " settled lines never sent");
  // Each distinct bill number and each recomputed line counts as one check.
  t->checked += static_cast<int>(perNo.size()) + lines;
  std::printf("day: bills: %zu tables, %d bills in bill_log (%zu numbers), %d recomputed equal, %d lines, %d unsent\n",
              rooms.size(), settled, perNo.size(), recomputed, lines, unsent);
}

// jobs maps a key of the form printer\name to the job's table bytes. extra is how many kills are
// tolerated. ticketedAs gives another room label that a ticket may print instead of the room
// number.
void CheckTickets(const std::map<std::string, std::string>& jobs, const std::string& root, int extra, Tally* t,
                  const std::map<std::string, std::string>& ticketedAs) {
  const std::string summary = "总  单";
  // Order tickets by printer: their text. A printer group may hand a floor's tickets to
  // another printer, so a line is looked for on the tickets of every printer.
  std::map<std::string, std::vector<std::string>> orders;
  int summaries = 0;
  for (const auto& [key, bytes] : jobs) {
    std::string text;
    // The first two lines are the print monitor's headers, not the ticket.
    const std::vector<std::string> lines = JobLines(bytes);
    // The loop starts at 2 to drop the two monitor header lines.
    for (size_t i = 2; i < lines.size(); ++i) text += lines[i] + "\n";
    // Setting KUV_DAY_SHOW dumps each job's text and two of its bytes for inspection.
    if (std::getenv("KUV_DAY_SHOW") != nullptr) std::printf("job %s (%zu bytes, %02x %02x):\n%s", key.c_str(), bytes.size(), bytes.size() > 1 ? static_cast<unsigned char>(bytes[0]) : 0, bytes.size() > 40 ? static_cast<unsigned char>(bytes[32]) : 0, GbkToUtf8(text).c_str());
    if (Contains(text, summary)) {
      ++summaries;
      continue;
    }
    // Cancel, call and transfer tickets name the dish too; only order tickets count here.
    if (!Contains(text, "出品单")) continue;
    // Grouped under the printer part of the key, the text before the first backslash.
    orders[key.substr(0, key.find('\\'))].push_back(text);
  }
  // Each logged order line on one order ticket of its printer: the tickets of that
  // printer naming its room hold the dish as often as the room has lines of it there.
  CDbf food;
  std::map<std::string, int> wanted;  // printer|room|dish
  if (food.Open(Log("food_log")) == 0)
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1)) {
      const std::string printer = food.GetString("print_no");
      // Lines with no printer, or with printer XX or LL, print no order ticket.
      if (printer.empty() || printer == "XX" || printer == "LL") continue;
      // A voided bill's lines come back in the bill that settles the table again; a
      // cancel line is on a cancel ticket (CheckCancels).
      if (food.GetInt("bill_mode") != 0 || food.GetInt("amount") < 0) continue;
      // Wanted count per printer|room|dish key, matched on the food_namc column.
      ++wanted[printer + "|" + food.GetString("room_no") + "|" + food.GetString("food_namc")];
    }
  int lines = 0, onTickets = 0;
  // A station killed between saving a ticket and marking its lines sent sends them again
  // when the table is taken up: the ticket in hand, one per kill at most.
  std::map<std::string, int> resent;  // printer|room -> lines on tickets beyond the logged
  for (const auto& [key, n] : wanted) {
    const size_t a = key.find('|'), b = key.find('|', a + 1);
    const std::string printer = key.substr(0, a), room = key.substr(a + 1, b - a - 1), dish = key.substr(b + 1);
    int found = 0;
    const auto alias = ticketedAs.find(room);
    for (const auto& [any, texts] : orders)
      for (const std::string& text : texts)
        if (Contains(text, room + " ") || (alias != ticketedAs.end() && Contains(text, alias->second + " ")))
          found += Occurrences(text, dish);
    lines += n;
    // Lines found beyond the logged count are not credited as on their tickets.
    onTickets += std::min(found, n);
    if (found < n) t->lost += n - found;
    // A surplus is not a failure yet; it is collected per printer and room and judged against
    // extra below.
    if (found > n) {
      resent[printer + "|" + room] += found - n;
      continue;
    }
    if (found != n)
      t->Fail("printer " + printer + " table " + room + " " + GbkToUtf8(dish) + ": " + std::to_string(n) + " lines, " +
              std::to_string(found) + " on tickets");
  }
  // Surplus is accepted only while the number of printer|room groups with extra lines is at most
  // extra. With extra 1 and two such groups, both groups fail and all their surplus counts as
  // doubled.
  if (static_cast<int>(resent.size()) > extra)
    for (const auto& [group, n] : resent) {
      t->doubled += n;
      t->Fail("printer|table " + group + ": " + std::to_string(n) + " lines on tickets again, beyond one ticket per kill");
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
  // Any .KUV file left in a subfolder of print is a job still queued. The txt log folder is walked
  // too, but only .KUV files count.
  for (const auto& folder : fs::directory_iterator(root + "/zovur/print"))
    if (folder.is_directory())
      for (const auto& f : fs::directory_iterator(folder.path()))
        if (f.path().extension() == ".KUV") ++waiting;
  if (waiting != 0) t->Fail(std::to_string(waiting) + " jobs still waiting to print");
  t->checked += static_cast<int>(jobs.size()) + lines;
  std::printf("day: tickets: %zu jobs (%d summaries), %d routed lines, %d on their order tickets, %zu tickets sent "
              "again after a kill, %d printed once, %d printed again, %d waiting\n",
              jobs.size(), summaries, lines, onTickets, resent.size(), once, again, waiting);
}

// A spooler log line counts only if it is at least 20 characters long, with ':' at index 2 and '\'
// at index 11. The key is the 11 characters from index 9, so "12:34:56 K1\00001234 ..." gives
// K1\00001234, which has the shape of a job key.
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

// Every bill of the listed rooms, whatever its mode, must have exactly one pay_log line, and its
// pay_money must equal bill_sum.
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

// Keeps keyed dishes up to and including the first one whose 4-character code is a menu item of
// food_mode 2 or 3; everything after it is dropped. With 0501 such an item, {0101, 0501, 0102}
// gives {0101, 0501}. When food.KUV cannot be opened, nothing is dropped.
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

// Per room, each keyed dish must appear as many times in food_log as it was keyed, counted by
// 4-character food code.
void CheckOrderLines(const std::map<std::string, std::vector<std::string>>& keyed, Tally* t) {
  std::map<std::string, int> wanted, logged;  // room|dish
  for (const auto& [room, dishes] : keyed)
    for (const std::string& dish : OwnLines(dishes)) ++wanted[room + "|" + dish.substr(0, 4)];
  CDbf food;
  if (food.Open(Log("food_log")) != 0) return t->Fail("cannot open food_log");
  // Only lines with an empty food_grp count, and only for rooms that were keyed.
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
  // Keyed keys with a wrong count already failed above, so this pass adds only the doubled surplus
  // and the failures for keys never keyed.
  for (const auto& [key, m] : logged) {
    const int n = wanted.count(key) ? wanted[key] : 0;
    if (m > n) t->doubled += m - n;
    if (n == 0) t->Fail("table|dish " + key + ": never keyed, logged " + std::to_string(m));
  }
  t->checked += lines;
  std::printf("day: order lines: %zu tables, %d keyed, %d logged once\n", keyed.size(), lines, once);
}

// Every job the spooler logged two or more times must carry 重印 on its second line and 印机故障自动重印 on
// its third. A job missing from lastJobs fails too.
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

// Each room must be free to claim, and its bill, food and feel working files must be empty unless
// the room is in mayHold.
void CheckRooms(const std::vector<std::string>& rooms, const std::string& root, Tally* t,
                const std::set<std::string>& mayHold) {
  CProc proc;
  int free = 0, emptyFiles = 0, files = 0;
  for (const std::string& room : rooms) {
    // These globals are cleared before each claim so that the previous room's lock state does not
    // carry over.
    hold_held = 0;
    hold_request = 0;
    room_lock_handle = 0;
    if (proc.LockRoom(room) == 0) {
      ++free;
      proc.UnlockRoom();
    } else {
      t->Fail("table " + room + " is still claimed");
    }
    // The pay file keeps the payment lines keyed in the bill view for the last bill
    // (handed over from there) until the next table is opened in the room.
    for (const char* kind : {"bill", "food", "feel"}) {
      // A room in mayHold skips all three working files.
      if (mayHold.count(room)) break;
      const std::string path = root + "/zovur/tmp/" + kind + "/" + kind + room + ".KUV";
      // A missing file is neither counted nor failed.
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

namespace day {
namespace {

// The text of every job whose ticket has title, with the print monitor's header lines cut off.
std::vector<std::string> TicketsTitled(const std::map<std::string, std::string>& jobs, const std::string& title) {
  std::vector<std::string> out;
  for (const auto& [key, bytes] : jobs) {
    const std::vector<std::string> lines = JobLines(bytes);
    std::string text;
    for (size_t i = 2; i < lines.size(); ++i) text += lines[i] + "\n";
    // The title must be a whole line once trimmed. The kept text is every line after the headers,
    // title included.
    for (size_t i = 2; i < lines.size(); ++i)
      if (fieldtext::Trim(lines[i]) == fieldtext::Trim(title)) {
        out.push_back(text);
        break;
      }
  }
  return out;
}

// A shortfall counts as lost and a surplus as doubled; any difference fails once.
void Count(int n, int wanted, const std::string& what, Tally* t) {
  if (n < wanted) t->lost += wanted - n;
  if (n > wanted) t->doubled += n - wanted;
  if (n != wanted) t->Fail(what + ": " + std::to_string(wanted) + " wanted, " + std::to_string(n) + " found");
}

}  // namespace

// Each cancel line, meaning a negative amount on an ordinary bill with a printing printer, must
// appear on cancel tickets naming its room as often as it was logged. Matching uses food_name.
// Returns the number of cancel lines.
int CheckCancels(const std::map<std::string, std::string>& jobs, Tally* t) {
  const std::vector<std::string> tickets = TicketsTitled(jobs, "取消单");
  std::map<std::string, int> wanted;  // room|dish
  CDbf food;
  if (food.Open(Log("food_log")) == 0)
    for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1)) {
      const std::string printer = food.GetString("print_no");
      if (food.GetInt("amount") >= 0 || food.GetInt("bill_mode") != 0) continue;
      if (printer.empty() || printer == "XX" || printer == "LL") continue;
      ++wanted[food.GetString("room_no") + "|" + food.GetString("food_name")];
    }
  int lines = 0, found = 0;
  for (const auto& [key, n] : wanted) {
    const std::string room = key.substr(0, key.find('|')), dish = key.substr(key.find('|') + 1);
    int on = 0;
    for (const std::string& text : tickets)
      if (Contains(text, room + " ")) on += Occurrences(text, dish);
    lines += n;
    found += on;
    Count(on, n, "cancel tickets of table " + room + " " + dish, t);
  }
  t->checked += lines;
  std::printf("day: cancels: %d cancel lines, %zu cancel tickets, %d lines on them\n", lines, tickets.size(), found);
  return lines;
}

// Each ordinary bill's pay_money lines must add up to bill_sum, and its own pay_sum must equal
// bill_sum as well. Every method in wanted must appear at least once.
void CheckPayments(const std::vector<std::string>& wanted, Tally* t, bool waitingAllowed) {
  CDbf bills, pays;
  if (bills.Open(Log("bill_log")) != 0 || pays.Open(Log("pay_log")) != 0) {
    t->Fail("cannot open bill_log or pay_log");
    return;
  }
  std::map<std::string, int64_t> paid;
  std::map<std::string, int> methods;
  int lines = 0;
  for (pays.GoTop(); pays.RecordCount() > 0 && !pays.IsEof(); pays.Skip(1)) {
    // Payment lines whose pay_sum is 0 are left out of the totals and the method counts.
    if (pays.GetMoney("pay_sum") == 0) continue;  // a cleared payment
    paid[pays.GetString("bill_no")] += pays.GetMoney("pay_money");
    ++methods[pays.GetString("pay_no")];
    ++lines;
  }
  int ordinary = 0, balanced = 0;
  for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1)) {
    if (bills.GetInt("bill_mode") != 0) continue;
    ++ordinary;
    const std::string no = bills.GetString("bill_no");
    // Inside this loop, lines is the bill's paid amount, not the outer count of payment lines.
    const int64_t sum = bills.GetMoney("bill_sum"), lines = paid.count(no) ? paid[no] : 0;
    // With waitingAllowed, a bill that has no payment lines and a pay_sum of 0 also passes.
    if ((lines == sum && bills.GetMoney("pay_sum") == sum) ||
        (waitingAllowed && paid.count(no) == 0 && bills.GetMoney("pay_sum") == 0)) {
      ++balanced;
      continue;
    }
    if (lines < sum) ++t->lost;
    if (lines > sum) ++t->doubled;
    t->Fail("bill " + no + ": bill_sum " + std::to_string(sum) + ", payment lines " + std::to_string(lines) +
            ", pay_sum " + std::to_string(bills.GetMoney("pay_sum")));
  }
  std::string seen;
  // For example " 01x3 02x1" for three lines of method 01 and one of 02.
  for (const auto& [method, n] : methods) seen += " " + method + "x" + std::to_string(n);
  for (const std::string& method : wanted)
    if (methods.count(method) == 0) t->Fail("no payment by method " + method);
  t->checked += ordinary + lines;
  std::printf("day: payments: %d ordinary bills, %d balanced, %d payment lines (methods%s)\n", ordinary, balanced, lines,
              seen.c_str());
}

// Each reversing bill (mode 2) must name a voided bill (mode 1) that names it back. Their line
// amounts, line money and every kTotals field must sum to 0 pair by pair. Returns the number of
// reversing bills.
int CheckVoids(Tally* t) {
  CDbf bills, food;
  if (bills.Open(Log("bill_log")) != 0 || food.Open(Log("food_log")) != 0) {
    t->Fail("cannot open bill_log or food_log");
    return 0;
  }
  struct Totals {
    int mode = -1;
    std::string voids;
    std::vector<int64_t> money;
    int64_t lines = 0, lineMoney = 0;
  };
  std::map<std::string, Totals> byNo;
  for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1)) {
    Totals& b = byNo[bills.GetString("bill_no")];
    b.mode = bills.GetInt("bill_mode");
    b.voids = bills.GetString("void_bill");
    for (const char* field : kTotals) b.money.push_back(bills.GetMoney(field));
  }
  for (food.GoTop(); food.RecordCount() > 0 && !food.IsEof(); food.Skip(1)) {
    auto it = byNo.find(food.GetString("bill_no"));
    // Food lines whose bill number is not in bill_log are ignored.
    if (it == byNo.end()) continue;
    it->second.lines += food.GetInt("amount");
    it->second.lineMoney += food.GetMoney("money");
  }
  int reversals = 0, netZero = 0, voided = 0;
  for (const auto& [no, b] : byNo) {
    if (b.mode == 1) ++voided;
    if (b.mode != 2) continue;
    ++reversals;
    auto it = byNo.find(b.voids);
    if (it == byNo.end() || it->second.mode != 1 || it->second.voids != no) {
      t->Fail("reversing bill " + no + " takes back " + b.voids + ", which is no bill voided by it");
      continue;
    }
    bool zero = it->second.lines + b.lines == 0 && it->second.lineMoney + b.lineMoney == 0;
    // The money vectors line up index by index because both were filled in kTotals order.
    for (size_t i = 0; i < b.money.size(); ++i) zero = zero && it->second.money[i] + b.money[i] == 0;
    if (zero) ++netZero;
    else t->Fail("voided bill " + b.voids + " and its reversal " + no + " do not net to 0");
  }
  // Voided bills and reversing bills must be equal in number.
  if (voided != reversals) t->Fail(std::to_string(voided) + " voided bills, " + std::to_string(reversals) + " reversals");
  t->checked += reversals;
  std::printf("day: voids: %d voided bills, %d reversing bills, %d net to 0\n", voided, reversals, netZero);
  return reversals;
}

// Returns each log's raw records as a multiset of bytes, so records are compared whole and
// duplicates are kept.
LogRecords DayLogRecords(const std::string& folder) {
  LogRecords out;
  for (const char* name : {"bill_log", "food_log", "feel_log", "work_log", "pay_log"}) {
    // The entry is created before the file is read, so a missing or short file still yields an
    // empty set under its name; CheckHistory's .at() relies on that.
    std::multiset<std::string>& records = out[name];
    std::ifstream in(folder + "/" + name + ".KUV", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string b = s.str();
    if (b.size() < 32) continue;
    const Layout l = LayoutOf(b);
    for (size_t r = 0; r < l.count && l.header + (r + 1) * l.length <= b.size(); ++r)
      records.insert(b.substr(l.header + r * l.length, l.length));
  }
  return out;
}

// before is the day logs as DayLogRecords read them ahead of the close. Exactly one folder under
// history must hold a bill_log.KUV with date in its path.
void CheckHistory(const LogRecords& before, const std::string& root, const std::string& date, Tally* t,
                  const std::string& extraRoom) {
  std::vector<fs::path> folders;
  for (const auto& f : fs::recursive_directory_iterator(root + "/zovur/history"))
    if (f.path().filename() == "bill_log.KUV" && f.path().parent_path().string().find(date) != std::string::npos)
      folders.push_back(f.path().parent_path());
  if (folders.size() != 1) {
    t->Fail(std::to_string(folders.size()) + " history folders of " + date);
    return;
  }
  const LogRecords kept = DayLogRecords(folders[0].string()), left = DayLogRecords(root + "/zovur/day");
  size_t records = 0, once = 0, emptied = 0, extras = 0, carried = 0;
  for (const auto& [name, wanted] : before) {
    const std::multiset<std::string>& got = kept.at(name);
    records += wanted.size();
    for (const std::string& r : wanted) {
      // Checked once per copy: a record held twice in before and twice in history adds 2 to once.
      const size_t n = got.count(r), w = wanted.count(r);
      if (n == w) ++once;
      else if (n < w) ++t->lost;
      else ++t->doubled;
    }
    // Beyond the day's records only those settled while the close ran, each once.
    for (const std::string& r : got)
      if (wanted.count(r) == 0) {
        // A history record containing extraRoom's bytes anywhere counts as settled during the
        // close rather than failing.
        if (!extraRoom.empty() && r.find(extraRoom) != std::string::npos) ++extras;
        else t->Fail(name + " in history holds a record the day did not");
      }
    // A table settled on the other station once the close had emptied the logs starts the
    // next day's logs: only its records may be left.
    size_t others = 0;
    // After the close, only records containing extraRoom may stay in the day logs.
    for (const std::string& r : left.at(name))
      if (extraRoom.empty() || r.find(extraRoom) == std::string::npos) ++others;
    if (left.at(name).empty()) ++emptied;
    else if (others > 0) t->Fail(name + " still holds " + std::to_string(others) + " records after the close");
    else carried += left.at(name).size();
  }
  t->checked += static_cast<int>(records);
  std::printf("day: history: %s holds %zu of %zu day-log records once (and %zu settled during the close), %zu of %zu "
              "day logs emptied (%zu records of a table settled once the close was done carried to the next day)\n",
              folders[0].lexically_relative(root).string().c_str(), once, records, extras, emptied, before.size(),
              carried);
}

// Each number is reported on its second appearance only, so three copies give one failure.
void CheckBillNumbers(const std::string& folder, Tally* t) {
  CDbf bills;
  if (bills.Open(folder + "\\bill_log.KUV") != 0) return t->Fail("cannot open " + folder + "\\bill_log.KUV");
  std::map<std::string, int> seen;
  int twice = 0, n = 0;
  for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1)) {
    ++n;
    const std::string no = bills.GetString("bill_no");
    if (++seen[no] == 2) {
      ++twice;
      ++t->doubled;
      t->Fail(folder + ": bill " + no + " twice");
    }
  }
  t->checked += n;
  std::printf("day: bill numbers: %s, %d bills, %d numbers given twice\n", folder.c_str(), n, twice);
}

}  // namespace day

namespace day {

void CheckShift(const std::string& station, Tally* t) {
  CDbf rooms, bills;
  if (rooms.Open("Y:\\zovur\\run\\workroom.KUV") != 0 || bills.Open(Log("bill_log")) != 0) {
    t->Fail("cannot open workroom or bill_log");
    return;
  }
  int shift = 0;
  // The last workroom record of the station wins, so its no is the shift in force.
  for (rooms.GoTop(); rooms.RecordCount() > 0 && !rooms.IsEof(); rooms.Skip(1))
    if (rooms.GetString("work_no") == station) shift = rooms.GetInt("no");
  // With no shift found, every ordinary bill of the station fails below as well.
  if (shift <= 0) t->Fail("station " + station + " handed no shift over");
  int settled = 0, stamped = 0;
  for (bills.GoTop(); bills.RecordCount() > 0 && !bills.IsEof(); bills.Skip(1)) {
    if (bills.GetString("work_no") != station || bills.GetInt("bill_mode") != 0) continue;
    ++settled;
    if (shift > 0 && bills.GetInt("no") == shift) ++stamped;
    else t->Fail("bill " + bills.GetString("bill_no") + " carries shift " + std::to_string(bills.GetInt("no")));
  }
  t->checked += settled;
  std::printf("day: shift: station %s shift %d, %d ordinary bills, %d stamped with it\n", station.c_str(), shift, settled,
              stamped);
}

}  // namespace day

namespace day {

// The title is matched as raw bytes in the printer output and converted only for the messages;
// t->checked grows by the wanted count, whatever was found.
void CheckPrinted(const std::string& printed, const std::string& title, int wanted, Tally* t) {
  const int n = Occurrences(printed, title);
  Count(n, wanted, GbkToUtf8(title) + " on the bill printer", t);
  t->checked += wanted;
  std::printf("day: bill printer: %zu bytes, %s printed %d times (%d wanted)\n", printed.size(), GbkToUtf8(title).c_str(),
              n, wanted);
}

}  // namespace day
