/*
 * A modal dialog for free text. OnInitDialog creates the multi-line edit, copies edit_text into
 * it, puts the caret after that text and loads both fonts and the ten skins. OnPaint draws the
 * background skin, the prompt and both painted buttons. A press records in pressed which button
 * was hit and paints it down. The release paints it up again and, only when it lands on the same
 * button, sets confirmed (1 for the right one) and ends through OnOK, while Cancel always leaves
 * confirmed at 0.
 */
#include "backoffice/shell/Enterhz.h"

#include "backoffice/shell/State.h"
#include "platform/ui/DC.h"

namespace bex {

namespace {

constexpr int kWidth = 408, kHeight = 328;
// Skin slots 0-9.
constexpr UINT kSkinBitmaps[CEnterhz::kSkins] = {130, 132, 132, 134, 165, 136, 182, 140, 161, 140};
// Skin slots of the buttons at rest; a pressed button shows the other slot, so the left one goes
// from 5 to 3 and the right one from 3 to 5.
constexpr int kNormalLeft = 5, kNormalRight = 3;
constexpr const char* kLeftCaption = "取消";
constexpr const char* kRightCaption = "正确";
// Edit 1004 at 7, 61, 190 by 51 dialog units: two pixels a unit.
const CRect kEditRect(14, 122, 14 + 380, 122 + 102);
const CRect kPromptRect(10, 10, 400, 200);

}  // namespace

CEnterhz::CEnterhz(CWnd* parent) : CDialog(IDD, parent) { RegisterDialogTemplate(IDD, kWidth, kHeight, true); }

CEnterhz::~CEnterhz() = default;

BOOL CEnterhz::OnInitDialog() {
  // A Shift pressed by hand before the entry opened ends here, not in the screen after it.
  EndLoneCapture();
  // Enter stays with the dialog: no ES_WANTRETURN.
  edit_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL,
               kEditRect, this, IDC_TEXT);
  // The edit must hold the caller's text before the caret is placed at its end.
  UpdateData(FALSE);
  edit_.SetFocus();
  // Typing goes on from the end of the caller's text.
  const int end = static_cast<int>(edit_text.size());
  edit_.SetSel(end, end);
  small_font.CreateFont(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  large_font.CreateFont(24, 12, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  edit_.SetFont(&large_font);
  for (int i = 0; i < kSkins; ++i) skins.Load(i, kSkinBitmaps[i]);
  // Reset on each opening, so a reused dialog cannot report an earlier confirmation.
  confirmed = 0;
  pressed = 0;
  left_button = CRect(40, 260, 120, 300);
  right_button = CRect(240, 260, 320, 300);
  return TRUE;
}

void CEnterhz::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_TEXT, edit_text); }

// A pressed button shows the other button's skin, its caption at the bottom.
void CEnterhz::DrawButton(CDC* dc, bool left, bool down) {
  const CRect& r = left ? left_button : right_button;
  int skin = left ? kNormalLeft : kNormalRight;
  if (down) skin = left ? kNormalRight : kNormalLeft;
  skins.Draw(dc, skin, r.left, r.top, r.Width(), r.Height());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  dc->SelectObject(&large_font);
  CRect text = r;
  dc->DrawText(left ? kLeftCaption : kRightCaption, &text,
               DT_CENTER | DT_SINGLELINE | (down ? DT_BOTTOM : DT_VCENTER));
}

void CEnterhz::OnPaint() {
  CPaintDC dc(this);
  skins.Draw(&dc, 0, 0, 0, kWidth, kHeight);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.SelectObject(&large_font);
  CRect r = kPromptRect;
  dc.DrawText(prompt, &r, DT_LEFT | DT_TOP);
  DrawButton(&dc, true, pressed == 1);
  DrawButton(&dc, false, pressed == 2);
}

void CEnterhz::OnLButtonDown(UINT, CPoint point) {
  pressed = 0;
  if (left_button.PtInRect(point)) pressed = 1;
  else if (right_button.PtInRect(point)) pressed = 2;
  if (pressed != 0) {
    CClientDC dc(this);
    DrawButton(&dc, pressed == 1, true);
  }
}

void CEnterhz::OnLButtonUp(UINT, CPoint point) {
  const int was = pressed;
  pressed = 0;
  if (was != 0) {
    CClientDC dc(this);
    DrawButton(&dc, was == 1, false);
  }
  // Press and release must both be on the same button: pressing the left one and releasing on the
  // right one does nothing.
  const bool onLeft = was == 1 && left_button.PtInRect(point);
  const bool onRight = was == 2 && right_button.PtInRect(point);
  if (!onLeft && !onRight) return;
  // The left button also ends the dialog through OnOK, but with confirmed 0, which the caller
  // treats as no confirmation.
  confirmed = onRight ? 1 : 0;
  OnOK();
}

void CEnterhz::OnCancel() {
  confirmed = 0;
  CDialog::OnCancel();
}

}  // namespace bex
