#include "tests/day/DayCashier.h"

#include <sstream>

#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "tests/day/DayRig.h"

namespace day {
namespace {

// The map reloads the tables' states every two seconds of real time.
const char* const kMapReload = "wait 1000\nsleep 2500\nwait 2000\n";
const char* const kCashierCard = "keys ;9000000002?\nkey Return\nwait 500\n";
const char* const kManagerCard = "keys ;9000000001?\nkey Return\nwait 500\n";
// Settling from the bill view: 结帐, the summary confirmed, then real time for the bill printer.
const char* const kSettle = "click 751 179\nwait 500\nkey Return\nwait 2000\nsleep 2500\nwait 2000\n";

// 转更 at 收银: its summary, the meal period 晚市, 确认转更.
const char* const kShift =
    "click 748 529\nwait 1000\nkey Return\nwait 1000\nclick 300 333\nwait 1000\nkey Return\nwait 1000\nsleep 3000\n";

std::string Keys(const std::string& text) { return "keys " + text + "\nkey Return\nwait 500\n"; }

}  // namespace

std::string RushAndCancelScript() {
  std::ostringstream s;
  s << "# 0002: 203 ordered, sent, one line rushed, one cancelled\n" << kOpenMap;
  s << "click 251 74\nkeys 0000311111\nkeys 4\nkey Return\nwait 1000\n";
  s << "keys 0301\nwait 500\n" << Keys("88");  // the fish's price of the day
  s << "keys 0201\nwait 200\nclick 220 485\nwait 200\nkeys 0101\nwait 200\nkeys 0102\nwait 200\n";
  // 送单看帐, real time for the kitchen printers.
  s << "click 751 108\nwait 1000\nsleep 3000\n";
  // The chicken (second row): 催菜, 本菜催菜, the message.
  s << "click 300 127\nwait 300\nclick 557 575\nwait 500\nclick 300 330\nwait 500\nsleep 1000\nkey Return\nwait 300\n";
  // The cucumber (third row): 退菜, reason 客人退菜.
  s << "click 300 172\nwait 300\nclick 751 259\nwait 500\nclick 300 245\nwait 1000\nsleep 3000\n";
  return s.str();
}

std::string MoveScript() {
  std::ostringstream s;
  s << "# 0001: 203 moved to 204\n" << kOpenMap;
  s << "click 153 186\nwait 1000\n" << kCashierCard;
  s << "click 473 575\nwait 500\n" << Keys("204") << "key Return\nwait 1000\nsleep 2000\n";
  return s.str();
}

std::string MoveDiscountSettleScript() {
  std::ostringstream s;
  s << MoveScript() << "# 九折, settled\n" << kMapReload;
  s << "click 251 186\nwait 1000\n" << kCashierCard;
  s << "click 751 419\nwait 500\nclick 300 245\nwait 500\n" << kSettle;
  return s.str();
}

std::string VoidScript(const std::string& billNo) {
  std::ostringstream s;
  s << "# 0001: bill " << billNo << " voided\n" << kOpenMap;
  // 注销, 张经理's card, 切换 to the second page, 消单.
  s << kManagerCard << "click 735 150\nwait 500\nclick 640 279\nwait 500\n";
  s << Keys(billNo) << "key Return\nwait 500\nclick 300 200\nwait 1000\nkey Return\n";
  return s.str();
}

std::string VoidAndSettleAgainScript(const std::string& billNo, int x, int y) {
  std::ostringstream s;
  s << VoidScript(billNo) << "# its table settled again\n" << kMapReload;
  s << "click 735 150\nwait 500\nclick " << x << " " << y << "\nwait 1000\n" << kSettle;
  return s.str();
}

std::string PayBillsScript(const std::vector<Payment>& payments) {
  std::ostringstream s;
  s << "# 0001: payments at 收银\n" << kOpenMap;
  s << kCashierCard << "click 638 452\nwait 1000\n";
  for (const Payment& p : payments) {
    // 查单 by number, 付款, then the method's key on the payment page.
    s << "key 8\nwait 300\n" << Keys(p.billNo) << "key 1\nsleep 200\n";
    switch (p.method) {
      case Method::Cash:  // the amount due in whole units, rounded up: one cash line covers it
        s << "key 1\nwait 500\n" << Keys(std::to_string((p.due + 99) / 100));
        break;
      case Method::CashWithChange:  // the next hundred handed over
        s << "key 1\nwait 500\n" << Keys(std::to_string(p.due / 10000 * 100 + 100));
        break;
      case Method::Foreign:  // 港币, the amount proposed
        s << "key 2\nwait 500\n" << (p.shot.empty() ? "" : "shot " + p.shot + "\n") << "key Return\nwait 500\n";
        break;
      case Method::Member:  // 会员卡: 陈建国's card number, the amount proposed
        s << "key 4\nwait 500\n" << Keys("8800000001") << "key Return\nwait 500\n";
        break;
      case Method::Kept:
        break;
    }
    s << "click 751 520\nwait 1000\nsleep 500\n";  // 埋脚
  }
  return s.str();
}

std::string PayReprintShiftScript(const std::vector<Payment>& payments, const std::string& reprintNo) {
  std::ostringstream s;
  s << PayBillsScript(payments) << "# a reprint, the shift handed over\n";
  // 重印 of one bill.
  s << "key 8\nwait 300\n" << Keys(reprintNo) << "key 3\nwait 1000\nkey Return\nwait 1000\nsleep 2000\n";
  return s.str() + kShift;
}

std::string ShiftScript() {
  return std::string("# 0001: the shift handed over\n") + kOpenMap + kCashierCard + "click 638 452\nwait 1000\n" + kShift;
}

std::string CloseDayScript() {
  std::ostringstream s;
  s << "# 0001: the day closed\n" << kOpenMap;
  s << kCashierCard;
  // 主菜单, 清机, 是.
  s << "click 735 452\nwait 1000\nclick 530 403\nwait 1000\nkey Return\nwait 1000\nsleep 3000\nwait 1000\n";
  return s.str();
}

std::vector<LoggedBill> LoggedBills() {
  std::vector<LoggedBill> out;
  CDbf log;
  if (log.Open("Y:\\zovur\\day\\bill_log.KUV") != 0) return out;
  for (log.GoTop(); log.RecordCount() > 0 && !log.IsEof(); log.Skip(1)) {
    LoggedBill b;
    b.no = log.GetString("bill_no");
    b.room = log.GetString("room_no");
    b.voids = log.GetString("void_bill");
    b.mode = log.GetInt("bill_mode");
    b.sum = log.GetMoney("bill_sum");
    b.paid = log.GetMoney("pay_sum");
    out.push_back(b);
  }
  return out;
}

std::vector<Payment> WaitingBills() {
  std::vector<Payment> waiting;
  for (const LoggedBill& b : LoggedBills())
    if (b.mode == 0 && b.paid < b.sum) waiting.push_back({b.no, Method::Cash, b.sum});
  return waiting;
}

std::string PayLineRate(const std::string& billNo, const std::string& payNo) {
  CDbf log;
  if (log.Open("Y:\\zovur\\day\\pay_log.KUV") != 0) return "<no file>";
  std::string rate = "<none>";
  for (uint32_t r = 1; r <= log.RecordCount(); ++r) {
    log.Go(static_cast<int>(r));
    if (fieldtext::Trim(log.GetString("bill_no")) == billNo && fieldtext::Trim(log.GetString("pay_no")) == payNo)
      rate = fieldtext::Trim(log.GetString("pay_rate"));
  }
  return rate;
}

std::vector<int> ServeCashierDay(DayRig& rig) {
  std::vector<int> results;
  results.push_back(rig.RunStation("0001", MoveDiscountSettleScript(), "move"));
  std::string voided;
  for (const LoggedBill& b : LoggedBills())
    if (b.room == "204" && b.mode == 0) voided = b.no;
  results.push_back(voided.empty() ? -3 : rig.RunStation("0001", VoidAndSettleAgainScript(voided, 251, 186), "void"));
  std::vector<Payment> payments;
  for (const LoggedBill& b : LoggedBills()) {
    if (b.mode != 0 || b.paid != 0) continue;
    static const Method kOrder[] = {Method::Member, Method::Foreign, Method::CashWithChange};
    payments.push_back({b.no, payments.size() < 3 ? kOrder[payments.size()] : Method::Cash, b.sum});
  }
  results.push_back(payments.empty() ? -3 : rig.RunStation("0001", PayReprintShiftScript(payments, payments[0].billNo), "pay"));
  return results;
}

}  // namespace day
