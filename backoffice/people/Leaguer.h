#pragma once
// The member screen: page 21 lists the members of leaguer.kuv, page 22 shows one member
// in detail. Members are never deleted: Delete toggles the loss of the card. Every
// writing command needs leag_repl; publishing (47) needs no right.
#include <optional>
#include <string>

#include "backoffice/shell/MaintScreen.h"

namespace bex {

class CLeaguer : public CMaintScreen {
 public:
  static constexpr int kListPage = 21, kDetailPage = 22;

  explicit CLeaguer(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  // The editors of the screen itself (the others are the CProc's).
  void EditMemberName1(std::string number, std::string prompt);
  void EditMemberName2(std::string number, std::string prompt);
  void EditMemberCardNo(std::string number, std::string value);
  void ToggleCardLoss(std::string number);
  void EditMemberBirthday(std::string number);
  void ToggleMemberGender(std::string number);
  void EditMemberWorkUnit(std::string number);
  void EditMemberOffice(std::string number);
  void EditMemberAddress(std::string number);
  void EditMemberPostalCode(std::string number);
  // Up to 8 digits ("邮政编码" for an empty prompt), possibly none; nothing when cancelled.
  static std::optional<std::string> InputPostalCode(const std::string& prompt);

  // The chosen member (the first page selection, leag_no as stored).
  std::string& current_member() { return proc.view.selection[0]; }

 protected:
  Redraw Command(UINT key) override;
  void ShowView(int page, bool afresh) override;

 private:
  // The commands both pages share; what a page redraws after them.
  Redraw SharedCommand(UINT key, Redraw redraw);
  // Find and walk: the member becomes the current one and its page the current page.
  void MakeCurrent(int record);
  // A text field of a detail editor, through a member cursor of the call's own.
  void EditDetailText(const std::string& number, const char* field, const char* prompt);
};

}  // namespace bex
