// The skin generator: every skin the screens load, at its size, in its colour family.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Bitmap.h"
#include "tests/support/TempDir.h"
#include "tools/skins/Skins.h"

namespace {

TEST(SkinsTest, TheTableHoldsEveryFrontEndSkinOnceAtTheGivenSize) {
  struct Want { UINT id; int w, h; };
  std::vector<Want> given = {
      {130, 800, 600}, {131, 104, 68}, {134, 104, 68}, {136, 175, 39}, {137, 80, 39}, {141, 80, 39},
      {145, 80, 39},   {147, 175, 39}, {148, 40, 39},  {149, 40, 39},  {153, 408, 328}, {154, 800, 600},
      {156, 100, 49},  {165, 100, 49}, {167, 131, 49}, {175, 131, 49}, {176, 175, 49}, {185, 175, 49},
      {186, 40, 39},   {195, 40, 39},  {196, 800, 600}, {198, 700, 60}, {199, 700, 60},
      {200, 700, 60},  {201, 700, 60}, {202, 700, 60}, {211, 227, 198}, {212, 90, 49},
      {217, 90, 49},
  };
  std::set<UINT> seen;
  for (const SkinSpec& s : SkinTable()) EXPECT_TRUE(seen.insert(s.id).second) << "twice: " << s.id;
  for (const Want& w : given) {
    auto it = std::find_if(SkinTable().begin(), SkinTable().end(), [&](const SkinSpec& s) { return s.id == w.id; });
    ASSERT_NE(it, SkinTable().end()) << w.id;
    EXPECT_EQ(it->width, w.w) << w.id;
    EXPECT_EQ(it->height, w.h) << w.id;
  }
  for (UINT id = 128; id <= 217; ++id) {
    bool unused = id == 129 || id == 135 || (id >= 142 && id <= 144) || id == 146 || (id >= 150 && id <= 152) ||
                  id == 155 || id == 197 || (id >= 203 && id <= 210);
    EXPECT_EQ(seen.count(id) == 1, !unused) << id;
  }
}

TEST(SkinsTest, KeysHaveABorderAndPressedPicturesAreDarker) {
  auto find = [](UINT id) {
    return *std::find_if(SkinTable().begin(), SkinTable().end(), [&](const SkinSpec& s) { return s.id == id; });
  };
  Canvas key, pressed;
  DrawSkin(find(133), &key);      // menu key
  DrawSkin(find(132), &pressed);  // the same key pressed
  auto lum = [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
  EXPECT_LT(lum(pressed.At(52, 34)), lum(key.At(52, 34)));
  EXPECT_LT(lum(key.At(0, 34)), lum(key.At(52, 34))) << "a darker one-pixel border";
  EXPECT_EQ(key.At(0, 34), key.At(103, 34));
}

// A waiter tells a plain row, a cancelled one, a given one and the selection frame apart
// at a glance: their colours lie far from each other.
TEST(SkinsTest, ListRowsAreClearlyDistinct) {
  auto colour = [](UINT id) {
    return std::find_if(SkinTable().begin(), SkinTable().end(), [&](const SkinSpec& s) { return s.id == id; })->color;
  };
  auto distance = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
  };
  const UINT rows[] = {198, 199, 200, 202};
  for (UINT a : rows) {
    for (UINT b : rows) {
      if (a < b) {
        EXPECT_GT(distance(colour(a), colour(b)), 90) << a << " and " << b;
      }
    }
  }
}

TEST(SkinsTest, ListRowsLookWholeCutToThirtyPixels) {
  for (UINT id : {199u, 200u, 201u, 202u}) {
    SCOPED_TRACE(id);
    const SkinSpec& s =
        *std::find_if(SkinTable().begin(), SkinTable().end(), [&](const SkinSpec& k) { return k.id == id; });
    EXPECT_EQ(s.width, 700);
    EXPECT_EQ(s.height, 60);
    Canvas row;
    DrawSkin(s, &row);
    // A framed top edge and left and right edges, and one flat colour inside, so the
    // top 30 pixels of a row are a whole row of their own.
    const auto inside = row.At(350, 15);
    EXPECT_NE(row.At(350, 0), inside);
    EXPECT_NE(row.At(0, 15), inside);
    EXPECT_NE(row.At(699, 15), inside);
    for (int y = 1; y < 59; ++y) EXPECT_EQ(row.At(350, y), inside) << y;
  }
}

TEST(SkinsTest, GeneratedFilesLoadAsResources) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(GenerateSkins(dir / "res", &error)) << error;
  ui::SetResourceFolder(dir / "res");
  ui::SetResourceSpace("kuv");
  for (const SkinSpec& s : SkinTable()) {
    CBitmap b;
    ASSERT_TRUE(b.LoadBitmap(s.id)) << s.id;
    EXPECT_EQ(b.GetSize(), CSize(s.width, s.height)) << s.id;
  }
  ui::SetResourceFolder("");
  EXPECT_FALSE(GenerateSkins("/proc/no/such/place", &error));
}

}  // namespace
