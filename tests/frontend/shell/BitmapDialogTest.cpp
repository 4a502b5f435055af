// The skinned dialog base: background erase, window shape from the transparent
// colour, transparent static text, background ownership.
#include <gtest/gtest.h>

#include "common/screen/BitmapDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Headless.h"
#include "tests/support/TempDir.h"

namespace h = ui::headless;

namespace {

// The colour the framework erases with when the dialog paints no background; tests expect it
// wherever no bitmap or paint handler covers a pixel.
constexpr COLORREF kFace = RGB(212, 208, 200);
// The key colour that MakeShapeBitmap paints into the cut-out pixels and that the shaping tests
// pass to SetTransColor.
constexpr COLORREF kKey = RGB(255, 0, 255);

class Skinned : public CBitmapDialog {
 public:
  // The null and zero trailing arguments load no background, so HasBitmap starts false; templ 110
  // gives the 408 x 328 window the later tests measure.
  explicit Skinned(UINT templ = 0) : CBitmapDialog(templ, nullptr, nullptr, 0, 0, nullptr) {}
  std::function<void(Skinned*)> atInit;
  // The base OnInitDialog runs first so the window exists before atInit sets a background or
  // transparency on it.
  BOOL OnInitDialog() override {
    CBitmapDialog::OnInitDialog();
    if (atInit) atInit(this);
    return TRUE;
  }
  using CBitmapDialog::m_bOwnsBitmap;
  using CBitmapDialog::m_bStaticTransparent;
  using CBitmapDialog::m_bTransparent;
};

// A 4 x 3 bitmap whose top row is all the transparent colour and whose (2, 1) is too.
void MakeShapeBitmap(CBitmap* b, int w = 4, int hgt = 3) {
  b->CreateBitmap(w, hgt);
  CDC m;
  m.CreateCompatibleDC(nullptr);
  m.SelectObject(b);
  // The whole bitmap is filled blue first; only row 0 and pixel (2, 1) are then overwritten with
  // kKey, so those are the only pixels a region may leave out.
  m.FillSolidRect(0, 0, w, hgt, RGB(0, 0, 200));
  m.FillSolidRect(0, 0, w, 1, kKey);
  m.SetPixel(2, 1, kKey);
}

class BitmapDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { h::Use(); }
};

TEST_F(BitmapDialogTest, WithoutBackgroundTheFrameworkErasesAndNothingIsShaped) {
  Skinned d;
  EXPECT_FALSE(d.HasBitmap());
  EXPECT_EQ(d.m_bStaticTransparent, TRUE);
  EXPECT_EQ(d.m_bTransparent, FALSE);
  // Queued before DoModal, these checks run inside its loop while the window is shown.
  h::Call([&] {
    EXPECT_EQ(h::Pixel(5, 5), kFace);
    CRgn r;
    EXPECT_EQ(d.GetWindowRgn(&r), ERROR_REGION) << "the window's shape is left alone";
  });
  d.DoModal();
}

// A stand-in for a trackbar: a static control with the trackbar's class name.
class Trackbar : public CStatic {
 public:
  // Only the class name differs from a plain static, so the dialog's choice of brush must rest on
  // that name.
  std::string GetClassName() const override { return "msctls_trackbar32"; }
};

