// The skin generator: every skin the screens load, at its size, in its colour family.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Bitmap.h"
#include "tests/support/TempDir.h"
#include "tools/skins/Skins.h"

namespace {

// The skins of one program's number space.
std::vector<SkinSpec> SkinsOf(const std::string& program) {
  std::vector<SkinSpec> out;
  for (const SkinSpec& s : SkinTable())
    if (program == s.program) out.push_back(s);
  return out;
}

TEST(SkinsTest, TheTableHoldsEveryFrontEndSkinOnceAtTheGivenSize) {
  const std::vector<SkinSpec> table = SkinsOf("kuv");
  struct Want { UINT id; int w, h; };
  std::vector<Want> given = {
      {130, 800, 600}, {131, 104, 68}, {134, 104, 68}, {136, 175, 120}, {137, 80, 39}, {139, 80, 40},
      {141, 80, 40},   {145, 80, 39},   {147, 175, 40}, {148, 40, 39},  {149, 40, 39},  {153, 408, 328}, {154, 800, 600},
      {156, 100, 49},  {165, 100, 49}, {167, 131, 49}, {175, 131, 49}, {176, 175, 49}, {185, 175, 49},
      {186, 40, 39},   {195, 40, 39},  {196, 800, 600}, {198, 700, 60}, {199, 700, 60},
      {200, 700, 60},  {201, 700, 60}, {202, 700, 60}, {211, 227, 198}, {212, 90, 49},
      {217, 90, 49},   {178, 175, 49}, {179, 175, 49}, {181, 175, 49}, {189, 40, 40},  {191, 40, 40},
      {207, 300, 100},
  };
  std::set<UINT> seen;
  for (const SkinSpec& s : table) EXPECT_TRUE(seen.insert(s.id).second) << "twice: " << s.id;
  for (const Want& w : given) {
    auto it = std::find_if(table.begin(), table.end(), [&](const SkinSpec& s) { return s.id == w.id; });
    ASSERT_NE(it, table.end()) << w.id;
    EXPECT_EQ(it->width, w.w) << w.id;
    EXPECT_EQ(it->height, w.h) << w.id;
  }
  for (UINT id = 128; id <= 217; ++id) {
    bool unused = id == 129 || id == 135 || (id >= 142 && id <= 144) || id == 146 || (id >= 150 && id <= 152) ||
                  id == 155 || id == 197 || (id >= 203 && id <= 206) || (id >= 208 && id <= 210);
    EXPECT_EQ(seen.count(id) == 1, !unused) << id;
  }
}

TEST(SkinsTest, KeysHaveABorderAndPressedPicturesAreDarker) {
  const std::vector<SkinSpec> table = SkinsOf("kuv");
  auto find = [&](UINT id) {
    return *std::find_if(table.begin(), table.end(), [&](const SkinSpec& s) { return s.id == id; });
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

// A skin one screen draws at its full height and another only in its top rows: the top
// rows are exactly the key the shorter screen always had, and the full picture is closed
// by its frame at the bottom and on both sides, so neither shows a cut edge.
TEST(SkinsTest, SkinsDrawnAtTwoHeightsLookWholeAtBoth) {
  int shared = 0;
  for (const SkinSpec& s : SkinTable()) {
    if (s.key_height == 0) continue;
    SCOPED_TRACE(s.id);
    ++shared;
    SkinSpec shorter = s;
    shorter.height = s.key_height;
    shorter.key_height = 0;
    Canvas whole, key;
    DrawSkin(s, &whole);
    DrawSkin(shorter, &key);
    for (int y = 0; y < key.Height(); ++y)
      for (int x = 0; x < key.Width(); ++x) ASSERT_EQ(whole.At(x, y), key.At(x, y)) << x << "," << y;
    const std::uint32_t frame = key.At(s.width / 2, key.Height() - 1);
    for (int x = 0; x < s.width; ++x) EXPECT_EQ(whole.At(x, s.height - 1), frame) << x;
    for (int y = s.key_height; y < s.height; ++y) {
      EXPECT_EQ(whole.At(0, y), frame) << y;
      EXPECT_EQ(whole.At(s.width - 1, y), frame) << y;
    }
    // A panel below the key is the skin's own colour inside its frame.
    if (s.height - s.key_height > 2) {
      EXPECT_EQ(ColorFromPixel(whole.At(s.width / 2, (s.key_height + s.height) / 2)), s.color);
    }
  }
  EXPECT_EQ(shared, 6);  // 136, 139, 141, 147, 189, 191
}

TEST(SkinsTest, GeneratedFilesLoadAsResources) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(GenerateSkins(dir / "res", &error)) << error;
  ui::SetResourceFolder(dir / "res");
  for (const SkinSpec& s : SkinTable()) {
    ui::SetResourceSpace(s.program);
    CBitmap b;
    ASSERT_TRUE(b.LoadBitmap(s.id)) << s.program << " " << s.id;
    EXPECT_EQ(b.GetSize(), CSize(s.width, s.height)) << s.program << " " << s.id;
  }
  ui::SetResourceSpace("kuv");
  ui::SetResourceFolder("");
  EXPECT_FALSE(GenerateSkins("/proc/no/such/place", &error));
}

}  // namespace
