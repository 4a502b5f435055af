#pragma once
// The station's session state: the operator logged in here and what the log-in allows,
// the language flag the log-in may clear, the business period chosen for the shift and
// the mode of the unit last looked up. Screens read these on the user-interface thread;
// the spoolers may look up units too, so every number is atomic and every text a
// SharedText.
#include <atomic>

#include "common/core/SharedText.h"

// The operator. Texts user_no, login_pass, user_name and disp_name live in Globals.h.
struct OperatorState {
  std::atomic<int> logged_in{0};
  std::atomic<int> systemer{0};   // a system user: adds to every yes/no right
  std::atomic<int> cash_mode{0};  // set at log-in from the cash right; screens clear it
  std::atomic<int> work_level{0};

  // Yes/no rights: systemer plus the worker record's field.
  std::atomic<int> room_open{0};
  std::atomic<int> room_book{0};
  std::atomic<int> room_close{0};
  std::atomic<int> room_serv{0};
  std::atomic<int> food_down{0};
  std::atomic<int> view_bill{0};
  std::atomic<int> check_bill{0};
  std::atomic<int> temp_bill{0};
  std::atomic<int> prn_bill{0};
  std::atomic<int> cash{0};
  std::atomic<int> cashed{0};
  std::atomic<int> nocash{0};
  std::atomic<int> finish{0};
  std::atomic<int> ganger{0};
  std::atomic<int> split_bill{0};
  std::atomic<int> removebill{0};
  std::atomic<int> pause_food{0};
  std::atomic<int> no_charge{0};
  std::atomic<int> rehow{0};
  std::atomic<int> reprice{0};
  std::atomic<int> repoll{0};

  // Levels and the whole-bill discount limit: the field's value alone.
  std::atomic<int> undo_level{0};
  std::atomic<int> gift_level{0};
  std::atomic<int> agio_level{0};
  std::atomic<int> agio_bamt{0};
};

extern OperatorState oper;

// The operator's first-language name (the second-language one is user_name).
extern SharedText user_namc;

// The station shows its second language. Start-up sets it; a log-in of an operator
// whose lang_no is 2 and every log-out clear it for the rest of the run.
extern std::atomic<int> lang_flag;

// Idle seconds before a prompt gives up; the room map sets it from workshop.KUV.
extern std::atomic<int> escatime;

// The shop's bill rounding in hundredths, from its shop.KUV record (start-up and a
// change of business unit); 100 and 50 until then.
extern std::atomic<int> round_amt;
extern std::atomic<int> round_add;

// Changes of worker.KUV announced by the back office and not yet read again here; the
// watcher raises it, a worker log-in reloads the image and takes it back to 0.
extern std::atomic<int> worker_changes;

// The mode of the unit last looked up (1: a taste's price is not multiplied by the
// amount); 0 when that lookup found nothing.
extern std::atomic<int> units_mode;

// The business period of the shift and its shown name.
extern std::atomic<int> period_no;
extern SharedText disp_period;