TEST_F(BitmapDialogTest, StaticTextIsTransparentButTrackbarsAreNot) {
  class Screen : public Skinned {
   public:
    CStatic label;
    Trackbar bar;
    void OnPaint() override {
      CPaintDC dc(this);
      dc.FillSolidRect(0, 0, 800, 600, RGB(10, 39, 122));
    }
  } d;
  d.atInit = [](Skinned* s) {
    auto* self = static_cast<Screen*>(s);
    self->label.Create("叫起", WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 40), self);
    self->bar.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 50, 110, 80), self);
  };
  h::Call([&] {
    EXPECT_EQ(h::Pixel(100, 35), RGB(10, 39, 122)) << "the screen shows through the label";
    EXPECT_EQ(h::Pixel(100, 75), kFace) << "the trackbar keeps the framework's brush";
    CDC probe;
    // A static label gets the stock null brush and a transparent text background, so the parent's
    // paint shows through.
    EXPECT_EQ(d.OnCtlColor(&probe, &d.label, CTLCOLOR_STATIC), GetStockBrush(NULL_BRUSH));
    EXPECT_EQ(probe.GetBkMode(), TRANSPARENT);
    CDC other;
    // nullptr leaves the framework's brush: the trackbar by class name, an edit control by
    // CTLCOLOR_EDIT; neither call touches the DC, which stays OPAQUE.
    EXPECT_EQ(d.OnCtlColor(&other, &d.bar, CTLCOLOR_STATIC), nullptr);
    EXPECT_EQ(d.OnCtlColor(&other, &d.label, CTLCOLOR_EDIT), nullptr);
    EXPECT_EQ(other.GetBkMode(), OPAQUE);
  });
  d.DoModal();
}

TEST_F(BitmapDialogTest, BackgroundErasesTheDialogAndTheRegionIsTheWholeWindow) {
  CBitmap mine;
  MakeShapeBitmap(&mine);
  Skinned d(110);
  d.atInit = [&](Skinned* s) { s->SetBitmap(&mine); };
  h::Call([&] {
    // 196 and 136 put the 408 x 328 window at the centre of an 800 x 600 screen: (800 - 408) / 2
    // and (600 - 328) / 2.
    EXPECT_EQ(h::Pixel(196 + 1, 136 + 1), RGB(0, 0, 200));
    EXPECT_EQ(h::Pixel(196 + 1, 136 + 0), kKey);
    EXPECT_EQ(h::Pixel(196 + 10, 136 + 10), kFace) << "beyond the bitmap";
    CRgn r;
    ASSERT_NE(d.GetWindowRgn(&r), ERROR_REGION);
    // Without SetTransparent, the region stays the whole window even though the bitmap has key
    // pixels.
    EXPECT_EQ(r.Bounds(), CRect(0, 0, 408, 328));
    EXPECT_TRUE(r.PtInRegion(0, 0));
  });
  d.DoModal();
  EXPECT_FALSE(d.m_bOwnsBitmap) << "a caller's bitmap is never owned";
}

TEST_F(BitmapDialogTest, TransparentColourCutsTheWindowToTheBitmap) {
  CBitmap shape;
  MakeShapeBitmap(&shape);
  Skinned d(110);
  d.atInit = [&](Skinned* s) {
    // SetTransColor comes after SetBitmap here, and before it in the next test; the region is cut
    // either way.
    s->SetTransparent(TRUE);
    s->SetBitmap(&shape);
    s->SetTransColor(kKey);
  };
  h::Call([&] {
    CRgn r;
    ASSERT_NE(d.GetWindowRgn(&r), ERROR_REGION);
    // These points mirror MakeShapeBitmap: each pixel in row 0 is cut, (2, 1) is cut, every blue
    // pixel is kept, and x = 4 lies past the bitmap's width.
    for (int x = 0; x < 4; ++x) EXPECT_FALSE(r.PtInRegion(x, 0)) << "row 0 is all transparent";
    EXPECT_TRUE(r.PtInRegion(0, 1));
    EXPECT_TRUE(r.PtInRegion(1, 1));
    EXPECT_FALSE(r.PtInRegion(2, 1));
    EXPECT_TRUE(r.PtInRegion(3, 1));
    EXPECT_TRUE(r.PtInRegion(3, 2));
    EXPECT_FALSE(r.PtInRegion(4, 1)) << "nothing beyond the bitmap";
    // The cut-out pixels show what lies below (nothing: black).
    EXPECT_EQ(h::Pixel(196 + 1, 136 + 0), RGB(0, 0, 0));
    EXPECT_EQ(h::Pixel(196 + 1, 136 + 1), RGB(0, 0, 200));
  });
  d.DoModal();
}

