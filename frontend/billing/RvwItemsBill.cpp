// Changes to the bill record: guests, the discount amount, the service charge and the
// discounts. The room's bill file follows the image; a completed change closes the view
// so that it reopens recomputed.
#include <cstdlib>
#include <utility>
#include <string>

#include "frontend/billing/RoomFileSync.h"
#include "frontend/billing/Rvw.h"
#include "common/core/CodeList.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Login.h"
#include "common/core/RoomFiles.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kMaxGuests = 10000;

}  // namespace

void CRvw::ToggleServiceCharge() {
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return;
  RoomFileSync sync(images.cur_bill, RoomBillPath());
  bill.GoTop();
  bill.SetInt("charge", bill.GetInt("charge") != 0 ? 0 : 1);
  if (!sync.Commit(proc, RoomBillName(), false)) return;
  CloseScreen();
}

void CRvw::DiscountAmount() {
  const int64_t limit = oper.agio_bamt.load();
  int64_t a = proc.InputAmount("折扣金额:");
  if (a > limit) a = limit;
  if (a < 0) return;
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return;
  bill.GoTop();
  // An amount granted under a higher limit stays with whoever may grant it.
  if (bill.GetMoney("agio_bamt") > limit) return;
  RoomFileSync sync(images.cur_bill, RoomBillPath());
  bill.SetMoney("agio_bamt", a);
  bill.SetString("agior", user_no.Get());
  bill.SetString("agio_name", disp_name.Get());
  if (!sync.Commit(proc, RoomBillName(), false)) return;
  CloseScreen();
}

void CRvw::ChangeGuests() {
  const int n = proc.InputNumber(kMaxGuests);
  if (n < 1) return;
  const std::string room = cur_room_no.Get();
  // The room list is opened first: a list nobody may write leaves the bill as it was.
  CDbf rooms;
  const int opened = rooms.Open(run_path.Get() + "\\readroom.KUV");
  LastErrorCode() = opened;
  if (opened != 0) {
    proc.ShowMessage("readroom.KUV " + CProc::GetFileErrorText(opened));
    return;
  }
  if (proc.SetGuestsAndWaiter(room, n) != 0) {
    const int cause = LastErrorCode() != 0 ? LastErrorCode() : causeGeneric;
    rooms.Close();
    proc.ShowMessage(RoomBillName() + " " + CProc::GetFileErrorText(cause));
    return;
  }
  CMemDbf bill;
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() > 0) {
    // What the bill file now holds, so that a later write of the record keeps it.
    bill.GoTop();
    bill.SetInt("poll", n);
    bill.SetString("waiter", user_no.Get());
    bill.SetString("wait_name", disp_name.Get());
  }
  if (rooms::FindRoom(rooms, room) && !rooms.SetInt("poll", n)) {
    const int cause = LastErrorCode() != 0 ? LastErrorCode() : causeHardIO;
    proc.ShowMessage("readroom.KUV " + CProc::GetFileErrorText(cause));
  }
  rooms.Close();
  CloseScreen();
}

