// The requirement tastes (needfeel.kuv) on page 16 of the menu screen. A key is three
// characters: the requirement type (need_no) and the taste's number within it
// (feel_no). Only the delete publishes; the other changes reach the stations when they
// next load their tables.
#include "backoffice/menu/Foodcard.h"
#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr size_t kKeyLength = 3, kNumberLength = 2;

std::vector<std::string> Keys(const std::string& key) { return {key.substr(0, 1), key.substr(1, kNumberLength)}; }

// A key asked when empty and checked as it will be stored; "" when none.
std::string AskedKey(CProc& proc, const std::string& given) {
  std::string key = given;
  if (!proc.AskKey(key, KeyPrompt{16, 4, "要求编号"})) return "";
  key = fieldtext::Trim(key);
  if (key.size() != kKeyLength) {
    proc.ShowMessage("要求编号" + key + "须为三位!");
    return "";
  }
  return key;
}

// The screen's own editors: an empty key or one the image lacks ends them silently.
bool Find(CProc& proc, EditTable& t, const std::string& key) {
  return key.size() == kKeyLength && proc.FindInImage(t, Keys(key));
}

}  // namespace

int CProc::AddRequirementTaste(const std::string& given) {
  const std::string key = AskedKey(*this, given);
  if (key.empty()) return 1;
  EditTable t = menu::NeedfeelTable(*this);
  const FieldValues values = {{"need_no", key.substr(0, 1)}, {"feel_no", key.substr(1)}};
  return AddKeyRecord(t, Keys(key), values, "要求编号", key) == Added::kAdded ? 0 : 1;
}

int CProc::DeleteRequirementTaste(const std::string& given) {
  const std::string key = AskedKey(*this, given);
  if (key.empty()) return 1;
  EditTable t = menu::NeedfeelTable(*this);
  if (!FindInImageFromTop(t, Keys(key))) {
    ShowMessage("要求编号" + key + "不存在");
    return 1;
  }
  const bool written = WriteFields(t, Keys(key), {{"need_no", "*"}, {"feel_no", "**"}}, FindIn::kAtImageRecord);
  menu::ReloadAndPublish(*this, t, t.opened);
  return written ? 0 : 1;
}

void CProc::EditRequirementTasteDeal(const std::string& given) {
  const std::string key = AskedKey(*this, given);
  EditTable t = menu::NeedfeelTable(*this);
  int deal = 0;
  if (!Find(*this, t, key) || !AskNumber(deal)) return;
  WriteField(t, Keys(key), "deal", deal, FindIn::kAtImageRecord);
}

void CProc::EditRequirementTastePrice(const std::string& given) {
  const std::string key = AskedKey(*this, given);
  EditTable t = menu::NeedfeelTable(*this);
  int64_t price = 0;
  if (!Find(*this, t, key) || !AskAmount("", price)) return;
  WriteField(t, Keys(key), "feel_price", FieldValue::Money(price), FindIn::kAtImageRecord);
}

void CProc::EditRequirementTastePrinter(const std::string& given, int which) {
  const std::string key = AskedKey(*this, given);
  EditTable t = menu::NeedfeelTable(*this);
  if (!Find(*this, t, key)) return;
  if (which == 0) {
    // "是" switches the flag the file holds; "否" and Esc leave it.
    ToggleField(t, Keys(key), "print", [&] { return AskYesNo("信息", "修改印机状态", "是否现在修改? "); },
                nullptr, FindIn::kAtImageRecord);
    return;
  }
  std::string printer;
  if (ChooseValue(&CProc::ChooseKitchenPrinter, static_cast<int>(kNumberLength), printer))
    WriteField(t, Keys(key), "print_no", printer, FindIn::kAtImageRecord);
}

void CFoodcard::EditRequirementTasteMethod(const std::string& key) {
  EditTable t = menu::NeedfeelTable(proc);
  std::string code;
  if (!Find(proc, t, key)) return;
  ChooseRequirementPricingMethod(code);
  if (code.empty()) return;
  // Codes above 5 are serving methods (7 is 个性食法, stored as 7); the others the
  // pricing mode. The record written is this taste's, its key compared in the file.
  proc.WriteField(t, Keys(key), code > "5" ? "method" : "feel_mode", code, FindIn::kAtImageRecord);
}

void CFoodcard::ChooseRequirementPricingMethod(std::string& out) { proc.ChooseRequirementPricingMethod(out); }

namespace {

void EditName(CProc& proc, const std::string& key, const std::string& prompt, bool first) {
  EditTable t = menu::NeedfeelTable(proc);
  std::string name;
  const char* field = first ? "feel_namc" : "feel_name";
  if (!Find(proc, t, key) || !proc.AskText(t, field, prompt, name)) return;
  if (first) proc.WriteFields(t, Keys(key), {{"feel_namc", name}, {"feel_name", name}}, FindIn::kAtImageRecord);
  else proc.WriteField(t, Keys(key), "feel_name", name, FindIn::kAtImageRecord);
}

}  // namespace

void CFoodcard::EditRequirementTasteName1(const std::string& key, const std::string& prompt) {
  EditName(proc, key, prompt.empty() ? "请输入要求名称1" : prompt, true);
}

void CFoodcard::EditRequirementTasteName2(const std::string& key, const std::string& prompt) {
  EditName(proc, key, prompt.empty() ? "请输入要求名称2" : prompt, false);
}

void CFoodcard::RenumberRequirementTaste(const std::string& key, const std::string& newNo) {
  std::string typed = newNo;
  if (!proc.AskKey(typed, KeyPrompt{19, 4, "输入两位新编号"})) return;
  EditTable t = menu::NeedfeelTable(proc);
  // Only the first two characters are the number: a longer text is not refused.
  typed = proc.UsableKey(t, "feel_no", typed, "要求编号", CProc::TypedWidth::kFirstCharacters);
  if (typed.empty()) return;
  const std::string number = typed.substr(0, kNumberLength);
  if (number.size() != kNumberLength) {
    proc.ShowMessage("要求编号" + typed + "须为两位!");
    return;
  }
  if (key.size() != kKeyLength) {
    proc.ShowMessage("要求编号" + key + "不存在!");
    return;
  }
  const int written = proc.RenumberKey({&t}, Keys(key), "feel_no", number, {"要求编号", typed, key}, [&] {
    const std::string name = proc.needfeel.GetString(state().lang_no != 0 ? "feel_namc" : "feel_name", true);
    return proc.PromptBox(23, CProc::RecordFill(key, name, "修改", "新编号为" + typed + "!")) == 1;
  });
  if (written == 0) return;
  proc.view.selection[5] = proc.view.last_selection =
      proc.needfeel.GetString("need_no", false) + proc.needfeel.GetString("feel_no", false);
}

}  // namespace bex
