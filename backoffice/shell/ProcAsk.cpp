// Asking one value of the operator: prompts, pick lists and name look-ups. Each asking
// operation builds its own keypad prompt or text entry without a parent and reads one
// answer back; none writes to a table.
#include <cstdio>
#include <ctime>
#include <set>

#include "backoffice/shell/Enterhz.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Proc.h"
#include "common/printing/BillPrinter.h"
#include "common/screen/LoginText.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace bex {

namespace {

constexpr int kAmountMode = 9, kNumberMode = 10, kPickListMode = 11, kPrinterMode = 15, kDigitsMode = 16,
              kCodeMode = 19, kMessageMode = 91;
constexpr size_t kMessagesKept = 100;
constexpr int kUserNoLength = 10, kRoomNoLength = 4, kFoodNoLength = 4, kPasswordLength = 5;

const char* const kFoodTypes = "|0|食品|1|组别|2|套餐|3|酒席|";
const char* const kPricingMethods =
    "|0|空|1|单份加价|2|多份累加|3|食品价格*比例|4|品味价格*比例|5|总价*比例|6|多食出单|7| |8|定位置|9|定价格|";
const char* const kRequirementMethods =
    "|0|空|1|单份加价|2|多份累加|3|食品价格*比例|4|品味价格*比例|5|总价*比例|6|多食出单|7|个性食法|8|定位置|9|定价格|";
const char* const kLevels = "|0最低级别|0| |1| |2| |3| |4| |5| |6| |7| |8|9最高级别|9|";
const char* const kMonths = "| |1| |2| |3| |4| |5| |6| |7| |8| |9| |10| |11| |12|";
const char* const kDays =
    "| |1| |2| |3| |4| |5| |6| |7| |8| |9| |10| |11| |12| |13| |14| |15| |16| |17| |18| |19| |20| |21| |22| |23| "
    "|24| |25| |26| |27| |28| |29| |30| |31|";

std::string Or(const std::string& text, const char* fallback) { return text.empty() ? fallback : text; }

// The field of the station's language: the second name when lang_no is not 0.
std::string NameField(const char* first, const char* second) { return state().lang_no != 0 ? second : first; }

// The position of the chosen item's code in the list, or -1. Only the start of an
// item's code is a choice, whatever else closed the dialog.
int RunPickList(const std::string& list, const std::string& title) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kPickListMode;
  dlg.message_fill = list;
  dlg.message = title;
  dlg.DoModal();
  return logintext::IsListAnswer(list, dlg.result) ? dlg.result : -1;
}

// A code entry of the given mode and length: the entry after Enter, "" after Esc.
std::string RunCodeEntry(CProc& proc, int mode, int length, const std::string& prompt, bool masked = false) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = mode;
  dlg.limit = length;
  dlg.masked = masked;
  dlg.message = prompt;
  dlg.DoModal();
  if (dlg.result != 0) return "";
  // A number the operator did not type (letters left out) is never taken.
  if (dlg.refused_key) {
    proc.ShowMessage(prompt + "只能输入数字!");
    return "";
  }
  return dlg.entry;
}

// count characters of the chosen item's caption read as a number; current when cancelled.
int ChooseNumber(const std::string& list, const char* title, size_t count, int current) {
  const int p = RunPickList(list, title);
  if (p < 0) return current;
  return fieldtext::ParseInt(logintext::AfterBar(list, static_cast<size_t>(p), count));
}

// Every record of the image, marked deleted or not, as stored: "" when it has none.
// once: a code offered already (untrimmed) is not offered again, and captions are trimmed.
std::string ImageList(TableImage& image, const char* codeField, const std::string& captionField, bool once) {
  CMemDbf cursor;
  cursor.Attach(&image);
  std::string list;
  std::set<std::string> offered;
  for (cursor.GoTop(); !cursor.IsEof(); cursor.Skip(1)) {
    const std::string code = cursor.GetString(codeField, false);
    if (once && !offered.insert(code).second) continue;
    list += logintext::ListItem(code, cursor.GetString(captionField, once));
  }
  return list.empty() ? "" : "|" + list;
}

