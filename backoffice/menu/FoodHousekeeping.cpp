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
#include "platform/file/FileSystem.h"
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

// One table of the sort: held exclusively from the read to the rename, so no station's
// write in between is lost, and its sorted content built before anything is written.
struct SortStep {
  explicit SortStep(EditTable t) : table(std::move(t)) {}
  EditTable table;
  CDbf file;
  TableImage sorted;
  std::string original;  // the file as it was read, put back when the other table fails
  int cause = 0;
};

// Holds and reads the table and builds its content sorted by its key, stably, records
// whose key sorts before "0000" (blank numbers of deleted foods, "****" of removed links)
// dropped; place (may be empty) sets fields of each record kept. keys: the keys as the
// sorted file will hold them. A damaged table is refused: it may be read but never
// written, and a sort through it would write its bytes back unchanged as if sorted.
int PrepareSort(SortStep& step, std::vector<std::string>* keys, const std::function<void(CMemDbf&)>& place) {
  const EditTable& t = step.table;
  if (int cause = HoldExclusively(step.file, t.path); cause != 0) return cause;
  std::string bytes;
  if (!ReadWholeFile(step.file.File(), &bytes)) return FailureCause();
  TableImage work;
  work.Replace(bytes);
  if (int cause = ImageDamage(work); cause != 0) return cause;
  step.sorted.Replace(bytes);
  step.original = std::move(bytes);
  CMemDbf from, to;
  from.Attach(&work);
  to.Attach(&step.sorted);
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
  return 0;
}

constexpr int kRuleWidth = 41;

}  // namespace

void CFoodcard::SortFoods() {
  if (!proc.AskYesNo("信息", "排序将以升序排列食品编号", "是否需要立即排序? ")) return;
  // Both tables are held and sorted in memory before either is written: the group
  // table's hints name records of the sorted food table, so both are sorted or neither.
  SortStep foods(menu::FoodTable(proc)), groups(menu::GroupTable(proc, {"grp_no"}));
  std::vector<std::string> numbers;
  SortStep* failed = &foods;
  foods.cause = PrepareSort(foods, &numbers, nullptr);
  if (foods.cause == 0) {
    // A link's no: its member's record in the sorted food file.
    std::map<std::string, int> position;
    for (size_t i = 0; i < numbers.size(); ++i)
      position.emplace(fieldtext::Trim(numbers[i]), static_cast<int>(i) + 1);
    failed = &groups;
    groups.cause = PrepareSort(groups, nullptr, [&](CMemDbf& link) {
      const auto at = position.find(link.GetString("food_no", true));
      if (at != position.end()) link.SetInt("no", at->second);
    });
  }
  if (failed->cause == 0) {
    failed = &foods;
    foods.cause = ::CProc::SaveFileImage(&foods.sorted, foods.table.path, true);
    if (foods.cause == 0) {
      foods.table.image->Replace(foods.sorted.Bytes());
      failed = &groups;
      groups.cause = ::CProc::SaveFileImage(&groups.sorted, groups.table.path, true);
      if (groups.cause == 0) {
        groups.table.image->Replace(groups.sorted.Bytes());
      } else {
        // The food table goes back as it was read: its order and the hints stay together.
        CMemFile original(foods.original);
        if (::CProc::SaveFileImage(&original, foods.table.path, true) == 0) foods.table.image->Replace(foods.original);
      }
    }
  }
  for (SortStep* step : {&foods, &groups}) {
    step->file.Close();
    step->table.cursor->Attach(step->table.image);
  }
  if (failed->cause != 0)
    proc.ShowMessage(failed->table.Name() + "\n" + ::CProc::GetFileErrorText(failed->cause) + "\n未作修改!");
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
