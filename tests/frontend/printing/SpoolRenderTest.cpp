// The spooler's rendering of job lines into printer bytes, from a small fixture glyph
// table (a font update cannot move these bytes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/core/Images.h"
#include "common/printing/PrintLine.h"
#include "frontend/printing/SpoolRender.h"
#include "platform/file/File.h"
#include "tests/support/DbfImage.h"
#include "tests/support/KuvTables.h"

namespace {

// A recognisable glyph: each column byte tells its character, stripe and column.
std::string Stripes(uint32_t code, int stripes, int width) {
  std::string s;
  // The bytes run stripe by stripe, width columns per stripe, and each column byte is code*7 +
  // stripe*31 + col modulo 256. For example, code 0x41 at stripe 1, column 2 gives 455+31+2 = 488,
  // which becomes 232.
  for (int st = 0; st < stripes; ++st)
    for (int col = 0; col < width; ++col) s += static_cast<char>((code * 7 + st * 31 + col) & 0xFF);
  return s;
}

std::string DoubleTable(int stripes, int width, const std::vector<std::string>& chars) {
  std::vector<DbfField> fields{{"NAME", 'C', 2}};
  // There is one field per stripe, named HZ followed by the width and the stripe number, for
  // example HZ161 and HZ162 for width 16 with two stripes. NAME holds the two code bytes.
  for (int s = 1; s <= stripes; ++s) fields.push_back({"HZ" + std::to_string(width) + std::to_string(s), 'C', width});
  DbfImage t(fields);
  for (const std::string& ch : chars) {
    // The two bytes are read as one big-endian code, the same value Stripe builds, so expected
    // rows can be recomputed from the character alone.
    const uint32_t code = static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1]);
    t.AddRaw(" " + ch + Stripes(code, stripes, width));
  }
  return t.Bytes();
}

std::string AscTable(const std::string& chars) {
  DbfImage t({{"NAME", 'C', 1}, {"HZ161", 'C', 8}, {"HZ162", 'C', 8}, {"HZ241", 'C', 12}, {"HZ242", 'C', 12},
              {"HZ243", 'C', 12}, {"HZ321", 'C', 16}, {"HZ322", 'C', 16}, {"HZ323", 'C', 16}, {"HZ324", 'C', 16}});
  for (char ch : chars) {
    const uint32_t code = static_cast<unsigned char>(ch);
    // One record carries a single-byte character at all three sizes. It holds two 8-wide stripes
    // built from code, three 12-wide stripes from code+1 and four 16-wide stripes from code+2, so
    // the bytes for each size differ.
    t.AddRaw(" " + std::string(1, ch) + Stripes(code, 2, 8) + Stripes(code + 1, 3, 12) + Stripes(code + 2, 4, 16));
  }
  return t.Bytes();
}

class SpoolRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> hz = {"中", "宫", "保", "鸡", "丁", "出", "品", "单"};
    asc.SetLength(0);
    // The files and the byte tables are paired by index, and both must follow the argument order
    // of FromImages. The 24-dot GBK table is built with no characters.
    CMemFile* files[] = {&asc, &hzk16, &gbk16, &hzk24, &gbk24, &hzk32};
    const std::string bytes[] = {AscTable("AaB1"),
                                 DoubleTable(2, 16, hz),
                                 DoubleTable(2, 16, {"\x81\x41", "\x81\x61"}),  // trail bytes 'A' and 'a'
                                 DoubleTable(3, 24, hz),
                                 DoubleTable(3, 24, {}),
                                 DoubleTable(4, 32, hz)};
    for (int i = 0; i < 6; ++i) {
      files[i]->Write(bytes[i].data(), static_cast<unsigned>(bytes[i].size()));
    }
    glyphs = spool::Glyphs::FromImages(&asc, &hzk16, &gbk16, &hzk24, &gbk24, &hzk32);
    // The job image takes the demo printinf layout, which Document fills in Job.
    job.Replace(DemoTableBytes("work/printinf.csv"));
  }
  // A job of these raw records, the cursor on its first.
  CMemDbf& Job(const std::vector<std::string>& records) {
    // Each call rebuilds the job on the same image and reattaches the cursor at record 1, so one
    // Renderer can run several jobs in a row.
    printline::Document doc(job);
    doc.Start();
    for (const std::string& r : records) doc.Add(r);
    cursor.Attach(&job);
    cursor.Go(1);
    return cursor;
  }
  // Every pass until the end of the job.
  std::vector<std::string> Passes(spool::Renderer& r) {
    std::vector<std::string> out;
    // The 100-pass cap stops a renderer that never reports the end of the job from looping
    // forever; the pass that ends the job is still kept.
    for (int i = 0; i < 100; ++i) {
      spool::Pass p = r.Next(cursor, "12:00:00");
      out.push_back(p.bytes);
      if (p.end_of_job) break;
    }
    return out;
  }
  // One expected row is a fixed prefix, the colour byte, a second prefix, the column count in one
  // byte followed by a zero byte, the stripe bytes and CRLF. Counts must therefore stay below 256.
  static std::string GlyphRow(const std::string& stripeBytes, int columns, int color = 0) {
    return std::string("\x1b\x33\x10\x1b\x72", 5) + static_cast<char>(color) + std::string("\x1b\x2a\x00", 3) +
           static_cast<char>(columns) + std::string(1, '\0') + stripeBytes + "\r\n";
  }
  static std::string Stripe(const std::string& ch, int stripe, int stripes, int width) {
    uint32_t code = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 2) code = code << 8 | static_cast<unsigned char>(ch[1]);
    // This cuts stripe number stripe, counted from 0, out of the Stripes output, taking bytes
    // stripe*width up to stripe*width+width.
    return Stripes(code, stripes, width).substr(static_cast<size_t>(stripe * width), static_cast<size_t>(width));
  }

  CMemFile asc, hzk16, gbk16, hzk24, gbk24, hzk32;
  std::shared_ptr<const spool::Glyphs> glyphs;
  TableImage job;
  CMemDbf cursor;
};

