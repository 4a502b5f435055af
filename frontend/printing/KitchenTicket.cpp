/*
 * Builds kitchen tickets and routes them to printers. Builder::Start writes header records 1 to 3,
 * the caller adds the body, and SaveFor may run once per target: each call rewrites record 3 with
 * that target's printer name and saves the buffer as a job. Redirect follows the printgrp
 * take-over rules to the printer that ends the chain for the current floor. The line helpers fit
 * dish, money and taste text to fixed byte widths.
 */
#include "frontend/printing/KitchenTicket.h"

#include <set>

#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Money.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/printing/PrintBuffers.h"
#include "storage/FieldText.h"

namespace ticket {

namespace {

using fieldtext::Trim;

int FindPrinter(CMemDbf& groups, const std::string& number) {
  for (groups.GoTop(); !groups.IsEof(); groups.Skip(1))
    if (Trim(groups.GetString("print_no", false)) == number) return groups.GetRecNo();
  return 0;
}

}  // namespace

// Example: A is re_beam, the first record whose re_str lists A and whose re_rule lists this floor
// is B, and B is not re_beam, so the route is B with B's record.
Route Redirect(const std::string& printerNo, const std::string& floorNo, bool firstRecordFallback) {
  CMemDbf groups;
  groups.Attach(&images.printgrp);
  std::string p = Trim(printerNo);
  int record = FindPrinter(groups, p);
  if (record == 0) {
    groups.GoTop();
    if (!firstRecordFallback || groups.IsEof()) return {p, 0};
    record = groups.GetRecNo();
    p = Trim(groups.GetString("print_no", false));
  }
  const std::string start = p;
  const int startRecord = record;
  const std::string floor = Trim(floorNo);
  std::set<std::string> seen{start};
  for (;;) {
    groups.Go(record);
    if (!groups.GetBool("re_beam")) return {p, record};
    int taker = 0;
    // Only the first record in table order that matches takes over; later matches are never looked
    // at.
    for (groups.GoTop(); !groups.IsEof() && taker == 0; groups.Skip(1)) {
      if (!codelist::HasCode(groups.GetString("re_str"), p)) continue;
      // An empty floor matches every rule.
      if (floor.empty() || codelist::HasCode(groups.GetString("re_rule", false), floor)) taker = groups.GetRecNo();
    }
    // Nobody takes it over: the number in hand stays, rather than an empty one no
    // spooler serves.
    if (taker == 0) return {p, record};
    groups.Go(taker);
    const std::string next = Trim(groups.GetString("print_no", false));
    if (next == start) return {next, taker};
    // A cycle that misses the start would never end: the start keeps the ticket.
    if (!seen.insert(next).second) return {start, startRecord};
    p = next;
    record = taker;
  }
}

std::string PrinterName(int record) {
  if (record <= 0) return "";
  CMemDbf groups;
  groups.Attach(&images.printgrp);
  groups.Go(record);
  return Trim(groups.GetString(lang_flag.load() != 0 ? "prt_name" : "prt_namc", false));
}

std::string FloorLineWithName(const std::string& floorText, const std::string& name) {
  // A name of 24 bytes or more fills the line and the floor text is dropped; otherwise the floor
  // text is fitted to what is left, so a 6-byte name leaves 18 bytes of floor text.
  if (name.size() >= kFloorWidth) return name;
  return printline::Fit(floorText, kFloorWidth - name.size()) + name;
}

std::vector<std::string> DishLines(const std::string& dish, int64_t money, bool withMoney) {
  if (!withMoney) return {" 16 0" + dish};
  const std::string m = money::Text(money);
  // Example: a 12-byte dish and a 5-byte money text make 17 < 24, so there is one line with the
  // money right-aligned in 12 bytes; at 24 or more the money gets its own line, right-aligned to
  // 24.
  if (dish.size() + m.size() >= kFloorWidth) return {" 16 0" + dish, " 16 0" + printline::Right(m, kFloorWidth)};
  return {" 16 0" + dish + printline::Right(m, kFloorWidth - dish.size())};
}

std::vector<std::string> TasteLines(const std::string& lead, const std::vector<std::string>& texts, bool summaryStyle,
                                    size_t width, const std::string& prefix) {
  std::vector<std::string> lines;
  std::string acc = lead;
  for (const std::string& t : texts) {
    // Example at width 20 with an empty lead: spicy gives /spicy (6); no onion fits (6+8=14),
    // giving /spicy/no onion (15); extra rice does not (15+10>20), so that line is pushed and a
    // new one begins.
    if (acc.size() + t.size() > width) {
      lines.push_back(prefix + acc);
      acc = summaryStyle ? t : "/" + t;
    } else {
      acc += "/" + t;
    }
  }
  if (!acc.empty()) lines.push_back(prefix + acc);
  return lines;
}

bool IsSpecialPart(const std::string& printerNo) {
  const std::string p = Trim(printerNo);
  return p == "XX" || p == "LL" || p == "X" || p == "L";
}

Builder::Builder(CProc& proc, bool local)
    : proc_(proc), doc_(local ? printline::BillPrintBuffer() : printline::KitchenTicketBuffer()) {}

void Builder::Start(const std::string& header1, const std::string& header2) {
  doc_.Start();
  header2_ = header2;
  floorText_ = cur_floor_disp.Get();
  Add("  0 5", header1);
  Add("  0 4", header2);
  Add(" 16 0", floorText_);
}

void Builder::Add(const std::string& prefix, const std::string& text) { doc_.Add(prefix, text); }

void Builder::AddAll(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) doc_.Add(l);
}

std::string RoomName() { return lang_flag.load() != 0 ? cur_room_name.Get() : cur_room_namc.Get(); }

void Builder::RoomLines(const std::string& roomNo) {
  Add(" 24 0", roomNo + "(" + poll_text.Get() + ")");
  if (feature.fourname.load() != 0) Add(" 24 0", printline::Right(RoomName(), 16));
}

void Builder::Footer(const std::string& note) {
  Separator();
  if (!note.empty()) Add(" 16 0", "  " + note);
  RoomFooter();
}

void Builder::RoomFooter() { Add(" 24 0", printline::Right(cur_room_no.Get(), 4) + printline::Right(RoomName(), 12)); }

void Builder::SetTitle(const std::string& title) {
  CMemDbf& c = doc_.cursor();
  c.Go(4);
  c.SetString("hzstr", title);
}

bool Builder::SaveFor(const std::string& printerNo, bool firstRecordFallback, bool skipSpecial) {
  const Route route = Redirect(printerNo, cur_floor_no.Get(), firstRecordFallback);
  // With skipSpecial, an empty routed number or XX, LL, X or L saves nothing; without it the
  // routed number is saved as it is, even one with no printgrp record.
  if (skipSpecial && (route.number.empty() || IsSpecialPart(route.number))) return false;
  CMemDbf& c = doc_.cursor();
  c.Go(3);
  const std::string name = PrinterName(route.record);
  // Overwriting record 3 on each call is what lets one built ticket go to several targets, each
  // showing its own printer name.
  c.SetString("hzstr", nameAfter16_ ? printline::Cut(floorText_, 16) + " " + name : FloorLineWithName(floorText_, name));
  return proc_.SavePrintJob(&printline::KitchenTicketBuffer(), route.number, header2_) == 0;
}

}  // namespace ticket
