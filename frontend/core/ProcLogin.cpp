// Operator log-in by number and password or by card, the rights it grants, log-out,
// the station's line in workroom.KUV, and the unit lookup.
#include <string>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "frontend/core/Session.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"

OperatorState oper;
SharedText user_namc;
std::atomic<int> lang_flag{0};
std::atomic<int> escatime{60};
std::atomic<int> round_amt{100};
std::atomic<int> round_add{50};
std::atomic<int> worker_changes{0};
std::atomic<int> units_mode{0};
std::atomic<int> period_no{0};
SharedText disp_period;

namespace {

// The yes/no rights, each read from the worker.KUV field of its name.
struct RightField {
  const char* field;
  std::atomic<int> OperatorState::*right;
};
const RightField kYesNoRights[] = {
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
    {"repoll", &OperatorState::repoll},
};
const RightField kLevels[] = {
    {"undo_level", &OperatorState::undo_level},
    {"gift_level", &OperatorState::gift_level},
    {"agio_level", &OperatorState::agio_level},
};

constexpr int kSystemUser = 7;
constexpr size_t kPasswordWidth = 20;

// Every right at value, work_level at level, no discount amount.
void SetAllRights(int value, int level) {
  for (const RightField& r : kYesNoRights) (oper.*r.right) = value;
  for (const RightField& r : kLevels) (oper.*r.right) = value;
  oper.work_level = level;
  oper.agio_bamt = 0;
}

// Both padded or cut to 20 characters, letters compared in either case.
bool PasswordsMatch(const std::string& typed, const std::string& stored) {
  std::string a = typed + std::string(kPasswordWidth, ' ');
  std::string b = stored + std::string(kPasswordWidth, ' ');
  return fieldtext::EqualsNoCase(std::string_view(a).substr(0, kPasswordWidth),
                                 std::string_view(b).substr(0, kPasswordWidth));
}

bool IsBlank(const std::string& text) { return fieldtext::Trim(text).empty(); }

// The engine cuts a searched text to the field's width, so a longer number would find the
// record holding its first part; only the whole number counts.
bool WholeMatch(CMemDbf& cursor, const std::string& field, const std::string& value) {
  return fieldtext::EqualsNoCase(cursor.GetString(field), fieldtext::Trim(value));
}

// The log-in shared by both routines; staff selects staff.KUV as the identity table.
int Login(bool staff, const std::string& user, const std::string& password, bool byCard) {
  if (!staff) {
    // A re-read that fails (the back office still writing) leaves the changes pending.
    const int changes = worker_changes.exchange(0);
    if (changes != 0 && CProc::LoadFileImage(&images.worker, work_path + "\\worker.KUV", 1) != 0)
      worker_changes.fetch_add(changes);
  }

  CMemDbf identity;
  identity.Attach(staff ? &images.staff : &images.worker);
  identity.GoTop();
  if (byCard) {
    // A blank card number would find the first record without a card.
    if (IsBlank(user)) return 1;
    identity.Locate("user_icno", '=', user);
    if (!identity.IsEof() && !WholeMatch(identity, "user_icno", user)) return 1;
  } else {
    // A blank number would find a record without a number.
    const std::string number = shop_grp.Get() + user;
    if (IsBlank(number)) return 1;
    if (identity.Locate("user_no", '=', number) != 0) return 1;
    if (!WholeMatch(identity, "user_no", number)) return 1;
    if (!PasswordsMatch(password, identity.GetString("password", false))) return 1;
  }
  if (identity.IsEof()) return 1;

  // From here the attempt counts, even when it is refused for a lost card.
  oper.logged_in = 0;
  const std::string number = identity.GetString("user_no", false);
  user_no = number;
  user_namc = identity.GetString("user_namc");
  user_name = identity.GetString("user_name");
  if (identity.GetInt("lang_no") == 2) lang_flag = 0;
  disp_name = lang_flag.load() ? user_name.Get() : user_namc.Get();

  const int lossed = identity.GetInt("lossed");
  const int systemer = (identity.GetInt("systemer") == kSystemUser && lossed == 0) ? 1 : 0;
  oper.systemer = systemer;
  SetAllRights(systemer, 1);
  if (lossed != 0) return 1;

  CMemDbf workers;
  CMemDbf* rights = nullptr;
  if (!staff) {
    rights = &identity;
  } else if (identity.GetInt("worker") != 0) {
    workers.Attach(&images.worker);
    workers.GoTop();
    if (workers.Locate("user_no", '=', number) == 0) rights = &workers;
  }
  if (rights != nullptr) {
    oper.work_level = rights->GetInt("work_level");
    for (const RightField& r : kYesNoRights) (oper.*r.right) = systemer + rights->GetInt(r.field);
    for (const RightField& r : kLevels) (oper.*r.right) = rights->GetInt(r.field);
    oper.agio_bamt = rights->GetInt("agio_bamt");
  }

  oper.cash_mode = oper.cash.load() != 0 ? 1 : 0;
  oper.logged_in = 1;
  return 0;
}

}  // namespace

