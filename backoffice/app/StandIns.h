#pragma once
// The screens the main menu opens whose maintenance is not part of this installation
// yet: each runs modally on its own page, shows the title and the notice that it is
// not there, and returns on Esc.
#include <string>

#include "backoffice/shell/Proc.h"
#include "common/screen/BitmapDialog.h"

namespace bex {

class CStandInScreen : public CBitmapDialog {
 public:
  // templateId: the screen's dialog template; page: the menu level while it runs (0
  // leaves the main menu's level alone).
  CStandInScreen(UINT templateId, int page, std::string nameFirst, std::string nameSecond);
  ~CStandInScreen() override;

  BOOL OnInitDialog() override;
  void OnPaint() override;
  void OnOK() override {}
  void OnCancel() override { EndDialog(IDCANCEL); }

  CProc proc;

 private:
  int page_;
  std::string nameFirst_, nameSecond_;
};

// Menu maintenance, members, front-of-house staff, back-office users, rooms and system.
class CFoodcard : public CStandInScreen {
 public:
  CFoodcard() : CStandInScreen(137, 11, "菜谱管理", "Menu") {}
};
class CLeaguer : public CStandInScreen {
 public:
  CLeaguer() : CStandInScreen(136, 21, "会员管理", "Members") {}
};
class CWorker : public CStandInScreen {
 public:
  CWorker() : CStandInScreen(135, 31, "员工管理", "Staff") {}
};
class CManager : public CStandInScreen {
 public:
  CManager() : CStandInScreen(140, 41, "后台用户", "Office users") {}
};
class CRoom : public CStandInScreen {
 public:
  CRoom() : CStandInScreen(139, 51, "房台管理", "Rooms") {}
};
class CSystem : public CStandInScreen {
 public:
  CSystem() : CStandInScreen(138, 81, "系统设置", "System") {}
};
}  // namespace bex
