#include "backoffice/app/StandIns.h"

#include <utility>

#include "backoffice/shell/State.h"
#include "common/screen/NotInstalled.h"
#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"

namespace bex {

CStandInScreen::CStandInScreen(UINT templateId, int page, std::string nameFirst, std::string nameSecond)
    : CBitmapDialog(templateId, nullptr, nullptr, 0, 0, nullptr),
      page_(page),
      nameFirst_(std::move(nameFirst)),
      nameSecond_(std::move(nameSecond)) {
  // The whole screen, without a frame, like the main menu.
  RegisterDialogTemplate(templateId, kScreenWidth, kScreenHeight, true);
}

CStandInScreen::~CStandInScreen() = default;

BOOL CStandInScreen::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  proc.CreateSkinFonts();
  proc.LoadSkinBitmaps();
  // Page 0 loads no soft keys and leaves the menu level as it was, so OnPaint then draws no keys.
  if (page_ > 0) {
    proc.LoadSoftKeys(page_);
    state().menu_level = page_;
  }
  return TRUE;
}

namespace {

void PaintNotice(CDC* dc, CProc& proc, const std::string& first, const std::string& second) {
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(proc.Font(3));
  // The notice box is inset 100 pixels from each side, spans rows 250 to 350, and wraps its words
  // centred.
  CRect r(100, 250, kScreenWidth - 100, 350);
  dc->DrawText(NotInstalledText(first, second, state().lang_no != 0), &r, DT_CENTER | DT_WORDBREAK);
}

}  // namespace

CMaintStandIn::CMaintStandIn(ScreenId id, std::string nameFirst, std::string nameSecond)
    : CMaintScreen(ScreenRowOf(id)), nameFirst_(std::move(nameFirst)), nameSecond_(std::move(nameSecond)) {}

void CMaintStandIn::PaintExtra(CDC* dc) { PaintNotice(dc, proc, nameFirst_, nameSecond_); }

void CStandInScreen::OnPaint() {
  CPaintDC dc(this);
  proc.DrawSkin(&dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(proc.Font(4));
  dc.TextOut(20, 5, state().title);
  // Only the first kFirstGroup slots are checked; those on this screen's page are drawn unpressed
  // with caption font 2.
  for (int i = 0; i < CProc::kFirstGroup; ++i)
    if (page_ > 0 && proc.slots[static_cast<size_t>(i)].page == page_) proc.DrawSlot(&dc, i, false, 2);
  PaintNotice(&dc, proc, nameFirst_, nameSecond_);
}

}  // namespace bex
