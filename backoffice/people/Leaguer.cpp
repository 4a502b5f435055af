/*
 * Handles the keys of the member screen's list and detail pages. The current member is kept in the
 * first view selection and the list's page in the first paging. Command handles the page keys
 * itself: they turn pages on the list and walk records, wrapping round, on the detail page. Other
 * keys go to SharedCommand, which checks the write right for Insert, Delete and the letters A–M
 * before calling an editor. Find and Insert make the found or added member current and move the
 * list's page to it.
 */
#include "backoffice/people/Leaguer.h"

#include "backoffice/shell/State.h"
#include "storage/FieldText.h"

namespace bex {

namespace {

// PgUp through Home are the contiguous codes 33–36, so the range checks in Command cover all four
// page keys at once.
constexpr UINT kPgUp = 33, kPgDn = 34, kEnd = 35, kHome = 36, kInsert = 45, kDelete = 46, kPublish = 47,
               kFind = 111;

}  // namespace

CLeaguer::CLeaguer(CWnd* parent) : CMaintScreen(ScreenRowOf(ScreenId::kLeaguer), parent) {}

BOOL CLeaguer::OnInitDialog() {
  CMaintScreen::OnInitDialog();
  // The first view chose the page's first member; the opening chooses none again, and
  // the last selection matches no line, so nothing is highlighted.
  ListPaging& paging = proc.view.paging[0];
  paging.page = 0;
  // A last page of 0 marks the page count as not yet done; Command counts it on the first page
  // key.
  paging.last = 0;
  for (int i = 0; i < 3; ++i) proc.view.selection[static_cast<size_t>(i)].clear();
  proc.view.last_selection.assign(1, '*');
  return TRUE;
}

void CLeaguer::ShowView(int shown, bool) {
  if (shown == kListPage) proc.ShowMemberList();
  else if (shown == kDetailPage) proc.ShowMemberDetail();
}

void CLeaguer::MakeCurrent(int record) {
  CMemDbf& members = proc.leaguer;
  members.Go(record);
  current_member() = members.GetString("leag_no", false);
  ListPaging& paging = proc.view.paging[0];
  // Moving the list's page to the one holding the record makes a return to the list show this
  // member.
  paging.page = CProc::PageOf(record, paging.lines);
}

CMaintScreen::Redraw CLeaguer::SharedCommand(UINT key, Redraw redraw) {
  // Find and Publish are left out, so they work without the write right; every letter A–M is a
  // writing editor.
  const bool writes = key == kInsert || key == kDelete || (key >= 'A' && key <= 'M');
  if (writes && !MayWrite()) return Redraw::kNone;
  std::string& member = current_member();
  switch (key) {
    case kInsert: {
      std::string number;
      proc.InputUserNo(number, "会员用户编号");
      // A number shorter than 10 characters, or an AddMember result other than 0, leaves the
      // current member as it was and only redraws.
      if (number.size() < 10 || proc.AddMember(number) != 0) return redraw;
      member = number;
      ListPaging& paging = proc.view.paging[0];
      paging.page = CProc::PageOf(proc.leaguer.GetRecNo(), paging.lines);
      paging.last = paging.page;
      TurnTo(kDetailPage);
      return Redraw::kNone;
    }
    case kDelete: ToggleCardLoss(member); break;
    case kPublish: proc.MarkTableRenewed(state().folders.work + "\\leaguer.kuv"); return Redraw::kNone;
    case 'A': proc.RenumberMember(member, ""); break;
    case 'B': proc.EditMemberType(member); break;
    case 'C': EditMemberName1(member, "请输入会员用户姓名1"); break;
    case 'D': EditMemberName2(member, "请输入会员用户姓名2"); break;
    case 'E': EditMemberCardNo(member, ""); break;
    case 'F': proc.EditMemberPhone(member, ""); break;
    case 'G': proc.EditMemberOpenDate(member, ""); break;
    case 'H': proc.EditMemberVoidDate(member, ""); break;
    case 'I': proc.EditMemberRemark(member, ""); break;
    case 'J': proc.EditMemberCardState(member); break;
    case 'K': proc.EditMemberBalance(member, 0); break;
    case 'L': proc.EditMemberTotal(member, 0); break;
    case 'M': proc.EditMemberCreditLimit(member, 0); break;
    case kFind: {
      std::string number;
      proc.InputUserNo(number, "会员用户编号");
      if (number.size() < 10) return Redraw::kNone;
      CMemDbf& members = proc.leaguer;
      if (!members.IsAttached()) members.Attach(&state().images.leaguer);
      members.GoTop();
      // The empty table is checked first, so Locate only runs on records; a Locate result of 0
      // means found.
      if (members.GetCount() == 0 || members.Locate("leag_no", '=', number) != 0) {
        proc.ShowMessage("会员编号" + number + "不存在");
        return Redraw::kNone;
      }
      MakeCurrent(members.GetRecNo());
      break;
    }
    default: return Redraw::kNotListed;
  }
  return redraw;
}

CMaintScreen::Redraw CLeaguer::Command(UINT key) {
  ListPaging& paging = proc.view.paging[0];
  if (page() == kListPage) {
    if (key >= kPgUp && key <= kHome && paging.last == 0) {
      // The opening left the last page uncounted: counted now, so the first page key
      // after opening already reaches the other end.
      if (!proc.leaguer.IsAttached()) proc.leaguer.Attach(&state().images.leaguer);
      proc.CountPages(paging, proc.leaguer.GetCount(), false);
    }
    switch (key) {
      case kPgUp: CProc::PageBack(paging, true); return Redraw::kList;
      case kPgDn: CProc::PageOn(paging, true); return Redraw::kList;
      case kEnd: paging.page = paging.last; return Redraw::kList;
      case kHome: paging.page = 0; return Redraw::kList;
      default: return SharedCommand(key, Redraw::kList);
    }
  }
  if (page() != kDetailPage) return Redraw::kNotListed;
  if (key >= kPgUp && key <= kHome) {
    CMemDbf& members = proc.leaguer;
    if (!members.IsAttached()) members.Attach(&state().images.leaguer);
    const int count = members.GetCount();
    // With no members there is nothing to walk to; only the marking is redrawn.
    if (count == 0) return Redraw::kMarking;
    int record = members.GetRecNo();
    // The walk wraps round. With 5 members, PgUp on record 1 gives 5 and PgDn on record 5 gives 1;
    // Home gives 1 and End gives 5.
    if (key == kPgUp) record = record - 1 < 1 ? count : record - 1;
    else if (key == kPgDn) record = record + 1 > count ? 1 : record + 1;
    else record = key == kEnd ? count : 1;
    MakeCurrent(record);
    return Redraw::kMarking;
  }
  // Keys 11–16 are the detail page's own editors; 16 falls to the default branch and edits the
  // address.
  if (key >= 11 && key <= 16) {
    if (!MayWrite()) return Redraw::kNone;
    // A copy is passed, so each editor gets the number as it was when the key came.
    const std::string member = current_member();
    switch (key) {
      case 11: EditMemberBirthday(member); break;
      case 12: ToggleMemberGender(member); break;
      case 13: EditMemberWorkUnit(member); break;
      case 14: EditMemberOffice(member); break;
      case 15: EditMemberPostalCode(member); break;
      default: EditMemberAddress(member); break;
    }
    return Redraw::kMarking;
  }
  return SharedCommand(key, Redraw::kMarking);
}

}  // namespace bex
