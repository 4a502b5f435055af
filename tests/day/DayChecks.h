#pragma once
// What a day of service left, judged from the files alone: each check logs the counts
// it compared and adds a line to failures when they differ.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace day {

struct Tally {
  int checked = 0;  // records compared
  int lost = 0;
  int doubled = 0;
  std::vector<std::string> failures;
  void Fail(const std::string& what);
};

// Every settled table in bill_log.KUV exactly once, with totals that the bill
// computation gives again from its logged lines; every line of it sent.
void CheckBills(const std::vector<std::string>& rooms, Tally* t);
// Every sent order line on exactly one order ticket (job) of its routed printer, but for
// at most extra tickets sent again (a station killed between saving a ticket and marking
// its lines sent); every job printed (named in its spooler's log) once, or at most extra
// times more; no job left waiting.
// ticketedAs names, for a table, the table whose order tickets also count for its
// lines (a line split to it was ticketed under the table it came from).
void CheckTickets(const std::map<std::string, std::string>& jobs, const std::string& root, int extra, Tally* t,
                  const std::map<std::string, std::string>& ticketedAs = {});
// No room of the day still claimed, its bill, food and taste files empty (but for rooms
// in mayHold, whose files may still hold a table: one open, or one moved away).
void CheckRooms(const std::vector<std::string>& rooms, const std::string& root, Tally* t,
                const std::set<std::string>& mayHold = {});

// Every cancel line of the day's bills on exactly one cancel ticket ("取消单") naming its
// table and dish. The number of cancel lines.
int CheckCancels(const std::map<std::string, std::string>& jobs, Tally* t);
// Every ordinary bill paid in full: its live payment lines in pay_log.KUV add up to its
// bill_sum, and so does its logged pay_sum; each of methods (pay_no) took a payment.
// With waitingAllowed, a bill with no live payment line and no pay_sum waits to be paid.
void CheckPayments(const std::vector<std::string>& methods, Tally* t, bool waitingAllowed = false);
// The shift handed over on station: its workroom.KUV record carries shift number n > 0
// and every ordinary bill it settled is stamped with n.
void CheckShift(const std::string& station, Tally* t);
// A document of the bill printer (its bytes as the printer received them) printed wanted
// times: title is its heading, e.g. "重印帐单".
void CheckPrinted(const std::string& printed, const std::string& title, int wanted, Tally* t);
// Every reversing bill takes back one voided bill: their totals and their lines net to 0.
// The number of reversing bills.
int CheckVoids(Tally* t);

// The raw records of the five day logs in folder (a local path), by log name.
using LogRecords = std::map<std::string, std::multiset<std::string>>;
LogRecords DayLogRecords(const std::string& folder);
// After the close: the history folder of date ("2024/06/01") holds every record the day
// logs held before (records, once each), beyond them only records naming extraRoom (a
// table settled while the close ran), and the day logs are empty.
void CheckHistory(const LogRecords& before, const std::string& root, const std::string& date, Tally* t,
                  const std::string& extraRoom = "");
// No bill number twice in the bill_log.KUV of folder (a Windows path: the day folder or a
// history folder).
void CheckBillNumbers(const std::string& folder, Tally* t);
// Each bill of the tables paid by exactly one payment line in pay_log.KUV whose money is
// the bill's sum.
void CheckPaidOnce(const std::vector<std::string>& rooms, Tally* t);
// The keyed dishes that make order lines of their own: a dish keyed after a set meal or a
// banquet on the same screen joins it (it opens a group until the next send).
std::vector<std::string> OwnLines(const std::vector<std::string>& keyed);
// Every dish keyed at each table ("0201+" is dish 0201 with a taste) in food_log.KUV
// exactly as often as keyed, a set meal's parts apart.
void CheckOrderLines(const std::map<std::string, std::vector<std::string>>& keyed, Tally* t);
// Every job printed more than once was marked for reprint before it printed again: its
// last seen bytes carry the reprint mark.
void CheckReprintMarks(const std::map<std::string, std::string>& lastJobs, const std::string& root, Tally* t);
// Times each job ("<printer>\<name>") is named in the spoolers' logs.
std::map<std::string, int> PrintedJobs(const std::string& root);

// Live records of the table at path (a Windows path) whose fields hold the values
// (trimmed); -1 when the table does not open.
int CountRecords(const std::string& path, const std::map<std::string, std::string>& values);

// The text lines (GBK) of a job file's print-line records.
std::vector<std::string> JobLines(const std::string& bytes);

}  // namespace day
