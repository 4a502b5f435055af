// The menu screen's views: each fills the texts and line keys of the second group's
// areas from the menu images and paints nothing.
#include "backoffice/menu/MenuViews.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "backoffice/shell/State.h"
#include "common/core/CodeList.h"
#include "common/core/ImageRecords.h"
#include "common/core/Money.h"
#include "storage/FieldText.h"
#include "storage/RecordFields.h"

namespace bex::menu {

void Bind(CMemDbf& cursor, TableImage& image) {
  if (!cursor.IsAttached()) cursor.Attach(&image);
  else cursor.Refresh();
}

void SetHeader(CProc& proc, const std::string& text) {
  SoftKey& header = proc.slots[CProc::kFirstGroup];
  if (header.code == "TTLE") header.caption = text;
}

void ClearLine(CProc& proc, int slot) {
  SoftKey& k = proc.slots[static_cast<size_t>(slot)];
  k.show = kPlainSkin;
  k.caption = " ";
  k.memo.clear();
  proc.slot_texts[static_cast<size_t>(slot)] = SlotTexts{};
}

namespace {

constexpr int kFirstLine = CProc::kFirstGroup + 1;
constexpr int kEndLine = 2 * CProc::kFirstGroup;

bool Second() { return state().lang_no != 0; }

// "%<width>d": the number right-aligned in width bytes, wider when it needs more.
void AppendNumber(std::string& out, int value, size_t width) {
  char digits[16];
  const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (n < width) out.append(width - n, ' ');
  out.append(digits, n);
}

// A record number as the lists keep it: "%10d".
std::string RecordNumber(int record) {
  std::string text;
  AppendNumber(text, record, 10);
  return text;
}

// "%2d", or two blanks for 0.
void AppendCount2(std::string& out, int value) {
  if (value == 0) out += "  ";
  else AppendNumber(out, value, 2);
}

void ClearAll(CProc& proc) {
  for (int slot = kFirstLine; slot < kEndLine; ++slot) ClearLine(proc, slot);
}

void SetLine(CProc& proc, int slot, std::string caption, std::string key, int skin = kPlainSkin) {
  SoftKey& k = proc.slots[static_cast<size_t>(slot)];
  k.caption = std::move(caption);
  k.show = skin;
  proc.slot_texts[static_cast<size_t>(slot)].line_key = std::move(key);
}

// The entries of a list text, each ended by the separator.
std::vector<std::string> Entries(const std::string& text, char end) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == end) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// The entries from the page's first; a page past the end shows the first page, and the
// page shown comes back in page.
size_t PageStart(int& page, size_t lines, size_t entries) {
  const size_t start = page > 0 ? static_cast<size_t>(page) * lines : 0;
  if (start < entries) return start;
  page = 0;
  return 0;
}

// The pricing text of a taste's feel_mode with its price; other codes give otherwise.
std::string PricingText(int mode, int64_t price, const std::string& otherwise) {
  const std::string p = money::Text(price);
  switch (mode) {
    case 1: return "单份加价" + p;
    case 2: return "多份累价" + p;
    case 3: return "食品价格x" + p;
    case 4: return "口味价格x" + p;
    case 5: return "食品价格x" + p + " 口味价格x" + p;
    default: return otherwise;
  }
}

// The current food, when empty, takes the number of the food cursor's current record.
void CurrentFromCursor(CProc& proc) {
  if (!CurrentFood(proc).empty()) return;
  Bind(proc.food, state().images.food);
  CurrentFood(proc) = proc.food.GetString("food_no", false);
}

// A list started afresh (page below 0): the current food set when empty and the list
// text emptied, from page 0. Any other page stays.
int StartList(CProc& proc, int page, std::string& list) {
  if (page >= 0) return page;
  CurrentFromCursor(proc);
  list.clear();
  return 0;
}

// Calls f with each record number of the cursor whose field holds the current food, the
// cursor on that record; the records are found in one pass where they lie, and the cursor
// is left on the last record as a walk leaves it.
template <typename F>
void EachOfCurrentFood(CProc& proc, CMemDbf& cursor, const TableImage& image, const char* field, F f) {
  const recordfields::Slot slot = recordfields::Locate(cursor, field);
  fieldtext::KeyMatch current(CurrentFood(proc));
  std::vector<int> found;
  EachRecordInPlace(cursor, image, [&](int r, std::string_view record) {
    if (current(recordfields::TextOf(record, slot))) found.push_back(r);
  });
  for (int r : found) {
    cursor.Go(r);
    f(r);
  }
  if (cursor.GetCount() > 0) cursor.Go(cursor.GetCount());
}

// Every slot 101-199 blank: skin 51, no texts, no line key.
void BlankAll(CProc& proc) {
  for (int slot = kFirstLine; slot < kEndLine; ++slot) {
    ClearLine(proc, slot);
    proc.slots[static_cast<size_t>(slot)].caption.clear();
  }
}

// The cursor on the food of the number, searched from the first record.
bool FindFood(CMemDbf& foods, const std::string& foodNo) {
  foods.GoTop();
  return foods.GetCount() > 0 && foods.Locate("food_no", '=', foodNo) == 0;
}

// Where the food line's fields lie in a food record, found once a view.
struct FoodLineFields {
  explicit FoodLineFields(CMemDbf& f)
      : kind(Locate(f, "kind_no")), number(Locate(f, "food_no")), name(Locate(f, Second() ? "food_name" : "food_namc")),
        deal(Locate(f, "deal")), units(Locate(f, "units")), price(Locate(f, "price")), current(Locate(f, "current")),
        printer(Locate(f, "print_no")), pause(Locate(f, "pause")), quota(Locate(f, "food_max")),
        charge(Locate(f, "charge")), discount(Locate(f, "discount")), tend(Locate(f, "can_tend")),
        rehow(Locate(f, "rehow")), rich(Locate(f, "rich")), mode(Locate(f, "food_mode")) {}
  static recordfields::Slot Locate(CMemDbf& f, const char* field) { return recordfields::Locate(f, field); }
  recordfields::Slot kind, number, name, deal, units, price, current, printer, pause, quota, charge, discount, tend,
      rehow, rich, mode;
};

// The category, unit and printer names of the food lines, each code looked up once a
// view: a page's foods share a few codes, and the code tables do not change meanwhile.
class LineNames {
 public:
  explicit LineNames(CProc& proc) : proc_(proc) {}
  const std::string& Kind(std::string_view code) { return Name(kinds_, &CProc::GetFoodKindName, code); }
  const std::string& Unit(std::string_view code) { return Name(units_, &CProc::GetUnitName, code); }
  const std::string& Printer(std::string_view code) { return Name(printers_, &CProc::GetKitchenPrinterName, code); }

