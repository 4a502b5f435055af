/*
 * Provides the window side of the modal prompt, while CLoginCore holds the prompt's logic.
 * OnInitDialog creates two fonts, loads the skin bitmaps, fills the page from the showmsg image
 * and starts two timers: an idle tick every second and a burst tick on a 1 ms timer. Window
 * messages are routed to the core's key, button and timer handlers. The core asks for drawing
 * through RedrawMessage, RepaintPage and DrawKeyLook, which this class paints with its skins and
 * fonts. Close kills both timers before ending the dialog.
 */
#include "frontend/shell/Login.h"

#include "common/screen/PromptPaint.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Images.h"
#include "storage/MemDbf.h"

namespace {

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT_PTR kBurstTimer = 2;

}  // namespace

CLogin::CLogin(CWnd* parent)
    : CBitmapDialog(kTemplate, parent, nullptr, 0, 0, nullptr), skins_(kSkinSlots) {
  // A pop-up panel centred on the screen.
  RegisterDialogTemplate(kTemplate, kWidth, kHeight, true);
}

CLogin::~CLogin() = default;

BOOL CLogin::OnInitDialog() {
  CBitmapDialog::OnInitDialog();
  // 16- and 24-pixel fonts, each half as wide as it is tall, in the GB2312 character set for the
  // Chinese captions.
  font16_.CreateFont(16, 8, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  font24_.CreateFont(24, 12, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
  // Slot i takes the bitmap kSkinIds[i]; several slots share one bitmap.
  for (int slot = 0; slot < kSkinSlots; ++slot) skins_.Load(slot, kSkinIds[slot]);

  CMemDbf cursor;
  cursor.Attach(&images.showmsg);
  LoadPage(cursor);

  SetTimer(kIdleTimer, 1000);
  SetTimer(kBurstTimer, 1);
  return TRUE;
}

void CLogin::Close() {
  // The guard makes a second Close do nothing, so the timers are not killed and EndDialog is not
  // called twice.
  if (closed) return;
  CLoginCore::Close();
  KillTimer(kIdleTimer);
  KillTimer(kBurstTimer);
  EndDialog(IDOK);
}

void CLogin::OnOK() { EnterPressed(); }
void CLogin::OnCancel() { HandleKey(promptkey::kEsc, false); }

// F1 reaches the dialog as help and is turned into the kFill key.
BOOL CLogin::OnHelpInfo(HELPINFO*) {
  HandleKey(promptkey::kFill, false);
  return TRUE;
}

void CLogin::OnTimer(UINT_PTR id) {
  if (id == kIdleTimer) IdleTick();
  else if (id == kBurstTimer) BurstTick();
}

void CLogin::OnLButtonDown(UINT, CPoint point) { ButtonDown(point, feature.faster.load() != 0); }
// A double click counts as a second press, so quick repeated taps are not lost.
void CLogin::OnLButtonDblClk(UINT, CPoint point) { ButtonDown(point, feature.faster.load() != 0); }
void CLogin::OnLButtonUp(UINT, CPoint point) { ButtonUp(point); }
void CLogin::OnKeyDown(UINT nChar, UINT, UINT) { KeyDown(nChar); }

void CLogin::OnPaint() {
  CPaintDC dc(this);
  PaintPage(&dc);
}

void CLogin::DrawPage() {
  CClientDC dc(this);
  PaintPage(&dc);
}

void CLogin::PaintKey(CDC* dc, const SoftKey& k) { promptpaint::Key(dc, skins_, k, &font16_, &font24_); }

void CLogin::PaintPage(CDC* dc) {
  // Keys are painted in order, and the message is drawn last over its own key.
  for (int i = 0; i < key_count; ++i) PaintKey(dc, keys[i]);
  if (!message_text.empty() && mess_index != kNone) promptpaint::Message(dc, skins_, keys[mess_index], message_text, &font24_);
}

void CLogin::RedrawMessage() {
  // Also skipped once the window is gone, since the core may ask for drawing after it closes.
  if (mess_index == kNone || !IsWindow()) return;
  CClientDC dc(this);
  promptpaint::MessageLine(&dc, skins_, keys[mess_index], message_text, &font24_);
}

void CLogin::DrawKeyLook(int index, bool pressedLook) {
  // An index outside the page's keys is ignored.
  if (index < 0 || index >= key_count || !IsWindow()) return;
  CClientDC dc(this);
  if (pressedLook) promptpaint::Pressed(&dc, skins_, keys[index], &font24_);
  else PaintKey(&dc, keys[index]);
}
