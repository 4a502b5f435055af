// The menu reports: categories, food groups, foods, food tastes and requirement tastes.
// A parent record opens a row that its first child continues; taste texts wrap over
// further rows of their column. A parent without children keeps a row of its own, with
// its children's cells empty, in the group, food and requirement-taste reports.
#include "backoffice/report/ReportKit.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"

namespace bex::report {

namespace {

constexpr size_t kFoodTasteLimit = 50;
constexpr size_t kNeedTasteLimit = 100;

std::string UnitName(CProc& proc, const std::string& units) {
  std::string name;
  proc.GetUnitName(name, units, 0);
  return name;
}

std::string PrinterName(CProc& proc, const std::string& printNo) {
  std::string name;
  proc.GetKitchenPrinterName(name, printNo, 0);
  return name;
}

// The entry of the taste record the cursor stands on.
std::string TasteEntry(CProc& proc, CMemDbf& t) {
  std::string entry = t.GetString("feel_no") + " ";
  const int method = t.GetInt("method");
  const int64_t price = t.GetMoney("feel_price");
  const std::string p = money::Text(price);
  if (method == 9) return entry + UnitName(proc, t.GetString("units", false)) + ":" + p;
  if (method == 8) return entry + "定位:" + t.GetString("seat", false);
  entry += t.GetString("feel_namc");
  switch (t.GetInt("feel_mode")) {
    case 5:
      return entry + "x*" + p;
    case 4:
      return entry + "*" + p;
    case 3:
      return entry + "x" + p;
    case 2:
      return price != 0 ? entry + "++" + p + "/" + UnitName(proc, t.GetString("units", false)) : entry;
    case 1:
      return price != 0 ? entry + "+" + p + "/" + UnitName(proc, t.GetString("units", false)) : entry;
    default:
      return price != 0 ? entry + "+" + p : entry;
  }
}

// The taste lines of a food number (as stored), through the block index of foodfeel.kuv.
std::vector<std::string> FoodTastes(CProc& proc, CMemDbf& tastes, const std::string& foodNo, bool keepEmptyLast) {
  TasteText text(kFoodTasteLimit);
  EachMatch(tastes, "food_no", foodNo, true, [&] { text.Add(TasteEntry(proc, tastes)); });
  return text.Lines(keepEmptyLast);
}

// "   时价" for a market-price food, else the price when it is not 0.
std::string PriceCell(CMemDbf& food) {
  if (food.GetInt("current") != 0) return "   时价";
  const int64_t price = food.GetMoney("price");
  return price != 0 ? money::Text(price, 10) : "";
}

// The record of the member's food: the position hint when it still points at the food,
// else a search of food.kuv whose end becomes the hint in the foodgrp.kuv image.
bool FindMemberFood(CMemDbf& member, CMemDbf& food, const std::string& foodNo) {
  const int hint = member.GetInt("no");
  if (hint >= 1 && hint <= food.GetCount()) {
    food.Go(hint);
    if (food.GetString("food_no", false) == foodNo) return true;
  }
  CountSearch(state().images.food);
  food.GoTop();
  const bool found = food.Locate("food_no", '=', foodNo) == 0 && !food.IsEof();
  member.SetInt("no", found ? food.GetRecNo() : food.GetCount() + 1);
  return found;
}

}  // namespace

void ReportFoodKinds(CProc&, Sink& sink) {
  AddColumns(sink, {{"编号", 50}, {"名称1", 100}, {"名称2", 100}, {"部门", 80}, {"分层统计", 80}, {"总单位置", 120}});
  State& s = state();
  Lookup depts(s.images.fooddept, "dept_no");
  Lookup printers(s.images.printgrp, "print_no");
  CMemDbf c;
  c.Attach(&s.images.foodkind);
  Rows rows(sink);
  for (c.GoTop(); !c.IsEof(); c.Skip(1), rows.Next()) {
    for (const char* f : {"kind_no", "kind_namc", "kind_name"}) rows.Cell(c.GetString(f));
    depts.Find(c.GetString("dept_no", false));
    rows.Cell(depts.Get("dept_name"));
    rows.Cell(c.GetInt("floor_stat") != 0 ? "需要" : "");
    // Characters 1-2 and 3-4 of prt_sum number the two summary printers; a blank or
    // missing number names no printer (it would match a printer without a number).
    const std::string sum = c.GetString("prt_sum", false);
    const std::string first = sum.size() >= 4 ? sum.substr(0, 2) : "";
    const std::string second = sum.size() >= 4 ? sum.substr(2, 2) : "";
    auto named = [&](const std::string& no) { return no.find_first_not_of(' ') != std::string::npos && printers.Find(no); };
    std::string text;
    if (named(first)) text = printers.Get("prt_namc");
    if (named(second)) text += "/" + printers.Get("prt_namc");
    rows.Cell(text);
  }
}

void ReportFoodGroups(CProc& proc, Sink& sink) {
  AddColumns(sink, {{"组别", 40}, {"名称", 100}, {"食品编号", 50}, {"食品名称", 80}, {"大类", 50}, {"出单印机", 40},
                    {"份量", 30}, {"单位", 40}, {"默认价格", 100}, {"口味", 100}});
  State& s = state();
  CMemDbf groups, food, members, tastes;
  groups.Attach(&s.images.food);
  food.Attach(&s.images.food);
  members.Attach(&s.images.foodgrp);
  tastes.Attach(&s.images.foodfeel);
  Lookup kinds(s.images.foodkind, "kind_no");
  Rows rows(sink);
  for (groups.GoTop(); !groups.IsEof(); groups.Skip(1)) {
    if (groups.GetInt("food_mode") == 0) continue;
    rows.CellAt(0, groups.GetString("food_no", false));
    rows.Cell(groups.GetString("food_namc"));
    bool any = false;
    EachMatch(members, "grp_no", groups.GetString("food_no", false), false, [&] {
      any = true;
      const std::string no = members.GetString("food_no", false);
      rows.CellAt(2, no);
      if (FindMemberFood(members, food, no)) {
        rows.Cell(food.GetString("food_namc") + (food.GetInt("pause") != 0 ? "(沽清)" : ""));
        kinds.Find(food.GetString("kind_no", false));
        rows.Cell(kinds.Get("kind_namc"));
        rows.Cell(PrinterName(proc, food.GetString("print_no", false)));
        rows.Cell(food.GetString("deal"));
        rows.Cell(UnitName(proc, food.GetString("units", false)));
        rows.Cell(PriceCell(food));
      }
      rows.Lines(9, FoodTastes(proc, tastes, no, true));
    });
    if (!any) rows.Next();
  }
}

void ReportFoods(CProc& proc, Sink& sink) {
  AddColumns(sink, {{"大类", 40}, {"编号", 100}, {"名称", 100}, {"印机", 40}, {"份量", 40}, {"单位", 40},
                    {"默认价格", 40}, {"口味", 40}});
  State& s = state();
  CMemDbf kinds, food, tastes;
  kinds.Attach(&s.images.foodkind);
  food.Attach(&s.images.food);
  tastes.Attach(&s.images.foodfeel);
  Rows rows(sink);
  for (kinds.GoTop(); !kinds.IsEof(); kinds.Skip(1)) {
    const std::string kindNo = kinds.GetString("kind_no", false);
    rows.CellAt(0, kindNo + kinds.GetString("kind_namc"));
    bool any = false;
    EachMatch(food, "kind_no", kindNo, false, [&] {
      any = true;
      rows.CellAt(1, food.GetString("food_no", false));
      rows.Cell(food.GetString("food_namc"));
      rows.Cell(PrinterName(proc, food.GetString("print_no", false)));
      rows.Cell(food.GetString("deal"));
      rows.Cell(UnitName(proc, food.GetString("units", false)));
      rows.Cell(PriceCell(food));
      rows.Lines(7, FoodTastes(proc, tastes, food.GetString("food_no", false), true));
    });
    if (!any) rows.Next();
  }
}

void ReportFoodTastes(CProc& proc, Sink& sink) {
  AddColumns(sink, {{"食品", 100}, {"口味内容", 200}});
  State& s = state();
  CMemDbf food, tastes;
  food.Attach(&s.images.food);
  tastes.Attach(&s.images.foodfeel);
  Rows rows(sink);
  for (food.GoTop(); !food.IsEof(); food.Skip(1)) {
    const std::string no = food.GetString("food_no", false);
    const std::vector<std::string> lines = FoodTastes(proc, tastes, no, false);
    if (lines.empty()) continue;
    rows.CellAt(0, no + food.GetString("food_namc"));
    rows.Lines(1, lines);
  }
}

void ReportRequirementTastes(CProc&, Sink& sink) {
  AddColumns(sink, {{"要求", 100}, {"口味内容", 400}});
  State& s = state();
  CMemDbf needs, tastes;
  needs.Attach(&s.images.need);
  tastes.Attach(&s.images.needfeel);
  Rows rows(sink);
  for (needs.GoTop(); !needs.IsEof(); needs.Skip(1)) {
    const std::string no = needs.GetString("need_no", false);
    rows.CellAt(0, no + needs.GetString("need_namc"));
    TasteText text(kNeedTasteLimit);
    EachMatch(tastes, "need_no", no, false,
              [&] { text.Add(tastes.GetString("feel_no", false) + " " + tastes.GetString("feel_namc")); });
    const std::vector<std::string> lines = text.Lines(false);
    if (lines.empty()) rows.Next();
    rows.Lines(1, lines);
  }
}

}  // namespace bex::report