// The chosen item (code, bar, caption, bar) of an image's list, or "".
std::string ChooseItem(TableImage& image, const char* codeField, const std::string& captionField,
                       const char* title, int bars, bool once = false) {
  const std::string list = ImageList(image, codeField, captionField, once);
  if (list.empty()) return "";
  const int p = RunPickList(list, title);
  if (p < 0) return "";
  std::string answer = logintext::ThroughBar(list, static_cast<size_t>(p), bars);
  if (bars == 1) answer.pop_back();  // the code alone
  return answer;
}

// The name of the key in the image, by the language: the blanks when the key is empty or
// not found; width 0 trims its right, a width above 0 cuts it.
std::string LookUpName(CMemDbf& cursor, TableImage& image, const char* keyField, const std::string& key,
                       const std::string& nameField, size_t blanks, int width) {
  if (!cursor.IsAttached()) cursor.Attach(&image);
  cursor.GoTop();
  std::string name(blanks, ' ');
  if (!fieldtext::Trim(key).empty() && cursor.Locate(keyField, '=', key) == 0)
    name = cursor.GetString(nameField, false);
  if (width == 0) return name.substr(0, name.find_last_not_of(' ') + 1);
  return width > 0 ? fieldtext::CutName(name, static_cast<size_t>(width)) : name;
}

}  // namespace

// ---- prompts ----

std::vector<std::string>& CProc::MessagesShown() {
  static std::vector<std::string> shown;
  return shown;
}

void CProc::ShowMessage(const std::string& text) {
  std::vector<std::string>& shown = MessagesShown();
  if (shown.size() >= kMessagesKept) shown.erase(shown.begin());
  shown.push_back(text);
  CLogin dlg(nullptr);
  dlg.prompt_mode = kMessageMode;
  dlg.message = text;
  dlg.DoModal();
}

int CProc::ShowPrinterError() {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kPrinterMode;
  dlg.message = printing::kPrinterErrorText;
  dlg.message_fill = printing::PrinterErrorFill(state().station.billport);
  dlg.DoModal();
  return dlg.result;
}

int CProc::PromptBox(int mode, const std::string& fill) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = mode;
  dlg.message_fill = fill;
  dlg.DoModal();
  return dlg.result;
}

int64_t CProc::InputAmount(const std::string& prompt) {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kAmountMode;
  dlg.message = prompt;
  dlg.amount = 0;
  dlg.DoModal();
  return dlg.amount;
}

int CProc::InputNumber() {
  CLogin dlg(nullptr);
  dlg.prompt_mode = kNumberMode;
  dlg.limit = -1;
  dlg.DoModal();
  return dlg.result;
}

void CProc::InputUserNo(std::string& out, const std::string& prompt) {
  out = RunCodeEntry(*this, kCodeMode, kUserNoLength, Or(prompt, "用户编号"));
}

void CProc::InputPassword(std::string& out, const std::string& prompt) {
  out = RunCodeEntry(*this, kCodeMode, kPasswordLength, Or(prompt, "输入新密码"), true);
}

void CProc::InputRoomNo(std::string& out, const std::string& prompt) {
  out = RunCodeEntry(*this, kCodeMode, kRoomNoLength, Or(prompt, "房台编号"));
}

void CProc::InputFoodNo(std::string& out, const std::string& prompt) {
  out = RunCodeEntry(*this, kDigitsMode, kFoodNoLength, Or(prompt, "食品编号"));
}

void CProc::InputFoodName(std::string& out, const std::string& initial, const std::string& prompt) {
  CEnterhz dlg(nullptr);
  dlg.prompt = Or(prompt, "食品名称");
  dlg.edit_text = initial;
  dlg.DoModal();
  out = dlg.confirmed == 1 ? dlg.edit_text : "";
}

// ---- fixed lists ----

void CProc::ChooseFoodType(std::string& out) {
  const int p = RunPickList(kFoodTypes, "选择食品类型");
  out = p < 0 ? "" : std::string(kFoodTypes).substr(static_cast<size_t>(p), 1);
}

void CProc::ChoosePricingMethod(std::string& out) {
  const int p = RunPickList(kPricingMethods, "选择计价方式");
  out = p < 0 ? "" : std::string(kPricingMethods).substr(static_cast<size_t>(p), 1);
}

