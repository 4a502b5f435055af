#pragma once
// CEnterhz: the back office's free-text dialog (names, addresses, remarks). A prompt, a
// multi-line edit prefilled by the caller and two painted buttons, "取消" at the left and
// "正确" at the right. The caller reads confirmed (1 only after "正确") and edit_text.
//
//   CEnterhz dlg(nullptr);
//   dlg.prompt = "食品名称";
//   dlg.edit_text = name;
//   dlg.DoModal();
//   if (dlg.confirmed == 1) name = dlg.edit_text;
#include <string>

#include "backoffice/shell/Proc.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Font.h"

namespace bex {

class CEnterhz : public CDialog {
 public:
  static constexpr UINT IDD = 134;
  static constexpr UINT IDC_TEXT = 1004;
  static constexpr int kSkins = 10;

  explicit CEnterhz(CWnd* parent = nullptr);
  ~CEnterhz() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonUp(UINT flags, CPoint point) override { OnLButtonUp(flags, point); }
  void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnRButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
  void OnCancel() override;

  CProc proc;
  CFont small_font, large_font;
  SkinSet skins{kSkins};
  std::string prompt;
  int confirmed = 0;
  int pressed = 0;  // 0 none, 1 the left button, 2 the right, while the mouse is down
  CRect left_button, right_button;
  std::string edit_text;

 private:
  void DrawButton(CDC* dc, bool left, bool down);
  CEdit edit_;
};

}  // namespace bex
