/*
 * Reads the given food-image records into Dish values and picks the candidate printers for the
 * kind of move. For each candidate that has a printgrp record and at least one dish to list, it
 * builds a ticket in the kitchen ticket buffer and saves it to the number Redirect reaches for the
 * current floor. All tickets share one header and one station stamp; only the dish list differs.
 */
#include "frontend/printing/MoveTicket.h"

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/printing/KitchenTicket.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/PrintBuffers.h"
#include "frontend/printing/TicketText.h"
#include "storage/FieldText.h"

namespace moveticket {

namespace {

using fieldtext::Trim;

struct Dish {
  std::string printer;  // print_no, trimmed
  std::string sums;     // the category's first two summary printers, "" when none
  std::string name;
  bool counted = false;  // amount + tend + annul above 0: adjustment lines never count
};

bool HasPrinterRecord(const std::string& number) {
  CMemDbf groups;
  groups.Attach(&images.printgrp);
  for (groups.GoTop(); !groups.IsEof(); groups.Skip(1))
    if (Trim(groups.GetString("print_no", false)) == number) return true;
  return false;
}

// The first or the second 2-character printer number of the summary list.
bool InFirstTwo(const std::string& sums, const std::string& number) {
  const std::vector<std::string> pairs = tickettext::Pairs(sums);
  for (size_t i = 0; i < pairs.size() && i < 2; ++i)
    if (pairs[i] == number) return true;
  return false;
}

// A split lists a counted dish on every candidate when the dish has any printer of its own, while
// a transfer lists it only on its own printer; both also list it on the first two summary printers
// of its category.
bool Listed(Kind kind, const Dish& d, const std::string& number) {
  if (!d.counted) return false;
  if (kind == Kind::kSplit) return !d.printer.empty() || InFirstTwo(d.sums, number);
  return d.printer == number || InFirstTwo(d.sums, number);
}

void AddOnce(std::vector<std::string>* list, const std::string& number) {
  for (const std::string& n : *list)
    if (n == number) return;
  list->push_back(number);
}

}  // namespace

void Print(CProc& proc, Kind kind, const std::string& oldRoom, const std::string& newRoom,
           const std::vector<int>& lines) {
  const char* nameField = lang_flag.load() != 0 ? "food_name" : "food_namc";
  std::vector<Dish> dishes;
  CMemDbf food;
  food.Attach(&images.cur_food);
  const int count = food.Refresh();
  for (int record : lines) {
    // A record number outside the image adds no dish, so it prints nothing for that line.
    if (record < 1 || record > count) continue;
    food.Go(record);
    Dish d;
    d.printer = Trim(food.GetString("print_no", false));
    d.sums = tickettext::SummaryPrinters(food.GetString("kind_no", false));
    d.name = Trim(food.GetString(nameField, false));
    d.counted = food.GetInt("amount") + food.GetInt("tend") + food.GetInt("annul") > 0;
    dishes.push_back(d);
  }

  std::vector<std::string> printers;
  if (kind == Kind::kTransfer) {
    // A1 and T1 come first, then each dish's printer once in dish order, so a transfer of dishes
    // on K1, K2, K1 gives A1, T1, K1, K2.
    printers = {"A1", "T1"};
    for (const Dish& d : dishes)
      if (!d.printer.empty()) AddOnce(&printers, d.printer);
  } else {
    printers = {"T1"};
    // A split looks only at the first dish's printer.
    if (!dishes.empty() && !dishes.front().printer.empty()) AddOnce(&printers, dishes.front().printer);
  }

  const std::string operatorName = disp_name.Get();
  const std::string header2 = operatorName + oldRoom + " -> " + newRoom;
  const std::string rule = ticket::kRule;
  // One stamp for every printer's ticket.
  const std::string stamp = tickettext::StationPart() + "-" + operatorName +
                            tickettext::DayAndTime(proc.GetDateString(), proc.GetTimeString());
  printline::Document doc(printline::KitchenTicketBuffer());
  for (const std::string& number : printers) {
    // The candidate must exist in printgrp under its own number; routing happens only after the
    // ticket is built.
    if (!HasPrinterRecord(number)) continue;
    std::vector<const Dish*> listed;
    for (const Dish& d : dishes)
      if (Listed(kind, d, number)) listed.push_back(&d);
    if (listed.empty()) continue;
    doc.Start();
    doc.Add("  0 5", oldRoom + " -> " + newRoom);
    doc.Add("  0 4", header2);
    doc.Add(" 32 0", kind == Kind::kTransfer ? "   转台单" : "     分单");
    doc.Add("  8 1", " ");
    doc.Add(" 16 1", stamp);
    doc.Add("  8 1", rule);
    doc.Add(" 24 0", oldRoom + "->" + newRoom);
    doc.Add("  8 1", rule);
    for (const Dish* d : listed) doc.Add(" 16 1", "   " + d->name);
    doc.Add("  8 1", rule);
    doc.Add(" -1-1");
    const std::string target = ticket::Redirect(number, cur_floor_no.Get(), false).number;
    // The ticket already built in the buffer is dropped when the route ends on no number, XX or
    // LL, and the next candidate starts the buffer over.
    if (target.empty() || target == "XX" || target == "LL") continue;
    proc.SavePrintJob(&printline::KitchenTicketBuffer(), target, header2);
  }
}

}  // namespace moveticket
