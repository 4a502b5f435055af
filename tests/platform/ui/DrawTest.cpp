// The device context on a bitmap: blits, fills, text placement by the DrawText flags,
// word breaks, fonts at the sizes the screens use, PNG files and regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "tests/support/TempDir.h"

namespace {

// Board fills every bitmap with kPaper, so Ink treats any other colour as drawn.
constexpr COLORREF kPaper = RGB(10, 39, 122);
constexpr COLORREF kInk = RGB(255, 255, 255);

// A memory context on a fresh bitmap filled with paper.
struct Board {
  CBitmap bitmap;
  CDC dc;
  Board(int w, int h) {
    // The bitmap is created and selected before the fill, so FillSolidRect paints into it.
    bitmap.CreateBitmap(w, h);
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, kPaper);
  }
  const Canvas& Pixels() const { return bitmap.Pixels(); }
  // Bounding box of everything not paper.
  CRect Ink(COLORREF paper = kPaper) const {
    const Canvas& c = Pixels();
    // The box starts inverted (width, height, -1, -1), so any ink pixel widens it. With no ink it
    // stays inverted, as the CalcRect test expects.
    CRect box(c.Width(), c.Height(), -1, -1);
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x)
        if (c.At(x, y) != PixelFromColor(paper)) {
          box.left = std::min(box.left, x); box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1); box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
  // Contains also demands a non-empty inner box, so a board with no ink never passes.
  bool Contains(const CRect& outer, const CRect& inner) const {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && !inner.IsRectEmpty();
  }
};

// GBK program text is turned to UTF-8 only for readable failure messages.
std::string Show(const std::string& gbk) { return ui::GbkToUtf8Text(gbk); }

TEST(DrawTest, BlitIsClippedToTheSourceBitmap) {
  CBitmap skin;
  skin.CreateBitmap(10, 5);
  {
    CDC m;
    m.CreateCompatibleDC(nullptr);
    m.SelectObject(&skin);
    m.FillSolidRect(0, 0, 10, 5, RGB(255, 0, 0));
    m.SetPixel(9, 4, RGB(0, 255, 0));
  }
  Board b(40, 40);
  // A key larger than its picture: only the picture's pixels are drawn.
  ui::BlitBitmap(&b.dc, 5, 5, 30, 30, &skin, 0, 0);
  // The requested 30 x 30 shrinks to the 10 x 5 picture at (5, 5). The green source pixel (9, 4)
  // lands at (14, 9).
  EXPECT_EQ(b.Ink(), CRect(5, 5, 15, 10));
  EXPECT_EQ(b.dc.GetPixel(14, 9), RGB(0, 255, 0));
  // A source offset: the picture from (9, 4) on is one pixel.
  Board c(40, 40);
  ui::BlitBitmap(&c.dc, 0, 0, 30, 30, &skin, 9, 4);
  EXPECT_EQ(c.Ink(), CRect(0, 0, 1, 1));
  // Off the target's edge: clipped there too, no fault.
  Board d(8, 8);
  ui::BlitBitmap(&d.dc, -5, 6, 10, 5, &skin, 0, 0);
  // At x = -5 only source columns 5 to 9 fall on the target (columns 0 to 4), and the 8-pixel
  // height keeps rows 6 and 7.
  EXPECT_EQ(d.Ink(), CRect(0, 6, 5, 8));
}

