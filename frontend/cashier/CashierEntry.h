#pragma once
// The cashier screen as the main menu opens it. Until the screen itself is built here,
// it answers with the not-installed prompt and is never run.
#include "frontend/shell/BitmapDialog.h"

class CCash : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 198;
  explicit CCash(CWnd* parent = nullptr);
  ~CCash() override;
  // Fonts and skins; TRUE when the screen can run.
  BOOL LoadResources();
};
