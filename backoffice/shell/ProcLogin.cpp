// The back-office login: the prompt loop and the check of a user against manager.kuv.
#include <algorithm>
#include <cctype>

#include "backoffice/shell/Login.h"
#include "backoffice/shell/Proc.h"
#include "backoffice/shell/State.h"

namespace bex {

namespace {

constexpr size_t kPasswordLength = 20;
constexpr int kSystemUser = 7;
const char* const kLoginPromptText = "输入用名和密码.";

// Blank-padded and cut to the stored length, in upper case.
std::string PasswordKey(std::string text) {
  text.resize(kPasswordLength, ' ');
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

BOOL CProc::LoginLoop() {
  state().oper.logged_in = 0;
  SayDamagedTables({&Images::manager});
  while (state().oper.logged_in == 0)
    if (!LoginPrompt()) return FALSE;
  return TRUE;
}

BOOL CProc::LoginPrompt() {
  CLogin dlg;
  dlg.prompt_mode = 3;
  dlg.message_fill = kLoginPromptText;
  // The kit ends the prompt with -1 when its input has run out (a script that ended):
  // that ends the program as Esc does, since no further input will come.
  if (dlg.DoModal() == -1) return FALSE;
  return dlg.result == -1 ? FALSE : TRUE;
}

int CProc::StaffLogin(const std::string& user, const std::string& password, bool byCard) {
  State& s = state();
  CMemDbf& m = manager;
  m.Attach(&s.images.manager);
  m.GoTop();
  if (byCard) {
    if (m.LocateFirst("user_icno", '=', user) != 0) return 1;
    // A card reported lost opens nothing; its user still logs in by number and password.
    if (m.GetInt("lossed") != 0) return 1;
  } else {
    if (m.LocateFirst("user_no", '=', s.station.shop_grp + user) != 0) return 1;
    if (PasswordKey(m.GetString("password", false)) != PasswordKey(password)) return 1;
  }
  Operator& o = s.oper;
  o.user_no = m.GetString("user_no");
  if (m.GetInt("lang_no") == 2) s.lang_no = 0;
  o.disp_name = m.GetString(s.lang_no != 0 ? "user_name" : "user_namc");
  const int admin = m.GetInt("systemer") == kSystemUser && m.GetInt("lossed") == 0 ? 1 : 0;
  const auto right = [&](const char* field) { return admin + (m.GetInt(field) != 0 ? 1 : 0); };
  o.food_read = right("food_read");
  o.food_repl = right("food_repl");
  o.room_read = right("room_read");
  o.room_repl = right("room_repl");
  o.staff_read = right("staff_read");
  o.staff_repl = right("staff_repl");
  o.leag_read = right("leag_read");
  o.leag_repl = right("leag_repl");
  o.sys_read = right("sys_read");
  o.sys_repl = right("sys_repl");
  o.rept_read = right("rept_read");
  o.pass_repl = right("pass_repl");
  o.bexe_read = right("bexe_read");
  o.bexe_repl = right("bexe_repl");
  o.user_no2 = o.user_no;
  o.logged_in = 1;
  return 0;
}

}  // namespace bex
