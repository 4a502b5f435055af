#pragma once
// The rights of the front-of-house staff (worker.kuv) and of the back office's users
// (manager.kuv): each is a detail row, tagged by its row code, over one flag field.
#include <array>
#include <string>

namespace bex {

struct RightRow {
  const char* code;   // the detail row's code
  const char* field;  // the flag field
  const char* label;  // the row's text and the toggle's question
  bool toggles;       // the toggle key may change it
};

inline constexpr std::array<RightRow, 26> kWorkerRights = {{
    {"CASH", "cash", "收银权", true},        {"CSED", "cashed", "埋脚权", true},
    {"NOCS", "nocash", "清脚权", true},      {"GANG", "ganger", "转更权", true},
    {"FINI", "finish", "清机权", true},      {"OPEN", "room_open", "开单权", true},
    {"DOWN", "food_down", "落单权", true},   {"TEMP", "temp_bill", "印临时单权", true},
    {"CHEC", "check_bill", "结帐权", true},  {"VIEW", "view_bill", "查单权", true},
    {"PRNB", "prn_bill", "重印帐单权", true}, {"REMO", "removebill", "消单权", true},
    {"PAUS", "pause_food", "食品沽清权", true}, {"SERV", "room_serv", "通知厨房权", true},
    {"POLL", "repoll", "改人数权", true},    {"NOCH", "no_charge", "免服务费权", true},
    {"REHO", "rehow", "改数量权", true},     {"REPR", "reprice", "改价格权", true},
    {"SPLI", "split_bill", "分单权", true},  {"TRUN", "room_trun", "转台权", true},
    {"REPO", "report", "报表权", true},      {"LOCK", "room_lock", "锁台权", false},
    {"CLOS", "room_close", "关台权", false}, {"BOOK", "room_book", "预订权", true},
    {"TIME", "set_time", "设市权", true},    {"BKUS", "book_food", "记菜权", true},
}};

inline constexpr std::array<RightRow, 17> kUserRights = {{
    {"USGP", "food_read", "食品功能读权", true},  {"CASH", "food_repl", "食品功能写权", true},
    {"CSED", "room_read", "房间功能读权", true},  {"NOCS", "room_repl", "房间功能写权", true},
    {"GANG", "staff_read", "员工资料读权", true}, {"OPEN", "staff_repl", "员工资料写权", true},
    {"DOWN", "cash_read", "收银资料读权", true},  {"TEMP", "cash_repl", "收银资料写权", true},
    {"CHEC", "sys_read", "系统资料读权", true},   {"VIEW", "sys_repl", "系统资料写权", true},
    {"PRNB", "card_repl", "菜牌选用权", true},    {"REMO", "rept_read", "看报表权", true},
    {"PAUS", "leag_read", "会员管理读权", true},  {"SERV", "leag_repl", "会员管理写权", true},
    {"UNDO", "pass_repl", "修改密码权", true},    {"GIFT", "bexe_read", "后台管理读权", true},
    {"AGIO", "bexe_repl", "后台管理写权", true},
}};

// The row of the code in the table, or null.
template <size_t N>
const RightRow* FindRight(const std::array<RightRow, N>& rows, const std::string& code) {
  for (const RightRow& r : rows)
    if (code == r.code) return &r;
  return nullptr;
}

}  // namespace bex
