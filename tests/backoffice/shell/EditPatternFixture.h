#pragma once
// A small dish table in the demo installation's menu folder, and editors of the tests'
// own that state only their table, fields, prompts and publishing rule, as every
// editor of the maintenance screens does through the record edit pattern.
#include <string>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "platform/ui/WinTypes.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/backoffice/shell/BexFixture.h"
#include "tests/support/DbfImage.h"

namespace editfixture {

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The text entry's "正确" on the centred dialog.
constexpr int kEntryLeft = (800 - 408) / 2, kEntryTop = (600 - 328) / 2;
inline const CPoint kConfirm(kEntryLeft + 280, kEntryTop + 280);

inline std::string DishPath() { return bex::state().folders.food_path + "\\dish.kuv"; }

inline DbfImage DishTable() {
  return DbfImage({{"FOOD_NO", 'C', 4}, {"FOOD_NAMC", 'C', 20}, {"FOOD_NAME", 'C', 20}, {"PAUSE", 'N', 1},
                   {"PRICE", 'N', 8}});
}

// "0012", "12  ", "0201" and "0300" (names in pairs, equal); a record "0999" in front
// when asked, 0201 left out when asked.
inline void WriteDishes(const BexInstallation& inst, bool without0201 = false, bool extraFirst = false) {
  DbfImage t = DishTable();
  if (extraFirst) t.Add({"0999", "甲", "甲", "0", "1"});
  t.Add({"0012", "鱼", "鱼", "0", "100"});
  t.Add({"12", "虾", "虾", "0", "200"});
  if (!without0201) t.Add({"0201", "鸡", "鸡", "0", "300"});
  t.Add({"0300", "鸭", "鸭", "0", "400"});
  inst.Write(DishPath(), t.Bytes());
}

// The first live record of the key in the file, through a cursor of its own.
inline std::string FieldOnDisk(const std::string& key, const std::string& field) {
  CDbf t;
  if (t.Open(DishPath()) != 0) return "<not opened>";
  t.GoTop();
  const bool found = t.RecordCount() > 0 && t.Locate("food_no", '=', key) == 0;
  std::string value = found ? t.GetString(field, true) : "<none>";
  t.Close();
  return value;
}
inline int PauseOnDisk(const std::string& key) { return fieldtext::ParseInt(FieldOnDisk(key, "pause")); }
inline int RecordsOnDisk(const std::string& key) {
  CDbf t;
  if (t.Open(DishPath()) != 0) return -1;
  int n = 0;
  t.GoTop();
  for (int found = t.Locate("food_no", '=', key); found == 0; found = t.LocateNext("food_no", '=', key)) ++n;
  t.Close();
  return n;
}
inline void SetPauseOnDisk(const std::string& key, int pause) {
  CDbf t;
  if (t.Open(DishPath()) != 0) return;
  t.GoTop();
  if (t.Locate("food_no", '=', key) == 0) t.SetInt("pause", pause);
  t.Close();
}
// The dish table's counter in renewal.kuv; 0 when it has no record.
inline int PublishedCount() {
  CDbf t;
  if (t.Open(bex::state().folders.run_path + "\\renewal.kuv") != 0) return -1;
  t.GoTop();
  const int n = t.RecordCount() > 0 && t.Locate("filename", '=', DishPath()) == 0 ? t.GetInt("status") : 0;
  t.Close();
  return n;
}

// The editors of the tests, on an image of the dish table loaded when made.
class DishEditor {
 public:
  DishEditor() {
    ::CProc::LoadFileImage(&image, DishPath(), 0);
    table.cursor = &cursor;
    table.image = &image;
    table.path = DishPath();
    table.key_fields = {"food_no"};
  }

  // The pause flag, confirmed on the record (mode 17); published when the key was asked.
  void TogglePause(std::string key) {
    const bool asked = key.empty();
    if (!proc.AskKey(key)) return;
    if (!proc.FindInImage(table, {key})) return;
    if (!proc.ToggleField(table, {key}, "pause", [&](int held) {
          const bool paused = held != 0;
          return proc.ConfirmRecord(table, key, "food_namc", "food_name", paused ? "恢复供应" : "暂停供应",
                                    paused ? "暂停" : "供应");
        }))
      return;
    if (asked) proc.Publish(table);
  }
  // The price, a whole number, written at the image's record.
  void SetPrice(std::string key) {
    const bool asked = key.empty();
    int price = 0;
    if (!proc.AskKey(key) || !proc.FindInImage(table, {key}) || !proc.AskNumber(price)) return;
    if (!proc.WriteField(table, {key}, "price", price, bex::FindIn::kAtImageRecord)) return;
    if (asked) proc.Publish(table);
  }
  // Both names from one text entry, written as one record.
  void Rename(std::string key) {
    std::string name;
    if (!proc.AskKey(key) || !proc.FindInImage(table, {key})) return;
    if (!proc.AskText(table, "food_namc", "食品名称", name)) return;
    proc.WriteFields(table, {key}, {{"food_namc", name}, {"food_name", name}});
  }
  // A new dish "新菜"; 0 added (and published), 1 refused or failed.
  int Add(const std::string& key) {
    if (proc.FindInImageFromTop(table, {key})) {
      proc.ShowMessage("编号已存在!");
      return 1;
    }
    const auto added =
        proc.AppendRecord(table, {key}, {{"food_no", key}, {"food_namc", "新菜"}, {"food_name", "新菜"}, {"price", 9}});
    if (added == bex::CProc::Added::kExists) proc.ShowMessage("编号已存在!");
    if (added != bex::CProc::Added::kAdded) return 1;
    proc.Publish(table);
    return 0;
  }
  void Reload() { proc.ReloadImage(table); }

  // The image's value of the key's record.
  std::string Field(const std::string& key, const std::string& field) {
    CMemDbf c;
    c.Attach(&image);
    c.GoTop();
    if (c.GetCount() == 0 || c.Locate("food_no", '=', key) != 0) return "<none>";
    return c.GetString(field, true);
  }
  int PauseInImage(const std::string& key) { return fieldtext::ParseInt(Field(key, "pause")); }

  bex::CProc proc;
  TableImage image;
  CMemDbf cursor;
  bex::EditTable table;
};

}  // namespace editfixture
