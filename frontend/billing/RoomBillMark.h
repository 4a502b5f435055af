#pragma once
// The room's own bill file as the mark of an operation that writes several files: a
// settlement leaves its bill there with the number, a void the reversing bill
// (bill_mode 2). Whoever next claims the room reads it and finishes the operation.
#include <string>

namespace roombill {

// bill_mode of a reversing bill, the mark of a void in progress.
constexpr int kReversing = 2;

// The number the room's bill file carries, and its bill_mode in *mode when given; ""
// when none or when the file cannot be read.
std::string NumberInRoom(const std::string& room, int* mode = nullptr);

// Writes the record over the first record of the room's bill file (or as its only
// record), in one write: 0 or the cause.
int WriteRoomBill(const std::string& room, const std::string& record);

// What a settlement keeps beside the room's bill file (bill<room>.jnl), written before
// its number goes into the bill file: the number, the business day it was drawn on, and
// whether the day logs hold the whole bill. Read back only for the number it names.
struct NumberNote {
  std::string number;
  std::string day;
  bool logged = false;
};
bool WriteNote(const std::string& room, const NumberNote& note);
// false when there is none or it names another number.
bool ReadNote(const std::string& room, const std::string& number, NumberNote* note);
void RemoveNote(const std::string& room);

}  // namespace roombill