void CProc::ChooseRequirementPricingMethod(std::string& out) {
  const int p = RunPickList(kRequirementMethods, "选择计价方式");
  out = p < 0 ? "" : std::string(kRequirementMethods).substr(static_cast<size_t>(p), 1);
}

void CProc::ChooseLevel(std::string& out, const std::string& title) {
  const int p = RunPickList(kLevels, Or(title, "选择级别"));
  out = p < 0 ? "" : logintext::AfterBar(kLevels, static_cast<size_t>(p), 1);
}

int CProc::ChooseYear(int current) {
  std::tm t{};
  localtime_r(&now, &t);
  const int year = t.tm_year + 1900;
  std::string list = "|";
  for (int i = 0; i < 10; ++i) list += " |" + std::to_string(year - i) + "|";
  return ChooseNumber(list, "选择年份", 4, current);
}

int CProc::ChooseMonth(int current) { return ChooseNumber(kMonths, "选择月份", 2, current); }

int CProc::ChooseDay(int current) { return ChooseNumber(kDays, "选择日期", 2, current); }

// ---- lists from the table images ----

void CProc::ChooseFoodKind(std::string& out) {
  out = ChooseItem(state().images.foodkind, "kind_no", NameField("kind_namc", "kind_name"), "选择食品大类", 2);
}

void CProc::ChooseKitchenPrinter(std::string& out) {
  out = ChooseItem(state().images.printgrp, "print_no", NameField("prt_namc", "prt_name"), "选择出品印机", 2);
}

void CProc::ChooseDepartment(std::string& out) {
  out = ChooseItem(state().images.fooddept, "dept_no", NameField("dept_namc", "dept_name"), "选择部门", 2);
}

void CProc::ChooseMemberType(std::string& out) {
  out = ChooseItem(state().images.leagrp, "leagrp_no", NameField("leagrpnamc", "leagrpname"), "选择会员类型", 1);
}

void CProc::ChooseMemberCardState(std::string& out) {
  static const char* const kCardStates = "|0|不可用|1|可用|2|同类卡不可用|3|同类卡可用|";
  const int p = RunPickList(kCardStates, "选择会员卡状态");
  out = p < 0 ? "" : std::string(kCardStates).substr(static_cast<size_t>(p), 1);
}

void CProc::ChooseUnit(std::string& out) {
  out = ChooseItem(state().images.units, "units", NameField("units_namc", "units_name"), "选择计量单位", 2);
}

void CProc::ChooseRoomStyle(std::string& out) {
  out = ChooseItem(state().images.roomstyl, "style_no", NameField("style_namc", "style_name"), "选择房台类型", 1);
}

void CProc::ChooseFloorNo(std::string& out) {
  out = ChooseItem(state().images.floor, "floor_no", NameField("floor_namc", "floor_name"), "选择楼层类型", 1);
}

std::string CProc::ChooseStatisticsKind() {
  TableImage rich;
  if (::CProc::LoadFileImage(&rich, state().folders.food_path + "\\rich.kuv", 1) != 0) return "";
  return ChooseItem(rich, "grow_no", "grow_name", "选择品种", 2, true);
}

// ---- names ----

void CProc::GetUnitName(std::string& out, const std::string& unitNo, int width) {
  out = LookUpName(units, state().images.units, "units", unitNo, NameField("units_namc", "units_name"), 9, width);
}

void CProc::GetFoodKindName(std::string& out, const std::string& kindNo, int width) {
  out = LookUpName(foodkind, state().images.foodkind, "kind_no", kindNo, NameField("kind_namc", "kind_name"), 10,
                   width);
}

void CProc::GetKitchenPrinterName(std::string& out, const std::string& printNo, int width) {
  out = LookUpName(printgrp, state().images.printgrp, "print_no", printNo, NameField("prt_namc", "prt_name"), 10,
                   width);
}

void CProc::GetFoodTypeName(std::string& out, int code, int width) {
  static const char* const kNames[] = {"食品", "组别", "套餐", "酒席"};
  out = code >= 0 && code < 4 ? kNames[code] : "";
  if (width >= 1) out = fieldtext::CutName(out + std::string(8, ' '), static_cast<size_t>(width));
}

}  // namespace bex
