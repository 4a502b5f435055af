#pragma once
// The screens the main menu opens whose maintenance is not part of this installation
// yet: each runs modally on its own page, shows the title and the notice that it is
// not there, and returns on Esc. The maintenance screens run in their frame.
#include <string>

#include "backoffice/people/System.h"
#include "backoffice/shell/MaintScreen.h"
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

// A maintenance screen whose pages are not built yet: the frame with its page's soft
// keys, and the notice that the maintenance is not there.
class CMaintStandIn : public CMaintScreen {
 public:
  CMaintStandIn(ScreenId id, std::string nameFirst, std::string nameSecond);

 protected:
  void PaintExtra(CDC* dc) override;

 private:
  std::string nameFirst_, nameSecond_;
};

// Menu maintenance, members, front-of-house staff, back-office users, rooms and system.
class CFoodcard : public CMaintStandIn {
 public:
  CFoodcard() : CMaintStandIn(ScreenId::kFoodcard, "菜谱管理", "Menu") {}
};
class CLeaguer : public CMaintStandIn {
 public:
  CLeaguer() : CMaintStandIn(ScreenId::kLeaguer, "会员管理", "Members") {}
};
class CWorker : public CMaintStandIn {
 public:
  CWorker() : CMaintStandIn(ScreenId::kWorker, "员工管理", "Staff") {}
};
class CManager : public CMaintStandIn {
 public:
  CManager() : CMaintStandIn(ScreenId::kManager, "后台用户", "Office users") {}
};
class CRoom : public CMaintStandIn {
 public:
  CRoom() : CMaintStandIn(ScreenId::kRoom, "房台管理", "Rooms") {}
};
// The reports, in the mode of the key's function code (91-99); the menu level stays 0.
class CReportStandIn : public CStandInScreen {
 public:
  explicit CReportStandIn(int mode) : CStandInScreen(133, 0, "报表", "Reports"), mode(mode) {}
  int mode;
};

}  // namespace bex
