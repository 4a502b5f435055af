// Prompts filled from the tables: who holds a room, a member's card, the station's areas.
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "common/core/Money.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"

namespace {

// From the first record: the record whose field equals value (both trimmed).
bool Find(CMemDbf& cursor, const char* field, const std::string& value) {
  const std::string want = fieldtext::Trim(value);
  // Leaves the cursor on the match; with none it ends past the last record, so callers read fields
  // only when this returns true.
  for (cursor.GoTop(); !cursor.IsEof(); cursor.Skip(1))
    if (fieldtext::Trim(cursor.GetString(field, false)) == want) return true;
  return false;
}

// The shown name of a _name/_namc pair by the station's language.
std::string ShownName(CMemDbf& cursor, const std::string& stem, bool found, bool trim = true) {
  // Not found returns empty, so no field is read from a cursor past its last record.
  if (!found) return std::string();
  // With lang_flag set, stem "room_" reads room_name, else room_namc.
  return cursor.GetString(stem + (lang_flag.load() ? "name" : "namc"), trim);
}

// A money field as stored: ten digits of hundredths outgrow an int.
long long Hundredths(CMemDbf& cursor, const char* field) {
  const std::string text = cursor.GetString(field);
  const bool negative = !text.empty() && text[0] == '-';
  // An optional sign, then digits up to the first non-digit: "-0012" gives -12. Reading stops once
  // the value reaches 10^14, keeping it far inside long long.
  size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000000000LL; ++i)
    v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

// Codes 1 to 3 have their own text; any other code, including the 0 of a member without a type,
// takes the last.
std::string MemberState(int state) {
  switch (state) {
    case 1: return "可以使用";
    case 2: return "未启用";
    case 3: return "已挂失";
    default: return "不能使用";
  }
}

}  // namespace

int CProc::ShowRoomHolder(const std::string& room) {
  CMemDbf rooms;
  rooms.Attach(&images.readroom);
  // A room missing from the readroom image shows nothing and returns 0; otherwise ShowInfo's
  // result for mode 1 is returned.
  if (!Find(rooms, "room_no", room)) return 0;
  const std::string station = rooms.GetString("work_no", false);
  const std::string holder = rooms.GetString("user_name");

  CMemDbf names;
  names.Attach(&images.room);
  const std::string roomName = ShownName(names, "room_", Find(names, "room_no", room));
  CMemDbf stations;
  stations.Attach(&images.station);
  const bool known = Find(stations, "work_no", station);
  const std::string stationName = ShownName(stations, "work_", known);
  // work_memo is read only for a known station, as the cursor otherwise stands past the end.
  const std::string memo = known ? stations.GetString("work_memo") : std::string();

  const std::string text = "|ROOM|:" + room + "|RMNM|:" + roomName + "|STIN|:" + station + "|STNM|:" +
                           stationName + "|URNM|:" + holder + "|STEL|:" + memo + "|";
  return ShowInfo(1, text, "");
}

void CProc::ReloadMemberTables() {
  const bool oldsys = feature.oldsys.load() != 0;
  struct Reload {
    TableImage* image;
    WatchedTable counter;
  };
  for (const Reload& r : {Reload{&images.leaguer, watchLeaguer}, Reload{&images.leagrp, watchLeagrp},
                          Reload{&images.agiotype, watchAgiotype}, Reload{&images.staff, watchStaff}}) {
    // The staff table is reloaded only under oldsys, the one case where ShowMemberCard looks in
    // it.
    if (r.counter == watchStaff && !oldsys) continue;
    ReloadOnChange(r.counter, r.image);
  }
}

