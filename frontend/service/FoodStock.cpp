// Daily dish quotas in foodnum.KUV, shared by every station.
#include <cstdio>

#include "frontend/core/Globals.h"
#include "frontend/core/HeaderLock.h"
#include "frontend/core/Proc.h"
#include "storage/FieldText.h"

namespace {

// The quota record of the dish, from the first record; false when there is none.
bool FindDish(CDbf& table, const std::string& foodNo) {
  const std::string want = fieldtext::Trim(foodNo);
  for (table.GoTop(); table.RecordCount() > 0 && !table.IsEof(); table.Skip(1))
    if (fieldtext::Trim(table.GetString("food_no", false)) == want) return true;
  return false;
}

}  // namespace

int CProc::DeductFoodStock(const std::string& foodNo, int count, int initial) {
  CDbf table;
  if (table.Open(food_path + "\\foodnum.KUV") != 0) return 1;
  int left = 0;
  try {
    // Read, check and write under the header lock, with the count and the record read
    // again once it is held: two stations never start from the same count, and a dish
    // is never appended twice.
    HeaderLock lock(table);
    table.ReadCount();
    if (!FindDish(table, foodNo)) {
      if (initial == 0) return 1;
      table.AppendBlank();
      table.ReadCount();
      table.GoBottom();
      table.SetString("food_no", foodNo);
      table.SetInt("food_num", initial);
    }
    left = table.GetInt("food_num");
    if (left >= count) {
      table.SetInt("food_num", left - count);
      return 0;
    }
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_lOsError ? e.m_lOsError : causeGeneric;
    return 1;
  }
  table.Close();
  std::string line;
  if (left > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "扣炖余量:%d", left);
    line = text;
  } else {
    line = foodnumstr.Get();
  }
  messages += "\n" + line;
  ShowMessage(messages);
  return 1;
}
