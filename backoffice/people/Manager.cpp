/*
 * Runs the back-office user screen: page 41 lists the users of manager.kuv, and page 42 shows one
 * user with the rights it holds. The views and editors work through the descriptor that Table()
 * builds and hand the work to the staff helpers. The current user is held in the first view
 * selection and, on the detail page, the chosen right row in the second. Command maps keys to
 * paging, walking, finding, adding and the editors, and checks the write right only for the
 * writing keys. A user may change only their own password.
 */
#include "backoffice/people/Manager.h"

#include "backoffice/people/Staff.h"
#include "backoffice/people/WorkerRights.h"
#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// Right labels are padded to 18 columns, so the yes/no answers line up.
constexpr size_t kUserLabel = 18;
// Card numbers are cut to 11 characters in the list.
constexpr size_t kCardColumn = 11;
enum : UINT { kPageUp = 33, kPageDown = 34, kInsert = 45, kDelete = 46, kPublish = 47, kFind = 111 };

}  // namespace

CManager::CManager() : CMaintScreen(ScreenRowOf(ScreenId::kManager)) {}

EditTable CManager::Table() { return staff::PeopleTable(proc.manager, state().images.manager, "manager.kuv"); }

void CManager::ShowView(int page, bool) {
  if (page == 41) ShowUserList();
  else if (page == 42) ShowUserRights();
}

// ---------------- views ----------------

void CManager::ShowUserList() {
  staff::SetTitle(proc, " 员工编号  姓名       IC卡号     备注");
  CMemDbf& m = proc.manager;
  if (!m.IsAttached()) m.Attach(&state().images.manager);
  staff::FillPage(proc, proc.view.paging[0], m.GetCount(), [&](int record, size_t slot) {
    m.Go(record);
    // When no user is chosen, the first user drawn becomes the current one.
    if (proc.view.selection[0].empty()) proc.view.selection[0] = m.GetString("user_no", false);
    const bool lost = m.GetInt("lossed") != 0;
    proc.slots[slot].caption = m.GetString("user_no", false) + " " + m.GetString("user_namc", false) +
                               m.GetString("user_icno", false).substr(0, kCardColumn) +
                               (lost ? "已挂失" : std::string(6, ' '));
    if (lost) proc.slots[slot].show = staff::kLostSkin;
    proc.slot_texts[slot].line_key = m.GetString("user_no", false);
  });
}

void CManager::ShowUserRights() {
  staff::SetTitle(proc, "后台员工权限资料");
  CMemDbf& m = proc.manager;
  if (!m.IsAttached()) m.Attach(&state().images.manager);
  const std::string current = proc.view.selection[0];
  // The cursor is moved when it is past the end, before the first record, or on another user. An
  // unknown user leaves it past the last record rather than on someone else's row.
  if (m.IsEof() || m.GetRecNo() < 1 || m.GetString("user_no", false) != current) {
    m.GoTop();
    if (m.Locate("user_no", '=', current) != 0) m.Go(m.GetCount() + 1);
  }
  staff::FillDetail(proc, [&](const std::string& code, size_t slot) {
    std::string& caption = proc.slots[slot].caption;
    // The selected number is shown, not the record's, so it appears even when the user was not
    // found.
    if (code == "USNO") caption = "用 户 编 号 :  " + current;
    else if (code == "UNMC") caption = "姓   名   1 :  " + m.GetString("user_namc", false);
    else if (code == "UNME") caption = "姓   名   2 :  " + m.GetString("user_name", false);
    else if (code == "ICNO") caption = "I C  卡  号 :  " + m.GetString("user_icno", false);
    else if (code == "UNST") {
      const bool lost = m.GetInt("lossed") != 0;
      caption = std::string("状      态  :  ") + (lost ? "已挂失" : "可使用");
      if (lost) proc.slots[slot].show = staff::kLostSkin;
    } else if (const RightRow* r = FindRight(kUserRights, code)) {
      const bool granted = m.GetInt(r->field) != 0;
      caption = staff::RowLabel(r->label, kUserLabel) + (granted ? "有" : "无");
      if (granted) proc.slots[slot].show = staff::kGrantedSkin;
    }
  });
}

// ---------------- keys ----------------

bool CManager::OwnRecord(const std::string& number) const {
  // Both numbers are trimmed before comparing; an empty own number never matches, so a user
  // without a number can change no password.
  const std::string own = fieldtext::Trim(state().oper.user_no);
  return !own.empty() && fieldtext::Trim(number) == own;
}

