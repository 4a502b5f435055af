// Order tickets: each new order line with the lines joined to it by join tastes goes to
// the printer that makes it, to the station's bill printer ("LL"), or nowhere ("XX").
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/printing/KitchenTicket.h"
#include "frontend/printing/TicketText.h"
#include "storage/FieldText.h"

using fieldtext::Trim;

namespace {

// The feel_mode of a taste that joins the next food record into the same ticket.
constexpr int kJoinTaste = 8;
// The method of a portion taste; its name is cut to kPortionName bytes and right-aligned, so each
// portion entry, with its two leading blanks, takes 12 bytes.
constexpr int kPortionTaste = 6;
constexpr size_t kPortionName = 10;

// Record numbers of the tastes of a line (same key), with the whole-order tastes when
// asked, in table order.
std::vector<int> TastesOf(CMemDbf& feel, const std::string& key, bool wholeOrder) {
  std::vector<int> out;
  for (feel.GoTop(); !feel.IsEof(); feel.Skip(1)) {
    const bool own = Trim(feel.GetString("no", false)) == key;
    if (own || (wholeOrder && feel.GetInt("method") == tickettext::kWholeOrderTaste)) out.push_back(feel.GetRecNo());
  }
  return out;
}

int Joins(CMemDbf& feel, const std::vector<int>& tastes) {
  int joins = 0;
  for (int t : tastes) {
    feel.Go(t);
    if (feel.GetInt("feel_mode") == kJoinTaste) ++joins;
  }
  return joins;
}

// The lines of a group: the first and every record joined after it.
std::vector<int> GroupLines(CMemDbf& food, CMemDbf& feel, int first) {
  // Example: records 3 and 4 each have a join taste and 5 has none, so starting at 3 the group is
  // 3, 4, 5; the image's last record ends a group even when it has a join taste.
  std::vector<int> lines{first};
  const int count = food.Refresh();
  int r = first;
  for (;;) {
    food.Go(r);
    if (Joins(feel, TastesOf(feel, Trim(food.GetString("no", false)), false)) == 0 || r + 1 > count) break;
    lines.push_back(++r);
  }
  return lines;
}

// The group's printer: the first line's, replaced by tastes that name a printer.
std::string GroupPrinter(CMemDbf& food, CMemDbf& feel, const std::vector<int>& lines) {
  food.Go(lines[0]);
  std::string p = Trim(food.GetString("print_no", false));
  for (size_t i = 0; i < lines.size(); ++i) {
    // Once p is LL, whether from the first line's own print_no or from an earlier line's taste, no
    // later line is read.
    if (i > 0 && p == "LL") break;
    food.Go(lines[i]);
    for (int t : TastesOf(feel, Trim(food.GetString("no", false)), false)) {
      feel.Go(t);
      const std::string tp = Trim(feel.GetString("print_no", false));
      // Only two-character numbers on tastes marked for printing count, and the last such taste
      // read wins.
      if (tp.size() != 2 || feel.GetInt("print") == 0) continue;
      // The first line's tastes never send it nowhere nor split portions off.
      if (i == 0 && (tp == "XX" || feel.GetInt("method") == kPortionTaste)) continue;
      p = tp;
    }
  }
  return p;
}

}  // namespace

void CProc::PrintKitchenOrders() {
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  const bool printing = feature.printone.load() != 0;
  for (int r = 1; r <= food.Refresh(); ++r) {
    food.Go(r);
    // Only lines in state 1 start a group; the lines joined to it are taken whatever their state.
    if (food.GetInt("sent") != 1) continue;
    const std::vector<int> lines = GroupLines(food, feel, r);
    const std::string p = GroupPrinter(food, feel, lines);
    // An XX group prints nothing; only its food lines are marked sent (2).
    if (p == "XX") {
      for (int l : lines) {
        food.Go(l);
        food.SetInt("sent", 2);
      }
    } else if (p == "LL") {
      PrintLocalOrder(lines);
    } else {
      // With an empty printer number the ticket still runs with printing off, so tastes and lines
      // are marked sent but nothing is printed.
      PrintOrderTicket(lines, p, printing && !p.empty());
    }
    // Each group's states reach the room's files once its ticket is out, so a station
    // stopped in the middle of a send prints at most this ticket again.
    SyncSentStates();
    // The loop's ++r then resumes after the group, and Refresh in the loop condition is read again
    // on every pass.
    r = lines.back();
  }
}

