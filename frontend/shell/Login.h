#pragma once
// CLogin: the front end's one modal prompt. A caller builds it on its stack, sets the
// prompt mode and the inputs the mode needs, runs it modally and reads the results:
//
//   CLogin dlg(this);
//   dlg.prompt_mode = 9;
//   dlg.amount_result = 0;
//   dlg.message_text = "输入价格:";
//   dlg.DoModal();
//   int hundredths = dlg.amount_result;  // -1 cancelled
//
// Its page is the showmsg.KUV records of the mode, painted from the skins below.
#include "common/screen/BitmapDialog.h"
#include "frontend/shell/LoginCore.h"
#include "common/screen/SoftKeys.h"
#include "platform/ui/Font.h"

class CLogin : public CBitmapDialog, public CLoginCore {
 public:
  static constexpr UINT kTemplate = 110;
  static constexpr int kWidth = 408;
  static constexpr int kHeight = 328;
  static constexpr int kSkinSlots = 10;
  // The bitmap resource of each skin slot (0 is the whole panel).
  static constexpr UINT kSkinIds[kSkinSlots] = {153, 137, 137, 147, 180, 141, 198, 147, 176, 147};

  explicit CLogin(CWnd* parent = nullptr);
  ~CLogin() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT, UINT, UINT) override {}
  BOOL OnHelpInfo(HELPINFO* info) override;

  // Paints the whole page again through a client context.
  void DrawPage();

 protected:
  void Close() override;
  void RedrawMessage() override;
  void RepaintPage() override { DrawPage(); }
  void DrawKeyLook(int index, bool pressedLook) override;

 private:
  void PaintPage(CDC* dc);
  void PaintKey(CDC* dc, const SoftKey& key);

  CFont font16_;
  CFont font24_;
  SkinSet skins_;
};
