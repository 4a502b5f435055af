#include "common/screen/PromptPaint.h"

namespace promptpaint {

namespace {
const COLORREF kWhite = RGB(255, 255, 255);
}

void Key(CDC* dc, const SkinSet& skins, const SoftKey& k, CFont* small, CFont* large) {
  if (k.show >= 0) skins.DrawKey(dc, k, false);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  if (!k.caption.empty()) {
    dc->SelectObject(large);
    CRect r(k.left, k.top + 5, k.right + 1, k.bottom + 1);
    // A caption whose lines do not fit its key in the large font takes the small one, so
    // that no line is lost or drawn over the key below.
    CRect need = r;
    dc->DrawText(k.caption, &need, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    if (need.Height() > r.Height()) dc->SelectObject(small);
    dc->DrawText(k.caption, &r, DT_CENTER | DT_WORDBREAK);
  }
  if (!k.memo.empty()) {
    dc->SelectObject(small);
    CRect r(k.left, k.top, k.right + 1 - 5, k.bottom + 1 - 1);
    dc->DrawText(k.memo, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

void Message(CDC* dc, const SkinSet& skins, const SoftKey& m, const std::string& text, CFont* large) {
  skins.Draw(dc, 0, m.left, m.top, m.Width(), m.Height(), m.left, m.top);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(large);
  CRect r = m.Rect();
  dc->DrawText(text, &r, DT_CENTER | DT_WORDBREAK);
}

void MessageLine(CDC* dc, const SkinSet& skins, const SoftKey& m, const std::string& text, CFont* large) {
  // An area without a picture of its own is cleared from the panel, so the last
  // message does not show through the new one.
  if (!skins.DrawKey(dc, m, false)) skins.Draw(dc, 0, m.left, m.top, m.Width(), m.Height(), m.left, m.top);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(large);
  CRect r = m.Rect();
  dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Pressed(CDC* dc, const SkinSet& skins, const SoftKey& k, CFont* large) {
  skins.DrawKey(dc, k, true);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(large);
  CRect r = k.Rect();
  dc->DrawText(k.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace promptpaint
