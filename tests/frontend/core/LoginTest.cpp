// Operator log-in by number and password or by card, the rights it grants, log-out,
// the station's workroom.KUV line (also from two processes at once) and unit names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "platform/file/File.h"
#include "storage/Dbf.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"
#include "tests/frontend/core/CoreFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/Process.h"

#ifdef KUV_HAVE_DEMO
#include "tests/support/TempDir.h"
#include "tools/kuvtab/KuvTable.h"
#endif

namespace {

// The yes/no rights in worker.KUV field order.
const char* const kYesNo[] = {"room_open", "room_book", "room_close", "room_serv", "food_down",
                              "view_bill", "check_bill", "temp_bill", "prn_bill", "cash",
                              "cashed", "nocash", "finish", "ganger", "split_bill",
                              "removebill", "pause_food", "no_charge", "rehow", "reprice", "repoll"};

// This maps a right's name to its atomic in the global oper through a pointer to member, so tables
// of cases can name rights as text. The search is linear over the 29 names.
std::atomic<int>& Right(const std::string& name) {
  static const std::vector<std::pair<std::string, std::atomic<int> OperatorState::*>> all = {
      {"room_open", &OperatorState::room_open},   {"room_book", &OperatorState::room_book},
      {"room_close", &OperatorState::room_close}, {"room_serv", &OperatorState::room_serv},
      {"food_down", &OperatorState::food_down},   {"view_bill", &OperatorState::view_bill},
      {"check_bill", &OperatorState::check_bill}, {"temp_bill", &OperatorState::temp_bill},
      {"prn_bill", &OperatorState::prn_bill},     {"cash", &OperatorState::cash},
      {"cashed", &OperatorState::cashed},         {"nocash", &OperatorState::nocash},
      {"finish", &OperatorState::finish},         {"ganger", &OperatorState::ganger},
      {"split_bill", &OperatorState::split_bill}, {"removebill", &OperatorState::removebill},
      {"pause_food", &OperatorState::pause_food}, {"no_charge", &OperatorState::no_charge},
      {"rehow", &OperatorState::rehow},           {"reprice", &OperatorState::reprice},
      {"repoll", &OperatorState::repoll},         {"undo_level", &OperatorState::undo_level},
      {"gift_level", &OperatorState::gift_level}, {"agio_level", &OperatorState::agio_level},
      {"agio_bamt", &OperatorState::agio_bamt},   {"work_level", &OperatorState::work_level},
      {"systemer", &OperatorState::systemer},     {"cash_mode", &OperatorState::cash_mode},
      {"logged_in", &OperatorState::logged_in},
  };
  for (auto& [n, m] : all)
    if (n == name) return oper.*m;
  // For an unknown name the test is marked failed, and one shared zero is returned so the caller's
  // load() still works.
  ADD_FAILURE() << "no right " << name;
  static std::atomic<int> none{0};
  return none;
}

// A worker record: identity, then the rights by name (missing ones 0).
struct Worker {
  std::string user_no, card, password;
  int lang_no = 0;
  std::string namc, name;
  int systemer = 0, lossed = 0, work_level = 0;
  // Extra fields by name. WorkerTable matches them to field names without regard to case, and any
  // field not named here gets 0.
  std::vector<std::pair<std::string, int>> rights;
};

// The layout is nine identity fields, then the 21 yes/no rights in kYesNo order, then the four
// level fields, 34 fields in all.
std::vector<DbfField> WorkerFields() {
  std::vector<DbfField> f = {{"USER_NO", 'C', 10}, {"USER_ICNO", 'C', 16}, {"PASSWORD", 'C', 20},
                             {"LANG_NO", 'N', 1},  {"USER_NAMC", 'C', 12}, {"USER_NAME", 'C', 12},
                             {"SYSTEMER", 'N', 1}, {"LOSSED", 'N', 1},     {"WORK_LEVEL", 'N', 2}};
  for (const char* r : kYesNo) f.push_back({fieldtext::Upper(r), 'N', 1});
  f.push_back({"UNDO_LEVEL", 'N', 1});
  f.push_back({"GIFT_LEVEL", 'N', 1});
  f.push_back({"AGIO_LEVEL", 'N', 1});
  f.push_back({"AGIO_BAMT", 'N', 10});
  return f;
}

std::string WorkerTable(const std::vector<Worker>& workers) {
  DbfImage t(WorkerFields());
  for (const Worker& w : workers) {
    std::vector<std::string> v = {w.user_no, w.card, w.password, std::to_string(w.lang_no), w.namc, w.name,
                                  std::to_string(w.systemer), std::to_string(w.lossed),
                                  std::to_string(w.work_level)};
    const auto& fields = t.Fields();
    // This starts at v.size(), which is 9, the first yes/no field. Each later field takes its
    // value from rights, or "0". For Mgr Zhang every yes/no field is 0, UNDO_LEVEL is 9 and
    // AGIO_BAMT is 100000.
    for (size_t i = v.size(); i < fields.size(); ++i) {
      std::string value = "0";
      for (auto& [n, x] : w.rights)
        if (fieldtext::EqualsNoCase(n, fields[i].name)) value = std::to_string(x);
      v.push_back(value);
    }
    t.Add(v);
  }
  return t.Bytes();
}

// The workers most cases use; shop group 00001 unless said otherwise.
std::vector<Worker> Workers() {
  // USER_NO is the five-digit shop group followed by a five-digit number. Index 1 (Cashier Liu) is
  // the record the reload tests change. Mgr Zhang and Trainee Wu have systemer 7, and Trainee Wu
  // is lost.
  return {
      {"0000100001", "9000000001", "Abc12", 0, "张经理", "Mgr Zhang", 7, 0, 1,
       {{"undo_level", 9}, {"gift_level", 8}, {"agio_level", 7}, {"agio_bamt", 100000}}},
      {"0000100002", "9000000002", "12345", 0, "刘收银", "Cashier Liu", 1, 0, 2,
       {{"cash", 1}, {"cashed", 1}, {"room_open", 1}, {"undo_level", 3}, {"agio_level", 5}, {"agio_bamt", 5000}}},
      {"0000100003", "", "", 0, "无卡", "No card", 0, 0, 4, {{"room_open", 1}}},
      {"0000100004", "9000000004", "44444", 0, "吴实习", "Trainee Wu", 7, 1, 4, {{"room_open", 1}}},
      {"0000100005", "9000000005", "55555", 2, "周服务", "Waiter Zhou", 0, 0, 4, {{"food_down", 1}}},
      {"0000100006", "9000000006", "ABCDEFGHIJKLMNOPQRST", 0, "长密码", "Long pw", 0, 0, 3, {}},
      {"0000200001", "9000200001", "22222", 0, "二店", "Shop two", 0, 0, 5, {}},
      {"0000100010", "1234567890123456", "10101", 0, "满卡号", "Full card", 0, 0, 4, {}},
      {"", "", "", 0, "", "", 0, 0, 0, {{"room_open", 1}}},  // a blank line left in the table
  };
}

// The staff table: identity and role flags only.
std::string StaffTable() {
  // The staff table uses its own passwords (S2, S8 and so on) and wider names. It has WORKER and
  // MANAGER role flags but no rights.
  DbfImage t({{"USER_NO", 'C', 10}, {"USER_ICNO", 'C', 16}, {"PASSWORD", 'C', 20}, {"LANG_NO", 'N', 1},
              {"USER_NAMC", 'C', 20}, {"USER_NAME", 'C', 20}, {"WORKER", 'N', 1}, {"MANAGER", 'N', 1},
              {"SYSTEMER", 'N', 1}, {"LOSSED", 'N', 1}});
  t.Add({"0000100002", "9000000002", "S2", "0", "刘收银", "Cashier Liu", "1", "0", "0", "0"});  // worker
  t.Add({"0000100009", "9000000009", "S9", "0", "后台", "Office", "0", "1", "0", "0"});         // no worker role
  t.Add({"0000100008", "9000000008", "S8", "0", "老板", "Owner", "0", "1", "7", "0"});          // system, no worker role
  t.Add({"0000100007", "9000000007", "S7", "0", "新人", "Newcomer", "1", "0", "0", "0"});       // worker role, no record
  t.Add({"0000100003", "", "", "0", "无卡", "No card", "1", "0", "0", "0"});                    // no card
  return t.Bytes();
}

// SetUp puts the worker and staff images and the station globals in a known state for each test,
// and TearDown empties them again. Being declared first, inst is built before proc and destroyed
// after it.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    images.worker.Replace(WorkerTable(Workers()));
    images.staff.Replace(StaffTable());
    shop_grp = "00001";
    station_no = "0001";
    lang_flag = 0;
    worker_changes = 0;
    // Logout keeps cash_mode, so it is zeroed by hand after the log-out.
    proc.Logout();
    oper.cash_mode = 0;
  }
  void TearDown() override {
    proc.Logout();
    oper.cash_mode = 0;
    shop_grp = "";
    station_no = "";
    images.worker.Clear();
    images.staff.Clear();
    images.units.Clear();
  }

  CoreInstallation inst;
  CProc proc;
};