 private:
  using Known = std::vector<std::pair<std::string, std::string>>;
  const std::string& Name(Known& known, void (CProc::*lookUp)(std::string&, const std::string&, int),
                          std::string_view code) {
    for (const auto& [c, name] : known)
      if (c == code) return name;
    std::string name;
    std::string key(code);
    (proc_.*lookUp)(name, key, 4);
    known.emplace_back(std::move(key), std::move(name));
    return known.back().second;
  }
  CProc& proc_;
  Known kinds_, units_, printers_;
};

// The food line of page 11 for the food cursor's current record, its bytes read once
// into the caller's buffer.
void FoodLine(CProc& proc, int slot, const FoodLineFields& at, LineNames& names, std::string& bytes) {
  using recordfields::IntOf;
  using recordfields::TextOf;
  CMemDbf& f = proc.food;
  bytes.clear();
  // No record reads every field as blank, as the cursor's own reads do.
  if (!f.IsEmptied() && f.GetRecNo() >= 1 && f.GetRecNo() <= f.GetCount()) {
    bytes.assign(static_cast<size_t>(f.GetRecordLength()), ' ');
    f.ReadRecord(bytes.data());
  }
  const std::string_view record = bytes;
  std::string line;
  line.reserve(128);
  line.append(names.Kind(TextOf(record, at.kind))).append(" ");
  const std::string_view foodNo = TextOf(record, at.number);
  line.append(foodNo).append(" ").append(fieldtext::CutName(TextOf(record, at.name), 19));
  AppendCount2(line, IntOf(record, at.deal));
  const std::string_view units = TextOf(record, at.units);
  if (fieldtext::TrimView(units).empty()) {
    line += "    ";
  } else {
    line += names.Unit(units);
  }
  const int64_t price = recordfields::NumberOf(record, at.price);
  if (IntOf(record, at.current) != 0) line += "  时  价  ";
  else if (price != 0) line.append(money::Text(price, 9)).append(" ");
  else line.append(10, ' ');
  line += names.Printer(TextOf(record, at.printer));
  const int pause = IntOf(record, at.pause), quota = IntOf(record, at.quota);
  if (pause > 0) {
    line += " 沽清";
  } else if (quota != 0) {
    AppendNumber(line, quota, 4);
    line += " ";
  } else {
    line += "     ";
  }
  line += IntOf(record, at.charge) > 0 ? " +" : "  ";
  line.append(" ").append(TextOf(record, at.discount)).append(" ").append(TextOf(record, at.tend));
  line.append(" ").append(TextOf(record, at.rehow));
  line += IntOf(record, at.rich) != 0 ? " 1" : " 0";
  const int skin = pause > 0 ? kSoldOutSkin : IntOf(record, at.mode) != 0 ? kMarkedSkin : kPlainSkin;
  SetLine(proc, slot, std::move(line), std::string(foodNo), skin);
}

const char* const kListHeader = "大类     食品                 份量     单价  印机 状态 + % - * #";

}  // namespace

}  // namespace bex::menu