std::string CProc::ShowMemberCard(std::string& out, const std::string& memberNo) {
  out.clear();
  const bool oldsys = feature.oldsys.load() != 0;
  // Tables are refreshed before any lookup; a member number missing from leaguer returns the empty
  // out without a prompt.
  ReloadMemberTables();

  CMemDbf staff;
  staff.Attach(&images.staff);
  const bool staffFound = oldsys && Find(staff, "user_no", memberNo);
  CMemDbf member;
  member.Attach(&images.leaguer);
  if (!Find(member, "leag_no", memberNo)) return out;
  CMemDbf type;
  type.Attach(&images.leagrp);
  const bool typeFound = Find(type, "leagrp_no", member.GetString("leagrp_no", false));
  CMemDbf discount;
  discount.Attach(&images.agiotype);
  // The discount is reached only through the type's agio_no, so a member without a type has none.
  const bool discountFound =
      typeFound && Find(discount, "agio_no", type.GetString("agio_no", false));

  // A member without a type record cannot use the card; a card reported lost in the
  // office (lossed) is a lost card whatever its state.
  const int typeFlag = typeFound ? type.GetInt("used_flag") : 0;
  // Example: not lost, type used_flag 1, member used_flag 2 gives state 2; type used_flag 2 gives
  // 2 whatever the member's flag.
  const int state = member.GetInt("lossed") != 0 ? 3 : typeFlag == 1 ? member.GetInt("used_flag") : typeFlag;
  const std::string stateText = MemberState(state);

  std::string text;
  // Under oldsys the name comes from the staff record and is empty when that user_no is missing;
  // otherwise it comes from the member, untrimmed.
  const std::string memberName = oldsys ? ShownName(staff, "user_", staffFound, false)
                                        : ShownName(member, "leag_", true, false);
  text += "|MENO|" + memberName + "|" + memberNo;
  text += "|MEMT|" + (typeFound ? fieldtext::Trim(ShownName(type, "leagrp", true)) : std::string()) + "|" +
          member.GetString("leagrp_no", false);
  const std::string card = oldsys ? (staffFound ? staff.GetString("user_icno") : std::string())
                                  : member.GetString("leag_icno");
  text += "|MSTU|" + stateText + "|" + card;
  const std::string phone = member.GetString("phone");
  // Empty values still write their key with blank slots, so every key appears in the text.
  text += phone.empty() ? "|MTEL| | " : "|MTEL|" + phone + "|电话";
  const std::string remark = member.GetString("remark");
  text += remark.empty() ? "|MEMO| | " : "|MEMO|" + remark + "| ";
  const std::string discountName = discountFound ? ShownName(discount, "agio_", true) : std::string();
  text += discountName.empty() ? "|MMOK| | |MDIS| | "
                               : "|MMOK|使用| |MDIS|" + discountName + "|" + discount.GetString("agio_no", false);
  // A discount-only type replaces the three amounts with one label.
  if (typeFound && type.GetInt("dis_only") != 0) {
    text += "|MAMT| | |MSUM|折扣卡| |MOUT| | |MCUR| | |";
  } else {
    const struct {
      const char* field;
      const char* key;
      const char* label;
    } amounts[] = {{"shop_tax", "|MAMT|", "会费余额:"}, {"sum_tax", "|MSUM|", "累计消费:"},
                   {"over_tax", "|MOUT|", "透支限额:"}};
    for (const auto& a : amounts) {
      const long long value = Hundredths(member, a.field);
      // A zero amount leaves its key with a blank value; others show the label and money::Text of
      // the hundredths.
      text += value != 0 ? std::string(a.key) + a.label + money::Text(value) + "| " : std::string(a.key) + " | ";
    }
    text += "|MCUR| | ";
  }
  const std::string opened = member.GetString("open_date");
  text += opened.empty() ? "|MDAT| | " : "|MDAT|" + opened + "| ";
  text += "|";

  // out is filled only when the prompt returns non-zero and the card is usable. It holds agio_no,
  // the discount name, agio_rate and agio_level, each followed by "|", and is blank where the
  // discount or type was not found.
  if (ShowInfo(13, text, "") != 0 && state == 1) {
    const auto field = [](CMemDbf& c, bool found, const char* name) {
      return found ? c.GetString(name, false) : std::string();
    };
    out = field(discount, discountFound, "agio_no") + "|" +
          (discountFound ? ShownName(discount, "agio_", true, false) : std::string()) + "|" +
          field(discount, discountFound, "agio_rate") + "|" + field(type, typeFound, "agio_level") + "|";
  }
  return out;
}

std::string CProc::SelectArea() {
  CMemDbf floors;
  floors.Attach(&images.floor);
  std::string list;
  for (floors.GoTop(); !floors.IsEof(); floors.Skip(1))
    list += "|" + floors.GetString("floor_no", false) + "|" + ShownName(floors, "floor_", true, false);
  list += "|";
  CLogin dlg(nullptr);
  dlg.prompt_mode = 20;
  dlg.message_fill = list;
  dlg.message_text = "选择区域";
  dlg.DoModal();
  return std::string();
}