void CProc::PrintOrderTicket(const std::vector<int>& lines, const std::string& printerNo, bool printing) {
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  const bool withMoney = feature.prindept.load() != 0;
  food.Go(lines[0]);
  tickettext::LineText first = tickettext::Read(*this, food);
  ticket::Builder t(*this);
  const std::string now = GetTimeString();
  t.Start(first.room_no + "  " + first.user_name + now, first.room_no + "  " + first.dish);
  t.Title(title_order.Get());
  t.RoomLines(first.room_no);
  t.Add(" 16 1", tickettext::StationPart() + "-" + first.user_name + "   " +
                     tickettext::DayAndTime(first.enter_date, now));
  t.Separator();

  std::string portionNames;
  int portions = 0;
  int joins = 0;
  // Marks every taste it reads as sent (2), printed or not, and adds to joins, which the loop over
  // joined lines reads.
  auto tastes = [&](const std::string& key, const std::string& lead) {
    std::vector<std::string> texts;
    for (int id : TastesOf(feel, key, true)) {
      feel.Go(id);
      if (feel.GetInt("feel_mode") == kJoinTaste) ++joins;
      if (printing && feel.GetInt("print") != 0) {
        texts.push_back(tickettext::TasteText(*this, feel, ""));
        if (feel.GetInt("method") == kPortionTaste) {
          portionNames += "  " + printline::Right(printline::Cut(Trim(feel.GetString("feel_name", false)), kPortionName), kPortionName);
          ++portions;
        }
      }
      feel.SetInt("sent", 2);
    }
    if (printing) t.AddAll(ticket::TasteLines(lead, texts));
  };

  if (printing) {
    t.AddAll(ticket::DishLines(first.dish, first.money, withMoney));
    if (!first.memo.empty()) t.Add(" 24 1", "     " + first.memo);
  }
  std::string lead = tickettext::SetMealLead(*this, food, lines[0]);
  if (feature.jcy.load() != 0) lead += first.book;
  tastes(first.key, lead);
  // SetMealLead was handed the food cursor, so the first line is positioned again before its state
  // is written.
  food.Go(lines[0]);
  food.SetInt("sent", 2);
  // Follows joined lines only while the line before had a join taste, counted over its own and the
  // whole-order tastes; joins is reset so that each line decides for the next.
  for (size_t i = 1; i < lines.size() && joins > 0; ++i) {
    joins = 0;
    food.Go(lines[i]);
    const tickettext::LineText joined = tickettext::Read(*this, food);
    if (printing) t.AddAll(ticket::DishLines(joined.dish, joined.money, withMoney));
    tastes(joined.key, "");
    food.Go(lines[i]);
    food.SetInt("sent", 2);
  }
  // Without printing, the states are marked but no ticket is saved.
  if (!printing) return;
  t.Footer(scratch);
  CMemDbf& doc = t.cursor();

  if (feature.loteat.load() == 0) {
    const int last = doc.Refresh();
    std::vector<std::string> body;
    // Records 5 onward are the body after the three header records and the title; the copies below
    // repeat it.
    for (int r = 5; r <= last; ++r) {
      doc.Go(r);
      body.push_back(doc.ReadRecords(1));
    }
    // Example with three portions A, B, C: n=3 drops A and labels a copy 3 with B, then n=2 drops
    // B and labels a copy 2 with C; the ticket built above serves A.
    for (int n = portions; n >= 2; --n) {
      portionNames = portionNames.size() > 12 ? portionNames.substr(12) : std::string();
      t.Add(" -1 0");
      t.Add(" 24 0", " " + std::to_string(n));
      t.Add(" 24 0", " " + portionNames.substr(0, 12));
      for (const std::string& raw : body) t.Add(raw);
    }
  } else {
    const int kept = doc.Refresh();
    std::vector<std::string> records;
    for (int r = 1; r <= kept; ++r) {
      doc.Go(r);
      records.push_back(doc.ReadRecords(1));
    }
    // Only the last line's own portion tastes make separate tickets.
    food.Go(lines.back());
    int made = 0;
    for (int id : TastesOf(feel, Trim(food.GetString("no", false)), false)) {
      feel.Go(id);
      if (feel.GetInt("method") != kPortionTaste) continue;
      const std::string name = feel.GetString("feel_name", false);
      std::string target = Trim(feel.GetString("print_no", false));
      // A portion taste without its own print_no goes to the group's printer.
      if (target.empty()) target = printerNo;
      ticket::Builder portion(*this);
      portion.Start(printline::Read(records[0]).text, Trim(printline::Read(records[1]).text) + "/" + name);
      // Start rebuilt records 1 to 3, so copying begins at index 3, the title; index 4, the room
      // line from RoomLines, is cut to 20 bytes and followed by the portion's name.
      for (size_t i = 3; i < records.size(); ++i) {
        if (i == 4) {
          portion.Add(" 24 1", printline::Cut(printline::Read(records[i]).text, 20) + name);
        } else {
          portion.Add(records[i]);
        }
      }
      portion.Add(" -1-1");
      portion.SaveFor(target, false);
      ++made;
    }
    // When portion tickets were saved, the combined ticket is not; when there were none it falls
    // through and is saved whole.
    if (made > 0) return;
  }
  t.Add(" -1-1");
  t.SaveFor(printerNo, false);
}