// ---- who gets in ----

TEST_F(LoginTest, WorkerLoginByNumberPasswordAndCard) {
  struct Case {
    const char* what;
    std::string group, user, password;
    bool byCard;
    int result;
    std::string userNo;  // trimmed, when accepted
  };
  // As these cases show, the group is put in front of a typed number, so 00001 and 00002 give
  // 0000100002. The password compares without case on the first 20 characters, trailing blanks are
  // ignored and leading ones are not. Cards ignore the group and the password. Blank numbers and
  // cards never match the blank line. Text longer than the field never matches: group 00001 plus
  // 000029 is 11 characters, and its first ten still equal 0000100002.
  const std::vector<Case> cases = {
      {"right password", "00001", "00002", "12345", false, 0, "0000100002"},
      {"wrong password", "00001", "00002", "12346", false, 1, ""},
      {"password in the other case", "00001", "00001", "aBC12", false, 0, "0000100001"},
      {"password with a trailing blank", "00001", "00001", "Abc12 ", false, 0, "0000100001"},
      {"password with a leading blank", "00001", "00001", " Abc12", false, 1, ""},
      {"only 20 characters count", "00001", "00006", "abcdefghijklmnopqrstXYZ", false, 0, "0000100006"},
      {"19 characters are not enough", "00001", "00006", "ABCDEFGHIJKLMNOPQRS", false, 1, ""},
      {"empty password, blank field", "00001", "00003", "", false, 0, "0000100003"},
      {"typed password, blank field", "00001", "00003", "1", false, 1, ""},
      {"empty password, set field", "00001", "00002", "", false, 1, ""},
      {"unknown number", "00001", "00099", "12345", false, 1, ""},
      {"empty number", "00001", "", "", false, 1, ""},
      {"number typed with its group", "00001", "0000100002", "12345", false, 1, ""},
      {"other shop group's number", "00001", "00001", "22222", false, 1, ""},
      {"group 00002 finds its own", "00002", "00001", "22222", false, 0, "0000200001"},
      {"by card", "00001", "9000000002", "", true, 0, "0000100002"},
      {"card, password ignored", "00001", "9000000002", "wrong", true, 0, "0000100002"},
      {"card with trailing blanks", "00001", "9000000002  ", "", true, 0, "0000100002"},
      {"card of another group still counts", "00001", "9000200001", "", true, 0, "0000200001"},
      {"unknown card", "00001", "12345", "", true, 1, ""},
      {"empty card never matches a blank one", "00001", "", "", true, 1, ""},
      {"blank card never matches a blank one", "00001", "   ", "", true, 1, ""},
      {"card number typed on the keypad", "00001", "9000000002", "", false, 1, ""},
      {"card filling its field", "00001", "1234567890123456", "", true, 0, "0000100010"},
      {"longer card beginning with a stored one", "00001", "123456789012345678", "", true, 1, ""},
      {"longer number beginning with a stored one", "00001", "000029", "12345", false, 1, ""},
      {"blank group and number never find a blank line", "", "", "", false, 1, ""},
      {"blank group, blank number", "", "  ", "", false, 1, ""},
      {"lost card", "00001", "9000000004", "", true, 1, ""},
      {"lost operator by number", "00001", "00004", "44444", false, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refusal leaves an earlier operator logged in (see the refusal test), so each case starts
    // logged out for the logged_in check to mean this case.
    proc.Logout();
    shop_grp = c.group;
    // 0 means accepted and 1 means refused.
    EXPECT_EQ(proc.WorkerLogin(c.user, c.password, c.byCard), c.result);
    EXPECT_EQ(oper.logged_in.load(), c.result == 0 ? 1 : 0);
    if (c.result == 0) {
      EXPECT_EQ(fieldtext::Trim(user_no.Get()), c.userNo);
    }
  }
}

TEST_F(LoginTest, StaffLoginTakesIdentityFromStaff) {
  // Staff log-in checks the staff table's password. S2 is accepted and the worker password 12345
  // is not. A blank staff password matches an empty entry.
  EXPECT_EQ(proc.StaffLogin("00002", "S2", false), 0);
  EXPECT_EQ(proc.StaffLogin("00002", "12345", false), 1);  // the worker password is not the staff one
  EXPECT_EQ(proc.StaffLogin("9000000009", "", true), 0);
  EXPECT_EQ(proc.StaffLogin("00003", "", false), 0);
  for (const char* blank : {"", "  "}) {
    proc.Logout();
    EXPECT_EQ(proc.StaffLogin(blank, "", true), 1);
    EXPECT_EQ(oper.logged_in.load(), 0);
  }
  // Waiter Zhou has a worker record but no staff record, so the staff log-in refuses him.
  EXPECT_EQ(proc.StaffLogin("00005", "55555", false), 1);  // a worker without a staff record
}

// ---- what a log-in grants ----

TEST_F(LoginTest, RightsFromTheWorkerRecord) {
  struct Expect {
    const char* right;
    int value;
  };
  struct Case {
    const char* what;
    bool staff;
    std::string user, password;
    std::vector<Expect> expect;
  };
  // Mgr Zhang's record has systemer 7 but every yes/no field 0, yet each yes/no right comes out 1.
  // systemer itself reads 1 and cash_mode becomes 1.
  std::vector<Expect> systemUser = {{"systemer", 1}, {"work_level", 1}, {"undo_level", 9}, {"gift_level", 8},
                                    {"agio_level", 7}, {"agio_bamt", 100000}, {"cash_mode", 1}};
  for (const char* r : kYesNo) systemUser.push_back({r, 1});
  // These are the defaults when no worker record supplies rights: work_level 1 and everything else
  // 0.
  std::vector<Expect> staffNoWorker = {{"systemer", 0}, {"work_level", 1}, {"undo_level", 0},
                                       {"agio_level", 0}, {"agio_bamt", 0}, {"cash_mode", 0}};
  for (const char* r : kYesNo) staffNoWorker.push_back({r, 0});
  // A staff system user with no worker record gets systemer 1, each yes/no right and level set to
  // 1, and agio_bamt 0.
  std::vector<Expect> staffSystem = {{"systemer", 1}, {"work_level", 1}, {"undo_level", 1}, {"gift_level", 1},
                                     {"agio_level", 1}, {"agio_bamt", 0}, {"cash_mode", 1}};
  for (const char* r : kYesNo) staffSystem.push_back({r, 1});

  const std::vector<Case> cases = {
      {"systemer 7 grants every yes/no right over zero fields", false, "00001", "Abc12", systemUser},
      {"systemer 1 is no system user", false, "00002", "12345",
       {{"systemer", 0}, {"work_level", 2}, {"cash", 1}, {"cashed", 1}, {"room_open", 1}, {"nocash", 0},
        {"finish", 0}, {"undo_level", 3}, {"gift_level", 0}, {"agio_level", 5}, {"agio_bamt", 5000},
        {"cash_mode", 1}}},
      {"an ordinary waiter", false, "00003", "",
       {{"systemer", 0}, {"work_level", 4}, {"room_open", 1}, {"cash", 0}, {"cash_mode", 0}}},
      {"staff with the worker role: rights from worker.KUV", true, "00002", "S2",
       {{"systemer", 0}, {"work_level", 2}, {"cash", 1}, {"undo_level", 3}, {"agio_bamt", 5000}, {"cash_mode", 1}}},
      {"staff without the worker role: defaults", true, "00009", "S9", staffNoWorker},
      {"staff system user without the worker role", true, "00008", "S8", staffSystem},
      {"staff with the worker role but no worker record: defaults", true, "00007", "S7", staffNoWorker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    proc.Logout();
    // cash_mode is reset here too, because Logout keeps it and the cases check it.
    oper.cash_mode = 0;
    // ASSERT stops this case if the log-in fails, since the rights below would then be
    // meaningless.
    ASSERT_EQ(c.staff ? proc.StaffLogin(c.user, c.password, false) : proc.WorkerLogin(c.user, c.password, false), 0);
    EXPECT_EQ(oper.logged_in.load(), 1);
    for (const Expect& e : c.expect) EXPECT_EQ(Right(e.right).load(), e.value) << e.right;
  }
}

TEST_F(LoginTest, NumberAndNamesAreCopiedFromTheRecord) {
  ASSERT_EQ(proc.WorkerLogin("00002", "12345", false), 0);
  EXPECT_EQ(user_no.Get(), "0000100002");
  EXPECT_EQ(user_namc.Get(), "刘收银");
  EXPECT_EQ(user_name.Get(), "Cashier Liu");
  EXPECT_EQ(disp_name.Get(), "刘收银");

  // With lang_flag 1, disp_name takes USER_NAME instead of USER_NAMC.
  lang_flag = 1;
  ASSERT_EQ(proc.WorkerLogin("9000000002", "", true), 0);
  EXPECT_EQ(disp_name.Get(), "Cashier Liu");
  EXPECT_EQ(lang_flag.load(), 1);

  // lang_no 2 switches the station back to the first language for the rest of the run.
  ASSERT_EQ(proc.WorkerLogin("00005", "55555", false), 0);
  EXPECT_EQ(lang_flag.load(), 0);
  EXPECT_EQ(disp_name.Get(), "周服务");
  // After Zhou's lang_no 2 the flag stays 0, so Liu is again shown by USER_NAMC.
  ASSERT_EQ(proc.WorkerLogin("00002", "12345", false), 0);
  EXPECT_EQ(disp_name.Get(), "刘收银");
}

// ---- refusals and the operator already logged in ----

TEST_F(LoginTest, RefusalBeforeTheRecordLeavesTheOperatorLoggedIn) {
  // These are four refusals made while the manager is logged in: a wrong password, an unknown
  // number, an unknown card and an empty card. Each is looked at by the checks below.
  for (auto attempt : {std::vector<std::string>{"00002", "bad", "0"}, {"00099", "12345", "0"}, {"777", "", "1"},
                       {"", "", "1"}}) {
    SCOPED_TRACE(attempt[0]);
    // The manager logs in again each round, so each refusal starts from the same operator.
    ASSERT_EQ(proc.WorkerLogin("00001", "Abc12", false), 0);
    EXPECT_EQ(proc.WorkerLogin(attempt[0], attempt[1], attempt[2] == "1"), 1);
    EXPECT_EQ(oper.logged_in.load(), 1);
    EXPECT_EQ(oper.systemer.load(), 1);
    EXPECT_EQ(user_no.Get(), "0000100001");
    EXPECT_EQ(disp_name.Get(), "张经理");
    EXPECT_EQ(oper.agio_bamt.load(), 100000);
  }
}

TEST_F(LoginTest, LostCardLogsThePreviousOperatorOut) {
  ASSERT_EQ(proc.WorkerLogin("00001", "Abc12", false), 0);
  // Unlike the refusals above, a lost card clears the operator that was logged in before.
  EXPECT_EQ(proc.WorkerLogin("9000000004", "", true), 1);
  EXPECT_EQ(oper.logged_in.load(), 0);
  // Even a systemer 7 record holds nothing once it is lost.
  EXPECT_EQ(oper.systemer.load(), 0);
  for (const char* r : kYesNo) EXPECT_EQ(Right(r).load(), 0) << r;
  EXPECT_EQ(oper.undo_level.load(), 0);
  EXPECT_EQ(oper.agio_bamt.load(), 0);
  EXPECT_EQ(oper.work_level.load(), 1);
  // The refused operator's number and names stay.
  EXPECT_EQ(user_no.Get(), "0000100004");
  EXPECT_EQ(disp_name.Get(), "吴实习");
  // With nobody logged in, the status call returns 0 and writes no workroom.KUV.
  EXPECT_EQ(proc.SetWorkroomStatus(1), 0);
  EXPECT_FALSE(inst.Exists(run_path + "\\workroom.KUV"));
}

// lang_flag starts at 1 so the test can show that Logout resets it to 0.
TEST_F(LoginTest, LogoutClearsEverythingButCashMode) {
  lang_flag = 1;
  ASSERT_EQ(proc.WorkerLogin("00001", "Abc12", false), 0);
  ASSERT_EQ(oper.cash_mode.load(), 1);
  proc.Logout();
  EXPECT_EQ(oper.logged_in.load(), 0);
  EXPECT_EQ(oper.systemer.load(), 0);
  EXPECT_EQ(user_no.Get(), "");
  EXPECT_EQ(user_namc.Get(), "");
  EXPECT_EQ(user_name.Get(), "");
  EXPECT_EQ(disp_name.Get(), "");
  EXPECT_EQ(lang_flag.load(), 0);
  for (const char* r : kYesNo) EXPECT_EQ(Right(r).load(), 0) << r;
  EXPECT_EQ(oper.undo_level.load(), 0);
  EXPECT_EQ(oper.gift_level.load(), 0);
  EXPECT_EQ(oper.agio_level.load(), 0);
  EXPECT_EQ(oper.agio_bamt.load(), 0);
  // After Logout, work_level falls back to 1 rather than 0.
  EXPECT_EQ(oper.work_level.load(), 1);
  EXPECT_EQ(oper.cash_mode.load(), 1);
}

// ---- worker.KUV changed by the back office ----

TEST_F(LoginTest, WorkerLoginRereadsAChangedWorkerTable) {
  std::vector<Worker> changed = Workers();
  // changed[1] is Cashier Liu. Only the file gets the new password, and the loaded image keeps
  // 12345.
  changed[1].password = "99999";
  inst.WriteFile(work_path + "\\worker.KUV", WorkerTable(changed));

  EXPECT_EQ(proc.WorkerLogin("00002", "99999", false), 1);  // no change announced: the image stands
  // worker_changes counts announced changes to worker.KUV. Until it is nonzero, WorkerLogin uses
  // the image it already has.
  worker_changes = 2;
  // The staff log-in never reloads.
  EXPECT_EQ(proc.StaffLogin("00002", "S2", false), 0);
  // The staff log-in leaves the count as it was, so the next worker log-in still rereads.
  EXPECT_EQ(worker_changes.load(), 2);
  EXPECT_EQ(proc.WorkerLogin("00002", "99999", false), 0);
  // The reread takes the new password and sets the count back to 0, so the old password is now
  // refused.
  EXPECT_EQ(worker_changes.load(), 0);
  EXPECT_EQ(proc.WorkerLogin("00002", "12345", false), 1);
}

TEST_F(LoginTest, AWorkerTableThatCannotBeReadStaysAnnounced) {
  std::vector<Worker> changed = Workers();
  changed[1].password = "99999";
  // The change is announced before any worker.KUV exists in the work folder.
  worker_changes = 1;
  // the back office has not put the new table in place yet
  EXPECT_EQ(proc.WorkerLogin("00002", "12345", false), 0);
  // The reread failed, so the old image still serves the log-in and the count stays at 1 for the
  // next try.
  EXPECT_EQ(worker_changes.load(), 1);
  inst.WriteFile(work_path + "\\worker.KUV", WorkerTable(changed));
  EXPECT_EQ(proc.WorkerLogin("00002", "12345", false), 1);
  EXPECT_EQ(worker_changes.load(), 0);
  EXPECT_EQ(proc.WorkerLogin("00002", "99999", false), 0);
}

// ---- the demo staff ----

#ifdef KUV_HAVE_DEMO
std::string DemoTable(const std::string& csvName) {
  // The CSV becomes KUV bytes with a fixed date. On failure the test is marked failed and whatever
  // bytes exist are returned.
  std::string csv = ReadTextFile(SourceDir() + "/data/work/" + csvName);
  kuvtab::Table table;
  std::string error, bytes;
  if (!kuvtab::TableFromCsv(csv, &table, &error) || !kuvtab::EncodeKuv(table, kuvtab::Date{2024, 1, 1}, &bytes, &error))
    ADD_FAILURE() << error;
  return bytes;
}

TEST_F(LoginTest, DemoStaffRights) {
  images.worker.Replace(DemoTable("worker.csv"));
  images.staff.Replace(DemoTable("staff.csv"));
  struct Case {
    const char* who;
    std::string user, password;
    bool byCard;
    int result;
    int systemer, level, cash, cashed, room_open, food_down, finish, removebill, agio_level, agio_bamt;
  };
  // For refused cases, level 1 and all zeros are the logged-out defaults. Each case starts from
  // Logout.
  const std::vector<Case> cases = {
      // A system user holds systemer plus the field: 2 where the record grants it too.
      {"manager", "00001", "88888", false, 0, 1, 1, 2, 2, 2, 2, 2, 2, 9, 100000},
      {"manager by card", "9000000001", "", true, 0, 1, 1, 2, 2, 2, 2, 2, 2, 9, 100000},
      {"cashier", "00002", "12345", false, 0, 0, 2, 1, 1, 1, 0, 1, 0, 5, 5000},
      {"captain", "00003", "11111", false, 0, 0, 3, 0, 0, 1, 1, 0, 0, 5, 2000},
      {"waiter", "00004", "22222", false, 0, 0, 4, 0, 0, 1, 1, 0, 0, 0, 0},
      {"waiter by card", "9000000005", "", true, 0, 0, 4, 0, 0, 1, 1, 0, 0, 0, 0},
      {"waiter, wrong password", "00004", "33333", false, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"trainee, card lost", "9000000006", "", true, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"trainee, number lost", "00006", "44444", false, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  // Both tables are run against the same expectations, so worker and staff log-in must agree on
  // the demo data.
  for (bool staff : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.who) + (staff ? " (staff table)" : " (worker table)"));
      proc.Logout();
      int r = staff ? proc.StaffLogin(c.user, c.password, c.byCard) : proc.WorkerLogin(c.user, c.password, c.byCard);
      EXPECT_EQ(r, c.result);
      EXPECT_EQ(oper.logged_in.load(), c.result == 0 ? 1 : 0);
      EXPECT_EQ(oper.systemer.load(), c.systemer);
      EXPECT_EQ(oper.work_level.load(), c.level);
      EXPECT_EQ(oper.cash.load(), c.cash);
      EXPECT_EQ(oper.cashed.load(), c.cashed);
      EXPECT_EQ(oper.room_open.load(), c.room_open);
      EXPECT_EQ(oper.food_down.load(), c.food_down);
      EXPECT_EQ(oper.finish.load(), c.finish);
      EXPECT_EQ(oper.removebill.load(), c.removebill);
      EXPECT_EQ(oper.agio_level.load(), c.agio_level);
      EXPECT_EQ(oper.agio_bamt.load(), c.agio_bamt);
    }
  }
}
#endif

// ---- the station's line in workroom.KUV ----

std::vector<DbfField> WorkroomFields() {
  return {{"WORK_NO", 'C', 4}, {"USER_NO", 'C', 10}, {"USER_NAME", 'C', 20}, {"STATUS", 'N', 1}, {"NO", 'N', 2}};
}

struct WorkroomLine {
  std::string work_no, user_no, user_name;
  int status, no;
};

// This reads the file from disk through CDbf rather than an image, so it sees exactly what
// SetWorkroomStatus wrote. A file that fails to open yields no lines.
std::vector<WorkroomLine> ReadWorkroom(const std::string& path) {
  std::vector<WorkroomLine> lines;
  CDbf t;
  if (t.Open(path) != 0) {
    ADD_FAILURE() << "workroom.KUV does not open";
    return lines;
  }
  for (t.GoTop(); !t.IsEof(); t.Skip(1))
    lines.push_back({t.GetString("work_no"), t.GetString("user_no"), t.GetString("user_name"),
                     t.GetInt("status"), t.GetInt("no")});
  return lines;
}

TEST_F(LoginTest, WorkroomStatusNeedsAnOperator) {
  const std::string path = run_path + "\\workroom.KUV";
  // Nobody logged in: nothing opened, nothing written, even with no file at all.
  LastErrorCode() = 77;
  EXPECT_EQ(proc.SetWorkroomStatus(1), 0);
  EXPECT_EQ(LastErrorCode(), 77);
  EXPECT_FALSE(inst.Exists(path));

  ASSERT_EQ(proc.WorkerLogin("00002", "12345", false), 0);
  // With an operator logged in, a missing run folder gives causeBadPath. A folder without the file
  // gives causeFileNotFound, and the file is still not created.
  EXPECT_EQ(proc.SetWorkroomStatus(1), causeBadPath);  // no run folder
  EXPECT_EQ(LastErrorCode(), causeBadPath);
  std::filesystem::create_directories(inst.Local(run_path));
  EXPECT_EQ(proc.SetWorkroomStatus(1), causeFileNotFound);
  EXPECT_EQ(LastErrorCode(), causeFileNotFound);
  EXPECT_FALSE(inst.Exists(path));
}

// The file starts with lines for stations 0002 and 0001. Station 0001's line is overwritten in
// place: its user, name and status are replaced while NO 4 stays. Station 0003 has no line, so one
// is added with NO 0 and then overwritten on the next step.
TEST_F(LoginTest, WorkroomStatusCreatesAndOverwritesThisStationsLine) {
  const std::string path = run_path + "\\workroom.KUV";
  DbfImage t(WorkroomFields());
  t.Add({"0002", "0000100004", "Waiter Sun", "7", "3"});
  t.Add({"0001", "0000100005", "Waiter Zhou", "9", "4"});
  inst.WriteFile(path, t.Bytes());

  struct Step {
    std::string station, user, password;
    int status;
    std::vector<WorkroomLine> after;
  };
  const std::vector<Step> steps = {
      {"0001", "00002", "12345", 1,
       {{"0002", "0000100004", "Waiter Sun", 7, 3}, {"0001", "0000100002", "Cashier Liu", 1, 4}}},
      {"0003", "00001", "Abc12", 9,
       {{"0002", "0000100004", "Waiter Sun", 7, 3}, {"0001", "0000100002", "Cashier Liu", 1, 4},
        {"0003", "0000100001", "Mgr Zhang", 9, 0}}},
      {"0003", "00002", "12345", 7,
       {{"0002", "0000100004", "Waiter Sun", 7, 3}, {"0001", "0000100002", "Cashier Liu", 1, 4},
        {"0003", "0000100002", "Cashier Liu", 7, 0}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.station + " " + std::to_string(s.status));
    station_no = s.station;
    ASSERT_EQ(proc.WorkerLogin(s.user, s.password, false), 0);
    // 5 is a sentinel that the successful open must clear to 0.
    LastErrorCode() = 5;
    EXPECT_EQ(proc.SetWorkroomStatus(s.status), 0);
    EXPECT_EQ(LastErrorCode(), 0);  // the successful open is recorded
    std::vector<WorkroomLine> lines = ReadWorkroom(path);
    ASSERT_EQ(lines.size(), s.after.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].work_no, s.after[i].work_no);
      EXPECT_EQ(lines[i].user_no, s.after[i].user_no);
      EXPECT_EQ(lines[i].user_name, s.after[i].user_name);
      EXPECT_EQ(lines[i].status, s.after[i].status);
      EXPECT_EQ(lines[i].no, s.after[i].no);
    }
  }
}

