// Whole-table commands of the food list: the sort of the food and group tables, the
// statistics categories of a food and the sold-out list.
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "backoffice/menu/Foodcard.h"
#include "backoffice/menu/FoodTables.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "common/printing/PrintLine.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr int kHoldAttempts = 30;
constexpr unsigned kHoldPauseMs = 100;

// The table opened exclusively, tried again a bounded number of times while a station
// has it open; the open's cause.
int HoldExclusively(CDbf& file, const std::string& path) {
  return menu::HoldExclusively([&] { return file.Open(path, true); }, kHoldAttempts, kHoldPauseMs);
}

bool ReadHeld(CDbf& file, std::string* bytes) {
  CFile& f = file.File();
  f.SeekToBegin();
  char buffer[65536];
  for (;;) {
    int err = 0;
    const long n = f.ReadSome(buffer, sizeof buffer, &err);
    if (n < 0) {
      LastErrorCode() = err;
      return false;
    }
    if (n == 0) return true;
    bytes->append(buffer, static_cast<size_t>(n));
  }
}

// One table sorted by its key, stably, records whose key sorts before "0000" (blank
// numbers of deleted foods, "****" of removed links) dropped. The table is held
// exclusively from the read to the rename, so no station's write in between is lost;
// place (may be empty) sets fields of each record kept. keys: the keys as the sorted
// file holds them. false, with the file error shown, when nothing changed.
bool SortTable(CProc& p, EditTable t, std::vector<std::string>* keys,
               const std::function<void(CMemDbf&)>& place) {
  CDbf file;
  int cause = HoldExclusively(file, t.path);
  if (cause == 0) {
    std::string bytes;
    if (!ReadHeld(file, &bytes)) {
      cause = FailureCause();
    } else {
      TableImage work, sorted;
      work.Replace(bytes);
      sorted.Replace(bytes);
      CMemDbf from, to;
      from.Attach(&work);
      to.Attach(&sorted);
      std::vector<std::pair<std::string, int>> pairs;
      for (int r = 1; r <= from.GetCount(); ++r) {
        from.Go(r);
        pairs.emplace_back(from.GetString(t.key_fields[0], false), r);
      }
      std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      to.Zap();
      for (const auto& [key, record] : pairs) {
        if (key < "0000") continue;
        if (keys) keys->push_back(key);
        from.Go(record);
        to.AppendRecords(from.ReadRecords(1), 1);
        if (place) place(to);
      }
      cause = ::CProc::SaveFileImage(&sorted, t.path, true);
      if (cause == 0) t.image->Replace(sorted.Bytes());
    }
  }
  file.Close();
  t.cursor->Attach(t.image);
  if (cause != 0) p.ShowMessage(t.Name() + "\n" + ::CProc::GetFileErrorText(cause) + "\n未作修改!");
  return cause == 0;
}

constexpr int kRuleWidth = 41;

}  // namespace

void CFoodcard::SortFoods() {
  if (!proc.AskYesNo("信息", "排序将以升序排列食品编号", "是否需要立即排序? ")) return;
  std::vector<std::string> foods;
  if (!SortTable(proc, menu::FoodTable(proc), &foods, nullptr)) return;
  // A link's no: its member's record in the sorted food file.
  std::map<std::string, int> position;
  for (size_t i = 0; i < foods.size(); ++i) position.emplace(fieldtext::Trim(foods[i]), static_cast<int>(i) + 1);
  SortTable(proc, menu::GroupTable(proc, {"grp_no"}), nullptr, [&](CMemDbf& link) {
    const auto at = position.find(link.GetString("food_no", true));
    if (at != position.end()) link.SetInt("no", at->second);
  });
}

void CProc::ToggleFoodStatistics(const std::string& foodNo) {
  TableImage image;
  CMemDbf cursor;
  EditTable t{&cursor, &image, state().folders.food_path + "\\richfood.kuv", {"food_no"}};
  if (foodNo.empty() || ::CProc::LoadFileImage(&image, t.path, 1) != 0) return;
  const FieldValues blank = {{"grow_no", ""}, {"grow_name", ""}, {"food_no", ""}, {"food_name", ""}};
  if (FindInImage(t, {foodNo})) {
    if (PromptBox(17, RecordFill(foodNo, cursor.GetString("food_name", true), "暂停统计", "已在统计中!")) != 1) return;
    WriteFields(t, {foodNo}, blank);
    return;
  }
  const std::string kind = ChooseStatisticsKind();
  if (kind.empty()) return;  // cancelled: nothing is written
  const size_t bar = kind.find('|', 5);
  const std::string growNo = kind.substr(0, 4);
  const std::string growName = kind.size() > 5 ? kind.substr(5, bar == std::string::npos ? bar : bar - 5) : "";
  EditTable foods = menu::FoodTable(*this);
  std::string name;
  if (FindInImageFromTop(foods, {foodNo}))
    name = food.GetString(state().lang_no != 0 ? "food_name" : "food_namc", true);
  const FieldValues added = {{"grow_no", growNo}, {"grow_name", growName}, {"food_no", foodNo}, {"food_name", name}};
  // The file decides: a food another station counted meanwhile is taken out instead.
  if (AppendRecord(t, {foodNo}, added) != Added::kExists) return;
  ReloadImage(t);
  if (FindInImageFromTop(t, {foodNo})) WriteFields(t, {foodNo}, blank);
}

void CProc::PrintSoldOutList() {
  if (!AskYesNo("沽清列表", "是否打印?", " ")) return;
  State& s = state();
  printline::Document doc(s.images.bill_buffer);
  doc.Start();
  doc.Add(" 34 1", "沽清列表");
  doc.Add("  1 1", "机号:" + s.station.station_no + "    员工:" + s.oper.disp_name);
  doc.Add("  1 1", GetDateString() + std::string(7, ' ') + GetTimeString());
  doc.Add("  0 1", std::string(kRuleWidth, '-'));
  ::CProc::LoadFileImage(&s.images.food, s.folders.food_path + "\\food.kuv", 1);
  ::CProc::LoadFileImage(&s.images.foodname, s.folders.food_path + "\\foodname.kuv", 1);
  food.Attach(&s.images.food);
  foodname.Attach(&s.images.foodname);
  // The list names a dish by the other language than the screens do.
  const char* nameField = s.lang_no != 0 ? "food_namc" : "food_name";
  CMemDbf foods;
  foods.Attach(&s.images.food);
  for (int r = 1; r <= foods.GetCount(); ++r) {
    foods.Go(r);
    if (foods.GetInt("pause") <= 0) continue;
    const std::string number = foods.GetString("food_no", false);
    if (foodname.LocateFirst("food_no", '=', number) != 0) continue;  // no name: left out
    doc.Add("  1 1", number + "  " + foodname.GetString(nameField, true));
  }
  PrintBillBuffer();
}

}  // namespace bex
