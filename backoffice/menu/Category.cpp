// The food categories (foodkind.kuv) on page 17 of the menu screen: the list and its
// editors. They neither reload nor publish: the stations see a category's change when
// they next load their tables.
#include "backoffice/menu/Foodcard.h"
#include "backoffice/menu/MenuViews.h"
#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr int kFirstLine = CProc::kFirstGroup + 1, kEndLine = 2 * CProc::kFirstGroup;
constexpr size_t kCodeWidth = 2, kPrinterNameBytes = 5;

// The category's record in the image: the cursor's own when it holds the number, else
// searched; false (silently) for an empty number or one the image lacks.
bool FindKind(CProc& proc, EditTable& t, const std::string& kindNo) {
  if (kindNo.empty()) return false;
  if (!t.cursor->IsAttached()) t.cursor->Attach(t.image);
  if (t.cursor->GetCount() > 0 && t.cursor->GetRecNo() >= 1 && !t.cursor->IsEof() &&
      fieldtext::KeyEquals(t.cursor->GetString("kind_no", false), kindNo))
    return true;
  return proc.FindInImageFromTop(t, {kindNo});
}

// A summary printer's name, as stored, by its number; "" for none.
std::string PrinterName(CMemDbf& printgrp, const std::string& no) {
  if (fieldtext::Trim(no).empty() || printgrp.GetCount() == 0) return "";
  printgrp.GoTop();
  return printgrp.Locate("print_no", '=', no) == 0 ? printgrp.GetString("prt_namc", false) : "";
}

}  // namespace

void CFoodcard::ShowCategoryList() {
  menu::SetHeader(proc, "大类编号  大类名称1  大类名称2  所属部门  分层统计   级别  出总单位置");
  CMemDbf& k = proc.foodkind;
  menu::Bind(k, state().images.foodkind);
  menu::Bind(proc.printgrp, state().images.printgrp);
  CMemDbf dept;
  dept.Attach(&state().images.fooddept);
  const int lines = proc.CountLineAreas();
  // The page is the food list's; the last page is counted on every call, as the
  // categories change under it.
  ListPaging& paging = menu::Paging(proc, 11);
  paging.lines = menu::Paging(proc, 17).lines = lines;
  const int count = k.GetCount();
  menu::Paging(proc, 17).last = CProc::LastPage(count, lines);
  int record = CProc::FirstRecord(paging, count);
  if (record > 0) {
    k.Go(record);
    if (Current().empty()) Current() = k.GetString("kind_no", false);
  }
  for (int s = kFirstLine; s < kEndLine; ++s) {
    if (!proc.IsLineArea(s)) continue;
    menu::ClearLine(proc, s);
    if (record <= 0 || record > count) continue;
    k.Go(record++);
    std::string deptName(10, ' ');
    const std::string deptNo = k.GetString("dept_no", false);
    if (!fieldtext::Trim(deptNo).empty() && dept.GetCount() > 0) {
      dept.GoTop();
      if (dept.Locate("dept_no", '=', deptNo) == 0) deptName = dept.GetString("dept_namc", false);
    }
    const std::string stat = fieldtext::Trim(k.GetString("floor_stat", false)) == "0" ? "      " : "  统计";
    const std::string sum = k.GetString("prt_sum", false) + "    ";
    // The first printer's name in its first five bytes; a character the cut would halve
    // becomes a blank, so the second name never runs into it.
    const std::string first = PrinterName(proc.printgrp, sum.substr(0, kCodeWidth));
    proc.slots[static_cast<size_t>(s)].caption =
        "  " + k.GetString("kind_no", false) + "      " + k.GetString("kind_namc", false) + "   " +
        k.GetString("kind_name", false) + "   " + deptName + " " + stat + "      " + k.GetString("kind_level", false) +
        "   " + (first.empty() ? first : fieldtext::FitText(first, kPrinterNameBytes)) +
        PrinterName(proc.printgrp, sum.substr(kCodeWidth, kCodeWidth));
    proc.slot_texts[static_cast<size_t>(s)].line_key = k.GetString("kind_no", false);
  }
}

int CFoodcard::AddCategory(const std::string& typed) {
  EditTable t = menu::KindTable(proc);
  const std::string kindNo = proc.UsableKey(t, "kind_no", typed, "大类编号");
  if (kindNo.empty()) return 1;
  return proc.AddKeyRecord(t, {kindNo}, {{"kind_no", kindNo}}, "大类编号", kindNo) == CProc::Added::kAdded ? 0 : 1;
}

