// Changes to one order line after it was ordered: cancel and gift append an adjustment
// line that carries the reason, quantity and price rewrite the line. The room's food
// file follows the image record by record; a completed change closes the view so that
// it reopens recomputed.
#include <string>

#include "frontend/billing/RoomFileSync.h"
#include "frontend/billing/Rvw.h"
#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/LineMoney.h"
#include "frontend/core/Session.h"
#include "frontend/shell/Threads.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace {

constexpr int kCancelReason = 1;
constexpr int kGiftReason = 2;
constexpr int kMaxCount = 10000;
// agio_sfood of a line whose single-item discount is recomputed by the bill.
constexpr int64_t kSingleMarker = 11111;

struct Portions {
  int64_t d = 1, A = 0, N = 0, T = 0;
  int64_t open() const { return A + N + T; }
};

Portions ReadPortions(CMemDbf& t, int64_t d = 0) {
  Portions p;
  p.d = d != 0 ? d : t.GetInt("deal");
  if (p.d == 0) p.d = 1;
  p.A = t.GetMoney("amount") / p.d;
  p.N = t.GetMoney("annul") / p.d;
  p.T = t.GetMoney("tend") / p.d;
  return p;
}

// Money of q portions of the line at the cursor by the order-line rule.
int64_t MoneyOf(CMemDbf& t, int64_t q) {
  return LineMoney(t.GetMoney("price"), q, t.GetInt("rate"), t.GetMoney("feel_money"), t.GetInt("feel_rate"),
                   units_mode.load());
}

// The portions to take: all when one or none is open, else asked up to the open count.
int64_t AskPortions(CProc& proc, int64_t open) {
  if (open <= 1) return open;
  return proc.InputNumber(static_cast<int>(open));
}

// "no|name|" of the reason list; false when nothing was chosen.
bool AskReason(CProc& proc, int kind, std::string* no, std::string* name) {
  const std::string r = proc.SelectReason(kind);
  const size_t a = r.find('|');
  if (r.empty() || a == std::string::npos) return false;
  const size_t b = r.find('|', a + 1);
  *no = r.substr(0, a);
  *name = r.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  return true;
}

// The portions to take from the line at the cursor (its unit made current first) and the
// reason; false when nothing is open, or a prompt was cancelled.
bool AskTake(CProc& proc, CMemDbf& t, int kind, Portions* p, int64_t* q, std::string* reasonNo,
             std::string* reasonName) {
  proc.GetUnitName(t.GetString("units"));
  *p = ReadPortions(t);
  if (p->open() <= 0) return false;
  *q = AskPortions(proc, p->open());
  return *q > 0 && AskReason(proc, kind, reasonNo, reasonName);
}

// The single-item discount follows the line's open portions.
void FollowSingleDiscount(CMemDbf& t) {
  if (!feature.single.load() || t.GetMoney("agio_sfood") == 0) return;
  const int64_t base = t.GetMoney("money") + (t.GetMoney("annul") + t.GetMoney("tend")) * t.GetMoney("price");
  t.SetMoney("agio_sfood", base * t.GetInt("agio_rate") / 100);
}

// The money an adjustment line taking q portions of the line at record n carries.
int64_t TakenMoney(CMemDbf& t, int n, int64_t q) {
  t.Go(n);
  return -MoneyOf(t, q);
}

// Appends to the image a copy of the record `source` taking q portions with that money,
// cancelled (annul) or given (tend); the cursor stands on the copy.
void AppendAdjustment(CMemDbf& t, int source, int64_t q, int64_t d, bool cancel, const std::string& reasonNo,
                      const std::string& reasonName, int64_t money) {
  t.Go(source);
  const std::string raw = t.ReadRecords(1);
  const int64_t fm = t.GetMoney("feel_money");
  const std::string enterTime = t.GetString("enter_time", false);
  t.AppendRecords(raw, 1);
  t.GoBottom();
  t.SetString("reason_no", reasonNo);
  t.SetString("reason_nm", reasonName);
  t.SetString("user_no", user_no.Get());
  t.SetString("user_name", disp_name.Get());
  t.SetMoney("amount", -q * d);
  t.SetMoney("annul", cancel ? q * d : 0);
  t.SetMoney("tend", cancel ? 0 : q * d);
  t.SetMoney("feel_money", -fm);
  t.SetMoney("money", money);
  if (cancel) t.SetString("memo_nm", enterTime);
  if (feature.single.load() && t.GetMoney("agio_sfood") != 0) t.SetMoney("agio_sfood", kSingleMarker);
}