int CProc::StaffLogin(const std::string& user, const std::string& password, bool byCard) {
  return Login(true, user, password, byCard);
}

int CProc::WorkerLogin(const std::string& user, const std::string& password, bool byCard) {
  return Login(false, user, password, byCard);
}

int CProc::OperatorLogin(const std::string& user, const std::string& password, bool byCard) {
  return Login(feature.oldsys.load() != 0, user, password, byCard);
}

void CProc::Logout() {
  oper.logged_in = 0;
  oper.systemer = 0;
  user_no = "";
  user_namc = "";
  user_name = "";
  disp_name = "";
  lang_flag = 0;
  SetAllRights(0, 1);
}

int CProc::SetWorkroomStatus(int status) {
  if (!oper.logged_in.load()) return 0;
  CDbf table;
  const int opened = table.Open(run_path + "\\workroom.KUV");
  LastErrorCode() = opened;
  if (opened != 0) return opened;
  const std::string station = station_no.Get();
  bool written = true;
  try {
    if (table.LocateFirst("work_no", '=', station) != 0) {
      // A new station's line goes in whole, in one write: a station killed meanwhile
      // leaves no blank line behind.
      std::string line = table.BlankRecord();
      table.FillString(&line, "work_no", station);
      table.FillString(&line, "user_no", user_no.Get());
      table.FillString(&line, "user_name", user_name.Get());
      table.FillInt(&line, "status", status);
      table.AppendRecords(line, 1);
    } else {
      written = table.SetString("user_no", user_no.Get()) && table.SetString("user_name", user_name.Get()) &&
                table.SetInt("status", status);
    }
  } catch (const CFileException& e) {
    // The append could not take the header lock or grow the file.
    table.Close();
    const int cause = e.m_cause != causeNone ? e.m_cause : causeGeneric;
    LastErrorCode() = cause;
    return cause;
  }
  if (!written) {
    const int cause = FailureCause();
    table.Close();
    LastErrorCode() = cause;
    return cause;
  }
  table.Close();
  return 0;
}

std::string CProc::GetUnitName(const std::string& units) {
  if (IsBlank(units)) {
    units_mode = 0;
    return "";
  }
  CMemDbf& cursor = mem[kUnits];
  // Stays attached; a reload (a shop change) may bring another layout, so read it again.
  if (!cursor.IsAttached() || units_generation != images.units.Generation()) {
    cursor.Attach(&images.units);
    units_generation = images.units.Generation();
  }
  cursor.GoTop();
  if (cursor.Locate("units", '=', units) != 0) {
    units_mode = 0;
    return "";
  }
  units_mode = cursor.GetInt("units_mode");
  return cursor.GetString(lang_flag.load() ? "units_name" : "units_namc");
}
