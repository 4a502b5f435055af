#pragma once
// What every kitchen ticket shares: the skeleton, dish and taste lines, the routing of a
// printer number (take-overs by floor), the printer's name on the floor line and saving
// for each target.
#include <string>
#include <vector>

#include "common/printing/PrintLine.h"

class CProc;
class TableImage;

namespace ticket {

inline constexpr const char* kRule = "----------------------------------------";  // 40
inline constexpr size_t kTasteWidth = 20;
inline constexpr size_t kFloorWidth = 24;

// The end of a printer number's take-over chain for a room's floor. record is the
// printgrp.KUV record that decided it (0: the number is not in the table).
struct Route {
  std::string number;
  int record = 0;
};
// firstRecordFallback: a number missing from the table takes the first record's
// (cancel and kitchen-call tickets); otherwise it stays, unredirected.
Route Redirect(const std::string& printerNo, const std::string& floorNo, bool firstRecordFallback);
// The printer's shown name of a printgrp record ("" for 0).
std::string PrinterName(int record);
// The floor line's text with the name ending at byte 24.
std::string FloorLineWithName(const std::string& floorText, const std::string& name);

// Dish lines: the dish text, with the money ending at byte 24 when withMoney.
std::vector<std::string> DishLines(const std::string& dish, int64_t money, bool withMoney);
// Taste lines wrapped at 20 bytes; summary style starts a new line with the text alone.
std::vector<std::string> TasteLines(const std::string& lead, const std::vector<std::string>& texts,
                                    bool summaryStyle = false, size_t width = kTasteWidth,
                                    const std::string& prefix = " 16 1   ");
// "LL" and "XX" and their parts ("L", "X") never reach a kitchen printer.
bool IsSpecialPart(const std::string& printerNo);
// The current room's name in the station's language.
std::string RoomName();

// A kitchen ticket being built in the kitchen ticket buffer (or, for "LL", in the bill
// print buffer).
class Builder {
 public:
  explicit Builder(CProc& proc, bool local = false);
  // Records 1 to 3: the header pair and the floor line with the current floor's name.
  void Start(const std::string& header1, const std::string& header2);
  void Add(const std::string& prefix, const std::string& text = {});
  void AddAll(const std::vector<std::string>& lines);  // each already prefixed
  // Title (record 4), then the room line and, with fourname.bat, the room-name line.
  void Title(const std::string& title) { Add(" 32 0", title); }
  void RoomLines(const std::string& roomNo);
  // " 24 0%4s%12s" of the current room.
  void RoomFooter();
  void Separator() { Add("  8 1", kRule); }
  // Separator, note and room footer (the end of the job is the caller's).
  void Footer(const std::string& note);
  // Routes the number, writes its name into the floor line and saves the job; false when
  // no job was saved (skipSpecial: a route ending on a part of "XX" or "LL" or on no
  // number saves nothing).
  bool SaveFor(const std::string& printerNo, bool firstRecordFallback, bool skipSpecial = false);
  // The rush's table summaries put the name after the floor's first 16 bytes and a blank.
  void NameAfterFloor16() { nameAfter16_ = true; }
  // Replaces the title record's text (copies for the summary printers).
  void SetTitle(const std::string& title);
  CMemDbf& cursor() { return doc_.cursor(); }
  const std::string& header2() const { return header2_; }

 private:
  CProc& proc_;
  printline::Document doc_;
  std::string floorText_;
  std::string header2_;
  bool nameAfter16_ = false;
};

}  // namespace ticket
