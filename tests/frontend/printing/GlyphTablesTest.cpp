// The generated glyph tables, read as the spooler reads them, hold the font's drawing.
#include <gtest/gtest.h>

#include <string>

#include "frontend/printing/SpoolRender.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Font.h"
#include "tests/support/TempDir.h"
#include "tools/glyphs/Glyphs.h"

namespace {

// Generates the tables into a temporary folder and maps drive Y: to it. Each glyph found there
// must equal what RenderStripes draws for the same code and size. Sizes 16, 24 and 32 select table
// index 0, 1 and 2, and hzk selects which kind of table is searched.
TEST(GlyphTables, SpoolerReadsTheFontsOwnDrawingAndEveryRunIsTheSame) {
  if (!ui::FontAvailable()) GTEST_SKIP() << "no CJK font";
  TempDir dir;
  std::string error;
  ASSERT_TRUE(glyphs::GenerateGlyphTables(dir.path(), &error)) << error;
  StationConfig::LoadText("drive.Y = " + dir.path() + "\n");
  const auto tables = spool::Glyphs::Load("Y:");
  struct Case {
    std::string code;
    int size;
    bool hzk;
  } cases[] = {{"中", 16, true}, {"宫", 24, true}, {"鸡", 32, true}, {"\x81\x40", 16, false}, {"\x81\x40", 24, false}};
  for (const Case& c : cases) {
    // The two bytes of a double-byte code are joined, high byte first, into the lookup key.
    const uint32_t code = static_cast<unsigned char>(c.code[0]) << 8 | static_cast<unsigned char>(c.code[1]);
    const std::string* found = tables->Find(c.size == 16 ? 0 : c.size == 24 ? 1 : 2, c.hzk, code);
    ASSERT_NE(found, nullptr) << c.size;
    EXPECT_EQ(*found, glyphs::RenderStripes(c.code, c.size)) << c.size;
    EXPECT_NE(found->find_first_not_of('\0'), std::string::npos) << "drawn, not blank";
  }
  // "一" is one horizontal bar: most columns of its 16-dot glyph carry the same single dot.
  const std::string* one = tables->Find(0, true, 0xD2BB);
  ASSERT_NE(one, nullptr);
  int bar = 0;
  for (int col = 0; col < 16; ++col) {
    const unsigned char top = static_cast<unsigned char>((*one)[static_cast<size_t>(col)]);
    const unsigned char bottom = static_cast<unsigned char>((*one)[static_cast<size_t>(16 + col)]);
    // A column counts toward the bar when exactly one of its two bytes is set: the first 16 bytes
    // hold the top half and the next 16 the bottom half.
    bar += (top != 0) + (bottom != 0) == 1;
  }
  EXPECT_GE(bar, 12);
  const std::string* a = tables->FindSingle(0, 'a');
  const std::string* upperA = tables->FindSingle(0, 'A');
  ASSERT_TRUE(a != nullptr && upperA != nullptr);
  EXPECT_NE(*a, *upperA);  // exact codes: "a" is not "A"

  // A second run into a fresh folder must give byte-identical files, so generation depends on
  // nothing but its input.
  TempDir again;
  ASSERT_TRUE(glyphs::GenerateGlyphTables(again.path(), &error)) << error;
  for (const char* f : {"asc.KUV", "hzk16.KUV", "gbk24.KUV", "hzk32.KUV"})
    EXPECT_EQ(ReadTextFile(dir / f), ReadTextFile(again / f)) << f;
  // Clearing the config drops the Y: mapping so that later tests do not see it.
  StationConfig::LoadText("");
}

}  // namespace
