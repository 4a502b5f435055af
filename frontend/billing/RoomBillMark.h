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

}  // namespace roombill
