// The field editors of a dish's taste links (foodfeel.kuv) and of a group's members
// (foodgrp.kuv), and the renumbering of a link. Each publishes its table once the file
// was opened, also when the file lacked the record.
#include <functional>

#include "backoffice/menu/TasteTables.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

using Value = std::function<bool(CProc&, EditTable&, FieldValues&)>;

// Lookup of the food's link by its number as given, the value, the file step at the
// image's record, and the publishing of foodfeel.kuv.
void EditLink(CProc& proc, const std::string& foodNo, const std::string& linkNo, const Value& value) {
  if (foodNo.empty() || linkNo.empty()) return;
  EditTable t = menu::LinkTable(proc);
  FieldValues values;
  if (!proc.FindInImageFromTop(t, {foodNo, linkNo}) || !value(proc, t, values)) return;
  proc.WriteFields(t, {foodNo, linkNo}, values, FindIn::kAtImageRecord);
  if (t.opened) proc.Publish(t);
}

// The same on a group's member; the member list is built again by its view.
void EditMember(CProc& proc, const std::string& groupNo, const std::string& memberNo, const Value& value) {
  if (groupNo.empty() || memberNo.empty()) return;
  EditTable t = menu::GroupTable(proc);
  FieldValues values;
  if (!proc.FindInImageFromTop(t, {groupNo, memberNo}) || !value(proc, t, values)) return;
  proc.WriteFields(t, {groupNo, memberNo}, values, FindIn::kAtImageRecord);
  const bool opened = t.opened;
  proc.menu.member_list.clear();
  proc.menu.member_detail.clear();
  if (opened) proc.Publish(t);
}

Value Chosen(void (CProc::*chooser)(std::string&), const char* field, int width) {
  return [chooser, field, width](CProc& p, EditTable& t, FieldValues& v) {
    std::string code;
    if (!p.ChooseValue(chooser, width, code)) return false;
    const int stored = menu::FieldWidth(t, field);
    v = {{field, stored > 0 ? fieldtext::FitText(code, static_cast<size_t>(stored)) : code}};
    return true;
  };
}

Value Number(const char* field) {
  return [field](CProc& p, EditTable&, FieldValues& v) {
    int n = 0;
    if (!p.AskNumber(n)) return false;
    v = {{field, n}};
    return true;
  };
}

}  // namespace

void CProc::EditFoodTasteUnits(const std::string& f, const std::string& l) {
  EditLink(*this, f, l, Chosen(&CProc::ChooseUnit, "units", 4));
}

void CProc::EditFoodTastePrinter(const std::string& f, const std::string& l) {
  EditLink(*this, f, l, Chosen(&CProc::ChooseKitchenPrinter, "print_no", 4));
}

void CProc::EditFoodTasteName1(const std::string& f, const std::string& l) {
  EditLink(*this, f, l, [](CProc& p, EditTable& t, FieldValues& v) {
    std::string name;
    if (!p.AskText(t, "feel_namc", "请输入口味名称", name)) return false;
    v = {{"feel_namc", name}, {"feel_name", name}};
    return true;
  });
}

void CProc::EditFoodTasteName2(const std::string& f, const std::string& l) {
  EditLink(*this, f, l, [](CProc& p, EditTable& t, FieldValues& v) {
    std::string name;
    if (!p.AskText(t, "feel_name", "请输入口味名称", name)) return false;
    v = {{"feel_name", name}};
    return true;
  });
}

void CProc::EditFoodTasteDeal(const std::string& f, const std::string& l) { EditLink(*this, f, l, Number("deal")); }

void CProc::EditFoodTastePrice(const std::string& f, const std::string& l) {
  EditLink(*this, f, l, [](CProc& p, EditTable&, FieldValues& v) {
    int64_t amount = 0;
    if (!p.AskAmount("口味价格或比例:", amount)) return false;
    v = {{"feel_price", FieldValue::Money(amount)}};
    return true;
  });
}

void CProc::EditFoodTasteMethod(const std::string& f, const std::string& l) {
  EditLink(*this, f, l, [](CProc& p, EditTable&, FieldValues& v) {
    std::string code;
    if (!p.ChooseValue(&CProc::ChoosePricingMethod, 1, code)) return false;
    // Codes above 5 are the serving methods (7 the blank one, stored as 0); the others
    // the pricing mode. The other field keeps its value.
    if (code > "5") v = {{"method", code == "7" ? 0 : fieldtext::ParseInt(code)}};
    else v = {{"feel_mode", code}};
    return true;
  });
}

void CProc::ToggleFoodTastePrint(const std::string& foodNo, const std::string& linkNo) {
  if (foodNo.empty() || linkNo.empty()) return;
  EditTable t = menu::LinkTable(*this);
  if (!FindInImageFromTop(t, {foodNo, linkNo})) return;
  bool declined = false;
  ToggleField(t, {foodNo, linkNo}, "print", [&](int held) {
    const bool printed = held != 0;
    declined = !ConfirmRecord(t, foodNo + " " + linkNo, "feel_namc", "feel_name", printed ? "出品单不列印" : "出品单列印",
                              printed ? "口味信息打印在出品单上!" : "口味信息不打印在出品单上!", 23);
    return !declined;
  }, nullptr, FindIn::kAtImageRecord);
  if (t.opened && !declined) Publish(t);
}

void CProc::EditGroupMemberUnits(const std::string& g, const std::string& m) {
  EditMember(*this, g, m, Chosen(&CProc::ChooseUnit, "units", 4));
}

void CProc::EditGroupMemberDeal(const std::string& g, const std::string& m) { EditMember(*this, g, m, Number("deal")); }

void CProc::RenumberFoodTaste(const std::string& foodNo, const std::string& linkNo) {
  if (foodNo.empty() || linkNo.empty()) return;
  std::string newNo;
  if (!AskKey(newNo, KeyPrompt{16, 4, "口味新编号"}) || newNo.size() < 2) return;
  EditTable t = menu::LinkTable(*this);
  if (FindInImageFromTop(t, {foodNo, newNo})) {
    ShowMessage("食品口味编号" + newNo + "已存在!");
    return;
  }
  if (!FindInImageFromTop(t, {foodNo, linkNo})) return;
  const std::string name = foodfeel.GetString(state().lang_no != 0 ? "feel_name" : "feel_namc", true);
  if (PromptBox(17, "|FDNO|" + foodNo + "的口味编号:" + linkNo + "|FDNM|:" + name + "|STOP|修改|FDST|:新编号为" +
                        newNo + "!|") != 1)
    return;
  switch (WriteNewKey(t, {foodNo, linkNo}, "feel_no", newNo, FindIn::kAtImageRecord)) {
    case NewKey::kWritten: view.selection[2] = newNo; break;
    case NewKey::kTaken: ShowMessage("食品口味编号" + newNo + "已存在!"); break;
    case NewKey::kFailed: break;
  }
  menu.taste_list.clear();
  // Published after the confirmation, as the stations read the links again then.
  Publish(t);
}

}  // namespace bex
