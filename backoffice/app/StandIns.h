#pragma once
// The screens the main menu opens whose maintenance is not part of this installation
// yet: each runs modally on its own page, shows the title and the notice that it is
// not there, and returns on Esc. The maintenance screens run in their frame.
#include <string>

#include "backoffice/menu/Foodcard.h"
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

// Members and system.
class CLeaguer : public CMaintStandIn {
 public:
  CLeaguer() : CMaintStandIn(ScreenId::kLeaguer, "会员管理", "Members") {}
};
class CSystem : public CMaintStandIn {
 public:
  CSystem() : CMaintStandIn(ScreenId::kSystem, "系统设置", "System") {}
};
}  // namespace bex
