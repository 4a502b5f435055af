#pragma once
// Fonts: one Song-style CJK face rendered without anti-aliasing, sized as the screens
// give it, height x half-width: a Chinese character fills a height x (2 * half-width)
// cell, an ASCII character a height x half-width cell.
#include <cstdint>
#include <string>

#include "platform/ui/Canvas.h"
#include "platform/ui/WinTypes.h"

class CFont {
 public:
  // The framework's argument list; only height, width and weight shape the text.
  // A width of 0 means half the height; negative heights count as positive.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                  BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                  BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                  BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  BOOL Create(int height, int halfWidth, int weight = FW_NORMAL);
  BOOL DeleteObject();
  bool IsCreated() const { return height_ > 0; }
  int Height() const { return height_; }
  int HalfWidth() const { return halfWidth_; }
  int Weight() const { return weight_; }

 private:
  int height_ = 0, halfWidth_ = 0, weight_ = FW_NORMAL;
};

namespace ui {

// The font file: the station configuration's "font", else the Debian UMing face.
// SetFontFile overrides both (tests); an empty path restores the default.
void SetFontFile(const std::string& path);
std::string FontFile();
// false when the face cannot be loaded (text then draws nothing).
bool FontAvailable();

struct TextStyle {
  int height = 16;
  int halfWidth = 8;
  int weight = FW_NORMAL;
};

// The style the font draws in; the default one while there is no created font.
inline TextStyle StyleOf(const CFont* font) {
  TextStyle s;
  if (font && font->IsCreated()) {
    s.height = font->Height();
    s.halfWidth = font->HalfWidth();
    s.weight = font->Weight();
  }
  return s;
}

// The width of GBK text in pixels: half-width per single byte, two per double-byte
// character; a trailing half character counts as one byte.
int TextWidth(const std::string& text, const TextStyle& style, size_t from = 0,
              size_t to = std::string::npos);

// Draws one line of GBK text with its cell box's top-left at (x, y); pixels outside
// clip are left alone. Line breaks and half characters draw nothing.
void DrawTextLine(Canvas& canvas, const CRect& clip, int x, int y, const std::string& text,
                  size_t from, size_t to, const TextStyle& style, std::uint32_t pixel);

}  // namespace ui
