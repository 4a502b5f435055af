#pragma once
// The main menu on the headless screen with the demo's system, showmsg and worker
// tables, and a menu whose screens and commands only write what ran into a log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "frontend/core/Session.h"
#include "common/core/StationIdentity.h"
#include "frontend/app/KUVDlg.h"
#include "frontend/shell/Login.h"
#include "frontend/shell/Threads.h"
#include "platform/file/File.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Kit.h"
#include "tests/frontend/shell/LoginCases.h"
#include "tests/support/KuvTables.h"
#include "tests/support/SkinnedScreenTest.h"

// UTF-8 text from a u8 literal (plain literals are GBK here).
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A menu that records each screen and command it would run, with the menu level and
// step it saw, instead of running them.
class RecordingMenu : public CKUVDlg {
 public:
  std::vector<std::string> log;
  BOOL bill_refused = TRUE;
  BOOL order_refused = TRUE;
  int shop_result = 0;
  // Rights the log-in prompt grants ("" refuses).
  std::string login_grants;
  // Screens that run for real (the rest only record).
  // Screens that close without naming the next one (as when the kit ends them).
  bool screens_keep_level = false;
  bool real_bill_view = false, real_ordering = false, real_cashier = false, real_office = false;
  // Times the bill view closes to refresh (leaving level 2, step 1) before it closes.
  int bill_refreshes = 0;
  // The bill view is ended by the window kit, as when the headless script runs out.
  bool bill_kit_ended = false;

  std::string Log() const {
    std::string out;
    for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
  }

  // Each screen leaves the next level and step as a closed screen does: 0, 0.
  BOOL OpenTableMap() override { return Note("map", FALSE); }
  BOOL OpenBillView() override {
    if (real_bill_view) return Note("bill", CKUVDlg::OpenBillView(), false);
    if (bill_kit_ended) {
      NoteScreenResult(-1);
      return Note("bill", FALSE, false);
    }
    if (!bill_refused && bill_refreshes > 0) {
      --bill_refreshes;
      return Note("bill", FALSE, false);
    }
    return Note("bill", bill_refused);
  }
  BOOL OpenOrdering() override {
    if (real_ordering) return Note("order", CKUVDlg::OpenOrdering(), false);
    return Note("order", order_refused);
  }
  void RunBackOffice() override {
    log.push_back("office");
    if (real_office) {
      CKUVDlg::RunBackOffice();
      return;
    }
    menu_level = 1;
    menu_step = 1;
  }
  void OpenCashier() override {
    if (real_cashier) {
      log.push_back("cash");
      CKUVDlg::OpenCashier();
      return;
    }
    Note("cash", FALSE);
  }
  BOOL OpenPrintMonitor() override { return Note("monitor", TRUE); }
  BOOL OpenBooking() override { return Note("booking", TRUE); }

  static void GrantRights(const std::string& rights);

 protected:
  void ShiftReport() override { log.push_back("shift"); }
  void DayClose() override { log.push_back("dayclose"); }
  void VoidSettledBill() override { log.push_back("void"); }
  void PauseDish() override { log.push_back("pause"); }
  void ChooseArea() override { log.push_back("area"); }
  void ClearPayment() override { log.push_back("clearpay"); }
  void ReprintSettledBill() override { log.push_back("reprint"); }
  void FloorList() override { log.push_back("floor"); }
  void ChoosePeriod() override { log.push_back("period"); }
  int ChangeShop() override {
    log.push_back("shop");
    return shop_result;
  }
  bool AskLogin() override {
    log.push_back("login");
    if (!login_grants.empty()) GrantRights(login_grants);
    return oper.logged_in.load() != 0;
  }
  void ShowText(const std::string& text) override { log.push_back("text:" + text); }
  void ShowBox(const std::string& text) override { log.push_back("box:" + text); }

 private:
  // closes: a screen that ran leaves level 0, step 0.
  BOOL Note(const char* what, BOOL result, bool closes = true) {
    log.push_back(std::string(what) + "@" + std::to_string(menu_level.load()) + "," + std::to_string(menu_step.load()));
    if (!result && closes && !screens_keep_level) {
      menu_level = 0;
      menu_step = 0;
    }
    return result;
  }
};