void CProc::PrintLocalOrder(const std::vector<int>& lines, const std::string& lead, bool keepStates) {
  CMemDbf food, feel;
  food.Attach(&images.cur_food);
  feel.Attach(&images.cur_feel);
  const bool printing = feature.printone.load() != 0;
  food.Go(lines[0]);
  const tickettext::LineText first = tickettext::Read(*this, food);
  const std::string now = GetTimeString();
  ticket::Builder t(*this, true);
  t.Start(first.room_no + "  " + first.user_name + now, first.room_no + "  " + first.dish);
  // The local ticket has no hidden header: it starts over with printed lines.
  t.cursor().Zap();
  if (!lead.empty()) t.Add(" 51 1", lead);
  t.Add(" 51 1", first.name);
  t.Add("  1 1", first.room_no + "(" + poll_text.Get() + ")" + tickettext::StationPart() + "-" + first.user_name + "   " +
                     tickettext::DayAndTime(first.enter_date, now) +
                     " " + ticket::RoomName());
  t.Add("  0 1", std::string(41, '-'));
  const int count = food.Refresh();
  // Walks the group again from its first record by its own join count rather than the lines
  // vector, stopping after a line with no join taste or at the image's end.
  for (int r = lines[0]; r >= 1 && r <= count;) {
    food.Go(r);
    const tickettext::LineText line = tickettext::Read(*this, food);
    // The name is padded and cut to 20 bytes, then the amount, the unit name cut to 4 bytes and
    // the money in 8 bytes.
    t.Add("  1 1", printline::Cut(line.name + std::string(21, ' '), 20) + food.GetString("amount", false) +
                       printline::Cut(GetUnitName(food.GetString("units", false)) + std::string(5, ' '), 4) +
                       money::Text(line.money, 8));
    std::string number = food.GetString("print_no", false);
    int joins = 0;
    std::vector<std::string> texts;
    for (int id : TastesOf(feel, line.key, true)) {
      feel.Go(id);
      // Each taste's print_no replaces the line's number until it is LL, so the last taste decides
      // unless LL came earlier.
      if (number != "LL") number = feel.GetString("print_no", false);
      if (feel.GetInt("feel_mode") == kJoinTaste) ++joins;
      if (printing && feel.GetInt("print") != 0) texts.push_back(tickettext::TasteText(*this, feel, ""));
      // keepStates leaves the food and taste states untouched, so the same lines can be printed
      // again.
      if (!keepStates) feel.SetInt("sent", 2);
    }
    t.AddAll(ticket::TasteLines("", texts, false, 36, "  1 1   "));
    food.Go(r);
    if (!keepStates) food.SetInt("sent", 2);
    if (number == "LL") {
      t.Add(" 51 1", "|");
      t.Add(" 51 1", "|");
    }
    if (joins == 0) break;
    ++r;
  }
  t.Add(" 51 1", ticket::RoomName());
  t.Add("  0 1", std::string(41, '-'));
  t.Add(" -1-115");
  PrintBillBufferCopies();
}
