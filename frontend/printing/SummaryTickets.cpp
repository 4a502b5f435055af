// Summary tickets: the lines now ordered, once more per summary printer of their
// categories; then every line and taste in state 2 moves to 3.
#include <algorithm>
#include <string>
#include <vector>

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/printing/KitchenTicket.h"
#include "frontend/printing/TicketText.h"
#include "storage/FieldText.h"

using fieldtext::Trim;

using tickettext::Pairs;
using tickettext::SummaryPrinters;

// The first pass collects, from lines in state 2 only, the distinct summary printers in first-seen
// order and the record of the first such line. The second pass builds one ticket per printer. The
// states move to 3 at the end even when printsum is off or no line is in state 2.
void CProc::PrintKitchenSummary() {
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  std::vector<std::string> printers;
  int firstLine = 0;
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    if (food.GetInt("sent") != 2) continue;
    // Record numbers start at 1, so 0 can mean that no line was found. This line's room, user and
    // entry time head every summary ticket.
    if (firstLine == 0) firstLine = food.GetRecNo();
    // find keeps each printer once. For example, categories with "0110" and "10" give the list 01,
    // 10.
    for (const std::string& p : Pairs(SummaryPrinters(food.GetString("kind_no", false))))
      if (std::find(printers.begin(), printers.end(), p) == printers.end()) printers.push_back(p);
  }
  if (feature.printsum.load() != 0 && firstLine != 0) {
    const bool withMoney = feature.prindept.load() != 0;
    // Read takes the current record, so the cursor must sit on the first state-2 line.
    food.Go(firstLine);
    const tickettext::LineText head = tickettext::Read(*this, food);
    for (const std::string& p : printers) {
      ticket::Builder t(*this);
      t.Start(head.room_no + "  " + head.user_name + head.enter_time, head.room_no + "  " + title_total.Get());
      t.Title(title_total.Get());
      t.RoomLines(head.room_no);
      t.Add(" 16 1", tickettext::StationPart() + "-" + head.user_name + "   " +
                         tickettext::DayAndTime(head.enter_date, GetTimeString()));
      t.Separator();
      // Every printer rescans all lines and keeps only state-2 lines whose category names that
      // printer.
      for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
        if (food.GetInt("sent") != 2) continue;
        // Whole printer numbers: "0110" holds 01 and 10, never 11.
        if (!codelist::HasCode(SummaryPrinters(food.GetString("kind_no", false)), p)) continue;
        // The record is kept because the taste and set-meal lookups below move the food cursor.
        const int record = food.GetRecNo();
        const tickettext::LineText line = tickettext::Read(*this, food);
        t.AddAll(ticket::DishLines(line.dish, line.money, withMoney));
        std::string lead = tickettext::SetMealLead(*this, food, record);
        if (feature.jcy.load() != 0) lead += line.book;
        lead += line.memo;
        std::vector<std::string> texts;
        for (feel.GoTop(); !feel.IsEof(); feel.Skip(1)) {
          // Tastes belong to a line through feel.no matching the line's trimmed no.
          if (Trim(feel.GetString("no", false)) != line.key) continue;
          // Whole-order tastes are left out here because they are printed once in the footer, and
          // tastes with print 0 never appear.
          if (feel.GetInt("method") == tickettext::kWholeOrderTaste || feel.GetInt("print") == 0) continue;
          texts.push_back(tickettext::TasteText(*this, feel, " "));
        }
        t.AddAll(ticket::TasteLines(lead, texts, true));
        // Returns to this line so that Skip(1) continues from it rather than from wherever the
        // lookups stopped.
        food.Go(record);
      }
      t.Separator();
      t.RoomFooter();
      std::vector<std::string> whole;
      // The footer takes every whole-order taste of the order, whatever its print flag.
      for (feel.GoTop(); !feel.IsEof(); feel.Skip(1))
        if (feel.GetInt("method") == tickettext::kWholeOrderTaste) whole.push_back(tickettext::TasteText(*this, feel, " "));
      t.AddAll(ticket::TasteLines("", whole, true, ticket::kTasteWidth, " 16 1"));
      t.Add(" -1-1");
      t.SaveFor(p, false, true);
    }
  }
  // Both images move together, so a line and its tastes leave state 2 at the same time.
  tickettext::MoveSentStates(images.cur_food, 2, 3);
  tickettext::MoveSentStates(images.cur_feel, 2, 3);
}

void CProc::PrintCancelTicket(int lineRecord) {
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  // Refresh's count is the upper bound. A record outside 1 to count prints nothing.
  if (lineRecord < 1 || lineRecord > food.Refresh()) return;
  food.Go(lineRecord);
  bool kindFound = false;
  // The category is looked up before the early return. kindFound later decides whether summary
  // copies follow.
  const std::string sums = SummaryPrinters(food.GetString("kind_no", false), &kindFound);
  const std::string p = Trim(food.GetString("print_no", false));
  // There is no ticket when printone is off, the line has no print_no, or that number is a special
  // part.
  if (feature.printone.load() == 0 || p.empty() || ticket::IsSpecialPart(p)) return;
  // true makes Read take food_name whatever lang_flag says.
  const tickettext::LineText line = tickettext::Read(*this, food, true);
  const std::string now = GetTimeString();
  ticket::Builder t(*this);
  t.Start(line.room_no + "  " + line.user_name + line.enter_time, line.room_no + "  " + line.dish);
  t.Title(title_cancel.Get());
  t.Add(" 24 1", "(" + Trim(food.GetString("reason_nm", false)) + ")");
  // The room lines come from the current room, not from the line's own room_no.
  t.RoomLines(cur_room_no.Get());
  t.Add(" 16 1", tickettext::StationPart() + "-" + printline::Cut(disp_name.Get(), 8) + " " +
                     tickettext::DayAndTime(GetDateString(), now));
  t.Add(" 16 0", line.user_name + "      " + tickettext::DayAndTime(line.enter_date, now));
  t.Separator();
  t.AddAll(ticket::DishLines(line.dish, line.money, feature.prindept.load() != 0));
  if (!line.memo.empty()) t.Add(" 24 1", line.memo);
  std::string lead = feature.jcy.load() != 0 ? line.book : std::string();
  food.Go(lineRecord);
  // A non-blank food_grp adds the fixed set-meal word to the lead.
  if (!Trim(food.GetString("food_grp", false)).empty()) lead += "酒席食品";
  std::vector<std::string> texts;
  // Unlike the summary, this keeps only taste names without amounts and does not filter by method,
  // so whole-order tastes with print set appear too.
  for (feel.GoTop(); !feel.IsEof(); feel.Skip(1))
    if (Trim(feel.GetString("no", false)) == line.key && feel.GetInt("print") != 0)
      texts.push_back(Trim(feel.GetString("feel_name", false)));
  t.AddAll(ticket::TasteLines(lead, texts));
  t.Separator();
  t.RoomFooter();
  t.Add(" -1-1");
  // The copy for the line's own printer is saved first. The summary copies reuse the same content
  // with only the title changed.
  t.SaveFor(p, true);
  // A missing category stops here. A found category with blank prt_sum yields no pairs and so no
  // copies.
  if (!kindFound) return;
  t.SetTitle(title_cancel_total.Get());
  for (const std::string& number : Pairs(sums)) t.SaveFor(number, true);
}