// "-" nobody logged in; "none" an operator without rights; else the rights, by comma.
inline void RecordingMenu::GrantRights(const std::string& rights) {
  CProc proc;
  proc.Logout();
  if (rights == "-") return;
  oper.logged_in = 1;
  std::stringstream in(rights);
  std::string r;
  while (std::getline(in, r, ',')) {
    if (r == "ganger") oper.ganger = 1;
    else if (r == "finish") oper.finish = 1;
    else if (r == "removebill") oper.removebill = 1;
    else if (r == "pause_food") oper.pause_food = 1;
    else if (r == "nocash") oper.nocash = 1;
    else if (r == "prn_bill") oper.prn_bill = 1;
    else if (r == "room_book") oper.room_book = 1;
    else if (r == "cash") oper.cash = 1;
    else if (r != "none") ADD_FAILURE() << "unknown right " << r;
  }
}

class MainMenuTest : public SkinnedScreenTest {
 protected:
  void SetUp() override {
    UseSkinnedScreen();
    images.system.Replace(DemoTableBytes("shop/system.csv"));
    images.showmsg.Replace(DemoShowmsgBytes());
    images.worker.Replace(DemoTableBytes("work/worker.csv"));
    // The current room's tables as the catalogue loads them at the start: the templates.
    for (auto [image, csv] : RoomTemplates()) image->Replace(DemoTableBytes(csv));
    prompt_hooks() = DefaultPromptHooks();
    Reset();
  }
  void TearDown() override {
    Reset();
    images.system.Clear();
    images.showmsg.Clear();
    images.worker.Clear();
    for (auto [image, csv] : RoomTemplates()) image->Clear();
  }
  static std::vector<std::pair<TableImage*, const char*>> RoomTemplates() {
    return {{&images.cur_bill, "day/bill_tmp.csv"}, {&images.cur_food, "day/food_tmp.csv"},
            {&images.cur_feel, "day/feel_tmp.csv"}, {&images.cur_pay, "day/pay_tmp.csv"},
            {&images.cur_work, "day/work_tmp.csv"}};
  }
  static void Reset() {
    LastErrorCode() = 0;
    RecordingMenu::GrantRights("-");
    oper.cash_mode = 0;
    menu_level = 0;
    menu_step = 0;
    feature.oldsys = 0;
    feature.loginone = 0;
    feature.kindfood = 0;
    hold_held = 0;
    room_lock_handle = 0;
    program_dir = "";
    lang_flag = 0;
    capture_text = "";
  }

  // The centre of the demo key whose first-language caption is given.
  static CPoint KeyCentre(CKUVDlg& menu, const std::string& caption) {
    CMemDbf cursor;
    cursor.Attach(&images.system);
    for (int n = 1; n <= cursor.GetCount(); ++n) {
      cursor.Go(n);
      if (cursor.GetString("soft_namc") == caption)
        return CPoint((cursor.GetInt("soft_x0") + cursor.GetInt("soft_x1")) / 2,
                      (cursor.GetInt("soft_y0") + cursor.GetInt("soft_y1")) / 2);
    }
    ADD_FAILURE() << "no demo key " << caption;
    (void)menu;
    return CPoint(0, 0);
  }
  static void ClickKey(CKUVDlg& menu, const std::string& caption) {
    CPoint p = KeyCentre(menu, caption);
    ui::headless::Click(p.x, p.y);
  }
  // A staff card through the keyboard-wedge reader: ';', the digits, '?', Enter.
  static void SwipeCard(const std::string& digits) {
    ui::headless::Key(VK_OEM_1);
    for (char c : digits) ui::headless::Key(static_cast<unsigned char>(c));
    ui::headless::KeyDown(VK_SHIFT);
    ui::headless::Key(VK_OEM_2);
    ui::headless::KeyUp(VK_SHIFT);
    ui::headless::Key(VK_RETURN);
  }
  // The text the prompt on top shows ("" when the top dialog is no prompt); the page
  // moves the caller's message into its USER area.
  static std::string PromptText() {
    auto* prompt = dynamic_cast<CLogin*>(ui::Kit::Get().Top());
    if (!prompt) return "";
    if (prompt->user_index != CLoginCore::kNone) return prompt->keys[prompt->user_index].caption;
    return prompt->message_text;
  }
  // Notes the message of the prompt open when the script reaches this point ("" when
  // none is open), then closes it with Enter.
  static void ReadPrompt(std::vector<std::string>* seen) {
    ui::headless::Call([seen] { seen->push_back(PromptText()); });
    ui::headless::Key(VK_RETURN);
  }
};
