// Daily dish quotas in foodnum.KUV, shared by every station.
#include <cstdio>

#include "common/core/Globals.h"
#include "common/core/Proc.h"
#include "frontend/service/Quota.h"
#include "storage/FieldText.h"

namespace {

// The quota record of the dish, from the first record; false when there is none.
bool FindDish(CDbf& table, const std::string& foodNo) {
  const std::string want = fieldtext::Trim(foodNo);
  for (table.GoTop(); table.RecordCount() > 0 && !table.IsEof(); table.Skip(1))
    if (fieldtext::Trim(table.GetString("food_no", false)) == want) return true;
  return false;
}

// A count field: blanks (0), or a whole number with blanks around it; false for
// anything else, which is a damaged record rather than a count of 0.
bool ReadCount(const std::string& field, int* value) {
  const std::string text = fieldtext::Trim(field);
  size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  if (i == text.size() && i > 0) return false;
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  *value = fieldtext::ParseInt(text);
  return true;
}

}  // namespace

int CProc::DeductFoodStock(const std::string& foodNo, int count, int initial) {
  CDbf table;
  if (table.Open(food_path + "\\foodnum.KUV") != 0) return 1;
  int left = 0;
  bool written = true;
  try {
    // Read, check and write under the header lock, with the count and the record read
    // again once it is held: two stations never start from the same count, and a dish
    // is never appended twice.
    // Held elsewhere for longer than a write waits, the order is refused with the file
    // error rather than leaving the operator in front of a screen that never answers.
    if (!table.TryLockHeader()) throw CFileException(causeSharingViolation, sysLockViolation, table.GetPath());
    CDbf::HeaderLockGuard lock(table, CDbf::HeaderLockGuard::Adopt{});
    table.ReadCount();
    if (!FindDish(table, foodNo)) {
      if (initial == 0) return 1;
      // The quota record goes in whole: a blank count would sell the dish out.
      std::string record = table.BlankRecord();
      table.FillString(&record, "food_no", foodNo);
      table.FillInt(&record, "food_num", initial);
      table.AppendRecords(record, 1);
    }
    // A count that is not a number neither sells the dish out nor gives portions away.
    if (!ReadCount(table.GetString("food_num", false), &left)) {
      throw CFileException(causeInvalidFile, 0, table.GetPath());
    }
    if (left >= count) {
      if (table.SetInt("food_num", left - count)) return 0;
      written = false;
    }
  } catch (const CFileException& e) {
    LastErrorCode() = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    written = false;
  }
  table.Close();
  if (!written) {
    // The count was not written: the portions are not taken, and the operator learns
    // why and in which file.
    const int cause = FailureCause();
    messages += "\nfoodnum.KUV\n" + GetFileErrorText(cause);
    ShowMessage(messages);
    LastErrorCode() = cause;
    return 1;
  }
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

namespace quota {

int Portions(CMemDbf& line) {
  const int deal = line.GetInt("deal") == 0 ? 1 : line.GetInt("deal");
  const int sets = line.GetInt("grp_num") == 0 ? 1 : line.GetInt("grp_num");
  int portions = line.GetInt("amount") / deal / sets;
  // A set member: its first portion per set came with the set.
  if (!fieldtext::Trim(line.GetString("food_grp", false)).empty() && line.GetInt("can_tend") == 9) --portions;
  return portions > 0 ? portions : 0;
}

void ReturnUnsent(CProc& proc, CMemDbf& lines) {
  for (lines.GoTop(); lines.GetCount() > 0 && !lines.IsEof(); lines.Skip(1)) {
    if (lines.GetInt("sent") != 0) continue;
    const int portions = Portions(lines);
    if (portions > 0) proc.DeductFoodStock(lines.GetString("food_no", false), -portions, 0);
  }
}

}  // namespace quota
