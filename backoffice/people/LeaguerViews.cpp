// The member screen's two views: the member list (page 21) and one member's detail
// (page 22). They read the table images only and write the list areas' texts.
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"
#include "common/core/Money.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// Display styles of a line: the plain one, and the one that marks a lost card.
constexpr int kLineSkin = 51, kLostSkin = 55;
// The type name is fitted or padded to exactly 10 columns, so the money columns after it stay
// aligned.
constexpr size_t kTypeWidth = 10;

// Areas are told apart by the first four characters of their code; a shorter code never matches.
bool IsArea(const SoftKey& k, const char* code) { return k.code.substr(0, 4) == code; }

// A member's card is usable when it is not lost and both its own state and its type's
// are 1; a member without a type cannot use it.
enum class CardState { kLost, kUsable, kUnusable };
// Traced: lossed 1 gives kLost whatever the flags are. With lossed 0, type found and used_flag 1
// on both records, the card is kUsable. A type used_flag of 0, or no type, gives kUnusable.
CardState StateOf(CMemDbf& member, CMemDbf& type, bool typeFound) {
  if (member.GetInt("lossed") != 0) return CardState::kLost;
  if (typeFound && type.GetInt("used_flag") == 1 && member.GetInt("used_flag") == 1) return CardState::kUsable;
  return CardState::kUnusable;
}

// Searching from the top makes the result independent of where the cursor stood; an empty table
// returns false without running Locate.
bool FindType(CMemDbf& types, const std::string& typeNo) {
  types.GoTop();
  return types.GetCount() > 0 && types.Locate("leagrp_no", '=', typeNo) == 0;
}

}  // namespace

// The member table's descriptor: the leaguer cursor, its image, leaguer.kuv in the work folder,
// keyed by leag_no.
EditTable CProc::MemberTable() {
  return {&leaguer, &state().images.leaguer, state().folders.work + "\\leaguer.kuv", {"leag_no"}};
}

EditTable CProc::MemberTypeTable() {
  return {&leagrp, &state().images.leagrp, state().folders.work + "\\leagrp.kuv", {"leagrp_no"}};
}

void CProc::ShowMemberList() {
  // A lang_no other than 0 selects the second-language name fields for names and types.
  const bool second = state().lang_no != 0;
  const char* nameField = second ? "leag_name" : "leag_namc";
  const char* typeField = second ? "leagrpname" : "leagrpnamc";
  if (IsArea(slots[kFirstGroup], "TTLE"))
    slots[kFirstGroup].caption = " 会员编号  姓名      会员类型     会费金额   累计金额   信用限额     卡状态";
  if (!leaguer.IsAttached()) leaguer.Attach(&state().images.leaguer);
  if (!leagrp.IsAttached()) leagrp.Attach(&state().images.leagrp);
  ListPaging& paging = view.paging[0];
  const int count = leaguer.GetCount();
  leaguer.GoTop();
  // Counted again until the members outgrow one page.
  int record = FirstOfPage(paging, count, false);  // 0: nothing to show
  if (record > 0) leaguer.Go(record);
  std::string& current = view.selection[0];
  // When no member is chosen yet, the first member on the page becomes the current one.
  if (current.empty() && record > 0) current = leaguer.GetString("leag_no", false);
  // Only the FOOD areas of the group take lines, and each filled area uses up one record in order.
  for (int i = kFirstGroup + 1; i < 2 * kFirstGroup; ++i) {
    SoftKey& area = slots[static_cast<size_t>(i)];
    if (!IsArea(area, "FOOD")) continue;
    SlotTexts& texts = slot_texts[static_cast<size_t>(i)];
    area.show = kLineSkin;
    texts = {};
    // Areas past the last member are blanked with a single space, so leftover text from an earlier
    // page is not shown.
    if (record == 0 || record > count) {
      area.caption = " ";
      area.memo.clear();
      continue;
    }
    texts.line_key = leaguer.GetString("leag_no", false);
    const bool typeFound = FindType(leagrp, leaguer.GetString("leagrp_no", false));
    const std::string typeName =
        typeFound ? fieldtext::FitText(leagrp.GetString(typeField, false), kTypeWidth) : std::string(kTypeWidth, ' ');
    const CardState card = StateOf(leaguer, leagrp, typeFound);
    area.caption = texts.line_key + " " + leaguer.GetString(nameField, false) + typeName +
                   money::Text(leaguer.GetMoney("shop_tax"), 11) + money::Text(leaguer.GetMoney("sum_tax"), 11) +
                   money::Text(leaguer.GetMoney("over_tax"), 11) + "     " +
                   (card == CardState::kLost ? "已挂失" : card == CardState::kUsable ? "可使用" : "不可用");
    if (card == CardState::kLost) area.show = kLostSkin;
    // Moves to the next record for the next area; running past the count is caught by the check
    // above.
    leaguer.Go(++record);
  }
}

