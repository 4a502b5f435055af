/*
 * Simulates a receipt printer on a growing white canvas. Feed passes each byte to Byte, which
 * collects plain bytes as text, ends a line on LF, and holds ESC or GS sequences in pending_ until
 * they are complete. Text is drawn only when FlushText runs, so each command that moves the pen or
 * changes size or colour flushes first. Cut crops the sheet to the pen's height into pieces_,
 * which SavePieces writes as numbered PNG files.
 */
#include "tools/printer/Paper.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/Font.h"

namespace printer {

namespace {
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xD02020;
constexpr std::uint32_t kWhite = 0xFFFFFF;
}  // namespace

void Paper::Ensure(int height) {
  if (height <= sheet_.Height()) return;
  // Doubling keeps a long job's paper from being copied once per few lines, which would
  // slow the reader below the line rate.
  Canvas bigger(kWidth, std::max(height + 400, sheet_.Height() * 2), kWhite);
  std::copy(sheet_.Pixels().begin(), sheet_.Pixels().end(), bigger.Pixels().begin());
  sheet_ = std::move(bigger);
}

void Paper::FlushText() {
  if (text_.empty()) return;
  ui::TextStyle style;
  // GS ! packs the width multiple in the high nibble and the height multiple in the low nibble:
  // 0x11 gives double width and height, drawn 48 dots high with 24-dot half-width characters.
  const int w = (size_ >> 4 & 0x0F) + 1, h = (size_ & 0x0F) + 1;
  style.height = 24 * h;
  style.halfWidth = 12 * w;
  Ensure(y_ + style.height);
  ui::DrawTextLine(sheet_, CRect(0, 0, kWidth, sheet_.Height()), x_, y_, text_, 0, text_.size(), style,
                   color_ ? kRed : kBlack);
  x_ += ui::TextWidth(text_, style);
  lineHeight_ = std::max(lineHeight_, style.height);
  text_.clear();
}

void Paper::NewLine() {
  FlushText();
  // Text lines advance by their drawn height; empty lines advance by half of spacing_.
  y_ += std::max(lineHeight_, spacing_ / 2);  // spacing in half dots: 16 joins 8-dot stripes
  x_ = 0;
  lineHeight_ = 0;
  Ensure(y_);
}

Canvas Paper::Crop() const {
  const int height = std::max(1, y_);
  Canvas piece(kWidth, height, kWhite);
  for (int y = 0; y < height && y < sheet_.Height(); ++y)
    for (int x = 0; x < kWidth; ++x) piece.Pixels()[static_cast<size_t>(y * kWidth + x)] = sheet_.Pixels()[static_cast<size_t>(y * kWidth + x)];
  return piece;
}

void Paper::Cut() {
  FlushText();
  if (x_ > 0) NewLine();
  pieces_.push_back(Crop());
  // A zero-height sheet: Ensure grows it again on the next drawing.
  sheet_ = Canvas(kWidth, 0, kWhite);
  y_ = x_ = lineHeight_ = 0;
}

void Paper::Feed(const std::string& bytes) {
  for (unsigned char b : bytes) Byte(b);
}

void Paper::Byte(unsigned char b) {
  if (pending_.empty()) {
    if (b == 0x1B || b == 0x1D) {
      FlushText();
      pending_.push_back(b);
    } else if (b == '\n') {
      NewLine();
    } else if (b == '\r' || b == 0) {
      FlushText();
    } else {
      text_ += static_cast<char>(b);
    }
    return;
  }
  pending_.push_back(b);
  // pending_ held one byte before this push, so index 1 exists.
  const unsigned char c0 = pending_[0], c1 = pending_[1];
  const size_t n = pending_.size();
  auto done = [&] { pending_.clear(); };
  // A GS that is not followed by '!' is dropped after its second byte.
  if (c0 == 0x1D) {  // GS ! n
    if (c1 != '!') return done();
    if (n == 3) {
      size_ = pending_[2];
      done();
    }
    return;
  }
  switch (c1) {
    case 'i':
      Cut();
      return done();
    case '@':
      return done();
    case '3':
      if (n == 3) spacing_ = pending_[2], done();
      return;
    case 'r':
      if (n == 3) color_ = pending_[2] & 1, done();
      return;
    case 'd':
      if (n == 3) {
        const int lines = pending_[2];
        y_ += lines * spacing_ / 2;
        Ensure(y_);
        done();
      }
      return;
    case '*': {
      if (n < 5) return;
      // Column count is little-endian in bytes 3 and 4; the command waits until all column bytes
      // have arrived.
      const int columns = pending_[3] | pending_[4] << 8;
      if (n < static_cast<size_t>(5 + columns)) return;
      const int scale = pending_[2] == 0 ? 2 : 1;  // single density: each column twice as wide
      Ensure(y_ + 8);
      for (int col = 0; col < columns; ++col)
        for (int dot = 0; dot < 8; ++dot)
          if (pending_[static_cast<size_t>(5 + col)] & (0x80 >> dot))
            for (int s = 0; s < scale; ++s) {
              const int x = x_ + col * scale + s;
              if (x < kWidth) sheet_.Pixels()[static_cast<size_t>((y_ + dot) * kWidth + x)] = color_ ? kRed : kBlack;
            }
      x_ += columns * scale;
      lineHeight_ = std::max(lineHeight_, 8);
      return done();
    }
    default:
      return done();
  }
}

// Numbering continues after from, so a caller can save only the pieces added since the last call.
// Returns the number of the last picture written; on a failure it returns the one before the
// failing piece.
int Paper::SavePieces(const std::string& prefix, std::string* error, int from) const {
  int n = from;
  for (size_t i = static_cast<size_t>(from); i < pieces_.size(); ++i) {
    // Written under a temporary name and renamed, so a viewer never opens half a picture.
    const std::string name = prefix + std::to_string(++n) + ".png";
    if (!pieces_[i].SavePng(name + ".part", error) || std::rename((name + ".part").c_str(), name.c_str()) != 0)
      return n - 1;
  }
  return n;
}

}  // namespace printer
