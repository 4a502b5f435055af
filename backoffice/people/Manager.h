#pragma once
// The back-office user screen: manager.kuv, which the back-office login reads. Page 41
// lists the users, page 42 shows one user's seventeen rights. A right changed here holds
// from that user's next login.
#include <string>

#include "backoffice/shell/MaintScreen.h"

namespace bex {

class CManager : public CMaintScreen {
 public:
  CManager();

  void ShowUserList();
  void ShowUserRights();
  // 0 added (with the password "47193"), 1 not added.
  int AddUser(const std::string& number);
  void RenumberUser(const std::string& oldNumber, const std::string& newNumber);
  void EditUserName1(const std::string& number, const std::string& prompt);
  void EditUserName2(const std::string& number, const std::string& prompt);
  void EditUserCardNo(const std::string& number, const std::string& value);
  void ToggleCardLoss(const std::string& number);
  // On the current row code: one of the seventeen rights, else nothing.
  void ToggleRight(const std::string& number);
  // Only the logged-in user's own record, whoever holds what right.
  void ChangePassword(const std::string& number);

  static constexpr const char* kNewPassword = "47193";

 protected:
  Redraw Command(UINT key) override;
  void ShowView(int page, bool afresh) override;

 private:
  EditTable Table();
  void Add(const std::string& prompt);
  void Find();
  void WalkTo(int record);
  bool OwnRecord(const std::string& number) const;
};

}  // namespace bex
