// The back office's window kit: fonts, skins and soft keys of every screen.
#include <array>

#include "backoffice/shell/Proc.h"
#include "platform/ui/DC.h"
#include "platform/ui/Wnd.h"

namespace bex {

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
// The clock's strip; DrawClock erases it with the same area of skin 0 before writing the time.
const CRect kClockArea(700, 5, 791, 31);

// Height by width of the five font slots.
constexpr int kFontSizes[CProc::kFonts][2] = {{12, 6}, {16, 8}, {20, 10}, {24, 12}, {32, 16}};

}  // namespace

// One font per slot, all in the same face, sized from kFontSizes, so slot 3 is 24 by 12.
void CProc::CreateSkinFonts() {
  for (int i = 0; i < kFonts; ++i)
    fonts[i].CreateFont(kFontSizes[i][0], kFontSizes[i][1], 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "宋体");
}

void CProc::LoadSkinBitmaps() {
  skins.Load(0, 129);
  // Skin 0 is bitmap 129; every later slot n uses 131 + n, so slot 1 is 132.
  for (int n = 1; n < kSkins; ++n) skins.Load(n, static_cast<UINT>(131 + n));
}

void CProc::LoadSoftKeys(int level) {
  if (level > 0) window_level = level;
  if (!showbex.IsAttached()) showbex.Attach(&state().images.showbex);
  // The page's walk is the front end's; slots left over keep their memo here.
  std::array<std::string, kFirstGroup> memos;
  for (int i = 0; i < kFirstGroup; ++i) memos[i] = slots[i].memo;
  const int filled = LoadSoftKeyPage(showbex, window_level, state().lang_no != 0, slots.data(), kFirstGroup);
  for (int i = filled; i < kFirstGroup; ++i) slots[i].memo = memos[i];
  for (int i = 0; i < kFirstGroup; ++i) slot_texts[i].line_key.clear();
}

void CProc::LoadSecondSoftKeys(int group) {
  showbex.Attach(&state().images.showbex);
  // The second group takes the slots just after the first, from kFirstGroup to 2 * kFirstGroup -
  // 1.
  SoftKey* second = slots.data() + kFirstGroup;
  std::array<std::string, kFirstGroup> memos;
  for (int i = 0; i < kFirstGroup; ++i) memos[i] = second[i].memo;
  const int filled = LoadSoftKeyPage(showbex, group, state().lang_no != 0, second, kFirstGroup);
  // The second group paints and is hit as part of the current page.
  for (int i = 0; i < filled; ++i) second[i].page = window_level;
  for (int i = filled; i < kFirstGroup; ++i) second[i].memo = memos[i];
  // A line key belongs to the line a view wrote, never to a page loaded since.
  for (int i = kFirstGroup; i < 2 * kFirstGroup; ++i) slot_texts[i].line_key.clear();
}

// Hits either group, but only keys on the current level whose action is at least 1; a negative
// result means no key was hit.
int CProc::SlotAt(CPoint point) const {
  return SoftKeyAt(slots.data(), 2 * kFirstGroup, point,
                   [this](const SoftKey& k) { return k.page == window_level && k.action >= 1; });
}

bool CProc::DrawSkin(CDC* dc, int skin, int x, int y, int width, int height, int srcX, int srcY) const {
  if (skin < 0 || skin >= kSkins) return false;
  return skins.Draw(dc, skin, x, y, width, height, srcX, srcY);
}