TEST_F(LoginTest, TwoStationsLogInAndWriteTheirStatusAtOnce) {
  const std::string path = run_path + "\\workroom.KUV";
  // The file starts with the layout but no records, so each station must add its own line.
  inst.WriteFile(path, DbfImage(WorkroomFields()).Bytes());
  constexpr int kRounds = 40;

  // Each child is a station: it logs in (by number, then by card) and writes its status
  // over and over while the other does the same.
  ProcessSignal go;
  // This returns a closure for ChildProcess to run. The strings are captured by value, and the
  // nonzero return codes name the step that failed, with 100 + c carrying the status call's error
  // code.
  auto station = [&](const std::string& number, const std::string& user, const std::string& password,
                     const std::string& card) {
    return [&, number, user, password, card]() -> int {
      station_no = number;
      CProc p;
      // Both children wait here, so their rounds overlap instead of running one after the other.
      if (!go.Wait()) return 10;
      for (int i = 0; i < kRounds; ++i) {
        if (p.WorkerLogin(user, password, false) != 0) return 11;
        if (int c = p.SetWorkroomStatus(1); c != 0) return 100 + c;
        if (p.WorkerLogin(card, "", true) != 0) return 13;
        if (p.SetWorkroomStatus(i % 2 ? 7 : 9) != 0) return 14;
      }
      return 0;
    };
  };
  ChildProcess a(station("0001", "00002", "12345", "9000000002"));
  ChildProcess b(station("0002", "00001", "Abc12", "9000000001"));
  // One Send for each waiting child.
  go.Send();
  go.Send();
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);

  std::vector<WorkroomLine> lines = ReadWorkroom(path);
  // Exactly two lines means no race added a duplicate line for a station or lost one.
  ASSERT_EQ(lines.size(), 2u);
  for (const WorkroomLine& l : lines) {
    SCOPED_TRACE(l.work_no);
    EXPECT_TRUE(l.work_no == "0001" || l.work_no == "0002");
    EXPECT_EQ(l.user_no, l.work_no == "0001" ? "0000100002" : "0000100001");
    EXPECT_EQ(l.user_name, l.work_no == "0001" ? "Cashier Liu" : "Mgr Zhang");
    EXPECT_EQ(l.status, 7);  // the last round is odd
  }
  EXPECT_NE(lines[0].work_no, lines[1].work_no);
}

