#pragma once
// The back office's program state: one instance of each value for the whole run,
// reached by every screen and dialog. The program has one thread, so the values are
// plain data. Values start empty or 0 unless given.
#include <optional>
#include <string>

#include "common/core/SharedText.h"
#include "common/core/TableImage.h"
#include "common/screen/CardCapture.h"

namespace bex {

// The folder of the shop settings tables; never changed.
inline constexpr const char* kSystemDir = "Y:\\zovur\\shop";
// The screen title until source.kuv gives one.
inline constexpr const char* kBuiltInTitle = "青木屿餐饮管理系统";
// The work folder of a station whose shop record does not match.
inline constexpr const char* kDefaultWorkFolder = "y:\\kuvtar\\work";
// Seconds without a key or click after which the keypad prompt gives up: a question or
// entry is left unanswered, as with Esc (the login and a message close as with Enter).
inline constexpr int kKeypadIdleLimit = 60;

struct Folders {
  std::string system_dir = kSystemDir;
  std::string program;  // the program file's folder, with a trailing backslash
  std::string work;     // the shop's data folder (work_path)
  std::string food_path, run_path, day_path;
  std::string tmp_path;  // the rooms' working files, for the room editors alone
};

struct StationValues {
  std::string mac_list;    // "|" and twelve hexadecimal digits per adapter
  std::string station_no;  // work_no of this PC's station record
  std::string shop_grp;    // prefix of user numbers at login
  std::string shop_no;
  std::string billport;
  int baudrate = 19200;
};

// The operator, filled by the login.
struct Operator {
  int logged_in = 0;
  std::string user_no;    // written by the keypad prompt as typed
  std::string user_no2;   // written when a login completes
  std::string password;   // as typed in the keypad prompt
  std::string disp_name;  // the user's name in the current language
  int food_read = 0, food_repl = 0, room_read = 0, room_repl = 0, staff_read = 0, staff_repl = 0;
  int leag_read = 0, leag_repl = 0, sys_read = 0, sys_repl = 0, pass_repl = 0, rept_read = 0;
  int bexe_repl = 0, bexe_read = 0;
};

// The table images: the settings tables, the 64 of the catalogue (twins for the
// tables loaded twice) and the dish names of the sold-out list.
struct Images {
  TableImage station, param, shop, source, system, workshop;
  TableImage renewal, renewal2, readroom, workroom, accounts, lockroom;
  TableImage showroom, showfood, showuser, showmsg, showbex;
  TableImage room, roomstyl, roomserv, floor;
  TableImage manager, worker, leagrp, leaguer, leagdat, integral;
  TableImage printer, printgrp, printsvr;
  TableImage printinf, bill_buffer;  // printinf.kuv twice: tickets, then the bill print buffer
  TableImage payment, worktime, weather, reason, agiotype;
  TableImage fooddept, foodkind, food, foodterm, foodfeel, foodgrp, fooddisp, foodform;
  TableImage foodtime, foodnum, foodopen, need, needfeel, units, foodagio, feel;
  TableImage bill_log, bill_tmp, bill_tmp2, food_log, food_tmp, food_tmp2;
  TableImage feel_log, feel_tmp, feel_tmp2, pay_log, pay_tmp, pay_tmp2;
  TableImage work_log, work_tmp, work_tmp2, room_tmp, finish;
  TableImage foodname;
};

struct State {
  Folders folders;
  StationValues station;
  int lang_no = 0;     // 1: second-language names and captions
  int lang_flag2 = 0;  // the stored lang_no was above 1: texts from info_2
  std::string title;
  int menu_level = 0;  // 0 while the main menu is in front
  int menu_step = 0;   // 1 after every page change of a screen
  // The key capture of the whole program: the main menu, every screen and every prompt
  // count their start keys and collect the keys that follow in these two.
  int burst_count = 0;
  SharedText capture_text;
  CardCapture capture{capture_text, burst_count};
  Operator oper;
  Images images;
};

// The one program state.
State& state();
// A key-down seen by the key capture: a start key (Shift or ';'; the first clears the
// capture text) or a key of a running capture. false when the key is no part of one.
bool CaptureKey(unsigned vk);
// Ends the key capture: its keys, the capture text emptied and the burst count 0.
std::string EndCapture();
// Ends a one-start capture still running (a dialog opens); its keys are dropped.
void EndLoneCapture();

// The key capture as the dialog in front sees it. Two starts and Enter are a card swipe;
// a lone start was a Shift pressed by hand: it ends on Enter or after a clock tick
// without capture keys, and the dialog decides what its keys do.
class CaptureWatch {
 public:
  // A key-down: true when the capture took it.
  bool Key(unsigned vk);
  // A clock tick of the dialog in front: a one-start capture that saw no key since the
  // last tick ends, and its keys come back.
  std::optional<std::string> Tick();
  // Enter. A swipe (two starts or more) ends and its keys come back; so does a one-start
  // capture; nothing when none runs.
  enum class Ended { kNone, kLone, kSwipe };
  Ended Enter(std::string* keys);

 private:
  bool quiet_ = false;  // no capture key since the last tick
};
// Starts the state afresh, every value at its initial one (a test's next run).
void ResetState();

// The switches fixed for the whole run: the table engine's debug switch (a failed load
// names its path, a missing field shows "字段名称不对!" with its name) and the cursor
// behaviour of the back office. Set once at start.
void SetRunSwitches();

}  // namespace bex