TEST_F(BitmapDialogTest, OnlyThePartInsideTheClientAreaShapesTheRegion) {
  CBitmap big;
  MakeShapeBitmap(&big, 500, 400);  // larger than the 408 x 328 prompt
  Skinned d(110);
  d.atInit = [&](Skinned* s) {
    s->SetTransparent(TRUE);
    s->SetTransColor(kKey);
    s->SetBitmap(&big);
  };
  h::Call([&] {
    CRgn r;
    ASSERT_NE(d.GetWindowRgn(&r), ERROR_REGION);
    // The top edge is 1 because row 0 is all kKey and is cut; the 500 x 400 bitmap is clipped to
    // the 408 x 328 client area, so the bounds end at 408, 328.
    EXPECT_EQ(r.Bounds(), CRect(0, 1, 408, 328));
  });
  d.DoModal();
}

TEST_F(BitmapDialogTest, BackgroundsFromResourcesAndFilesAreOwnedAndFreed) {
  TempDir dir;
  // Writing a file into kuv creates the folder that SetResourceSpace names below; id 153 then
  // reads kuv/153.png and "panel" reads kuv/panel.png.
  WriteTextFile(dir / "kuv/.keep", "");
  Canvas(30, 20, 0x112233).SavePng(dir / "kuv/153.png");
  Canvas(30, 20, 0x445566).SavePng(dir / "kuv/panel.png");
  Canvas(8, 8, 0x778899).SavePng(dir / "loose.png");
  ui::SetResourceFolder(dir.path());
  ui::SetResourceSpace("kuv");
  struct Case { std::function<BOOL(CBitmapDialog&)> set; BOOL ok; std::uint32_t pixel; };
  std::string loose = dir / "loose.png";
  std::vector<Case> cases = {
      {[](CBitmapDialog& d) { return d.SetBitmap(153u); }, TRUE, 0x112233},
      {[](CBitmapDialog& d) { return d.SetBitmap("panel", nullptr); }, TRUE, 0x445566},
      {[&](CBitmapDialog& d) { return d.SetBitmap(nullptr, loose.c_str()); }, TRUE, 0x778899},
      {[](CBitmapDialog& d) { return d.SetBitmap(999u); }, FALSE, 0},
      {[](CBitmapDialog& d) { return d.SetBitmap("none", nullptr); }, FALSE, 0},
  };
  for (auto& c : cases) {
    Skinned d;
    // Every case first loads an owned background; a failed load must still leave HasBitmap and
    // m_bOwnsBitmap false.
    d.SetBitmap(153u);  // a previous background, dropped by every setting
    EXPECT_EQ(c.set(d), c.ok);
    EXPECT_EQ(d.HasBitmap(), c.ok);
    EXPECT_EQ(d.m_bOwnsBitmap, c.ok);
    if (c.ok) {
      EXPECT_EQ(d.GetBitmap()->Pixels().At(0, 0), c.pixel);
    }
    d.FreeBitmap();
    EXPECT_FALSE(d.HasBitmap());
    EXPECT_FALSE(d.m_bOwnsBitmap);
  }
  // The constructor's trailing arguments load the first background given.
  CBitmapDialog byId(0u, nullptr, nullptr, 153, 0, nullptr);
  EXPECT_TRUE(byId.HasBitmap());
  // Given both a name and id 153, the name's bitmap is the one loaded, as the pixel shows.
  CBitmapDialog byName(0u, nullptr, "panel", 153, 0, nullptr);
  EXPECT_EQ(byName.GetBitmap()->Pixels().At(0, 0), 0x445566u);
  // The resource folder is shared state, so it is cleared for the tests that follow.
  ui::SetResourceFolder("");
}

