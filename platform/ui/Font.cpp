/*
 * Turns text into pixels with one FreeType face. CFont only records height, half-width and weight;
 * TextStyle carries them to TextWidth and DrawTextLine, which walk GBK text character by
 * character. A single FontEngine, behind one mutex, loads the face on first use, renders each
 * glyph into a bitmap of one byte per pixel, and caches it by character and size. SetFontFile
 * drops the face and the cache, so the next draw loads again. Bold needs no second face: each
 * inked pixel is drawn twice, the second one pixel to the right.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/system/StationConfig.h"
#include "platform/ui/Text.h"

// Only height, width and weight are kept; every other argument of the framework's list is ignored.
BOOL CFont::CreateFont(int nHeight, int nWidth, int, int, int nWeight, BYTE, BYTE, BYTE, BYTE,
                       BYTE, BYTE, BYTE, BYTE, LPCTSTR) {
  return Create(nHeight, nWidth, nWeight);
}

BOOL CFont::Create(int height, int halfWidth, int weight) {
  // Taking the absolute value first makes a negative height size the same as its positive. Zero
  // leaves the font uncreated.
  height = std::abs(height);
  if (height == 0) return FALSE;
  height_ = height;
  // Example: height 16 with width 0 gives half-width 8; height 1 gives max(1, 0) = 1, so a cell is
  // never zero wide.
  halfWidth_ = halfWidth > 0 ? halfWidth : std::max(1, height / 2);
  weight_ = weight > 0 ? weight : FW_NORMAL;
  return TRUE;
}

// Returns whether the font was created. Zeroing the height makes IsCreated false, so StyleOf falls
// back to the default style.
BOOL CFont::DeleteObject() {
  BOOL had = IsCreated();
  height_ = halfWidth_ = 0;
  return had;
}

namespace ui {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/arphic/uming.ttc";

struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<std::uint8_t> bits;  // one byte per pixel, 1 = ink
};

class FontEngine {
 public:
  static FontEngine& Get() {
    static FontEngine engine;
    return engine;
  }

  void SetFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    override_ = path;
    Unload();
  }

  std::string File() {
    std::lock_guard<std::mutex> lock(mutex_);
    return FileLocked();
  }

  bool Available() {
    std::lock_guard<std::mutex> lock(mutex_);
    return LoadLocked();
  }

  // Runs fn with the glyph of one character (kept in a cache).
  template <class Fn>
  void WithGlyph(std::uint16_t gbk, int bytes, const TextStyle& s, Fn fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The key holds the character code in the top 32 bits and height and half-width in 16 bits
    // each. Weight is left out because bold is applied at draw time. A failed render is cached as
    // an empty glyph, so it is not retried until Unload.
    std::uint64_t key = static_cast<std::uint64_t>(gbk) << 32 |
                        static_cast<std::uint64_t>(s.height & 0xFFFF) << 16 |
                        static_cast<std::uint64_t>(s.halfWidth & 0xFFFF);
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(key, Render(gbk, bytes, s)).first;
    fn(it->second);
  }

 private:
  ~FontEngine() { Unload(); }

  std::string FileLocked() const {
    if (!override_.empty()) return override_;
    return StationConfig::Get().Value("font", kDefaultFont);
  }

  // The cache goes with the face because its glyphs came from it. Resetting tried_ lets the next
  // LoadLocked read the file again.
  void Unload() {
    cache_.clear();
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
    face_ = nullptr;
    lib_ = nullptr;
    tried_ = false;
  }

  bool LoadLocked() {
    // Loading is tried once per Unload: after a failure, later calls return false at once without
    // touching the disk.
    if (tried_) return face_ != nullptr;
    tried_ = true;
    if (FT_Init_FreeType(&lib_) != 0) { lib_ = nullptr; return false; }
    if (FT_New_Face(lib_, FileLocked().c_str(), 0, &face_) != 0) face_ = nullptr;
    return face_ != nullptr;
  }

  Glyph Render(std::uint16_t gbk, int bytes, const TextStyle& s) {
    Glyph g;
    if (!LoadLocked()) return g;
    char32_t cp = GbkToCodePoint(gbk);
    // Control characters, the space and the ideographic space U+3000 carry no ink and get an empty
    // glyph.
    if (cp <= 0x20 || cp == 0x3000) return g;
    FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (index == 0) return g;
    // The pixel size is 2 * half-width by height, so a full-width character fills its cell; a 16 x
    // 8 style renders at 16 by 16.
    if (FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(2 * s.halfWidth),
                           static_cast<FT_UInt>(s.height)) != 0)
      return g;
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
      return g;
    FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The baseline splits the cell height in the face's ascent : descent proportion.
    double asc = face_->ascender, desc = -face_->descender;
    // Example: ascender 880, descender -120, height 16 gives 16 * 880 / 1000 = 14.08, baseline 14.
    // A face with no metrics uses 7/8 of the height.
    int baseline = asc + desc > 0 ? static_cast<int>(std::lround(s.height * asc / (asc + desc)))
                                  : s.height * 7 / 8;
    int cell = bytes * s.halfWidth;
    int advance = static_cast<int>(slot->advance.x >> 6);
    // Centres the glyph's advance in its cell, then adds the bitmap's own left bearing. A
    // double-byte character at half-width 8 has a 16-pixel cell, so an advance of 14 starts 1
    // pixel in.
    g.left = (cell - advance) / 2 + slot->bitmap_left;
    g.top = baseline - slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width) * g.rows, 0);
    for (int y = 0; y < g.rows; ++y) {
      const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
      for (int x = 0; x < g.width; ++x) {
        // Mono bitmaps pack 8 pixels a byte, most significant bit first; any other mode is read as
        // grey and cut at half intensity.
        bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                      : row[x] >= 128;
        g.bits[static_cast<size_t>(y) * g.width + x] = on ? 1 : 0;
      }
    }
    return g;
  }

  std::mutex mutex_;
  std::string override_;
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  bool tried_ = false;
  std::unordered_map<std::uint64_t, Glyph> cache_;
};

}  // namespace

void SetFontFile(const std::string& path) { FontEngine::Get().SetFile(path); }
std::string FontFile() { return FontEngine::Get().File(); }
bool FontAvailable() { return FontEngine::Get().Available(); }

// Sums cells, not glyph widths, so the result does not depend on whether the face has the glyph.
// Example at half-width 8: "ab" plus one double-byte character is 8 + 8 + 16 = 32.
int TextWidth(const std::string& text, const TextStyle& style, size_t from, size_t to) {
  to = std::min(to, text.size());
  int width = 0;
  for (size_t i = from; i < to;) {
    GbkChar c = GbkCharAt(text, i);
    width += c.bytes * style.halfWidth;
    i += c.bytes;
  }
  return width;
}

void DrawTextLine(Canvas& canvas, const CRect& clipIn, int x, int y, const std::string& text,
                  size_t from, size_t to, const TextStyle& style, std::uint32_t pixel) {
  CRect clip;
  if (!clip.IntersectRect(clipIn, CRect(0, 0, canvas.Width(), canvas.Height()))) return;
  if (y >= clip.bottom || y + 2 * style.height < clip.top) return;
  to = std::min(to, text.size());
  // At FW_BOLD or heavier, b also takes 1, which inks the pixel to the right, still inside the
  // clip.
  int bold = style.weight >= FW_BOLD ? 1 : 0;
  for (size_t i = from; i < to;) {
    GbkChar c = GbkCharAt(text, i);
    int cell = c.bytes * style.halfWidth;
    // Only whole characters above the space whose cell can reach the clip go to the engine; every
    // character still moves x on by its cell.
    if (!c.half && c.code > 0x20 && x < clip.right && x + 2 * cell > clip.left) {
      FontEngine::Get().WithGlyph(c.code, c.bytes, style, [&](const Glyph& g) {
        for (int gy = 0; gy < g.rows; ++gy) {
          int py = y + g.top + gy;
          if (py < clip.top || py >= clip.bottom) continue;
          std::uint32_t* row = canvas.Row(py);
          const std::uint8_t* bits = g.bits.data() + static_cast<size_t>(gy) * g.width;
          for (int gx = 0; gx < g.width; ++gx) {
            if (!bits[gx]) continue;
            for (int b = 0; b <= bold; ++b) {
              int px = x + g.left + gx + b;
              if (px >= clip.left && px < clip.right) row[px] = pixel;
            }
          }
        }
      });
    }
    x += cell;
    i += c.bytes;
  }
}

}  // namespace ui
