// Pieces shared by the operations that move order lines into another room: the claim of
// the target, the target's keys and the take-back of appended records.
#include <algorithm>
#include <cstdio>
#include <map>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "common/core/RoomFiles.h"
#include "platform/file/FileSystem.h"
#include "storage/FieldText.h"

namespace rooms {

namespace {

// An order-line key: four characters of prefix and a number below 10000 as "%4d".
std::string MakeKey(const std::string& prefix, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%4d", number);
  return fieldtext::FitText(prefix, 4) + digits;
}

// A key with the same prefix that none of used holds: one above the highest number of
// that prefix, else the lowest free one.
std::string FreshKey(const std::string& key, const std::set<std::string>& used) {
  const std::string prefix = fieldtext::FitText(key, 4);
  int highest = 0;
  for (const std::string& k : used)
    if (k.size() >= 8 && k.compare(0, 4, prefix) == 0)
      highest = std::max(highest, fieldtext::ParseInt(k.substr(4)));
  if (highest < 9999) return MakeKey(prefix, highest + 1);
  for (int n = 1; n <= 9999; ++n)
    if (!used.count(MakeKey(prefix, n))) return MakeKey(prefix, n);
  return std::string();
}

}  // namespace

Records RecordsOf(CMemFile& file) {
  CMemDbf cursor;
  cursor.Attach(&file);
  Records r;
  r.count = cursor.GetCount();
  const size_t from = static_cast<size_t>(cursor.GetHeaderLength());
  const size_t length = static_cast<size_t>(r.count) * static_cast<size_t>(cursor.GetRecordLength());
  if (r.count > 0 && file.Bytes().size() >= from + length) r.bytes = file.Bytes().substr(from, length);
  else r.count = 0;
  return r;
}

// Gives each moved order line whose key the target already uses a new key, and moves
// the tastes of such a line along with it.
void Rekey(CMemFile& food, CMemFile& feel, std::set<std::string> used) {
  CMemDbf lines;
  lines.Attach(&food);
  std::map<std::string, std::string> renamed;
  std::vector<std::pair<int, std::string>> changes;
  for (lines.GoTop(); !lines.IsEof(); lines.Skip(1)) {
    const std::string key = fieldtext::FitText(lines.GetString("no", false), 8);
    if (used.count(key)) {
      const std::string fresh = FreshKey(key, used);
      if (fresh.empty()) continue;
      renamed[key] = fresh;
      changes.emplace_back(lines.GetRecNo(), fresh);
      used.insert(fresh);
    } else {
      used.insert(key);
    }
  }
  for (const auto& [record, fresh] : changes) {
    lines.Go(record);
    lines.SetString("no", fresh);
  }
  if (renamed.empty()) return;
  CMemDbf tastes;
  tastes.Attach(&feel);
  for (tastes.GoTop(); !tastes.IsEof(); tastes.Skip(1)) {
    auto it = renamed.find(fieldtext::FitText(tastes.GetString("no", false), 8));
    if (it != renamed.end()) tastes.SetString("no", it->second);
  }
}

// The keys of the order lines already in the target's food file.
std::set<std::string> KeysIn(CDbf& food) {
  std::set<std::string> keys;
  for (food.GoTop(); OnRecord(food); food.Skip(1))
    keys.insert(fieldtext::FitText(food.GetString("no", false), 8));
  return keys;
}


// Takes back the records appended after the table held `before` records, so a transfer
// that fails half way leaves no line twice on the target when it is tried again. False
// when a line could not be taken back (the table refuses its writes).
bool TakeBack(CDbf& table, uint32_t before) {
  if (!table.IsOpen()) return true;
  bool all = true;
  try {
    table.ReadCount();
    bool any = false;
    for (uint32_t r = before + 1; r <= table.RecordCount(); ++r) {
      table.Go(static_cast<int>(r));
      if (table.Delete()) any = true;
      else all = false;
    }
    if (any) table.Pack();
  } catch (const CFileException&) {
    all = false;
  }
  return all;
}

std::string OwnBillRecord(CProc& proc, CMemFile& billCopy, CDbf& readroom, bool ownGuests) {
  CMemDbf record;
  record.Attach(&billCopy);
  record.GoTop();
  if (record.IsEof()) return "";
  const std::string number = fieldtext::Trim(readroom.GetString("room_no", false));
  const std::string name = readroom.GetString("room_namc");
  const std::string style = readroom.GetString("style_no", false);
  // The service charge follows the room's type; the current room keeps its own.
  const std::string currentStyle = cur_style_no.Get();
  cur_style_no.Set(style);
  proc.LoadServiceCharge();
  record.SetString("room_no", number);
  record.SetString("room_name", name.empty() ? number : name);
  record.SetInt("charge", proc.cover);
  record.SetInt("chargerate", proc.cover_rate);
  record.SetString("bill_mode", "0");
  record.SetString("floor_no", readroom.GetString("floor_no", false));
  record.SetString("style_no", style);
  if (ownGuests) record.SetInt("poll", readroom.GetInt("poll"));
  cur_style_no.Set(currentStyle);
  proc.LoadServiceCharge();
  return record.ReadRecords(1);
}

}  // namespace rooms
