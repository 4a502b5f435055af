#pragma once
// The cashier's part of the day on station 0001 and the captain's calls on station 0002,
// as input scripts, and the bills of the day as the log holds them (a script picks a bill
// by its number, as a cashier reads it off the screen).
#include <cstdint>
#include <string>
#include <vector>

namespace day {

// Station 0002: 赵楼面 opens 203 for four, orders the market-price fish 0301 at 88.00,
// 宫保鸡丁 with a taste, 凉拌黄瓜 and 白切鸡, sends them and views the bill, rushes the
// chicken and cancels the cucumber (a guest's reason). The table stays open.
std::string RushAndCancelScript();
// Station 0001: 刘收银 moves table 203 to 204 (转台).
std::string MoveScript();
// Station 0001: 刘收银 moves table 203 to 204, gives it 九折 and settles it.
std::string MoveDiscountSettleScript();
// Station 0001: 张经理 voids bill billNo on the map's second page (消单).
std::string VoidScript(const std::string& billNo);
// Station 0001: 张经理 voids bill billNo on the map's second page; its room, open again,
// is settled again from the map (tile x, y).
std::string VoidAndSettleAgainScript(const std::string& billNo, int x, int y);

// Kept: no method keyed, the payment lines the bill already has handed over.
enum class Method { Cash, CashWithChange, Foreign, Member, Kept };
struct Payment {
  std::string billNo;
  Method method = Method::Cash;
  int64_t due = 0;  // hundredths, for the cash handed over
  std::string shot = "";  // a picture of the page with the amount proposed (港币), or none
};
// Station 0001: 刘收银 at 收银 finds each bill by its number, pays it and hands it over (埋脚).
std::string PayBillsScript(const std::vector<Payment>& payments);
// Station 0001: 刘收银 at 收银 finds each bill by its number, pays it and hands it over
// (埋脚); then reprints reprintNo and hands the shift over (转更).
std::string PayReprintShiftScript(const std::vector<Payment>& payments, const std::string& reprintNo);
// Station 0001: 刘收银 at 收银 hands the shift over (转更).
std::string ShiftScript();
// Station 0001: 刘收银 closes the day (主菜单, 清机).
std::string CloseDayScript();

struct LoggedBill {
  std::string no, room, voids;  // voids: the bill a reversing bill takes back
  int mode = 0;                 // 0 ordinary, 1 voided, 2 reversing
  int64_t sum = 0, paid = 0;
};
// The bills of bill_log.KUV in log order.
std::vector<LoggedBill> LoggedBills();
// The ordinary bills of bill_log.KUV not paid in full, each to be paid in cash.
std::vector<Payment> WaitingBills();
// The rate of the bill's payment line of the method in pay_log.KUV; "<none>" without one.
std::string PayLineRate(const std::string& billNo, const std::string& payNo);

}  // namespace day

namespace day {
class DayRig;
// The cashier's day on station 0001 once the tables are served and 203 waits open: the
// move, discount and settlement of 203, the void of 204's bill and its settlement again,
// every bill paid (a member card, a foreign currency, cash with change, cash), one bill
// reprinted, the shift handed over. The exit code of each script run, in order.
std::vector<int> ServeCashierDay(DayRig& rig);
}  // namespace day
