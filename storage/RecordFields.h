#pragma once
// A table's fields read where they lie in a record's bytes, by the cursor's own rules
// (GetString, GetInt, GetMoney): a walk over many records reads each record once rather
// than each of its fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace recordfields {

// Where a field lies in the table's records; a field the table lacks reads as blank.
struct Slot {
  bool present = false;
  char type = 0;
  size_t offset = 0, length = 0;
};

inline Slot Locate(CMemDbf& table, const char* field) {
  Slot slot;
  if (table.FindField(field) != 0) return slot;
  slot.present = true;
  slot.type = table.FieldType();
  slot.offset = static_cast<size_t>(table.FieldOffset());
  slot.length = static_cast<size_t>(table.FieldLength());
  return slot;
}

// The field's bytes up to a NUL, untrimmed.
inline std::string_view TextOf(std::string_view record, const Slot& slot) {
  if (!slot.present || slot.offset + slot.length > record.size()) return {};
  std::string_view text = record.substr(slot.offset, slot.length);
  return text.substr(0, text.find('\0'));
}

// As GetString reads it.
inline std::string Text(std::string_view record, const Slot& slot, bool trim = true) {
  return trim ? fieldtext::Trim(TextOf(record, slot)) : std::string(TextOf(record, slot));
}

// A number as GetMoney reads it: 0 for a field that is neither text nor number. The
// parse ends at the first byte that is no digit, a NUL among them, so the field's bytes
// are parsed as they lie.
inline int64_t NumberOf(std::string_view record, const Slot& slot) {
  if ((slot.type != 'C' && slot.type != 'N') || slot.offset + slot.length > record.size()) return 0;
  return fieldtext::ParseInt64(record.substr(slot.offset, slot.length));
}

// As GetInt reads it: a number, or 1 for a true logical field.
inline int IntOf(std::string_view record, const Slot& slot) {
  if (!slot.present || slot.offset + slot.length > record.size()) return 0;
  if (slot.type == 'L') return slot.length > 0 && (record[slot.offset] == 'T' || record[slot.offset] == 'Y') ? 1 : 0;
  if (slot.type != 'C' && slot.type != 'N') return 0;
  return fieldtext::ParseInt(record.substr(slot.offset, slot.length));
}

// visit(record) for each record from the top, the cursor on that record meanwhile, so a
// visit may write it through the cursor (its bytes in hand stay as read).
template <typename Visit>
void EachRecord(CMemDbf& table, Visit visit) {
  std::string record(static_cast<size_t>(table.GetRecordLength()), ' ');
  for (table.GoTop(); !table.IsEof(); table.Skip(1)) {
    table.ReadRecord(record.data());
    visit(std::string_view(record));
  }
}

}  // namespace recordfields
