#pragma once
// An RGB picture in memory: the pixels of a bitmap, of a dialog's surface and of the
// composed screen. Pixels are 0x00RRGGBB.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, std::uint32_t fill = 0) { Resize(width, height, fill); }
  void Resize(int width, int height, std::uint32_t fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  std::uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const std::uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }
  void Set(int x, int y, std::uint32_t p) { Row(y)[x] = p; }
  std::vector<std::uint32_t>& Pixels() { return pixels_; }
  const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

  // Fills a rectangle, clipped to the canvas.
  void Fill(CRect r, std::uint32_t p);
  // Copies w x h pixels from (sx, sy) of src to (x, y), clipped to both pictures.
  void Copy(int x, int y, int w, int h, const Canvas& src, int sx, int sy);

  // PNG files (8-bit RGB or RGBA, palette and grey are expanded; alpha is dropped).
  // The path is a local (UTF-8) path.
  bool LoadPng(const std::string& path, std::string* error = nullptr);
  bool SavePng(const std::string& path, std::string* error = nullptr) const;

  bool operator==(const Canvas& o) const {
    return width_ == o.width_ && height_ == o.height_ && pixels_ == o.pixels_;
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// COLORREF <-> pixel.
constexpr std::uint32_t PixelFromColor(COLORREF c) {
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | static_cast<std::uint32_t>(GetBValue(c));
}
constexpr COLORREF ColorFromPixel(std::uint32_t p) {
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
