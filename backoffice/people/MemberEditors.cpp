// The member editors: one per field of a member, add, renumber, the card state of a
// member or of its whole type, and the loss of a card. Each follows the record edit
// pattern: the file takes a value first and the image only what the file took.
#include "backoffice/people/Leaguer.h"
#include "backoffice/people/Staff.h"
#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

constexpr size_t kNumberLength = 10;

bool Blank(const std::string& number) { return fieldtext::Trim(number).empty(); }

// The member of the key in the table's image cursor (as the editors find it); false
// for an empty key or a member the image does not hold.
bool FindMember(CProc& proc, EditTable& t, const std::string& number) {
  return !Blank(number) && proc.FindInImage(t, {number});
}

// The member's name by the station's language, trimmed, from the image's current record.
std::string MemberName(CMemDbf& member) {
  return member.GetString(state().lang_no != 0 ? "leag_name" : "leag_namc", true);
}

// A text field (or fields taking the same text) of a member: the value given, else asked
// prefilled from the image. When emptyKept, an empty answer writes nothing.
void EditText(CProc& proc, EditTable& t, const std::string& number, std::string value,
              const std::vector<std::string>& fields, const std::string& prompt, bool emptyKept) {
  if (!FindMember(proc, t, number)) return;
  if (value.empty() && !proc.AskText(t, fields.front(), prompt, value)) return;
  if (emptyKept && value.empty()) return;
  FieldValues values;
  for (const std::string& f : fields) values.emplace_back(f, value);
  if (values.size() == 1) proc.WriteField(t, {number}, fields.front(), value, FindIn::kAtImageRecord);
  else proc.WriteFields(t, {number}, values, FindIn::kAtImageRecord);
}

void EditAmount(CProc& proc, const std::string& number, const char* field, const char* prompt) {
  EditTable t = proc.MemberTable();
  if (!FindMember(proc, t, number)) return;
  int64_t amount = 0;
  if (!proc.AskAmount(prompt, amount)) return;
  proc.WriteMoney(t, {number}, field, amount, FindIn::kAtImageRecord);
}

}  // namespace

// ---------------- the CProc's editors ----------------

int CProc::AddMember(std::string number) {
  EditTable t = MemberTable();
  const std::string no = UsableKey(t, "leag_no", number, "会员用户编号");
  if (no.empty()) return 1;
  // The record is appended whole: no station ever sees a member without its number.
  return AddKeyRecord(t, {number}, {{"leag_no", number}}, "会员用户编号", number) == Added::kAdded ? 0 : 1;
}

void CProc::RenumberMember(std::string oldNumber, std::string newNumber) {
  if (newNumber.empty()) InputUserNo(newNumber, "会员新编号");
  EditTable t = MemberTable();
  if (UsableKey(t, "leag_no", newNumber, "会员用户编号").empty()) return;
  const int written = RenumberKey({&t}, {oldNumber}, "leag_no", newNumber, {"会员用户编号", newNumber, oldNumber}, [&] {
    const std::string fill = "|FDNO|:" + oldNumber + "|FDNM|:" + MemberName(leaguer) + "|STOP|修改|FDST|:新编号为" +
                             newNumber + "!|";
    return PromptBox(23, fill) == 1;
  });
  if (written > 0) view.selection[0] = leaguer.GetString("leag_no", false);
}

void CProc::EditMemberType(std::string number) {
  if (number.size() < kNumberLength) return;
  EditTable t = MemberTable();
  if (!FindMember(*this, t, number)) return;
  if (!leagrp.IsAttached()) leagrp.Attach(&state().images.leagrp);
  std::string type;
  if (!ChooseValue(&CProc::ChooseMemberType, 0, type)) return;
  if (WriteField(t, {number}, "leagrp_no", type, FindIn::kAtImageRecord)) Publish(t);
}

void CProc::EditMemberPhone(std::string number, std::string value) {
  EditTable t = MemberTable();
  EditText(*this, t, number, value, {"phone"}, "请输入联系电话", true);
}

void CProc::EditMemberOpenDate(std::string number, std::string value) {
  EditTable t = MemberTable();
  EditText(*this, t, number, value, {"open_date"}, "请输入会员卡启用日期", true);
}

void CProc::EditMemberVoidDate(std::string number, std::string value) {
  EditTable t = MemberTable();
  EditText(*this, t, number, value, {"void_date"}, "请输入会员卡终止日期", true);
}

void CProc::EditMemberRemark(std::string number, std::string value) {
  EditTable t = MemberTable();
  EditText(*this, t, number, value, {"remark"}, "请输入备注信息", true);
}

void CProc::EditMemberBalance(std::string number, int) { EditAmount(*this, number, "shop_tax", "输入会费余额"); }
void CProc::EditMemberTotal(std::string number, int) { EditAmount(*this, number, "sum_tax", "输入累计消费"); }
void CProc::EditMemberCreditLimit(std::string number, int) {
  EditAmount(*this, number, "over_tax", "输入信用额度");
}