namespace bex {

using namespace menu;

void CProc::ShowFoodList() {
  Bind(food, state().images.food);
  ListPaging& paging = Paging(*this, 11);
  const std::vector<int> lines = LineAreas();
  const int records = food.GetCount();
  // Counted on every call: an added, copied or sorted food moves the last page.
  paging.lines = static_cast<int>(lines.size());
  paging.last = LastPage(records, paging.lines);
  if (menu.search.empty()) {
    SetHeader(*this, kListHeader);
    int record = FirstRecord(paging, records);
    if (record > 0 && CurrentFood(*this).empty()) {
      food.Go(record);
      CurrentFood(*this) = food.GetString("food_no", false);
    }
    std::optional<FoodLineFields> at;  // looked for at the first line: an empty image names no field
    LineNames names(*this);
    std::string bytes;
    for (int slot : lines) {
      if (record > 0 && record <= records) {
        food.Go(record++);
        if (!at) at.emplace(food);
        FoodLine(*this, slot, *at, names, bytes);
      } else {
        ClearLine(*this, slot);
      }
    }
    return;
  }
  SetHeader(*this, "大类     食品 搜索(" + fieldtext::FitText(menu.search, 10) + ")份量     单价  印机 状态 + % - * #");
  // One pass over the image where the records lie; a record's number and names are
  // joined only where they may hold the search text.
  menu.search_list.clear();
  std::vector<int> found;
  // An image without records is not searched: its fields are not looked for.
  const auto locate = [&](const char* field) { return records > 0 ? recordfields::Locate(food, field) : recordfields::Slot{}; };
  const recordfields::Slot fields[] = {locate("food_no"), locate("food_name"), locate("food_namc")};
  food.GoTop();  // where the scan leaves the cursor
  if (fields[0].present && fields[1].present && fields[2].present) {
    const recordfields::JoinedSearch search({fields[0], fields[1], fields[2]}, menu.search);
    RecordsInPlace(food, state().images.food, [&](std::string_view records, size_t length) {
      search.Each(records, length, [&](size_t i) {
        const int r = static_cast<int>(i) + 1;
        found.push_back(r);
        menu.search_list.append(RecordNumber(r)).append("|").append(records.substr(i * length + fields[0].offset, fields[0].length));
        menu.search_list.append("*");
      });
    });
  }
  size_t next = PageStart(paging.page, lines.size(), found.size());
  ClearAll(*this);
  std::optional<FoodLineFields> at;
  LineNames names(*this);
  std::string bytes;
  for (int slot : lines) {
    if (next >= found.size()) break;
    food.Go(found[next++]);
    if (!at) at.emplace(food);
    FoodLine(*this, slot, *at, names, bytes);
  }
}

void CProc::ShowFoodDetail() {
  Bind(food, state().images.food);
  SetHeader(*this, "食品内容");
  std::string& current = CurrentFood(*this);
  if (current.empty()) current = food.GetString("food_no", false);
  bool found = food.GetRecNo() >= 1 && food.GetRecNo() <= food.GetCount() && food.GetString("food_no", false) == current;
  if (!found) found = FindFood(food, current);
  BlankAll(*this);
  for (int slot = kFirstLine; slot < kEndLine; ++slot)
    slot_texts[static_cast<size_t>(slot)].line_key = slots[static_cast<size_t>(slot)].code;
  std::string kind, unit, printer, type;
  if (found) {
    GetFoodKindName(kind, food.GetString("kind_no", false), 0);
    GetUnitName(unit, food.GetString("units", false), 0);
    GetKitchenPrinterName(printer, food.GetString("print_no", false), 0);
    GetFoodTypeName(type, food.GetInt("food_mode"), 0);
  }
  // Each row: its code, its label, and its value when the food is there.
  auto text = [&](const char* field, bool trim) { return food.GetString(field, trim); };
  auto on = [&](const char* field) { return food.GetInt(field) > 0; };
  const int quota = food.GetInt("food_max");
  struct Row {
    const char* code;
    const char* label;
    std::string value;
  };
  const Row rows[] = {
      {"FDNO", "食品编号:", found ? text("food_no", false) : ""},
      {"FNMC", " 名 称 1:", found ? text("food_namc", true) : ""},
      {"FNME", " 名 称 2:", found ? text("food_name", true) : ""},
      {"KDNO", "所属大类:", kind},
      {"FDST", "食品状态:", found ? (food.GetInt("pause") != 0 ? "沽清" : "热销") : ""},
      {"DEAL", "最小份量:", found ? text("deal", true) + unit : ""},
      {"UNIT", "默认单位:", unit},
      {"PRIC", "默认价格:",
       found ? (food.GetInt("current") != 0 ? std::string(" 时价食品 ") : money::Text(food.GetMoney("price"), 10)) : ""},
      {"PRNT", "出品印机:", printer},
      {"SERV", "服 务 费:", found ? (on("charge") ? " 收 " : " 免 ") : ""},
      {"RHOW", "数量修改:", found ? (on("rehow") ? " 可以 " : " 不行 ") : ""},
      {"DISC", "折扣级別:", found ? text("discount", false) : ""},
      {"TEND", "赠送级別:", found ? text("can_tend", false) : ""},
      {"FMAX", "日扣炖量:", found ? (quota != 0 ? text("food_max", false) : "不限量") : ""},
      {"MODE", "食品类型:", type},
      {"ROLE", "食品提成:", found ? (food.GetInt("rich") != 0 ? " 有" : " 无") : ""},
      {"PEND", "清机汇总:", found ? (food.GetInt("print") != 0 ? " 打印当日信息! " : "不打印任何信息!") : ""},
  };
  for (int slot = kFirstLine; slot < kEndLine; ++slot)
    for (const Row& row : rows)
      if (slots[static_cast<size_t>(slot)].code == row.code) slots[static_cast<size_t>(slot)].caption = row.label + row.value;
}

void CProc::ShowFoodTastes(int page) {
  Bind(foodfeel, state().images.foodfeel);
  ListPaging& paging = Paging(*this, 13);
  page = StartList(*this, page, menu.taste_list);
  SetHeader(*this, CurrentFood(*this) + "食品口味");
  const std::vector<int> lines = LineAreas();
  paging.lines = static_cast<int>(lines.size());
  if (menu.taste_list.empty())
    EachOfCurrentFood(*this, foodfeel, state().images.foodfeel, "food_no", [&](int r) {
      menu.taste_list += foodfeel.GetString("feel_no", false) + "|" + RecordNumber(r) + "*";
    });
  const std::vector<std::string> entries = Entries(menu.taste_list, '*');
  size_t next = PageStart(page, lines.size(), entries.size());
  paging.page = page;
  ClearAll(*this);
  for (int slot : lines) {
    if (next >= entries.size()) break;
    const std::string& entry = entries[next++];
    const size_t bar = entry.rfind('|');
    const std::string linkNo = entry.substr(0, bar);
    std::string line = linkNo;
    foodfeel.Go(fieldtext::ParseInt(entry.substr(bar + 1)));
    // A link removed or renumbered since the list was built shows only its number.
    if (foodfeel.GetString("feel_no", false) == linkNo) {
      line += foodfeel.GetString("feel_namc", false) + foodfeel.GetString("feel_name", false);
      line += " " + foodfeel.GetString("print_no", false) + " ";
      line += foodfeel.GetInt("print") != 0 ? "列印 " : "     ";
      AppendCount2(line, foodfeel.GetInt("deal"));
      std::string unit;
      GetUnitName(unit, foodfeel.GetString("units", false), 4);
      line += unit;
      const int64_t price = foodfeel.GetMoney("feel_price");
      const int method = foodfeel.GetInt("method");
      const std::string column = method == 9   ? "价格:" + money::Text(price)
                                 : method == 8 ? "定位:" + foodfeel.GetString("seat", false)
                                 : method == 6 ? std::string("多食出单")
                                               : std::string(" ");
      line += fieldtext::FitText(column, 10);
      line += "  " + PricingText(foodfeel.GetInt("feel_mode"), price, " ");
    }
    SetLine(*this, slot, line, linkNo);
  }
}

void CProc::ShowFoodGroups(int page) {
  Bind(foodgrp, state().images.foodgrp);
  ListPaging& paging = Paging(*this, 14);
  page = StartList(*this, page, menu.group_list);
  SetHeader(*this, CurrentFood(*this) + "食品属于:");
  if (menu.group_list.empty())
    EachOfCurrentFood(*this, foodgrp, state().images.foodgrp, "food_no",
                      [&](int) { menu.group_list += foodgrp.GetString("grp_no", false) + "|"; });
  const std::vector<int> lines = LineAreas();
  paging.lines = static_cast<int>(lines.size());
  const std::vector<std::string> entries = Entries(menu.group_list, '|');
  // A page just past the last whole page is an empty page; further on, the first page.
  size_t next = page > 0 ? static_cast<size_t>(page) * lines.size() : 0;
  if (next > entries.size()) {
    next = 0;
    page = 0;
  }
  paging.page = page;
  ClearAll(*this);
  CMemDbf names;
  names.Attach(&state().images.food);
  for (int slot : lines) {
    if (next >= entries.size()) break;
    const std::string& groupNo = entries[next++];
    std::string line = groupNo;
    if (FindFood(names, groupNo)) line += " " + names.GetString("food_name", true);
    SetLine(*this, slot, line, groupNo);
  }
}

void CProc::ShowGroupContents(int page) {
  Bind(foodgrp, state().images.foodgrp);
  ListPaging& paging = Paging(*this, 15);
  page = StartList(*this, page, menu.member_list);
  SetHeader(*this, CurrentFood(*this) + " 包含如下食品:");
  if (menu.member_list.empty()) {
    menu.member_detail.clear();
    // A table without records is not walked: its fields are not looked for.
    if (foodgrp.GetCount() > 0) {
      using recordfields::Locate;
      using recordfields::TextOf;
      const recordfields::Slot group = Locate(foodgrp, "grp_no"), member = Locate(foodgrp, "food_no"),
                               no = Locate(foodgrp, "no"), deal = Locate(foodgrp, "deal"), units = Locate(foodgrp, "units");
      fieldtext::KeyMatch current(CurrentFood(*this));
      EachRecordInPlace(foodgrp, state().images.foodgrp, [&](int, std::string_view record) {
        if (!current(TextOf(record, group))) return;
        menu.member_list.append(TextOf(record, member)).append("|");
        menu.member_detail.append(TextOf(record, no)).append("(").append(TextOf(record, deal)).append(")");
        menu.member_detail.append(TextOf(record, units)).append("*");
      });
      foodgrp.Go(foodgrp.GetCount());  // where a walk leaves the cursor
    }
  }
  const std::vector<int> lines = LineAreas();
  paging.lines = static_cast<int>(lines.size());
  const std::vector<std::string> members = Entries(menu.member_list, '|');
  const std::vector<std::string> details = Entries(menu.member_detail, '*');
  size_t next = PageStart(page, lines.size(), members.size());
  paging.page = page;
  ClearAll(*this);
  // A member's name from the food image where it lies; a cursor (which counts the
  // records as it attaches) only when the record number it was saved with has moved.
  const bool inPlace = food.IsAttached();
  if (inPlace) food.Refresh();
  const int foods = inPlace ? food.GetCount() : 0;
  // Looked for only where there are records to read them in.
  const auto locate = [&](const char* field) { return foods > 0 ? recordfields::Locate(food, field) : recordfields::Slot{}; };
  const recordfields::Slot foodNo = locate("food_no"), nameC = locate("food_namc");
  const size_t header = static_cast<size_t>(food.GetHeaderLength());
  const size_t length = static_cast<size_t>(food.GetRecordLength());
  CMemDbf names;
  for (int slot : lines) {
    if (next >= members.size()) break;
    const std::string& memberNo = members[next];
    const std::string detail = next < details.size() ? details[next] : "";
    ++next;
    std::string line = memberNo;
    const size_t open = detail.find('('), close = detail.find(')');
    const std::string unit = close == std::string::npos ? "" : detail.substr(close + 1, 4);
    if (!fieldtext::Trim(unit).empty()) {
      // The member's own portion count, then its unit.
      const std::string deal = open == std::string::npos ? "" : detail.substr(open + 1, close - open - 1);
      std::string unitName;
      GetUnitName(unitName, unit, 0);
      line += " " + fieldtext::Trim(deal) + unitName;
    }
    // The record number is a hint: trusted only when it holds the member.
    const int hint = fieldtext::ParseInt(detail);
    std::string name;
    bool found = false;
    if (hint >= 1 && hint <= foods)
      state().images.food.View([&](std::string_view bytes) {
        const size_t at = header + static_cast<size_t>(hint - 1) * length;
        if (length == 0 || at + length > bytes.size()) return;
        const std::string_view record = bytes.substr(at, length);
        found = fieldtext::KeyEquals(recordfields::TextOf(record, foodNo), memberNo);
        if (found) name = recordfields::Text(record, nameC);
      });
    if (!found) {
      if (!names.IsAttached()) names.Attach(&state().images.food);
      found = FindFood(names, memberNo);
      if (found) name = names.GetString("food_namc", true);
    }
    if (found) line += " " + name;
    SetLine(*this, slot, line, memberNo);
  }
}

void CProc::ShowRequirementTastes() {
  Bind(needfeel, state().images.needfeel);
  Bind(need, state().images.need);
  SetHeader(*this, "  口味编号   名称1      名称2      印机  打印  份量 计算模式");
  ListPaging& paging = Paging(*this, 16);
  const std::vector<int> lines = LineAreas();
  const int records = needfeel.GetCount();
  paging.lines = static_cast<int>(lines.size());
  paging.last = LastPage(records, paging.lines);
  int record = FirstRecord(paging, records);
  std::string& selection = view.selection[5];
  if (record > 0 && selection.empty()) {
    needfeel.Go(record);
    selection = needfeel.GetString("need_no", false) + needfeel.GetString("feel_no", false);
  }
  BlankAll(*this);
  for (int slot : lines) {
    if (record <= 0 || record > records) break;
    needfeel.Go(record++);
    const std::string key = needfeel.GetString("need_no", false) + needfeel.GetString("feel_no", false);
    std::string line;
    need.GoTop();
    if (need.GetCount() > 0 && need.Locate("need_no", '=', needfeel.GetString("need_no", false)) == 0)
      line = need.GetString(Second() ? "need_name" : "need_namc", true);
    char keyText[32];
    std::snprintf(keyText, sizeof keyText, "%11s", key.c_str());
    line += keyText;
    line += "  " + fieldtext::CutName(needfeel.GetString("feel_namc", false), 11) + " " + fieldtext::CutName(needfeel.GetString("feel_name", false), 11);
    line += "  " + needfeel.GetString("print_no", false) + "   ";
    line += needfeel.GetInt("print") == 1 ? "列印 " : "     ";
    line += "  " + needfeel.GetString("deal", true) + "   ";
    const int method = needfeel.GetInt("method");
    const std::string column = method == 8   ? "定位:" + needfeel.GetString("seat", false)
                               : method == 6 ? std::string("多食出单")
                               : method == 7 ? std::string("个性食法")
                                             : std::string(" ");
    line += fieldtext::FitText(column, 10);
    line += "  " + PricingText(needfeel.GetInt("feel_mode"), needfeel.GetMoney("feel_price"), "");
    SetLine(*this, slot, line, key);
  }
}

void CProc::ShowTasteChoice(int) {
  Bind(feel, state().images.feel);
  Bind(foodfeel, state().images.foodfeel);
  SetHeader(*this, "请选择" + CurrentFood(*this) + "食品口味:");
  ListPaging& paging = Paging(*this, 18);
  const std::vector<int> lines = LineAreas();
  const int records = feel.GetCount();
  paging.lines = static_cast<int>(lines.size());
  paging.last = LastPage(records, paging.lines);
  int record = FirstRecord(paging, records);
  if (!CurrentFood(*this).empty()) {
    menu.taste_list.clear();
    EachOfCurrentFood(*this, foodfeel, state().images.foodfeel, "food_no",
                      [&](int) { menu.taste_list += foodfeel.GetString("taste_no", false) + "|"; });
  }
  for (int slot : lines) {
    ClearLine(*this, slot);
    std::string tasteNo;
    // A deleted taste is passed over; the same line takes the record after it.
    while (record > 0 && record <= records) {
      feel.Go(record++);
      tasteNo = feel.GetString("taste_no", false);
      if (tasteNo != "****") break;
      tasteNo.clear();
    }
    if (tasteNo.empty()) continue;
    const int skin = codelist::Has(menu.taste_list, tasteNo) ? kMarkedSkin : kPlainSkin;
    SetLine(*this, slot, tasteNo + " " + feel.GetString(Second() ? "feel_name" : "feel_namc", true), tasteNo, skin);
  }
}

}  // namespace bex
