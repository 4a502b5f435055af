/*
 * Turns the current records of the food and taste images into the texts that kitchen tickets
 * print, and looks up a category's summary printers. Read, TasteText and SetMealLead read whatever
 * record the cursor is on, so callers position it first. SetMealLead is the one helper that moves
 * the cursor: it scans the whole image and then returns to the given record. SummaryPrinters and
 * Pairs work together, the first giving a category's prt_sum and the second splitting it into
 * 2-character printer numbers. MoveSentStates changes the send state that the ticket printers use
 * to tell which lines are done.
 */
#include "frontend/printing/TicketText.h"

#include <cstdio>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "common/core/TableImage.h"
#include "common/printing/PrintLine.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace tickettext {

using fieldtext::Trim;

// Reads the current record only. Callers position food first. For example, amount " 2", unit name
// U and name X give dish "2U X".
LineText Read(CProc& proc, CMemDbf& food, bool secondName) {
  LineText l;
  l.key = Trim(food.GetString("no", false));
  l.room_no = food.GetString("room_no", false);
  l.user_name = food.GetString("user_name", false);
  l.enter_date = food.GetString("enter_date", false);
  l.enter_time = food.GetString("enter_time", false);
  l.name = Trim(food.GetString(secondName || lang_flag.load() != 0 ? "food_name" : "food_namc", false));
  l.memo = Trim(food.GetString("memo_nm", false));
  l.book = Trim(food.GetString("book_name", false));
  l.money = food.GetMoney("money");
  const std::string amount = Trim(food.GetString("amount", false));
  l.dish = amount + proc.GetUnitName(food.GetString("units", false)) + " " + l.name;
  return l;
}

std::string StationPart() {
  const std::string w = station_no.Get();
  // Takes bytes 3 and 4 of the station number. "K103" gives "03", and anything of 2 bytes or fewer
  // gives "".
  return w.size() > 2 ? w.substr(2, 2) : std::string();
}

std::string TasteText(CProc& proc, CMemDbf& feel, const std::string& separator) {
  const std::string name = Trim(feel.GetString("feel_name", false));
  // A zero amount shows only the name, without amount or unit.
  if (feel.GetInt("amount") == 0) return name;
  return Trim(feel.GetString("amount", false)) + proc.GetUnitName(feel.GetString("units", false)) + separator + name;
}

// The cursor ends on record whatever happens. With groups 2 and amount 7, the integer division
// gives 3 per group.
std::string SetMealLead(CProc& proc, CMemDbf& food, int record) {
  food.Go(record);
  const std::string grp = Trim(food.GetString("grp_num", false));
  const int groups = food.GetInt("grp_num");
  // The blank test comes first because GetInt cannot tell blank from 0. Both give "" rather than
  // dividing by zero.
  if (grp.empty() || groups == 0) return "";
  const std::string set = Trim(food.GetString("food_grp", false));
  const int amount = food.GetInt("amount");
  const std::string unit = proc.GetUnitName(food.GetString("units", false));
  std::string word;
  if (!set.empty()) {
    // The set's word is units_name of the record whose food_no equals food_grp. If none matches,
    // the word is left empty.
    for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
      if (Trim(food.GetString("food_no", false)) == set) {
        word = Trim(food.GetString("units_name", false));
        break;
      }
    }
  }
  food.Go(record);
  char text[160];
  // snprintf cuts anything over 159 bytes.
  std::snprintf(text, sizeof text, "共%d%s,每%s%d%s", groups, word.c_str(), word.c_str(), amount / groups, unit.c_str());
  return text;
}

std::string DayAndTime(const std::string& date, const std::string& time) {
  // A "YYYY-MM-DD" date gives "MM-DD". With "HH:MM:SS" the result is cut to "MM-DD HH:MM". A date
  // of 5 bytes or fewer leaves " " + time.
  return printline::Cut((date.size() > 5 ? date.substr(5, 5) : std::string()) + " " + time, 11);
}

void MoveSentStates(TableImage& image, int from, int to) {
  CMemDbf c;
  c.Attach(&image);
  // Records in any other state stay as they are.
  for (c.GoTop(); !c.IsEof(); c.Skip(1))
    if (c.GetInt("sent") == from) c.SetInt("sent", to);
}

std::string SummaryPrinters(const std::string& kindNo, bool* found) {
  CMemDbf kinds;
  kinds.Attach(&images.foodkind);
  for (kinds.GoTop(); !kinds.IsEof(); kinds.Skip(1)) {
    // The compare is exact and untrimmed, so callers pass kind_no untrimmed too. The first match
    // wins.
    if (kinds.GetString("kind_no", false) == kindNo) {
      if (found != nullptr) *found = true;
      return Trim(kinds.GetString("prt_sum", false));
    }
  }
  if (found != nullptr) *found = false;
  return "";
}

std::vector<std::string> Pairs(const std::string& list) {
  std::vector<std::string> out;
  // An odd length leaves a 1-character last piece, so "011" gives "01" and "1". An empty list
  // gives none.
  for (size_t at = 0; at < list.size(); at += 2) out.push_back(list.substr(at, 2));
  return out;
}

}  // namespace tickettext