// ---- unit names ----

std::string UnitsTable() {
  // There are two units: 0007 has mode 1 and 0001 has mode 0.
  DbfImage t({{"UNITS", 'C', 4}, {"UNITS_NAMC", 'C', 8}, {"UNITS_NAME", 'C', 8}, {"UNITS_MODE", 'N', 1}});
  t.Add({"0001", "份", "portion", "0"});
  t.Add({"0007", "位", "guest", "1"});
  return t.Bytes();
}

TEST_F(LoginTest, UnitNamesAndModes) {
  images.units.Replace(UnitsTable());
  struct Case {
    std::string units;
    int lang;
    std::string name;
    int mode;
  };
  // Trailing blanks on the code are ignored. An unknown, empty or blank code gives an empty name
  // and sets units_mode to 0, and never leaves the earlier 5 in place.
  const std::vector<Case> cases = {
      {"0007", 0, "位", 1},   {"0007", 1, "guest", 1}, {"0001", 0, "份", 0},  {"0007  ", 0, "位", 1},
      {"0009", 0, "", 0},     {"", 0, "", 0},          {"    ", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.units + "]");
    units_mode = 5;  // from an earlier lookup
    lang_flag = c.lang;
    // lang_flag picks UNITS_NAMC at 0 and UNITS_NAME at 1.
    EXPECT_EQ(proc.GetUnitName(c.units), c.name);
    EXPECT_EQ(units_mode.load(), c.mode);
  }

  // A reload with another layout (a shop change) is read again by the same object.
  DbfImage other({{"MEMO", 'C', 3}, {"UNITS", 'C', 4}, {"UNITS_MODE", 'N', 1}, {"UNITS_NAMC", 'C', 8}});
  other.Add({"x", "0007", "0", "人"});
  images.units.Replace(other.Bytes());
  lang_flag = 0;
  EXPECT_EQ(proc.GetUnitName("0007"), "人");
  EXPECT_EQ(units_mode.load(), 0);
}

}  // namespace
