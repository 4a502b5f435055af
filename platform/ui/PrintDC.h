#pragma once
// A printer device context: pages drawn with cairo into a PDF document held in memory,
// which goes whole to a file or to a printer queue of the print system when the
// document ends.
//
// Device units: dots of 300 per inch on an A4 portrait page, all of it printable:
// W = 2480, H = 3508. The device's own font is a 10-point face at that resolution:
// height th = 42 and average (half) width cw = 21, so a Chinese character is 42 x 42
// and an ASCII character 42 x 21, as the window kit sizes its fonts. Every font is the
// kit's CJK face, embedded (as a subset) with its text, so the PDF stays searchable;
// a weight of 700 or more draws the strokes thickened.
#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/WinTypes.h"

enum : int { HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };
enum : int { SP_ERROR = -1 };

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

class CPrintDC {
 public:
  static constexpr int kDotsPerInch = 300;
  static constexpr int kPageWidth = 2480;   // 210 mm
  static constexpr int kPageHeight = 3508;  // 297 mm
  static constexpr int kFontHeight = 42;    // 10 points
  static constexpr int kFontWidth = 21;

  // The document goes to the file at path (program text, mapped as the file layer maps
  // paths), replaced whole.
  static std::unique_ptr<CPrintDC> ForFile(const std::string& path);
  // The document goes to the print system's queue through lp.
  static std::unique_ptr<CPrintDC> ForQueue(const std::string& queue);
  ~CPrintDC();
  CPrintDC(const CPrintDC&) = delete;
  CPrintDC& operator=(const CPrintDC&) = delete;

  int GetDeviceCaps(int index) const;
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  // The previous font; the first call gives the device's own font.
  CFont* SelectObject(CFont* font);
  // Text on one line inside the rectangle, clipped to it: DT_LEFT, DT_CENTER or
  // DT_RIGHT; DT_VCENTER with DT_SINGLELINE centres it vertically, DT_BOTTOM puts it at
  // the bottom, else at the top. Returns the text height.
  int DrawText(const std::string& text, CRect* rect, UINT format);
  // The default pen (black, one dot wide) round a white inside; right and bottom excluded.
  BOOL Rectangle(int l, int t, int r, int b);

  // Each returns above 0 when done, SP_ERROR (or 0) when not.
  int StartDoc(const std::string& docName);
  int StartPage();
  int EndPage();
  // Finishes the document and hands it on (file or queue). A document without pages is
  // handed to nobody. On failure ErrorText() says why.
  int EndDoc();
  // Ends the context; a document not ended is dropped.
  BOOL DeleteDC();

  // Why EndDoc failed, as program text: the print system's message for a queue; empty
  // for a file (ErrorCause() holds the file-error cause then).
  const std::string& ErrorText() const { return error_; }
  int ErrorCause() const { return cause_; }
  // The document's bytes as EndDoc handed them on.
  const std::string& Document() const { return bytes_; }
  int Pages() const { return pages_; }
  bool ToQueue() const { return queue_; }
  const std::string& Target() const { return target_; }

 private:
  CPrintDC(bool queue, std::string target);
  void Abandon();
  bool Send();

  struct Cairo;
  std::unique_ptr<Cairo> cairo_;
  bool queue_ = false;
  std::string target_;
  std::string title_;
  std::string bytes_;
  std::string error_;
  int cause_ = 0;
  int pages_ = 0;
  bool inPage_ = false;
  CFont deviceFont_;
  CFont* font_ = nullptr;
};