CMaintScreen::Redraw CManager::Command(UINT key) {
  const bool detail = page() == 42;
  const std::string current = proc.view.selection[0];
  // A redraw of the page: the list with the current user, the detail with the row.
  const Redraw redraw = detail ? Redraw::kMarking : Redraw::kList;
  CMemDbf& m = proc.manager;
  switch (key) {
    case kPageUp:
      // The list turns a page. The detail page walks and wraps round: on record 1 of 4, PageUp
      // goes to 4.
      if (!detail) CProc::PageBack(proc.view.paging[0], true);
      else WalkTo(m.GetRecNo() - 1 < 1 ? m.GetCount() : m.GetRecNo() - 1);
      return redraw;
    case kPageDown:
      if (!detail) CProc::PageOn(proc.view.paging[0], true);
      else WalkTo(m.GetRecNo() + 1 > m.GetCount() ? 1 : m.GetRecNo() + 1);
      return redraw;
    case kPublish: proc.MarkTableRenewed(state().folders.work + "\\manager.kuv"); return Redraw::kNone;
    case kFind: Find(); return redraw;
    case kInsert:
      // Each page uses its own prompt for the new number; Add turns to the detail page when the
      // user was added.
      if (MayWrite()) Add(detail ? "后台员工编号" : "后台用户编号");
      return Redraw::kNone;
    case 'N':
      // N is the list's key only.
      if (detail) return Redraw::kNotListed;
      if (!OwnRecord(current)) return Redraw::kNone;
      ChangePassword(current);
      return redraw;
    // M redraws on the detail page or for a user with the write right; on the list without the
    // right it does nothing.
    case 'M': return MayWrite() || detail ? redraw : Redraw::kNone;
  }
  // Name 1 is B on the list and C on the detail page; the other letters of the detail
  // page only redraw.
  const UINT name1 = detail ? 'C' : 'B';
  // For example, on the list B edits name 1, while on the detail page C edits it and B only
  // redraws. K toggles a right and writes only on the detail page.
  const bool writing = key == kDelete || key == 'A' || key == name1 || key == 'D' || key == 'E' || (detail && key == 'K');
  if (!writing) {
    const bool idle = detail && (key == 'B' || (key >= 'F' && key <= 'J') || key == 'L');
    return idle ? redraw : Redraw::kNotListed;
  }
  if (!MayWrite()) return Redraw::kNone;
  if (key == kDelete) ToggleCardLoss(current);
  else if (key == 'A') RenumberUser(current, "");
  else if (key == name1) EditUserName1(current, "请输入用户姓名1");
  else if (key == 'D') EditUserName2(current, "请输入用户姓名2");
  else if (key == 'E') EditUserCardNo(current, "");
  else ToggleRight(current);
  return redraw;
}

void CManager::Add(const std::string& prompt) {
  EditTable t = Table();
  if (staff::AddFromPrompt(proc, t, prompt, [this](const std::string& n) { return AddUser(n); })) TurnTo(42);
}

void CManager::Find() {
  EditTable t = Table();
  staff::FindNumber(proc, t, "后台用户编号", "用户编号");
}

void CManager::WalkTo(int record) {
  EditTable t = Table();
  staff::WalkTo(proc, t, record);
}

// ---------------- editors ----------------

int CManager::AddUser(const std::string& number) {
  EditTable t = Table();
  // A new user starts with kNewPassword as the password.
  return staff::AddPerson(proc, t, number, staff::kUserNumbers, {{"password", kNewPassword}});
}

void CManager::RenumberUser(const std::string& oldNumber, const std::string& newNumber) {
  EditTable t = Table();
  // The selection is passed in so that a renumbering can change the current user as well.
  staff::RenumberPerson(proc, t, oldNumber, newNumber, staff::kUserNumbers, &proc.view.selection[0]);
}

void CManager::EditUserName1(const std::string& number, const std::string& prompt) {
  EditTable t = Table();
  staff::EditText(proc, t, number, prompt.empty() ? "请输入用户姓名1" : prompt, "user_namc", true);
}

void CManager::EditUserName2(const std::string& number, const std::string& prompt) {
  EditTable t = Table();
  staff::EditText(proc, t, number, prompt.empty() ? "请输入用户姓名2" : prompt, "user_name");
}

void CManager::EditUserCardNo(const std::string& number, const std::string& value) {
  EditTable t = Table();
  staff::EditCardNo(proc, t, number, value);
}

void CManager::ToggleCardLoss(const std::string& number) {
  EditTable t = Table();
  staff::ToggleCardLoss(proc, t, number);
}

void CManager::ToggleRight(const std::string& number) {
  // The right is taken from the detail row in the second selection; a row that names no right does
  // nothing.
  const RightRow* right = FindRight(kUserRights, fieldtext::Trim(proc.view.selection[1]));
  if (right == nullptr) return;
  EditTable t = Table();
  staff::ToggleRight(proc, t, number, right->field, right->label);
}

void CManager::ChangePassword(const std::string& number) {
  // Checked again here, so a call that does not come through Command is also limited to the user's
  // own record.
  if (!OwnRecord(number)) return;
  EditTable t = Table();
  staff::ChangePassword(proc, t, number);
}

}  // namespace bex
