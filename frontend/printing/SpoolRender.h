#pragma once
// How a kitchen printer's spooler turns the print lines of a held job into printer
// bytes: one composed line per pass, Chinese as bit images from the glyph tables, short
// lines in the printer's own font, and the cut placed where the paper reaches the cutter.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class CFile;
class CMemDbf;

namespace spool {

// The six glyph tables as one immutable index by exact character code, shared by the
// spooler threads. Each entry holds the character's stripes back to back.
class Glyphs {
 public:
  // From the table images asc, hzk16, gbk16, hzk24, gbk24, hzk32 (any may be empty).
  static std::shared_ptr<const Glyphs> FromImages(CFile* asc, CFile* hzk16, CFile* gbk16, CFile* hzk24,
                                                  CFile* gbk24, CFile* hzk32);
  // From the files of the glyph folder; a missing table prints its characters blank.
  static std::shared_ptr<const Glyphs> Load(const std::string& folder);
  // The stripes of a character for a size class (16, 24 or 32); nullptr when missing.
  const std::string* Find(int sizeClass, bool hzk, uint32_t code) const;
  const std::string* FindSingle(int sizeClass, unsigned char code) const;

 private:
  std::unordered_map<uint32_t, std::string> single_[3];
  std::unordered_map<uint32_t, std::string> hzk_[3];
  std::unordered_map<uint32_t, std::string> gbk_[2];
};

struct Settings {
  int blank_line = 8;   // lines between the print head and the cutter
  bool finishcut = false;
  bool printime = false;
  int color = 0;        // not 0: every line in colour 0
};

// One pass's result.
struct Pass {
  std::string bytes;
  bool end_of_job = false;   // the end sequence is in bytes (or the job ran out: bytes empty)
  bool header_pair = false;  // header1/header2 were met in this pass
  std::string header1, header2;
};

class Renderer {
 public:
  Renderer(std::shared_ptr<const Glyphs> glyphs, Settings settings);
  // Composes the next line of the job whose image the cursor stands in; now is the
  // current time "HH:MM:SS".
  Pass Next(CMemDbf& job, const std::string& now);
  // The pending cut when the printer is idle: "" when none is pending.
  std::string IdleCut();
  bool cut_pending() const { return cutPending_; }
  int feed() const { return feed_; }
  void set_settings(const Settings& s) { settings_ = s; }

  static std::string BlankFeedLine();

 private:
  void CountDown(std::string* out);
  void PrinterFontLine(CMemDbf& job, const std::string& text, int color, std::string* out);
  void GlyphLine(CMemDbf& job, const std::string& text, int size, int color, std::string* out);

  std::shared_ptr<const Glyphs> glyphs_;
  Settings settings_;
  bool cutPending_ = false;
  int feed_ = 0;
  std::string jobTime_;
};

}  // namespace spool