void CProc::EditMemberCardState(std::string number) {
  EditTable t = MemberTable();
  if (!FindMember(*this, t, number)) return;
  std::string code;
  ChooseMemberCardState(code);
  if (code == "0" || code == "1") {
    WriteField(t, {number}, "used_flag", code == "1" ? 1 : 0, FindIn::kAtImageRecord);
    return;
  }
  if (code != "2" && code != "3") return;
  // Every card of the member's type; the stations learn it when leagrp.kuv is published.
  EditTable types = MemberTypeTable();
  const std::string typeNo = leaguer.GetString("leagrp_no", false);
  if (Blank(typeNo) || !FindInImageFromTop(types, {typeNo})) return;
  if (WriteField(types, {typeNo}, "used_flag", code == "3" ? 1 : 0, FindIn::kAtImageRecord)) Publish(types);
}

// ---------------- the screen's editors ----------------

void CLeaguer::EditMemberName1(std::string number, std::string prompt) {
  EditTable t = proc.MemberTable();
  EditText(proc, t, number, "", {"leag_namc", "leag_name"}, prompt.empty() ? "请输入用户姓名1" : prompt, false);
}

void CLeaguer::EditMemberName2(std::string number, std::string prompt) {
  EditTable t = proc.MemberTable();
  EditText(proc, t, number, "", {"leag_name"}, prompt.empty() ? "请输入用户姓名2" : prompt, false);
}

void CLeaguer::EditMemberCardNo(std::string number, std::string value) {
  EditTable t = proc.MemberTable();
  if (!FindMember(proc, t, number)) return;
  if (value.size() < kNumberLength) value.clear();
  if (value.empty() && !proc.AskText(t, "leag_icno", "请输入IC卡号", value)) return;
  if (Blank(value)) return;
  // One card, one member: a swipe finds the first member with the card, and a loss
  // reported on one would not be seen on the other.
  if (!staff::CardFree(proc, t, {"leag_icno", "leag_no", "leag_namc", "leag_name", "会员"}, value)) return;
  proc.WriteField(t, {number}, "leag_icno", value, FindIn::kAtImageRecord);
}

void CLeaguer::ToggleCardLoss(std::string number) {
  EditTable t = proc.MemberTable();
  if (!FindMember(proc, t, number)) return;
  CMemDbf& member = proc.leaguer;
  // Asked from the file's value: another office may have reported the loss meanwhile.
  proc.ToggleField(t, {number}, "lossed", [&](int held) {
    const bool lost = held != 0;
    const std::string fill = "|FDNO|:" + number + "的IC卡号\n为" + member.GetString("leag_icno", true) + "|FDNM|:" +
                             MemberName(member) +
                             (lost ? "|STOP|恢复|FDST|:此卡号已挂失!|" : "|STOP|挂失|FDST|:此卡号正在使用!|");
    return proc.PromptBox(23, fill) == 1;
  }, nullptr, FindIn::kAtImageRecord);
}

void CLeaguer::EditDetailText(const std::string& number, const char* field, const char* prompt) {
  // The detail editors leave the screen's member cursor where it is.
  CMemDbf own;
  EditTable t = proc.MemberTable();
  t.cursor = &own;
  EditText(proc, t, number, "", {field}, prompt, false);
}

void CLeaguer::EditMemberBirthday(std::string number) { EditDetailText(number, "son_day", "请输入出生日期"); }
void CLeaguer::EditMemberWorkUnit(std::string number) { EditDetailText(number, "work", "请输入工作单位"); }
void CLeaguer::EditMemberOffice(std::string number) { EditDetailText(number, "office", "请输入工作职务"); }
void CLeaguer::EditMemberAddress(std::string number) { EditDetailText(number, "address", "请输入联系地址"); }

void CLeaguer::ToggleMemberGender(std::string number) {
  CMemDbf own;
  EditTable t = proc.MemberTable();
  t.cursor = &own;
  if (!FindMember(proc, t, number)) return;
  proc.ToggleField(t, {number}, "gender", [&] { return proc.AskYesNo("性别信息", "性别修改", "是否现在修改? "); },
                   nullptr, FindIn::kAtImageRecord);
}

void CLeaguer::EditMemberPostalCode(std::string number) {
  CMemDbf own;
  EditTable t = proc.MemberTable();
  t.cursor = &own;
  if (!FindMember(proc, t, number)) return;
  const std::optional<std::string> code = InputPostalCode("邮政编码");
  if (!code) return;
  proc.WriteField(t, {number}, "mail", *code, FindIn::kAtImageRecord);
}

std::optional<std::string> CLeaguer::InputPostalCode(const std::string& prompt) {
  CLogin ask(nullptr);
  ask.prompt_mode = 16;
  ask.limit = 8;
  ask.message = prompt.empty() ? "邮政编码" : prompt;
  ask.DoModal();
  if (ask.result != 0) return std::nullopt;
  return ask.entry;
}

}  // namespace bex