// Takes q portions off the line at record n as cancelled and recomputes its money.
void CancelPortions(CMemDbf& t, int n, int64_t q, int64_t d, bool recompute) {
  t.Go(n);
  Portions p = ReadPortions(t, d);
  t.SetMoney("annul", (p.N - q) * p.d);
  if (recompute) t.SetMoney("money", MoneyOf(t, p.A));
}

}  // namespace

void CRvw::CancelItem() {
  CMemDbf t;
  t.Attach(&images.cur_food);
  if (t.GetCount() == 0 || selected_ < 1 || selected_ > t.GetCount()) return;
  t.Go(selected_);
  if (t.GetInt("sent") < 2) return;

  ReloadOnChange(watchFoodkind, &images.foodkind);
  CMemDbf kinds;
  kinds.Attach(&images.foodkind);
  kinds.GoTop();
  if (kinds.GetCount() == 0 || kinds.Locate("kind_no", '=', t.GetString("kind_no", false)) != 0) return;
  if (kinds.GetInt("kind_level") > oper.undo_level.load()) return;

  Portions p;
  int64_t q = 0;
  std::string reasonNo, reasonName;
  if (!AskTake(proc, t, kCancelReason, &p, &q, &reasonNo, &reasonName)) return;

  RoomFileSync sync(images.cur_food, RoomFoodPath());
  const int line = selected_;
  const int mode = t.GetInt("food_mode");
  const int before = t.GetCount();
  if (mode == 2 || mode == 3) {
    // Members of the set follow it portion for portion.
    const std::string set = t.GetString("food_no");
    for (int n = 1; n <= before; ++n) {
      t.Go(n);
      if (n == line || fieldtext::Trim(t.GetString("food_grp")) != set || set.empty()) continue;
      t.SetMoney("grp_num", p.open() - q);
      const Portions m = ReadPortions(t);
      t.SetMoney("annul", (m.N - q) * m.d);
      t.SetMoney("money", MoneyOf(t, m.A));
      AppendAdjustment(t, n, q, m.d, true, reasonNo, reasonName, TakenMoney(t, n, q));
    }
  }
  if (mode == 0 || mode == 2 || mode == 3) {
    CancelPortions(t, line, q, p.d, mode == 0);
    FollowSingleDiscount(t);
    const int64_t price = t.GetMoney("price");
    AppendAdjustment(t, line, q, p.d, true, reasonNo, reasonName, TakenMoney(t, line, q));
    if (mode != 0) t.SetMoney("bill_money", -q * price);
  } else {
    // A group dish: every open line entered with it at the same moment.
    t.Go(line);
    const std::string entered = t.GetString("enter_time", false);
    for (int n = 1; n <= before; ++n) {
      t.Go(n);
      if (t.GetString("enter_time", false) != entered || ReadPortions(t, p.d).open() == 0) continue;
      CancelPortions(t, n, q, p.d, true);
      AppendAdjustment(t, n, q, p.d, true, reasonNo, reasonName, TakenMoney(t, n, q));
    }
  }
  if (!sync.Commit(proc, RoomFoodName(), true)) return;
  for (int n : sync.NewRecords()) proc.PrintCancelTicket(n);
  CloseScreen();
}

