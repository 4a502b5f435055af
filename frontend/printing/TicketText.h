#pragma once
// Texts that the kitchen tickets take from order and taste lines.
#include <cstdint>
#include <string>
#include <vector>

class CMemDbf;
class CProc;
class TableImage;

namespace tickettext {

inline constexpr int kWholeOrderTaste = 7;

// The fields of the current record of the food image that tickets print.
struct LineText {
  std::string key;         // no, trimmed
  std::string room_no;     // as stored
  std::string user_name;   // as stored
  std::string enter_date;  // as stored
  std::string enter_time;  // as stored
  std::string name;        // the dish name in the station's language, trimmed
  std::string dish;        // amount + unit name + " " + name
  std::string memo;        // memo_nm, trimmed
  std::string book;        // book_name, trimmed
  int64_t money = 0;
};
// secondName: the cancel ticket always takes food_name.
LineText Read(CProc& proc, CMemDbf& food, bool secondName = false);

// work_no bytes 3-4.
std::string StationPart();
// A taste line's text wherever it is shown (tickets, the bill view, the cashier's item
// list): amount + unit name + separator + feel_name when amount is not 0, else
// feel_name; the name trimmed, as the ordering screen writes it into feel_name only.
std::string TasteText(CProc& proc, CMemDbf& feel, const std::string& separator);
// "共%d%s,每%s%d%s" of a set member with a non-blank grp_num; "" for grp_num blank or
// 0 (no set-meal text rather than a division by zero).
std::string SetMealLead(CProc& proc, CMemDbf& food, int record);
// "%<date bytes 6-10> <time>" cut to 11 bytes.
std::string DayAndTime(const std::string& date, const std::string& time);

// A category's summary printers (prt_sum, trimmed; "" when the category is missing).
std::string SummaryPrinters(const std::string& kindNo, bool* found = nullptr);
// Its 2-character printer numbers, from the left.
std::vector<std::string> Pairs(const std::string& list);

// Every record of the image in one send state moves to another.
void MoveSentStates(TableImage& image, int from, int to);

}  // namespace tickettext