namespace {

// One field of a discount-type text: the text before a "|" that does not stand first is
// the field and goes with its bar; a leading bar leaves the field empty and the text as
// it was.
std::string TakeTypeField(std::string* text) {
  const size_t bar = text->find('|');
  if (bar == std::string::npos || bar == 0) return "";
  std::string field = text->substr(0, bar);
  text->erase(0, bar + 1);
  return field;
}

struct DiscountType {
  std::string no, name, rate, level, range;
};

// "no|name|rate|level|range" as the type choosers answer.
DiscountType ReadDiscountType(std::string text) {
  DiscountType t;
  t.no = TakeTypeField(&text);
  t.name = TakeTypeField(&text);
  t.rate = TakeTypeField(&text);
  t.level = TakeTypeField(&text);
  const size_t end = text.find_last_not_of(' ');
  t.range = end == std::string::npos ? "" : text.substr(0, end + 1);
  return t;
}

int64_t Number(const std::string& s) {
  const std::string t = fieldtext::Trim(s);
  return t.empty() ? 0 : std::strtoll(t.c_str(), nullptr, 10);
}

// The record's estimate until the bill is computed again: charged base K, discountable
// base D, each at least 0.
void QuickTotals(CMemDbf& bill, int64_t K, int64_t D, const std::string& who, const std::string& whoName) {
  if (K < 0) K = 0;
  if (D < 0) D = 0;
  bill.GoTop();
  bill.SetMoney("agio_book", D);
  bill.SetMoney("chargebook", K);
  const int64_t ramt = D * bill.GetMoney("agio_rate") / 100;
  bill.SetMoney("agio_ramt", ramt);
  bill.SetMoney("agio_amt", ramt + bill.GetMoney("agio_bamt"));
  const int64_t charge = bill.GetInt("charge") > 0 ? bill.GetMoney("chargerate") * K / 100 : 0;
  bill.SetMoney("charge_amt", charge);
  bill.SetMoney("bill_sum", bill.GetMoney("book_amt") + charge - bill.GetMoney("agio_amt"));
  bill.SetString("agior", who);
  bill.SetString("agio_name", whoName);
}

void PutType(CMemDbf& bill, const DiscountType& t) {
  bill.GoTop();
  bill.SetString("agio_no", t.no);
  bill.SetString("agio_nm", t.name);
  bill.SetMoney("agio_rate", Number(t.rate));
  bill.SetString("agio_level", t.level);
}

// The line changes and the bill record reach their files together or not at all.
bool CommitBoth(CProc& proc, RoomFileSync& food, RoomFileSync& bill) {
  if (!food.Commit(proc, RoomFoodName(), false)) {
    bill.Undo();
    return false;
  }
  if (bill.Commit(proc, RoomBillName(), false)) return true;
  food.Rollback();
  return false;
}

bool InRange(const std::string& range, CMemDbf& line) {
  return !range.empty() && codelist::Has(range, line.GetString("kind_no"));
}

}  // namespace

void CRvw::Discount() {
  const int remembered = selected_;
  bool wholeBill = true;
  if (feature.single.load()) {
    CMemDbf types;
    types.Attach(&images.agiotype);
    bool any = false;
    for (types.GoTop(); types.GetCount() > 0 && !types.IsEof(); types.Skip(1))
      if (types.GetInt("agio_level") <= oper.agio_level.load()) any = true;
    if (!any) return;
    const std::string kinds = "|0|全单折扣|1|单项食品折扣|";
    const int p = proc.ShowInfo(11, kinds, "选择折扣种类");
    if (p == 1) wholeBill = true;
    else if (p == static_cast<int>(kinds.find("|1|")) + 1) wholeBill = false;
    else return;
  }
  const std::string text = proc.SelectDiscountType(oper.agio_level.load());
  if (text.empty()) return;
  CMemDbf food, bill;
  food.Attach(&images.cur_food);
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return;

  if (!wholeBill) {
    if (food.GetCount() == 0 || remembered < 1 || remembered > food.GetCount()) return;
    food.Go(remembered);
    const int64_t annul = food.GetMoney("annul"), tend = food.GetMoney("tend");
    if (annul > 0 || tend > 0 || food.GetMoney("amount") + annul + tend == 0) return;
    const DiscountType t = ReadDiscountType(text);
    const int64_t rate = Number(t.rate), level = Number(t.level);
    RoomFileSync sync(images.cur_food, RoomFoodPath());
    const int64_t money = food.GetMoney("money");
    food.SetMoney("agio_rate", rate);
    food.SetMoney("agio_ramt", money * rate / 100);
    const bool groupEmpty = fieldtext::Trim(food.GetString("food_grp")).empty();
    const bool byLevel = food.GetMoney("agio_no") <= level;
    const bool qualifies = t.range.empty() ? byLevel && food.GetInt("food_mode") == 0 && groupEmpty
                                           : InRange(t.range, food) && byLevel && groupEmpty;
    int64_t base = 0;
    if (qualifies) base = (annul < 0 || tend < 0) ? money + (annul + tend) * food.GetMoney("price") : money;
    food.SetMoney("agio_sfood", rate == 0 ? 11111 : base * rate / 100);
    if (!sync.Commit(proc, RoomFoodName(), false)) return;
    CloseScreen();
    return;
  }

  RoomFileSync foodSync(images.cur_food, RoomFoodPath());
  RoomFileSync billSync(images.cur_bill, RoomBillPath());
  const DiscountType t = ReadDiscountType(text);
  PutType(bill, t);
  const int64_t L = Number(t.level);
  int64_t K = 0, D = 0;
  for (food.GoTop(); food.GetCount() > 0 && !food.IsEof(); food.Skip(1)) {
    if (feature.single.load()) {
      if (food.GetMoney("agio_sfood") != 0) food.SetMoney("agio_sfood", 0);
      food.SetMoney("agio_rate", bill.GetMoney("agio_rate"));
    }
    const int64_t m = food.GetMoney("money");
    if (food.GetInt("charge") > 0) K += m;
    const bool byLevel = food.GetMoney("agio_no") <= L;
    if (t.range.empty() ? byLevel && food.GetInt("food_mode") == 0 &&
                              fieldtext::Trim(food.GetString("food_grp")).empty()
                        : byLevel && InRange(t.range, food))
      D += m;
  }
  QuickTotals(bill, K, D, user_no.Get(), disp_name.Get());
  // The line changes go to the room's file too, so a reload keeps the whole-bill choice.
  if (!CommitBoth(proc, foodSync, billSync)) return;
  CloseScreen();
}