TEST(DrawTest, RectanglesLinesAndPixels) {
  Board b(20, 20);
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 255, 0));
  b.dc.SelectObject(&pen);
  b.dc.SelectObject(&brush);
  // The pen draws the outline and the brush fills the inside. The right and bottom edges are
  // exclusive, so (2, 2, 8, 8) covers pixels 2 to 7.
  b.dc.Rectangle(2, 2, 8, 8);
  EXPECT_EQ(b.dc.GetPixel(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(b.dc.GetPixel(7, 7), RGB(255, 0, 0));
  EXPECT_EQ(b.dc.GetPixel(4, 4), RGB(0, 255, 0));
  EXPECT_EQ(b.dc.GetPixel(8, 8), kPaper);
  b.dc.MoveTo(10, 15);
  b.dc.LineTo(15, 15);
  EXPECT_EQ(b.dc.GetPixel(10, 15), RGB(255, 0, 0));
  EXPECT_EQ(b.dc.GetPixel(14, 15), RGB(255, 0, 0));
  EXPECT_EQ(b.dc.GetPixel(15, 15), kPaper) << "the end point is not drawn";
}

TEST(DrawTest, DrawTextPlacesTheTextByItsFlags) {
  ASSERT_TRUE(ui::FontAvailable()) << ui::FontFile();
  CFont font;
  font.CreateFont(16, 8, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 0, "宋体");
  const std::string text = "中中";  // 32 x 16
  struct Case { UINT flags; CRect box; };
  // In a 200 x 100 rectangle at (10, 20).
  std::vector<Case> cases = {
      {DT_LEFT | DT_TOP, {10, 20, 42, 36}},
      {DT_CENTER, {94, 20, 126, 36}},
      {DT_RIGHT, {178, 20, 210, 36}},
      {DT_CENTER | DT_VCENTER | DT_SINGLELINE, {94, 62, 126, 78}},
      {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {178, 104, 210, 120}},
      {DT_LEFT | DT_BOTTOM | DT_SINGLELINE, {10, 104, 42, 120}},
      {DT_VCENTER, {10, 20, 42, 36}},  // vertical placement needs a single line
  };
  for (auto& c : cases) {
    Board b(220, 130);
    b.dc.SelectObject(&font);
    b.dc.SetBkMode(TRANSPARENT);
    b.dc.SetTextColor(kInk);
    CRect r(10, 20, 210, 120);
    // DrawText returns the drawn text's height, one 16-pixel line.
    EXPECT_EQ(b.dc.DrawText(text, &r, c.flags), 16);
    EXPECT_TRUE(b.Contains(c.box, b.Ink())) << "flags " << c.flags;
    // Opaque: the text's box is filled with the background colour, and only it.
    Board o(220, 130);
    o.dc.SelectObject(&font);
    o.dc.SetBkMode(OPAQUE);
    o.dc.SetBkColor(RGB(1, 2, 3));
    o.dc.SetTextColor(RGB(1, 2, 3));
    o.dc.DrawText(text, &r, c.flags);
    EXPECT_EQ(o.Ink(), c.box) << "flags " << c.flags;
  }
}

TEST(DrawTest, DrawTextClipsToItsRectangleUnlessNoClip) {
  CFont font;
  font.Create(24, 12);
  Board b(200, 60);
  b.dc.SelectObject(&font);
  b.dc.SetBkMode(OPAQUE);
  b.dc.SetBkColor(RGB(1, 2, 3));
  CRect r(10, 10, 40, 20);
  // Three 12-wide characters are 72 x 24, so the default clip cuts them to the 30 x 10 rectangle.
  // DT_NOCLIP lets the full (10, 10, 82, 34) show.
  b.dc.DrawText("中文字", &r, DT_LEFT);
  EXPECT_EQ(b.Ink(), CRect(10, 10, 40, 20));
  Board n(200, 60);
  n.dc.SelectObject(&font);
  n.dc.SetBkMode(OPAQUE);
  n.dc.SetBkColor(RGB(1, 2, 3));
  n.dc.DrawText("中文字", &r, DT_LEFT | DT_NOCLIP);
  EXPECT_EQ(n.Ink(), CRect(10, 10, 82, 34));
}

TEST(DrawTest, WordBreakPerChineseCharacterAndPerAsciiWord) {
  CFont font;
  font.Create(16, 8);
  CDC dc;
  dc.SelectObject(&font);
  struct Case { std::string text; int width; UINT flags; std::vector<std::string> lines; };
  // Chinese characters are 16 wide and ASCII 8. At 48, "叫起叫" fits exactly, while "中文E" would fit
  // at 40 but the ASCII word moves whole to a new line. Words wider than the line are cut
  // ("Englis" is 48, then "h"). A break swallows the spaces at it ("hello  world" is 96, so it
  // breaks). Newlines end lines even without DT_WORDBREAK, DT_SINGLELINE keeps them as text, and
  // empty text is one empty line.
  const UINT wb = DT_WORDBREAK;
  std::vector<Case> cases = {
      {"叫起叫起", 32, wb, {"叫起", "叫起"}},
      {"叫起叫起", 40, wb, {"叫起", "叫起"}},
      {"叫起叫起", 48, wb, {"叫起叫", "起"}},
      {"hello world", 48, wb, {"hello", "world"}},
      {"hello world", 100, wb, {"hello world"}},
      {"hello  world again", 88, wb, {"hello", "world again"}},
      {"ab 叫起", 40, wb, {"ab 叫", "起"}},
      {"abcdefghij", 32, wb, {"abcd", "efgh", "ij"}},
      {"中文English", 48, wb, {"中文", "Englis", "h"}},
      {"请输入code后按确认", 64, wb, {"请输入", "code后按", "确认"}},
      {"a\nb", 100, wb, {"a", "b"}},
      {"a\r\nb", 100, 0, {"a", "b"}},
      {"a\n\nb", 100, wb, {"a", "", "b"}},
      {"a\nb", 100, DT_SINGLELINE, {"a\nb"}},
      {"aaaa bbbb", 16, 0, {"aaaa bbbb"}},
      {"ab\xD6", 100, wb, {"ab\xD6"}},
      {"", 100, wb, {""}},
  };
  for (auto& c : cases) {
    std::vector<std::string> got;
    // BreakLines gives each line as begin and end byte offsets into the text, recovered here with
    // substr.
    for (auto& l : dc.BreakLines(c.text, c.width, c.flags)) got.push_back(c.text.substr(l.first, l.second - l.first));
    std::vector<std::string> gotShown, wantShown;
    for (auto& g : got) gotShown.push_back(Show(g));
    for (auto& w : c.lines) wantShown.push_back(Show(w));
    EXPECT_EQ(gotShown, wantShown) << Show(c.text) << " in " << c.width;
  }
}

TEST(DrawTest, CalcRectMeasuresWithoutDrawing) {
  CFont font;
  font.Create(16, 8);
  Board b(100, 100);
  b.dc.SelectObject(&font);
  CRect r(0, 0, 48, 0);
  // At 48 wide, "hello world" takes two 16-pixel lines, 32 in all. DT_CALCRECT narrows the box to
  // its widest line, "hello" at 40, and the inverted Ink box shows nothing was drawn.
  EXPECT_EQ(b.dc.DrawText("hello world", &r, DT_WORDBREAK | DT_CALCRECT), 32);
  EXPECT_EQ(r, CRect(0, 0, 40, 32));
  EXPECT_EQ(b.Ink(), CRect(100, 100, -1, -1));
}

TEST(DrawTest, ChineseGlyphsAtEveryFontSizeTheScreensUse) {
  ASSERT_TRUE(ui::FontAvailable());
  struct Size { int h, w; };
  // The sizes include narrow cells such as 24 x 8 and 20 x 8, where a character's width is well
  // under its height.
  for (Size s : std::vector<Size>{{16, 8}, {24, 12}, {32, 16}, {12, 6}, {20, 10}, {24, 8}, {20, 8}}) {
    CFont font;
    font.Create(s.h, s.w);
    Board b(4 * s.w + 20, s.h + 20);
    b.dc.SelectObject(&font);
    b.dc.SetBkMode(TRANSPARENT);
    b.dc.SetTextColor(kInk);
    b.dc.TextOut(0, 0, "叫起");
    CRect ink = b.Ink();
    std::string size = std::to_string(s.h) + "x" + std::to_string(s.w);
    EXPECT_TRUE(b.Contains(CRect(0, 0, 4 * s.w, s.h), ink)) << size;
    // Two thirds of the height, e.g. 10 pixels for a 16-high font, rules out a glyph shrunk into a
    // corner.
    EXPECT_GE(ink.Height(), s.h * 2 / 3) << size << ": a Chinese character fills its cell";
    // Ink in both character cells; no anti-aliasing: only paper and ink.
    int left = 0, right = 0;
    const Canvas& c = b.Pixels();
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) {
        std::uint32_t p = c.At(x, y);
        ASSERT_TRUE(p == PixelFromColor(kPaper) || p == PixelFromColor(kInk)) << size;
        // Two Chinese characters take 2 * w each, so ink left of 2 * w belongs to the first and
        // the rest to the second.
        if (p == PixelFromColor(kInk)) (x < 2 * s.w ? left : right)++;
      }
    EXPECT_GT(left, 0) << size;
    EXPECT_GT(right, 0) << size;
    // An ASCII character keeps to its half-width cell.
    Board a(4 * s.w, s.h + 10);
    a.dc.SelectObject(&font);
    a.dc.SetBkMode(TRANSPARENT);
    a.dc.SetTextColor(kInk);
    a.dc.TextOut(s.w, 0, "1");
    EXPECT_TRUE(a.Contains(CRect(s.w, 0, 2 * s.w, s.h), a.Ink())) << size;
    // A Chinese character measures two ASCII cells, so "叫起" is 4 * w and "A1" is 2 * w.
    EXPECT_EQ(b.dc.GetTextExtent("叫起").cx, 4 * s.w);
    EXPECT_EQ(b.dc.GetTextExtent("A1").cx, 2 * s.w);
  }
}