void CRvw::GiftItem() {
  CMemDbf t;
  t.Attach(&images.cur_food);
  if (t.GetCount() == 0 || selected_ < 1 || selected_ > t.GetCount()) return;
  t.Go(selected_);
  if (t.GetInt("sent") < 2 || t.GetInt("can_tend") > oper.gift_level.load()) return;
  Portions p;
  int64_t q = 0;
  std::string reasonNo, reasonName;
  if (!AskTake(proc, t, kGiftReason, &p, &q, &reasonNo, &reasonName)) return;

  RoomFileSync sync(images.cur_food, RoomFoodPath());
  int target = selected_;
  if (t.GetInt("food_mode") > 0) {
    const std::string key = t.GetString("no", false).substr(0, 4);
    const std::string entered = t.GetString("enter_time", false);
    target = 0;
    for (int n = 1; n <= t.GetCount() && target == 0; ++n) {
      t.Go(n);
      if (t.GetString("enter_time", false) == entered && t.GetString("food_no", false) == key) target = n;
    }
    if (target == 0) return;
  }
  // The portions given are priced as the selected line prices them.
  const int64_t money = TakenMoney(t, selected_, q);
  t.Go(target);
  t.SetMoney("tend", (p.T - q) * p.d);
  FollowSingleDiscount(t);
  AppendAdjustment(t, target, q, p.d, false, reasonNo, reasonName, money);
  if (!sync.Commit(proc, RoomFoodName(), true)) return;
  CloseScreen();
}

namespace {

// The menu record of the line's dish, reloaded first when another station changed it.
bool FindDish(CMemDbf& menu, const std::string& foodNo) {
  ReloadOnChange(watchFood, &images.food);
  menu.Attach(&images.food);
  menu.GoTop();
  return menu.GetCount() > 0 && menu.Locate("food_no", '=', foodNo) == 0;
}

void StampOperator(CMemDbf& t, CProc& proc) {
  t.SetString("user_no", user_no.Get());
  t.SetString("user_name", disp_name.Get());
  t.SetString("enter_time", proc.GetTimeString());
}

}  // namespace

void CRvw::ChangeQuantity() {
  CMemDbf t;
  t.Attach(&images.cur_food);
  if (t.GetCount() == 0 || selected_ < 1 || selected_ > t.GetCount()) return;
  t.Go(selected_);
  CMemDbf menu;
  if (!FindDish(menu, t.GetString("food_no", false)) || menu.GetInt("rehow") == 0) return;
  const int64_t n = proc.InputNumber(kMaxCount);
  if (n <= 0) return;
  t.Go(selected_);
  const Portions p = ReadPortions(t);
  // Portions already cancelled or given stay taken: fewer could not be ordered. A line
  // that records a cancellation or gift has no count of its own to change.
  if (n < -(p.N + p.T) || p.N > 0 || p.T > 0) return;
  proc.GetUnitName(t.GetString("units"));
  RoomFileSync sync(images.cur_food, RoomFoodPath());
  t.SetMoney("amount", n * p.d);
  t.SetMoney("money", MoneyOf(t, n));
  StampOperator(t, proc);
  if (!sync.Commit(proc, RoomFoodName(), false)) return;
  CloseScreen();
}

void CRvw::ChangePrice() {
  if (oper.reprice.load() == 0) return;
  CMemDbf t;
  t.Attach(&images.cur_food);
  if (t.GetCount() == 0 || selected_ < 1 || selected_ > t.GetCount()) return;
  t.Go(selected_);
  CMemDbf menu;
  if (!FindDish(menu, t.GetString("food_no", false)) || menu.GetInt("current") != 1) return;
  if (t.GetInt("food_mode") >= 2) return;
  const int64_t price = proc.InputAmount("输入价格:");
  if (price <= 0) return;
  t.Go(selected_);
  proc.GetUnitName(t.GetString("units"));
  const Portions p = ReadPortions(t);
  RoomFileSync sync(images.cur_food, RoomFoodPath());
  t.SetMoney("price", price);
  t.SetMoney("money", MoneyOf(t, p.A));
  StampOperator(t, proc);
  if (!sync.Commit(proc, RoomFoodName(), false)) return;
  CloseScreen();
}
