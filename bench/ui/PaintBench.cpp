// Paints a full screen as the table map does: the background, 100 skinned keys with
// Chinese captions and small memos, then the screen composed. Prints ms per frame.
#include <cstdio>
#include <ctime>
#include <string>

#include "bench/FrameTimer.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Wnd.h"
#include "tools/skins/Skins.h"

namespace {

// Looks up a skin by id with a linear scan. An unknown id falls back to the table's first skin
// instead of failing.
const SkinSpec& Find(UINT id) {
  for (const SkinSpec& s : SkinTable())
    if (s.id == id) return s;
  return SkinTable().front();
}

// Sizes the bitmap to the skin and draws the skin into it.
void Load(CBitmap* b, UINT id) {
  const SkinSpec& s = Find(id);
  b->CreateBitmap(s.width, s.height);
  DrawSkin(s, &b->Mutable());
}

// A dialog whose Frame paints the whole board. It serves both ordinary paints and the timed
// repaints, and the frame times are left in times.
class Board : public CDialog {
 public:
  CBitmap background, tiles[6];
  CFont caption, memo;
  FrameTimes times;

  BOOL OnInitDialog() override {
    Load(&background, 154);
    for (int i = 0; i < 6; ++i) Load(&tiles[i], 212 + i);
    caption.Create(24, 12);
    memo.Create(16, 8);
    return TRUE;
  }

  void Frame(CDC& dc) {
    static const char* names[] = {"大厅一", "包间八", "雅座", "贵宾厅", "桂花", "牡丹"};
    ui::BlitBitmap(&dc, 0, 0, 800, 600, &background, 0, 0);
    dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < 100; ++i) {
      // Eight columns on a 96-pixel pitch and rows on a 46-pixel pitch, so 100 keys take 13 rows.
      // For example, key 99 sits at (293, 557).
      int x = 5 + (i % 8) * 96, y = 5 + (i / 8) * 46;
      CRect r(x, y, x + 89, y + 44);
      ui::BlitBitmap(&dc, x, y, 90, 45, &tiles[i % 6], 0, 0);
      dc.SelectObject(&caption);
      dc.SetTextColor(RGB(255, 255, 255));
      dc.DrawText(names[i % 6], &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      dc.SelectObject(&memo);
      CRect m = r;
      // Memo text is kept 5 pixels in from the key's right edge and 1 from its bottom edge.
      m.DeflateRect(0, 0, 5, 1);
      dc.DrawText(std::to_string(100 + i) + "人", &m, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    }
  }

  void OnPaint() override {
    CPaintDC dc(this);
    Frame(dc);
  }

  void Run() {
    times = TimeFrames([&] {
      CClientDC dc(this);  // released: composed onto the screen
      Frame(dc);
    });
    // Ending the dialog once the timing is done lets the DoModal call in main return.
    EndDialog(IDOK);
  }
};

}  // namespace

int main() {
  ui::headless::Use();
  Board board;
  // The timed run is queued to the headless loop before DoModal starts it.
  ui::headless::Call([&] { board.Run(); });
  board.DoModal();
  PrintFrames("paint 800x600, 100 skinned keys with Chinese captions", board.times, 1.0);
  return 0;
}
