#pragma once
// A small menu for the menu screen's tests: foods with every kind of line (sold out, set
// meal, group, market price, a deleted food, a name over 19 bytes), taste links, group
// links with right and wrong hints, a taste catalogue with a deleted taste, requirement
// tastes with a removed one. Names of categories, units and printers are the demo's.
#include <string>
#include <vector>

#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "tests/support/KuvTables.h"

namespace menutest {

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline const char8_t* kFoodHeader =
    u8"food_no:C:4,food_namc:C:20,food_name:C:20,kind_no:C:2,print_no:C:2,food_mode:N:1,deal:N:3,price:N:8,"
    u8"current:N:1,pause:N:1,food_max:N:4,units:C:4,charge:N:1,can_tend:N:1,discount:N:1,rich:N:1,rehow:N:1,"
    u8"print:N:1\n";
// One record a line, in record order.
inline const std::vector<std::string>& FoodRows() {
  static const std::vector<std::string> rows = {
      Utf8(u8"0101,凉拌黄瓜,Cucumber salad,01,02,0,1,1800,0,0,0,0001,1,3,1,1,1,0\n"),
      Utf8(u8"0102,一二三四五六七八九十,Ten characters,02,01,0,2,12345,0,1,0,0004,0,2,0,0,0,1\n"),
      Utf8(u8"0103,清蒸石斑鱼,Steamed grouper,03,01,0,1,0,1,0,20,0003,1,5,1,1,0,1\n"),
      Utf8(u8",,,,,,,,,,,,,,,,,\n"),
      Utf8(u8"0801,商务套餐,Business set,02,01,2,1,0,0,0,0,0001,1,0,0,1,0,1\n"),
      Utf8(u8"0201,宫保鸡丁,Kung pao chicken,02,01,0,1,4800,0,0,0,,1,3,1,1,1,1\n"),
      Utf8(u8"0202,鱼香肉丝,Fish-flavour pork,02,01,1,1,3800,0,0,0,0001,1,3,1,1,1,1\n"),
  };
  return rows;
}

inline std::string FoodCsv(size_t records) {
  std::string csv = Utf8(kFoodHeader);
  for (size_t i = 0; i < records && i < FoodRows().size(); ++i) csv += FoodRows()[i];
  return csv;
}

inline std::string FoodfeelCsv() {
  return Utf8(
      u8"food_no:C:4,feel_no:C:4,feel_namc:C:10,feel_name:C:10,feel_price:N:8,deal:N:3,units:C:4,print:N:1,"
      u8"print_no:C:2,feel_mode:N:1,method:N:1,seat:C:4,taste_no:C:4\n"
      u8"0201,01,少辣,Less spicy,0,1,0001,1,01,0,0,,0001\n"
      u8"****,****,去葱,No onion,0,1,0001,1,01,0,0,,0004\n"
      u8"0201,02,特辣,Extra hot,200,0,0001,0,01,1,9,,0003\n"
      u8"0101,01,加醋,Vinegar,50,1,0001,1,02,2,0,,0005\n"
      u8"0201,03,靠窗,By window,150,2,,1,01,5,8,A1,0006\n"
      u8"0201,04,分开,Apart,1250,1,0001,0,01,3,6,,0007\n"
      u8"0201,05,双份,Double,-5,1,0001,0,01,4,0,,0008\n");
}

inline std::string FoodgrpCsv() {
  return Utf8(
      u8"grp_no:C:4,food_no:C:4,no:N:6,units:C:4,deal:N:3\n"
      u8"0801,0101,1,0001,2\n"   // right hint
      u8"0801,0201,1,0002,1\n"   // wrong hint: record 1 is 0101
      u8"0801,0999,3,,1\n"       // no such food, no unit
      u8"0202,0101,1,0001,1\n"
      u8"****,****,1,0001,1\n");
}

inline std::string FeelCsv() {
  return Utf8(
      u8"taste_no:C:4,feel_namc:C:10,feel_name:C:10,print:C:1\n"
      u8"0001,少辣,Less spicy,1\n"
      u8"****,删除,Deleted,1\n"
      u8"0003,特辣,Extra hot,1\n"
      u8"0004,去葱,No onion,1\n"
      u8"0005,加醋,Vinegar,1\n"
      u8"0006,靠窗,By window,1\n");
}

inline std::string NeedCsv() { return Utf8(u8"need_no:C:1,need_namc:C:10,need_name:C:10\n1,辣度,Spiciness\n2,做法,Cooking\n"); }

inline std::string NeedfeelCsv() {
  return Utf8(
      u8"need_no:C:1,feel_no:C:2,feel_namc:C:10,feel_name:C:10,print:N:1,method:C:1,feel_mode:C:1,deal:N:8,"
      u8"feel_price:N:8,style_no:C:1,print_no:C:2,units:C:4,seat:C:4\n"
      u8"1,01,微辣,Mild,1,0,0,1,0,,02,0001,\n"
      u8"*,**,旧辣,Old,1,0,0,1,0,,02,0001,\n"
      u8"2,01,清蒸,Steamed,0,7,1,1,300,,01,0001,\n"
      u8"2,02,靠窗座位放,Seat,1,8,0,2,0,,01,0001,B2\n"
      u8"2,03,分开上,Apart,1,6,5,1,1000,,01,0001,\n");
}

// The menu in the images, and the demo's names of categories, units and printers.
inline void LoadMenu(size_t foods = FoodRows().size()) {
  bex::Images& i = bex::state().images;
  i.food.Replace(TableBytes(FoodCsv(foods)));
  i.foodfeel.Replace(TableBytes(FoodfeelCsv()));
  i.foodgrp.Replace(TableBytes(FoodgrpCsv()));
  i.feel.Replace(TableBytes(FeelCsv()));
  i.need.Replace(TableBytes(NeedCsv()));
  i.needfeel.Replace(TableBytes(NeedfeelCsv()));
  i.foodkind.Replace(DemoTableBytes("food/foodkind.csv"));
  i.units.Replace(DemoTableBytes("food/units.csv"));
  i.printgrp.Replace(DemoTableBytes("work/printgrp.csv"));
}

// The second group as a page lays it out: the header, then the line areas (or the codes
// given).
inline void Areas(bex::CProc& proc, int lines, const std::vector<std::string>& codes = {}) {
  for (int s = bex::CProc::kFirstGroup; s < 2 * bex::CProc::kFirstGroup; ++s) {
    proc.slots[static_cast<size_t>(s)] = SoftKey{};
    proc.slot_texts[static_cast<size_t>(s)] = bex::SlotTexts{};
  }
  proc.slots[bex::CProc::kFirstGroup].code = "TTLE";
  int s = bex::CProc::kFirstGroup + 1;
  for (int i = 0; i < lines; ++i) proc.slots[static_cast<size_t>(s++)].code = "FOOD";
  for (const std::string& code : codes) proc.slots[static_cast<size_t>(s++)].code = code;
}

// Line n (from 0) of the second group.
inline const SoftKey& Line(const bex::CProc& proc, int n) {
  return proc.slots[static_cast<size_t>(bex::CProc::kFirstGroup + 1 + n)];
}
inline const std::string& LineKey(const bex::CProc& proc, int n) {
  return proc.slot_texts[static_cast<size_t>(bex::CProc::kFirstGroup + 1 + n)].line_key;
}
inline const std::string& Header(const bex::CProc& proc) { return proc.slots[bex::CProc::kFirstGroup].caption; }

// The keys of the first n lines, joined by '/'.
inline std::string Keys(const bex::CProc& proc, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "/" : "") + LineKey(proc, i);
  return out;
}

}  // namespace menutest