namespace {

// Until the card-reader dialog is installed, the reader answers "left".
CRvw::MemberCardReader& Reader() {
  static CRvw::MemberCardReader reader = [](std::string*, std::string*) { return false; };
  return reader;
}

}  // namespace

void CRvw::SetMemberCardReader(MemberCardReader reader) {
  Reader() = reader ? std::move(reader) : [](std::string*, std::string*) { return false; };
}

void CRvw::MemberDiscount() {
  // Keys of the swipe must not finish a card burst in the view meanwhile.
  swipe_ticks_ = -999999999;
  std::string memberNo, memberName;
  DiscountType type;
  if (feature.rf10.load()) {
    if (!Reader()(&memberNo, &memberName)) return;
    type = {"1", "会员折扣", "10", "6", ""};
  } else {
    capture_text = "";
    CLogin ask(nullptr);
    ask.prompt_mode = 12;
    ask.message_text = "请刷会员卡!";
    ask.DoModal();
    capture_text = "";
    swipe_ticks_ = -1000;
    // A swipe leaves the card number as the prompt's text; Enter or Esc leave it empty.
    const std::string card = ask.message_text;
    if (card.empty()) return;
    // A card changed and published in the office is searched in the table as published.
    proc.ReloadMemberTables();
    CMemDbf members;
    members.Attach(&images.leaguer);
    members.GoTop();
    if (members.GetCount() == 0 || members.Locate("leag_icno", '=', card) != 0) return;
    memberNo = members.GetString("leag_no", false);
    memberName = members.GetString(lang_flag.load() ? "leag_name" : "leag_namc");
    std::string answer;
    const std::string t = proc.ShowMemberCard(answer, memberNo);
    if (t.empty()) return;
    type = ReadDiscountType(t);
  }
  memberNo = fieldtext::Trim(memberNo);
  CMemDbf food, bill;
  food.Attach(&images.cur_food);
  bill.Attach(&images.cur_bill);
  if (bill.GetCount() == 0) return;
  RoomFileSync foodSync(images.cur_food, RoomFoodPath());
  RoomFileSync billSync(images.cur_bill, RoomBillPath());
  PutType(bill, type);
  const int64_t L = Number(type.level), rate = bill.GetMoney("agio_rate");
  int64_t K = 0, D = 0;
  for (food.GoTop(); food.GetCount() > 0 && !food.IsEof(); food.Skip(1)) {
    const int64_t m = food.GetMoney("money");
    if (food.GetInt("charge") > 0) K += m;
    if (food.GetMoney("agio_no") <= L && (type.range.empty() || InRange(type.range, food))) {
      D += m;
      food.SetMoney("agio_rate", rate);
    }
  }
  QuickTotals(bill, K, D, memberNo, memberName);
  if (!CommitBoth(proc, foodSync, billSync)) return;
  CloseScreen();
}