TEST_F(SpoolRenderTest, ThirteenCharactersAtSize16SplitTwelveAndOne) {
  std::string text;
  for (int i = 0; i < 13; ++i) text += "中";
  // The record prefix " 16 1" asks for size 16 in colour 1, and the colour byte 1 expected in each
  // row matches it.
  Job({" 16 1" + text, " -1-1"});
  spool::Renderer r(glyphs, {});
  const auto passes = Passes(r);
  ASSERT_EQ(passes.size(), 3u);
  std::string top, bottom;
  // Twelve 16-wide glyphs fill 192 columns in one pass, so the thirteenth character gets a pass of
  // its own with 16 columns.
  for (int i = 0; i < 12; ++i) {
    top += Stripe("中", 0, 2, 16);
    bottom += Stripe("中", 1, 2, 16);
  }
  EXPECT_EQ(passes[0], GlyphRow(top, 192, 1) + GlyphRow(bottom, 192, 1));
  EXPECT_EQ(passes[1], GlyphRow(Stripe("中", 0, 2, 16), 16, 1) + GlyphRow(Stripe("中", 1, 2, 16), 16, 1));
  EXPECT_EQ(passes[2], "\x1b\x33\x10\r\n");  // the end: the cut waits for the next job
  EXPECT_TRUE(r.cut_pending());
  EXPECT_EQ(r.IdleCut(), std::string("\x1b\x33\x10\x1b\x64\x08\r\n\x1b\x69", 10));
}

TEST_F(SpoolRenderTest, PrinterFontLinesOf42BytesKeepWholeCharacters) {
  const std::string text = std::string(41, 'a') + "中" + std::string(7, 'b');  // 50 bytes, one straddling byte 42
  Job({"  8 1" + text, " 17 1大字", " -1-1"});
  spool::Renderer r(glyphs, {});
  const auto passes = Passes(r);
  ASSERT_EQ(passes.size(), 4u);
  // A 42-byte line would cut the two-byte character after its first byte, so the first line stops
  // at 41 bytes and the character starts the second line.
  EXPECT_EQ(passes[0], std::string("\x1b\x33\x10\x1b\x72\x01", 6) + std::string(41, 'a') + "\r\n");
  EXPECT_EQ(passes[1], std::string("\x1b\x33\x10\x1b\x72\x01", 6) + "中bbbbbbb\r\n");
  EXPECT_EQ(passes[2], "");  // " 17 1" prints nothing
}

TEST_F(SpoolRenderTest, ExactCodesFindTheirOwnGlyphs) {
  // Each pair differs only in letter case, 'a' against 'A' and trail byte 0x61 against 0x41, so a
  // case-folding lookup would fetch the wrong glyph.
  Job({" 16 0aA", " 16 0\x81\x61\x81\x41", " -1-1"});
  spool::Renderer r(glyphs, {});
  const auto passes = Passes(r);
  // Single-byte characters take 8 columns at size 16, so two of them make 16; two-byte characters
  // take 16 each, so two make 32.
  EXPECT_EQ(passes[0], GlyphRow(Stripe("a", 0, 2, 8) + Stripe("A", 0, 2, 8), 16) +
                           GlyphRow(Stripe("a", 1, 2, 8) + Stripe("A", 1, 2, 8), 16));
  EXPECT_EQ(passes[1], GlyphRow(Stripe("\x81\x61", 0, 2, 16) + Stripe("\x81\x41", 0, 2, 16), 32) +
                           GlyphRow(Stripe("\x81\x61", 1, 2, 16) + Stripe("\x81\x41", 1, 2, 16), 32));
}

