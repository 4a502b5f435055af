#pragma once
// The print monitor screen as the main menu opens it. Until the screen itself is built
// here, running it shows the not-installed prompt instead.
#include "frontend/shell/BitmapDialog.h"

class CRps : public CBitmapDialog {
 public:
  static constexpr UINT IDD = 197;
  explicit CRps(CWnd* parent = nullptr);
  ~CRps() override;
  int DoModal() override;
};