void CFoodcard::RenumberCategory(const std::string& kindNo, const std::string& newNo) {
  std::string typed = newNo;
  if (!proc.AskKey(typed, KeyPrompt{19, 10, "大类新编号"})) return;
  EditTable t = menu::KindTable(proc);
  const std::string to = proc.UsableKey(t, "kind_no", typed, "大类编号");
  if (to.empty()) return;
  // The foods keep the number they hold.
  const int written = proc.RenumberKey({&t}, {kindNo}, "kind_no", to, {"大类编号", to, kindNo}, [&] {
    // The confirmation names the category in the other language than the lists do.
    const std::string name = proc.foodkind.GetString(state().lang_no != 0 ? "kind_namc" : "kind_name", true);
    return proc.PromptBox(23, CProc::RecordFill(kindNo, name, "修改", "新编号为" + to + "!")) == 1;
  });
  if (written > 0) Current() = proc.view.last_selection = proc.foodkind.GetString("kind_no", false);
}

void CFoodcard::EditCategoryName1(const std::string& kindNo, const std::string& prompt) {
  EditTable t = menu::KindTable(proc);
  std::string name;
  if (!FindKind(proc, t, kindNo) || !proc.AskText(t, "kind_namc", prompt.empty() ? "请输入大类名称1" : prompt, name))
    return;
  proc.WriteFields(t, {kindNo}, {{"kind_namc", name}, {"kind_name", name}}, FindIn::kAtImageRecord);
}

void CFoodcard::EditCategoryName2(const std::string& kindNo, const std::string& prompt) {
  EditTable t = menu::KindTable(proc);
  std::string name;
  if (!FindKind(proc, t, kindNo) || !proc.AskText(t, "kind_name", prompt.empty() ? "请输入大类名称2" : prompt, name))
    return;
  proc.WriteField(t, {kindNo}, "kind_name", name, FindIn::kAtImageRecord);
}

void CFoodcard::ToggleCategoryFloorStat(const std::string& kindNo) {
  EditTable t = menu::KindTable(proc);
  if (!FindKind(proc, t, kindNo)) return;
  // Switched from the file's value, so another back office's change is not undone.
  proc.ToggleField(t, {kindNo}, "floor_stat", [&] { return proc.AskYesNo("信息", "修改统计状态", "是否现在修改? "); });
}

void CFoodcard::EditCategoryLevel(const std::string& kindNo) {
  EditTable t = menu::KindTable(proc);
  if (!proc.FindInImage(t, {kindNo})) return;
  std::string level;
  proc.ChooseLevel(level, "选择大类级别");
  if (level.empty()) return;
  proc.WriteField(t, {kindNo}, "kind_level", level.substr(0, 1));
}

void CFoodcard::EditCategoryDepartment(const std::string& typed) {
  std::string kindNo = typed;
  EditTable t = menu::KindTable(proc);
  if (!proc.AskKey(kindNo, KeyPrompt{16, 4, "大类编号"}) || !proc.FindInImage(t, {kindNo})) return;
  std::string chosen;
  ChooseDepartment(chosen);
  if (chosen.empty()) return;
  proc.WriteField(t, {kindNo}, "dept_no", chosen.substr(0, kCodeWidth));
}

namespace {

// One half of prt_sum: printer 1 the first two characters, printer 2 the last two.
void SetSummaryPrinter(CFoodcard& screen, CProc& proc, std::string kindNo, int half) {
  EditTable t = menu::KindTable(proc);
  if (!proc.AskKey(kindNo, KeyPrompt{16, 4, "大类编号"}) || !proc.FindInImage(t, {kindNo})) return;
  std::string chosen;
  screen.ChooseSummaryPrinter(chosen);
  if (chosen.empty()) return;
  const std::string no = (chosen + "  ").substr(0, kCodeWidth);
  const std::string old = (proc.foodkind.GetString("prt_sum", false) + "    ").substr(0, 2 * kCodeWidth);
  proc.WriteField(t, {kindNo}, "prt_sum", half == 1 ? no + old.substr(kCodeWidth) : old.substr(0, kCodeWidth) + no);
}

}  // namespace

void CFoodcard::EditCategorySummaryPrinter1(const std::string& kindNo) { SetSummaryPrinter(*this, proc, kindNo, 1); }
void CFoodcard::EditCategorySummaryPrinter2(const std::string& kindNo) { SetSummaryPrinter(*this, proc, kindNo, 2); }

void CFoodcard::ChooseDepartment(std::string& out) { proc.ChooseDepartment(out); }
void CFoodcard::ChooseSummaryPrinter(std::string& out) { proc.ChooseKitchenPrinter(out); }

}  // namespace bex
