#pragma once
// A table's fields read where they lie in a record's bytes, by the cursor's own rules
// (GetString, GetInt, GetMoney): a walk over many records reads each record once rather
// than each of its fields.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
  // Fields are short: a plain loop, no library call for each field of each record.
  const char* text = record.data() + slot.offset;
  size_t n = 0;
  while (n < slot.length && text[n] != '\0') ++n;
  return {text, n};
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

// A GBK text's characters: a byte 0x81-0xFE starts a two-byte character (the byte after
// it is its second, whatever it is), any other byte is one. The start of the character
// after the one that starts at byte i:
inline size_t NextCharacter(const unsigned char* text, size_t i) { return i + (fieldtext::IsGbkLead(text[i]) ? 2 : 1); }

// A character starts at byte `at`: the walk over the characters from the text's start
// lands on it.
inline bool StartsCharacter(const unsigned char* text, size_t at) {
  size_t i = 0;
  while (i < at) i = NextCharacter(text, i);
  return i == at;
}

// Whether the whole bytes of some fields (NULs and blanks included), joined in the order
// given, hold a text where a character starts: each field starts a character, and inside
// a field the characters are walked from its start, so a match never begins on the
// second byte of a two-byte character. A match may run from one field into the next. A
// field is read as far as it lies inside the record, as the cursor reads it. A scan of
// many records sifts each where it lies and joins the fields only of a record that may
// match: a match inside one field has the text's first and last bytes where they lie,
// and one that runs over a join holds the two bytes that meet there as adjacent bytes of
// the text.
class JoinedSearch {
 public:
  JoinedSearch(std::vector<Slot> fields, std::string text) : fields_(std::move(fields)), text_(std::move(text)) {
    size_t total = 0;
    for (const Slot& f : fields_) total += f.length;
    if (text_.empty() || text_.size() > total) return;
    sifted_ = true;
    for (size_t i = 1; i < text_.size(); ++i) {
      const size_t pair = Pair(static_cast<unsigned char>(text_[i - 1]), static_cast<unsigned char>(text_[i]));
      pairs_[pair / 64] |= uint64_t{1} << (pair % 64);
    }
    for (size_t i = 0; i < sizeof(Lanes); ++i) {
      firsts_[i] = static_cast<unsigned char>(text_.front());
      ends_[i] = static_cast<unsigned char>(text_.back());
    }
  }

  // The fields' joined bytes of the record hold the text; the scan of one record.
  bool In(std::string_view record) const {
    if (!sifted_) return text_.empty();
    bool in = false;
    Each(record, record.size(), [&](size_t) { in = true; });
    return in;
  }

