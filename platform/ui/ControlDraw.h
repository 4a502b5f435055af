#pragma once
// Inside the window kit: the drawing the standard controls share (bevels, clipped
// text, scroll bars). Screens do not use this header.
#include <string>

#include "platform/ui/DC.h"

namespace ui::draw {

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kLight = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDark = RGB(64, 64, 64);
constexpr int kScrollBar = 16;

// A one-pixel raised or sunken edge just inside r.
void Bevel(CDC* dc, const CRect& r, bool sunken);
// Text from box's left and top, drawn only inside clip (box may start left of clip
// when scrolled: whole characters left of it are dropped).
void DrawClipped(CDC* dc, const std::string& text, CRect box, const CRect& clip);
// The thumb of a scroll bar showing page of total units from pos on.
CRect ScrollThumb(const CRect& bar, int pos, int page, int total, bool vertical);
// The bar with its thumb.
void DrawScrollBar(CDC* dc, const CRect& bar, const CRect& thumb);

}  // namespace ui::draw