TEST_F(BitmapDialogTest, ItsOwnBackgroundCanBeSetOrCopiedAgain) {
  TempDir dir;
  WriteTextFile(dir / "kuv/.keep", "");
  Canvas(12, 6, 0x204060).SavePng(dir / "kuv/153.png");
  ui::SetResourceFolder(dir.path());
  ui::SetResourceSpace("kuv");
  struct Case { const char* what; std::function<BOOL(Skinned&)> again; };
  std::vector<Case> cases = {
      {"set", [](Skinned& d) { return d.SetBitmap(d.GetBitmap()); }},
      {"copy", [](Skinned& d) { return d.CopyBitmap(d.GetBitmap()); }},
  };
  for (auto& c : cases) {
    Skinned d;
    ASSERT_TRUE(d.SetBitmap(153u));
    // Passing the dialog its own bitmap must not free it before it is read; the size and the
    // corner pixel (11, 5) show it survived.
    EXPECT_TRUE(c.again(d)) << c.what;
    ASSERT_TRUE(d.HasBitmap()) << c.what;
    EXPECT_TRUE(d.m_bOwnsBitmap) << c.what << ": still freed with the dialog";
    EXPECT_EQ(d.GetBitmap()->GetSize(), CSize(12, 6)) << c.what;
    EXPECT_EQ(d.GetBitmap()->Pixels().At(11, 5), 0x204060u) << c.what;
  }
  // A caller's bitmap set twice stays the caller's.
  CBitmap mine;
  MakeShapeBitmap(&mine);
  Skinned d;
  d.SetBitmap(&mine);
  EXPECT_TRUE(d.SetBitmap(&mine));
  EXPECT_FALSE(d.m_bOwnsBitmap);
  // Dropping a caller's bitmap clears the pointer but leaves the caller's bitmap loaded.
  d.FreeBitmap();
  EXPECT_EQ(d.GetBitmap(), nullptr) << "nothing dangles after the background is dropped";
  EXPECT_TRUE(mine.IsLoaded());
  ui::SetResourceFolder("");
}

TEST_F(BitmapDialogTest, ATransparentWindowWithoutBackgroundKeepsItsWholeRectangle) {
  class Screen : public Skinned {
   public:
    Screen() : Skinned(110) {}
    int clicks = 0;
    void OnLButtonDown(UINT flags, CPoint point) override {
      Skinned::OnLButtonDown(flags, point);
      ++clicks;
    }
  } d;
  d.atInit = [](Skinned* s) {
    s->SetTransparent(TRUE);
    s->SetTransColor(kKey);
  };
  h::Call([&] {
    CRgn r;
    ASSERT_NE(d.GetWindowRgn(&r), ERROR_REGION);
    // With no bitmap there is nothing to cut, so the whole 408 x 328 window stays clickable.
    EXPECT_EQ(r.Bounds(), CRect(0, 0, 408, 328));
    EXPECT_EQ(h::Pixel(400, 300), kFace) << "the window is still shown";
  });
  // The click is queued before DoModal and lands at (400, 300), inside the window, while the
  // dialog runs.
  h::Click(400, 300);
  d.DoModal();
  EXPECT_EQ(d.clicks, 1) << "and still takes clicks";
}

TEST_F(BitmapDialogTest, DragMovesTheWindowWithTheMouse) {
  class Movable : public Skinned {
   public:
    Movable() : Skinned(110) { m_bClickAnywhereMove = TRUE; }
  } d;
  h::MouseDown(200, 140);
  // The drag moves the mouse by (50, 20), so the window moves from (196, 136) to (246, 156).
  h::MouseMove(250, 160);
  h::MouseUp(250, 160);
  h::Call([&] {
    CRect r;
    d.GetWindowRect(&r);
    // 654 = 246 + 408 and 484 = 156 + 328: the window keeps its size.
    EXPECT_EQ(r, CRect(246, 156, 654, 484));
  });
  d.DoModal();
}

}  // namespace