void CProc::DrawSlot(CDC* dc, int slot, bool pressed, int captionFont) {
  if (slot < 0 || slot >= kSlots) return;
  const SoftKey& k = slots[static_cast<size_t>(slot)];
  DrawSkin(dc, pressed ? k.hide : k.show, k.left, k.top, k.Width(), k.Height());
  dc->SetBkMode(TRANSPARENT);
  if (pressed) {
    // The pressed look: the caption on one line, in the device context's black.
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SelectObject(Font(3));
    CRect r = k.Rect();
    dc->DrawText(k.caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  dc->SetTextColor(kWhite);
  if (CFont* font = Font(captionFont)) dc->SelectObject(font);
  // The resting caption sits 5 pixels below the key's top, and its box is widened by one pixel to
  // the right and down.
  CRect r(k.left, k.top + 5, k.right + 1, k.bottom + 1);
  dc->DrawText(k.caption, &r, DT_CENTER);
  if (!k.memo.empty()) {
    dc->SelectObject(Font(0));
    // The memo goes to the bottom right corner, 4 pixels in from the right edge, in font slot 0.
    CRect m(k.left, k.top, k.right + 1 - 5, k.bottom + 1 - 1);
    dc->DrawText(k.memo, &m, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
  }
}

// Only the first group is drawn here; the keys of the second group are not painted by this page
// draw.
void CProc::PaintPage(CDC* dc, int captionFont) {
  DrawSkin(dc, 0, 0, 0, kScreenWidth, kScreenHeight);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(Font(4));
  dc->TextOut(20, 5, state().title);
  for (int i = 0; i < kFirstGroup; ++i)
    if (slots[static_cast<size_t>(i)].page == window_level) DrawSlot(dc, i, false, captionFont);
}

void CProc::RedrawSlot(CDC* dc, int slot, int captionFont) {
  if (slot < 0 || slot >= kSlots) return;
  const SoftKey& k = slots[static_cast<size_t>(slot)];
  // A key without a picture would keep its pressed caption under the new one.
  DrawSkin(dc, 0, k.left, k.top, k.Width(), k.Height(), k.left, k.top);
  DrawSlot(dc, slot, false, captionFont);
}

void CProc::DrawClock(CWnd* wnd) {
  tick_state = 1;
  CClientDC dc(wnd);
  DrawClock(&dc);
  tick_state = 0;
}

// pressed_slot keeps slot + 1, so 0 means none; keys of the second group can be pressed but are
// not drawn down.
int CProc::PressAt(CWnd* wnd, CPoint point, int captionFont) {
  pressed_slot = 0;
  const int slot = SlotAt(point);
  if (slot < 0) return -1;
  if (slot < kFirstGroup) {
    CClientDC dc(wnd);
    DrawSlot(&dc, slot, true, captionFont);
  }
  pressed_slot = slot + 1;
  return slot;
}

// Gives back the slot PressAt recorded, or -1 when there is none; only a slot of the first group
// is repainted.
int CProc::Release(CWnd* wnd, int captionFont) {
  if (pressed_slot < 1 || pressed_slot > 2 * kFirstGroup) return -1;
  const int slot = pressed_slot - 1;
  if (slot < kFirstGroup) {
    CClientDC dc(wnd);
    RedrawSlot(&dc, slot, captionFont);
  }
  return slot;
}

void CProc::DrawClock(CDC* dc) {
  DrawSkin(dc, 0, kClockArea.left, kClockArea.top, kClockArea.Width(), kClockArea.Height(), kClockArea.left,
           kClockArea.top);
  dc->SetTextColor(kWhite);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(Font(2));
  CRect r = kClockArea;
  dc->DrawText(GetTimeString(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

bool CProc::IsLineArea(int slot) const { return slots[static_cast<size_t>(slot)].code == "FOOD"; }

std::vector<int> CProc::LineAreas() const {
  std::vector<int> lines;
  // The count starts one past the second group's first slot, so that slot never counts as a line;
  // with a group of 4, only slots 5 to 7 are checked.
  for (int slot = kFirstGroup + 1; slot < 2 * kFirstGroup; ++slot)
    if (IsLineArea(slot)) lines.push_back(slot);
  return lines;
}

int CProc::CountLineAreas() const { return static_cast<int>(LineAreas().size()); }

// Zero-based last page: 25 records at 10 lines give (25 - 1) / 10 = 2, so pages 0 to 2; no records
// or no lines give 0.
int CProc::LastPage(int records, int lines) { return records > 0 && lines > 0 ? (records - 1) / lines : 0; }

// One-based first record of the page: page 2 at 10 lines gives 21; 0 means there is none.
int CProc::FirstRecord(ListPaging& paging, int records) {
  if (records <= 0 || paging.lines <= 0) return 0;
  if (paging.page < 0) paging.page = 0;
  const long long first = static_cast<long long>(paging.page) * paging.lines + 1;
  // A page past the end, such as page 3 with 25 records (first record 31), falls back to page 0.
  if (first > records) {
    paging.page = 0;
    return 1;
  }
  return static_cast<int>(first);
}

void CProc::CountPages(ListPaging& paging, int records, bool always) const {
  // Counts are kept once found; a last page of 0, as in a one-page list, is counted again on every
  // call.
  if (!always && paging.last != 0) return;
  paging.lines = CountLineAreas();
  paging.last = LastPage(records, paging.lines);
}

int CProc::FirstOfPage(ListPaging& paging, int records, bool always) const {
  CountPages(paging, records, always);
  if (records <= 0) paging.page = 0;
  return FirstRecord(paging, records);
}

// Zero-based page of a one-based record: record 21 at 10 lines is on page 2.
int CProc::PageOf(int record, int lines) { return record > 0 && lines > 0 ? (record - 1) / lines : 0; }

void CProc::PageBack(ListPaging& paging, bool wrap) {
  if (paging.page > 0) --paging.page;
  else if (wrap) paging.page = paging.last;
}

void CProc::PageOn(ListPaging& paging, bool wrap) {
  // Without wrap the page may pass the last one; FirstRecord brings such a page back to 0.
  if (wrap && paging.page >= paging.last) paging.page = 0;
  else ++paging.page;
}

}  // namespace bex
