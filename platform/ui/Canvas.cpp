/*
 * Implements Canvas's pixel storage, clipped fill and copy, and PNG reading and writing through
 * libpng's simplified png_image interface. Pixels live row-major in one vector of 0x00RRGGBB
 * words, and PNG data is converted to and from packed three-byte RGB in a temporary buffer.
 */
#include "platform/ui/Canvas.h"

#include <png.h>

#include <cstring>

void Canvas::Resize(int width, int height, std::uint32_t fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Negative sizes clamp to zero, giving an empty canvas; every pixel is reset to fill.
  pixels_.assign(static_cast<size_t>(width_) * height_, fill);
}

void Canvas::Fill(CRect r, std::uint32_t p) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  // Example: r = (-5, -5, 10, 10) on an 8x8 canvas is clipped to (0, 0, 8, 8); a rectangle wholly
  // outside ends up empty and nothing is drawn.
  if (r.IsRectEmpty()) return;
  for (int y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, p);
}

void Canvas::Copy(int x, int y, int w, int h, const Canvas& src, int sx, int sy) {
  // Clip against the source first, then against the target, moving both origins.
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  w = std::min(w, src.width_ - sx);
  h = std::min(h, src.height_ - sy);
  if (x < 0) { sx -= x; w += x; x = 0; }
  if (y < 0) { sy -= y; h += y; y = 0; }
  w = std::min(w, width_ - x);
  h = std::min(h, height_ - y);
  if (w <= 0 || h <= 0) return;
  // Within one picture, a copy downwards runs bottom-up so it reads rows before writing them.
  bool upward = &src == this && y > sy;
  for (int i = 0; i < h; ++i) {
    int row = upward ? h - 1 - i : i;
    // memmove rather than memcpy, because a sideways copy within one picture overlaps inside a
    // row.
    std::memmove(Row(y + row) + x, src.Row(sy + row) + sx, static_cast<size_t>(w) * 4);
  }
}

namespace {
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

bool Canvas::LoadPng(const std::string& path, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    SetError(error, "cannot read " + path + ": " + image.message);
    return false;
  }
  // Asking for RGB makes libpng expand palette and grey images and composite any alpha over the
  // black background passed below.
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE uses the chosen format and dimensions, giving width * height * 3 bytes with the
  // default stride.
  std::vector<unsigned char> data(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, data.data(), 0, nullptr)) {
    SetError(error, "cannot read " + path + ": " + image.message);
    png_image_free(&image);
    return false;
  }
  Resize(static_cast<int>(image.width), static_cast<int>(image.height));
  const unsigned char* s = data.data();
  for (auto& p : pixels_) {
    // Three bytes per pixel are packed as red << 16 | green << 8 | blue.
    p = (s[0] << 16) | (s[1] << 8) | s[2];
    s += 3;
  }
  // The simplified reader releases its own state after a successful finish_read, so only the
  // failure path frees it here.
  return true;
}

bool Canvas::SavePng(const std::string& path, std::string* error) const {
  // Unpacks each 0x00RRGGBB word into three bytes; the top byte is discarded.
  std::vector<unsigned char> data(pixels_.size() * 3);
  unsigned char* d = data.data();
  for (std::uint32_t p : pixels_) {
    *d++ = (p >> 16) & 0xFF;
    *d++ = (p >> 8) & 0xFF;
    *d++ = p & 0xFF;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGB;
  // Row stride 0 lets libpng derive the packed stride from the width and format.
  if (!png_image_write_to_file(&image, path.c_str(), 0, data.data(), 0, nullptr)) {
    SetError(error, "cannot write " + path + ": " + image.message);
    return false;
  }
  return true;
}
