#pragma once
// The bill view screen as the main menu opens it. Until the screen itself is built
// here, it answers with the not-installed prompt and is never run.
#include "frontend/shell/BitmapDialog.h"

class CRvw : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 109;
  explicit CRvw(CWnd* parent = nullptr);
  ~CRvw() override;
  // Fonts and skins; TRUE when the screen can run.
  BOOL CreateResources();
};
