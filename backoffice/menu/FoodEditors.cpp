// The food field editors: each states its field, its prompt and its publishing rule
// through the record edit pattern on food.kuv; a number that was asked is published.
#include <functional>

#include "backoffice/menu/FoodTables.h"
#include "backoffice/shell/State.h"

namespace bex {

namespace {

using S = const std::string&;

// A flag's two confirmation texts: shown when the image's flag is set, and when it is not.
struct Flag {
  const char* field;
  const char* setAction;
  const char* setState;
  const char* clearAction;
  const char* clearState;
};

// Key, lookup, the confirmation by the file's value, then the state confirmed written.
void ToggleFlag(CProc& p, S foodNo, const Flag& f, FindIn where = FindIn::kByKey) {
  std::string key = foodNo;
  if (!p.AskKey(key)) return;
  EditTable t = menu::FoodTable(p);
  if (!p.FindInImage(t, {key})) return;
  const auto confirm = [&](int held) {
    const bool set = held != 0;
    return p.ConfirmRecord(t, key, "food_namc", "food_name", set ? f.setAction : f.clearAction,
                           set ? f.setState : f.clearState);
  };
  if (p.ToggleField(t, {key}, f.field, confirm, nullptr, where) && foodNo.empty()) p.Publish(t);
}

// Key, lookup, a value from ask (false: cancelled, nothing changes), one field written.
void EditValue(CProc& p, S foodNo, const char* field, const std::function<bool(FieldValue*)>& ask,
               FindIn where = FindIn::kByKey) {
  std::string key = foodNo;
  if (!p.AskKey(key)) return;
  EditTable t = menu::FoodTable(p);
  if (!p.FindInImage(t, {key})) return;
  FieldValue value(0);
  if (!ask(&value)) return;
  if (p.WriteField(t, {key}, field, value, where) && foodNo.empty()) p.Publish(t);
}

// A code from the chooser cut to width.
void ChooseCode(CProc& p, S foodNo, const char* field, void (CProc::*chooser)(std::string&), int width,
                FindIn where = FindIn::kByKey) {
  EditValue(p, foodNo, field, [&](FieldValue* v) {
    std::string code;
    if (!p.ChooseValue(chooser, width, code)) return false;
    *v = code;
    return true;
  }, where);
}

void EditName(CProc& p, S foodNo, const char* shown, bool both) {
  std::string key = foodNo;
  if (!p.AskKey(key)) return;
  EditTable t = menu::FoodTable(p);
  if (!p.FindInImage(t, {key})) return;
  std::string name;
  if (!p.AskText(t, shown, "请输入食品名称", name)) return;
  FieldValues values = {{"food_name", name}};
  if (both) values.push_back({"food_namc", name});
  p.WriteFields(t, {key}, values);  // names are never published
}

}  // namespace

void CProc::ToggleFoodPause(S foodNo) {
  ToggleFlag(*this, foodNo, {"pause", "恢复供应", "食品已暂停!", "暂停供应", "食品在热售!"});
}
void CProc::ToggleFoodCharge(S foodNo) {
  ToggleFlag(*this, foodNo, {"charge", "免服务费", "收服务费!", "收服务费", "免服务费!"});
}
void CProc::ToggleFoodRehow(S foodNo) {
  ToggleFlag(*this, foodNo, {"rehow", "不能改数量", "食品可以修改数量!", "可改数量", "食品不能修改数量!"});
}
void CProc::ToggleFoodClosePrint(S foodNo) {
  ToggleFlag(*this, foodNo,
             {"print", "清机不列印", "清机时列印当日销售信息!", "清机列印", "清机时不列印当日销售信息!"});
}
void CProc::ToggleFoodCurrentPrice(S foodNo) {
  ToggleFlag(*this, foodNo, {"current", "定价", "时价食品!", "时价", "定价食品!"});
}
void CProc::ToggleFoodCommission(S foodNo) {
  ToggleFlag(*this, foodNo, {"rich", "不提成", "有提成!", "提成", "无提成!"}, FindIn::kAtImageRecord);
}

void CProc::EditFoodName1(S foodNo) { EditName(*this, foodNo, "food_namc", true); }
void CProc::EditFoodName2(S foodNo) { EditName(*this, foodNo, "food_name", false); }

void CProc::EditFoodMode(S foodNo) {
  ChooseCode(*this, foodNo, "food_mode", &CProc::ChooseFoodType, 1, FindIn::kAtImageRecord);
}
void CProc::EditFoodKind(S foodNo) { ChooseCode(*this, foodNo, "kind_no", &CProc::ChooseFoodKind, 2); }
void CProc::EditFoodPrinter(S foodNo) { ChooseCode(*this, foodNo, "print_no", &CProc::ChooseKitchenPrinter, 2); }
void CProc::EditFoodUnits(S foodNo) { ChooseCode(*this, foodNo, "units", &CProc::ChooseUnit, 4); }

void CProc::EditFoodDiscountLevel(S foodNo) {
  ChooseCode(*this, foodNo, "discount", &CProc::ChooseDiscountLevel, 1);
}
void CProc::EditFoodGiftLevel(S foodNo) { ChooseCode(*this, foodNo, "can_tend", &CProc::ChooseGiftLevel, 1); }
void CProc::ChooseDiscountLevel(std::string& out) { ChooseLevel(out, "选择折扣级别"); }
void CProc::ChooseGiftLevel(std::string& out) { ChooseLevel(out, "选择赠送级别"); }

void CProc::EditFoodDeal(S foodNo) {
  EditValue(*this, foodNo, "deal", [this](FieldValue* v) {
    int deal = 0;
    if (!AskNumber(deal)) return false;
    *v = deal;
    return true;
  });
}

void CProc::EditFoodPrice(S foodNo) {
  EditValue(*this, foodNo, "price", [this](FieldValue* v) {
    int64_t price = 0;
    if (!AskAmount("", price)) return false;
    *v = FieldValue::Money(price);
    return true;
  });
}

void CProc::EditFoodDailyQuota(S foodNo) {
  std::string key = foodNo;
  if (!AskKey(key)) return;
  EditTable t = menu::FoodTable(*this);
  if (!FindInImage(t, {key})) return;
  if (t.cursor->GetInt("food_max") == 0 &&
      !ConfirmRecord(t, key, "food_namc", "food_name", "设置扣炖", "为敞开供应食品!"))
    return;
  int quota = 0;
  if (!AskNumber(quota)) return;
  // The day's count first: a count that cannot be written leaves the maximum as it was,
  // so the two never disagree.
  if (!foodtables::SetDayCount(*this, key, quota)) return;
  if (foodNo.empty()) MarkTableRenewed(state().folders.food_path + "\\foodnum.kuv");
  if (WriteField(t, {key}, "food_max", quota) && foodNo.empty()) Publish(t);
}

}  // namespace bex