TEST(DrawTest, ATrailingHalfCharacterDrawsNothing) {
  CFont font;
  font.Create(16, 8);
  Board whole(80, 20), cut(80, 20);
  for (Board* b : {&whole, &cut}) {
    b->dc.SelectObject(&font);
    b->dc.SetBkMode(TRANSPARENT);
    b->dc.SetTextColor(kInk);
  }
  whole.dc.TextOut(0, 0, "中");
  cut.dc.TextOut(0, 0, std::string("中文").substr(0, 3));  // "中" and a lead byte
  // The cut string ends in a lone lead byte, and the output must match the whole character pixel
  // for pixel.
  EXPECT_TRUE(whole.Pixels() == cut.Pixels());
}

TEST(DrawTest, PngFilesRoundTrip) {
  TempDir dir;
  // A 7 x 3 canvas of one colour with a different last pixel shows that size, colour and position
  // all survive the round trip.
  Canvas c(7, 3, 0x102030);
  c.Set(6, 2, 0xFFEEDD);
  ASSERT_TRUE(c.SavePng(dir / "x.png"));
  Canvas back;
  ASSERT_TRUE(back.LoadPng(dir / "x.png"));
  EXPECT_TRUE(back == c);
  std::string error;
  WriteTextFile(dir / "bad.png", "not a picture");
  EXPECT_FALSE(back.LoadPng(dir / "bad.png", &error));
  EXPECT_FALSE(error.empty());
}

