#pragma once
// The paper a receipt printer would put out for a byte stream: the ESC/POS the spooler
// and the bill printer send (ESC * bit images, ESC r red, ESC 3 spacing, ESC d feed,
// ESC i cut, GS ! size, GBK text in the printer font), one picture per cut piece.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"

namespace printer {

class Paper {
 public:
  static constexpr int kWidth = 576;  // dots across an 80 mm roll: 48 text columns of 12 dots, 200 double-density columns

  // Takes more bytes of the stream (commands may be split between calls).
  void Feed(const std::string& bytes);
  // Pieces cut off so far, and the piece still on the printer.
  const std::vector<Canvas>& pieces() const { return pieces_; }
  Canvas Current() const { return Crop(); }
  // Writes each cut piece as <prefix><n>.png (from 1); the number written.
  // Pieces from index `from` on (0: all); the number of pieces saved so far in all.
  int SavePieces(const std::string& prefix, std::string* error = nullptr, int from = 0) const;

 private:
  void Byte(unsigned char b);
  void NewLine();
  void Cut();
  void Ensure(int height);
  Canvas Crop() const;
  void FlushText();

  Canvas sheet_{kWidth, 0, 0xFFFFFF};
  int y_ = 0;            // top of the current line
  int x_ = 0;            // next column of the current line
  int lineHeight_ = 0;   // tallest thing put on the current line
  int spacing_ = 30;     // ESC 3
  int color_ = 0;        // ESC r
  int size_ = 0;         // GS !
  std::string text_;     // text waiting for the end of the line
  std::vector<unsigned char> pending_;
  std::vector<Canvas> pieces_;
};

}  // namespace printer