  // found(i) for each record i, in order, of records of the length laid one after
  // another whose fields' joined bytes hold the text, as In answers for each. Matches
  // inside one field are looked for over all the records' bytes at once, so a scan of
  // many records pays nothing for each but its joins.
  template <typename Found>
  void Each(std::string_view records, size_t length, Found found) const {
    const size_t count = length == 0 ? 0 : records.size() / length;
    if (!sifted_) {
      if (text_.empty())
        for (size_t r = 0; r < count; ++r) found(r);
      return;
    }
    if (length != layoutFor_) Lay(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
    const size_t size = count * length;
    size_t hit = NextInField(bytes, size, length, 0);
    for (size_t r = 0; r < count; ++r) {
      const size_t begin = r * length;
      if (hit < begin) hit = NextInField(bytes, size, length, begin);
      if (hit < begin + length || (MayRunOverJoin(bytes + begin) && JoinedHolds(bytes + begin)))
        found(r);
    }
  }

 private:
  using Lanes = unsigned char __attribute__((vector_size(16)));
  using Found = signed char __attribute__((vector_size(16)));  // all ones where lanes are equal
  struct Join {
    size_t last, first;  // the last byte of one field and the first of the next
  };

  static size_t Pair(unsigned char a, unsigned char b) { return static_cast<size_t>(a) * 256 + b; }

  // The fields as they lie in a record of the length: cut at its end, and those with no
  // byte in it left out; the joins between them.
  void Lay(size_t length) const {
    layoutFor_ = length;
    laid_.clear();
    joins_.clear();
    for (const Slot& f : fields_) {
      if (!f.present || f.offset >= length || f.length == 0) continue;
      const Slot cut{true, f.type, f.offset, std::min(f.length, length - f.offset)};
      if (!laid_.empty()) joins_.push_back({laid_.back().offset + laid_.back().length - 1, cut.offset});
      laid_.push_back(cut);
    }
  }

  // The text at the byte k of the record, whole inside one field and where a character of
  // it starts.
  bool InFieldAt(const unsigned char* record, size_t k) const {
    const size_t m = text_.size();
    if (record[k] != firsts_[0] || record[k + m - 1] != ends_[0]) return false;
    for (const Slot& f : laid_)
      if (k >= f.offset && k + m <= f.offset + f.length && std::memcmp(record + k, text_.data(), m) == 0 &&
          StartsCharacter(record + f.offset, k - f.offset))
        return true;
    return false;
  }

  // Over a join: the two bytes that meet there are adjacent in the text.
  bool MayRunOverJoin(const unsigned char* record) const {
    for (const Join& j : joins_) {
      const size_t pair = Pair(record[j.last], record[j.first]);
      if (pairs_[pair / 64] >> (pair % 64) & 1) return true;
    }
    return false;
  }

  // The record's fields joined hold the text where a character starts.
  bool JoinedHolds(const unsigned char* record) const {
    joined_.clear();
    heads_.clear();
    for (const Slot& f : laid_) {
      const size_t from = joined_.size();
      joined_.append(reinterpret_cast<const char*>(record) + f.offset, f.length);
      heads_.resize(joined_.size(), false);
      for (size_t i = 0; i < f.length; i = NextCharacter(record + f.offset, i)) heads_[from + i] = true;
    }
    for (size_t k = joined_.find(text_); k != std::string::npos; k = joined_.find(text_, k + 1))
      if (heads_[k]) return true;
    return false;
  }

  // The first start from `from` on, in records of the length laid one after another (size
  // bytes), where the text lies whole inside one field of its record at a character's
  // start; SIZE_MAX for none. Lanes of starts compare the text's first and last bytes, 64
  // starts a test.
  size_t NextInField(const unsigned char* bytes, size_t size, size_t length, size_t from) const {
    const size_t m = text_.size();
    if (size < m) return SIZE_MAX;
    const Lanes firsts = firsts_, ends = ends_;
    auto lanes = [&](size_t k) {
      Lanes a, b;
      std::memcpy(&a, bytes + k, sizeof a);
      std::memcpy(&b, bytes + k + m - 1, sizeof b);
      return (a == firsts) & (b == ends);
    };
    auto any = [](const Found& seen) {
      uint64_t half[2];
      std::memcpy(half, &seen, sizeof half);
      return (half[0] | half[1]) != 0;
    };
    auto at = [&](size_t k) {
      const size_t o = k % length;
      return o + m <= length && InFieldAt(bytes + (k - o), o);
    };
    // The lanes where both bytes are found, one bit a lane.
    auto bits = [](const Found& seen) {
      uint64_t half[2];
      std::memcpy(half, &seen, sizeof half);
      auto pack = [](uint64_t h) { return ((h & 0x8040201008040201u) * 0x0101010101010101u) >> 56; };
      return static_cast<unsigned>(pack(half[0]) | pack(half[1]) << 8);
    };
    constexpr size_t kLane = sizeof(Lanes);
    size_t k = from;
    for (; k + 4 * kLane + m - 1 <= size; k += 4 * kLane) {
      const Found seen[4] = {lanes(k), lanes(k + kLane), lanes(k + 2 * kLane), lanes(k + 3 * kLane)};
      if (!any(seen[0] | seen[1] | seen[2] | seen[3])) continue;
      for (size_t g = 0; g < 4; ++g)
        for (unsigned b = bits(seen[g]); b != 0; b &= b - 1) {
          const size_t j = k + g * kLane + static_cast<size_t>(std::countr_zero(b));
          if (at(j)) return j;
        }
    }
    for (; k + m <= size; ++k)
      if (at(k)) return k;
    return SIZE_MAX;
  }

  std::vector<Slot> fields_;
  std::string text_;
  bool sifted_ = false;
  Lanes firsts_ = {}, ends_ = {};
  uint64_t pairs_[65536 / 64] = {};
  // Laid out for the record length seen last (a scan's records share one length).
  mutable size_t layoutFor_ = SIZE_MAX;
  mutable std::vector<Slot> laid_;
  mutable std::vector<Join> joins_;
  mutable std::string joined_;
  mutable std::vector<bool> heads_;
};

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