TEST_F(SpoolRenderTest, CutsAfterBlankLinesOfTheNextJobOrAtTheEnd) {
  struct Case {
    const char* name;
    spool::Settings settings;
    std::string end;
  } cases[] = {
      {"cut deferred", {8, false, false, 0}, "\x1b\x33\x10\r\n"},
      {"finishcut", {8, true, false, 0}, [] {
         std::string s = "\x1b\x33\x10\r\n";
         for (int i = 0; i < 9; ++i) s += spool::Renderer::BlankFeedLine();
         return s + "\x1b\x69";
       }()},
      {"finishcut with printime", {8, true, true, 0}, [] {
         std::string s = std::string("\x1b\x33\x10\x1b\x72\x00", 6) + "12:00:00 -> 12:00:00\r\n\r\n12:00:00 -> 12:00:00" +
                         "\x1b\x33\x10\r\n";
         for (int i = 0; i < 8; ++i) s += spool::Renderer::BlankFeedLine();
         return s + "\x1b\x69";
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spool::Renderer r(glyphs, c.settings);
    Job({"  0 5A01 张三", "  0 4A01 宫保鸡丁", " -1-1"});
    const auto passes = Passes(r);
    ASSERT_EQ(passes.size(), 2u);
    // The two header records print no text, so the first pass is 200 zero bytes, followed by a
    // time line only when printime is set.
    const std::string head = std::string(200, '\0');
    if (c.settings.printime) {
      EXPECT_EQ(passes[0], head + std::string("\x1b\x33\x10\x1b\x72\x00", 6) + "          12:00:00\r\n");
    } else {
      EXPECT_EQ(passes[0], head);
    }
    EXPECT_EQ(passes[1], c.end);
    // Without finishcut, the cut stays pending for the next job or for IdleCut.
    EXPECT_EQ(r.cut_pending(), !c.settings.finishcut);
  }
  // The next job reaches the cutter after eight printed lines: the cut follows the eighth.
  spool::Renderer r(glyphs, {8, false, false, 0});
  Job({" -1-1"});
  // An empty job leaves its cut pending, so the next job carries it.
  Passes(r);
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(" 16 0中");  // two stripes each
  lines.push_back(" -1-1");
  Job(lines);
  const auto passes = Passes(r);
  const std::string row0 = GlyphRow(Stripe("中", 0, 2, 16), 16), row1 = GlyphRow(Stripe("中", 1, 2, 16), 16);
  // Each line gives two rows, so passes 0 to 3 carry rows 1 to 8 and the cut follows the eighth
  // row directly. The fifth line's rows then go out uncut.
  EXPECT_EQ(passes[3], row0 + row1 + "\x1b\x69");  // stripes 7 and 8
  EXPECT_EQ(passes[4], row0 + row1);
  // Its own end waits for the next job, or is fed and cut when the printer is idle.
  EXPECT_EQ(r.IdleCut(), std::string("\x1b\x33\x10\x1b\x64\x08\r\n\x1b\x69", 10));
  // IdleCut returns nothing the second time because the first call cleared the pending cut.
  EXPECT_EQ(r.IdleCut(), "");
}

TEST_F(SpoolRenderTest, BreakDefersTheCutAndPortColourForcesBlack) {
  spool::Renderer r(glyphs, {2, false, false, 1});
  // The record " -1 0" ends a part of the job but not the job itself. Its cut waits until
  // blank_line 2 plus one more line have printed.
  Job({"  8 1abc", " -1 0", "  8 1def", "  8 1xyz", "  8 1ghi", " -1-1"});
  const auto passes = Passes(r);
  // There are five passes: the four text lines and the job's end. The break adds no pass of its
  // own.
  ASSERT_EQ(passes.size(), 5u);
  // The records ask for colour 1, but every line goes out with colour byte 0 because the last
  // setting is 1.
  EXPECT_EQ(passes[0], std::string("\x1b\x33\x10\x1b\x72\x00", 6) + "abc\r\n");
  EXPECT_EQ(passes[1], std::string("\x1b\x33\x10\x1b\x72\x00", 6) + "def\r\n");
  EXPECT_EQ(passes[2], std::string("\x1b\x33\x10\x1b\x72\x00", 6) + "xyz\r\n");
  EXPECT_EQ(passes[3], std::string("\x1b\x33\x10\x1b\x72\x00", 6) + "ghi\r\n\x1b\x69");  // blank_line 2 + 1
}

}  // namespace