void CProc::ShowMemberDetail() {
  if (IsArea(slots[kFirstGroup], "TTLE")) slots[kFirstGroup].caption = " 会员详细资料";
  if (!leaguer.IsAttached()) leaguer.Attach(&state().images.leaguer);
  if (!leagrp.IsAttached()) leagrp.Attach(&state().images.leagrp);
  std::string& current = view.selection[0];
  // The cursor is on a real record only between 1 and the count, for example after a find or a
  // walk has moved it.
  const bool onRecord = leaguer.GetRecNo() >= 1 && leaguer.GetRecNo() <= leaguer.GetCount();
  if (current.empty() && onRecord) current = leaguer.GetString("leag_no", false);
  // The cursor is reused when it already holds the current member; otherwise the member is
  // searched for from the top.
  bool found = onRecord && leaguer.GetString("leag_no", false) == current;
  if (!found) {
    leaguer.GoTop();
    found = leaguer.GetCount() > 0 && leaguer.Locate("leag_no", '=', current) == 0;
  }
  // A member that is not there shows the labels with empty values.
  const auto field = [&](const char* name) { return found ? leaguer.GetString(name, false) : std::string(); };
  const auto amount = [&](const char* label, const char* name) {
    return label + money::Text(found ? leaguer.GetMoney(name) : 0, 10);
  };
  // The type is only looked up for a member that was found.
  const bool typeFound = found && FindType(leagrp, field("leagrp_no"));
  const CardState card = found ? StateOf(leaguer, leagrp, typeFound) : CardState::kUnusable;
  for (int i = kFirstGroup + 1; i < 2 * kFirstGroup; ++i) {
    SoftKey& area = slots[static_cast<size_t>(i)];
    SlotTexts& texts = slot_texts[static_cast<size_t>(i)];
    area.show = kLineSkin;
    area.caption.clear();
    area.memo.clear();
    texts = {};
    texts.line_key = area.code;
    const std::string code = area.code.substr(0, 4);
    if (code == "MSNO") area.caption = "会员编号:" + field("leag_no");
    else if (code == "MNMC") area.caption = "姓  名 1:" + field("leag_namc") + "   姓  名 2:" + field("leag_name");
    else if (code == "MSON")
      area.caption =
          "出生日期:" + field("son_day") + "   性  别 :" + (fieldtext::Trim(field("gender")) == "T" ? "女" : "男");
    else if (code == "MWOR") area.caption = "工作单位:" + field("work");
    else if (code == "MOFF") area.caption = "职  位 :" + field("office");
    else if (code == "MAIL") area.caption = "邮  编 :" + field("mail");
    else if (code == "MADD") area.caption = "联系地址:" + field("address");
    else if (code == "ICNO") area.caption = "I C 卡号:" + field("leag_icno");
    else if (code == "MNST") {
      area.caption = card == CardState::kLost     ? "状    态:已挂失"
                     : card == CardState::kUsable ? "状    态:已发行  可使用"
                                                  : "状    态:不可使用";
      if (card == CardState::kLost) area.show = kLostSkin;
    } else if (code == "MSTY")
      area.caption = "会员类型:" + (typeFound ? field("leagrp_no") + leagrp.GetString("leagrpnamc", false) : "");
    else if (code == "MTEL") area.caption = "联系电话:" + field("phone");
    else if (code == "MTAX") area.caption = amount("会费金额:", "shop_tax");
    else if (code == "MSUM") area.caption = amount("累计消费:", "sum_tax");
    else if (code == "MOUT") area.caption = amount("信用限额:", "over_tax");
    else if (code == "MONE") area.caption = "启用日期:" + field("open_date");
    else if (code == "MEND") area.caption = "终止日期:" + field("void_date");
    else if (code == "MARK") area.caption = "备    注:" + field("remark");
  }
}

}  // namespace bex