// Resources live at folder/space/number.png. The current space picks which program's file a number
// loads, and a bitmap already loaded keeps its pixels when the space changes.
TEST(DrawTest, BitmapsLoadByNumberFromTheirProgramsSpace) {
  TempDir dir;
  WriteTextFile(dir / "kuv/.keep", "");
  WriteTextFile(dir / "bex/.keep", "");
  Canvas(800, 600, 0x0A277A).SavePng(dir / "kuv/130.png");
  Canvas(408, 328, 0x808080).SavePng(dir / "bex/130.png");
  ui::SetResourceFolder(dir.path());
  CBitmap front, back, missing;
  ui::SetResourceSpace("kuv");
  ASSERT_TRUE(front.LoadBitmap(130));
  EXPECT_FALSE(missing.LoadBitmap(131));
  EXPECT_FALSE(missing.IsLoaded());
  ui::SetResourceSpace("bex");
  ASSERT_TRUE(back.LoadBitmap(130));
  ui::SetResourceSpace("kuv");
  EXPECT_EQ(front.GetSize(), CSize(800, 600));
  EXPECT_EQ(back.GetSize(), CSize(408, 328));
  BITMAP info;
  EXPECT_GT(back.GetBitmap(&info), 0);
  EXPECT_EQ(info.bmWidth, 408);
  // Drawing on a loaded bitmap never changes another bitmap of the same resource.
  CBitmap again;
  // A second load of number 130 from the "kuv" space gets pixels of its own, so filling it leaves
  // front unchanged.
  ASSERT_TRUE(again.LoadBitmap(130));
  CDC m;
  m.CreateCompatibleDC(nullptr);
  m.SelectObject(&again);
  m.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
  EXPECT_EQ(front.Pixels().At(0, 0), 0x0A277Au);
  // The folder setting is cleared so it does not outlast this test's temporary folder.
  ui::SetResourceFolder("");
}

TEST(DrawTest, RegionsCombine) {
  CRgn a, b, r;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 15, 15);
  struct Case { int mode; std::vector<std::pair<CPoint, bool>> points; };
  std::vector<Case> cases = {
      {RGN_OR, {{{0, 0}, true}, {{14, 14}, true}, {{12, 2}, false}}},
      {RGN_AND, {{{6, 6}, true}, {{2, 2}, false}, {{12, 12}, false}}},
      {RGN_DIFF, {{{2, 2}, true}, {{6, 6}, false}, {{12, 12}, false}}},
      {RGN_XOR, {{{2, 2}, true}, {{6, 6}, false}, {{12, 12}, true}}},
  };
  for (auto& c : cases) {
    // r is reused, and each CombineRgn replaces its contents. Squares (0..10) and (5..15) overlap
    // on 5..10, which decides each point's expected answer.
    r.CombineRgn(&a, &b, c.mode);
    for (auto& p : c.points) EXPECT_EQ(r.PtInRegion(p.first) != FALSE, p.second) << c.mode << " " << p.first.x;
  }
}

}  // namespace
