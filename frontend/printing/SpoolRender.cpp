/*
 * Builds glyph indexes from the table images and renders a held job one print-line record per
 * call. Glyphs keeps, per size class, maps from character code to that character's stripes back to
 * back. Renderer::Next reads the record at the job cursor and sends it by size either to the
 * printer-font path or to the bit-image path. Text that did not fit is written back into the
 * record's hzstr, so the same record prints again on the next pass. cutPending_ and feed_ persist
 * across calls: each printed line counts feed_ down, and the cut bytes go out when it reaches
 * zero.
 */
#include "frontend/printing/SpoolRender.h"

#include <vector>

#include "common/core/Proc.h"
#include "common/core/TableImage.h"
#include "common/printing/PrintLine.h"
#include "platform/file/File.h"
#include "storage/FieldText.h"
#include "storage/MemDbf.h"

namespace spool {

namespace {

constexpr int kMaxColumns = 200;
constexpr int kColumnsLimit = 190;
constexpr size_t kFontWidth = 42;
constexpr int kHeaderZeros = 200;

// Size classes: 32 or more gives 2, exactly 24 gives 1, anything else 0. With the helpers below,
// class 0 has 2 stripes of 8 (single) or 16 (double) bytes, class 1 has 3 of 12 or 24, and class 2
// has 4 of 16 or 32.
int ClassOf(int size) { return size >= 32 ? 2 : size == 24 ? 1 : 0; }
int Stripes(int cls) { return cls + 2; }
int SingleWidth(int cls) { return 8 + 4 * cls; }
int DoubleWidth(int cls) { return 16 + 8 * cls; }

// Field names of the single-byte stripes per class. The nullptr slots are never read, because
// Stripes(cls) stops at 2, 3 or 4.
const char* const kAscFields[3][4] = {
    {"hz161", "hz162", nullptr, nullptr}, {"hz241", "hz242", "hz243", nullptr}, {"hz321", "hz322", "hz323", "hz324"}};

// Double-byte tables are read raw: flag, two name bytes, the stripes back to back.
void IndexDouble(CFile* image, int cls, std::unordered_map<uint32_t, std::string>* out) {
  if (image == nullptr) return;
  CMemDbf c;
  c.Attach(image);
  // Bytes of all stripes of one character: 2×16=32 for class 0, 3×24=72 for class 1, 4×32=128 for
  // class 2. Shorter records are skipped.
  const size_t length = static_cast<size_t>(Stripes(cls) * DoubleWidth(cls));
  for (int r = 1; r <= c.Refresh(); ++r) {
    c.Go(r);
    std::string raw(static_cast<size_t>(c.GetRecordLength()), '\0');
    c.ReadRecord(raw.data());
    if (raw.size() < 3 + length || raw[0] == '*') continue;
    // The key is the two name bytes, high byte first, matching the b1 << 8 | b2 key that GlyphLine
    // looks up.
    const uint32_t code = static_cast<unsigned char>(raw[1]) << 8 | static_cast<unsigned char>(raw[2]);
    out->emplace(code, raw.substr(3, length));  // the first record of a code wins
  }
}

void IndexSingle(CFile* image, std::unordered_map<uint32_t, std::string> out[3]) {
  if (image == nullptr) return;
  CMemDbf c;
  c.Attach(image);
  for (int r = 1; r <= c.Refresh(); ++r) {
    c.Go(r);
    const std::string name = c.GetString("name", false);
    if (name.empty()) continue;
    // Only the first byte of the name is the key, so a longer name is indexed under its first
    // byte.
    const uint32_t code = static_cast<unsigned char>(name[0]);
    for (int cls = 0; cls < 3; ++cls) {
      std::string stripes;
      for (int s = 0; s < Stripes(cls); ++s) {
        std::string f(static_cast<size_t>(SingleWidth(cls)), '\0');
        // A field that FindField does not report with 0 leaves its stripe as zeros, which prints
        // blank.
        if (c.FindField(kAscFields[cls][s]) == 0) c.GetRaw(kAscFields[cls][s], f.data());
        stripes += f;
      }
      // The same record fills all three classes, and a repeated code keeps its first entry.
      out[cls].emplace(code, stripes);
    }
  }
}

std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Each table fills its own map. A null image leaves that map empty, and its characters then print
// blank.
std::shared_ptr<const Glyphs> Glyphs::FromImages(CFile* asc, CFile* hzk16, CFile* gbk16, CFile* hzk24, CFile* gbk24,
                                                 CFile* hzk32) {
  auto g = std::make_shared<Glyphs>();
  IndexSingle(asc, g->single_);
  IndexDouble(hzk16, 0, &g->hzk_[0]);
  IndexDouble(hzk24, 1, &g->hzk_[1]);
  IndexDouble(hzk32, 2, &g->hzk_[2]);
  IndexDouble(gbk16, 0, &g->gbk_[0]);
  IndexDouble(gbk24, 1, &g->gbk_[1]);
  return g;
}

std::shared_ptr<const Glyphs> Glyphs::Load(const std::string& folder) {
  CMemFile files[6];
  const char* const names[6] = {"asc", "hzk16", "gbk16", "hzk24", "gbk24", "hzk32"};
  for (int i = 0; i < 6; ++i) CProc::LoadFileImage(&files[i], folder + "\\" + names[i] + ".KUV", 0);
  return FromImages(&files[0], &files[1], &files[2], &files[3], &files[4], &files[5]);
}

// gbk_ holds only classes 0 and 1, so class 2 must never index it. For the smaller classes, hzk
// chooses between the two tables.
const std::string* Glyphs::Find(int cls, bool hzk, uint32_t code) const {
  // Every double-byte character of the largest size comes from hzk32.
  const auto& table = (cls == 2 || hzk) ? hzk_[cls] : gbk_[cls];
  auto it = table.find(code);
  return it == table.end() ? nullptr : &it->second;
}

const std::string* Glyphs::FindSingle(int cls, unsigned char code) const {
  auto it = single_[cls].find(code);
  return it == single_[cls].end() ? nullptr : &it->second;
}

Renderer::Renderer(std::shared_ptr<const Glyphs> glyphs, Settings settings)
    : glyphs_(std::move(glyphs)), settings_(settings) {}

std::string Renderer::BlankFeedLine() {
  // 500 bytes in all: a 5-byte lead, 490 zero bytes and a 5-byte tail.
  std::string line("\x1b\x2a\x01\xea\x01", 5);
  line.append(490, '\0');
  line += std::string("\x01\x0d\x0a\x00\x00", 5);
  return line;
}

void Renderer::CountDown(std::string* out) {
  // This works only while a cut waits. Each printed line lowers feed_ by one, and the cut bytes
  // follow the line that brings it to zero; for example, feed_ 3 cuts after the third line.
  if (!cutPending_ || feed_ == 0) return;
  if (--feed_ == 0) {
    *out += "\x1b\x69";
    cutPending_ = false;
  }
}

std::string Renderer::IdleCut() {
  if (!cutPending_) return "";
  std::string out = "\x1b\x33\x10\x1b\x64";
  // The count byte is the remaining feed_, one less when printime is on, kept to its low 8 bits.
  out += static_cast<char>((feed_ - (settings_.printime ? 1 : 0)) & 0xFF);
  out += "\r\n\x1b\x69";
  cutPending_ = false;
  return out;
}

void Renderer::PrinterFontLine(CMemDbf& job, const std::string& text, int color, std::string* out) {
  const std::string t = RightTrim(text);
  // A double-byte character is never split between two printer lines.
  const std::string piece = printline::Cut(t, kFontWidth);
  *out += "\x1b\x33\x10\x1b\x72";
  *out += static_cast<char>(color & 0xFF);
  *out += piece + "\r\n";
  job.SetString("hzstr", t.substr(piece.size()));
  CountDown(out);
}

void Renderer::GlyphLine(CMemDbf& job, const std::string& text, int size, int color, std::string* out) {
  const int cls = ClassOf(size);
  const int stripes = Stripes(cls);
  const int single = SingleWidth(cls);
  const int dbl = DoubleWidth(cls);
  const std::string t = RightTrim(text);
  std::vector<std::string> rows(static_cast<size_t>(stripes));
  int columns = 0;
  size_t at = 0;
  auto append = [&](const std::string* glyph, int width) {
    for (int s = 0; s < stripes; ++s) {
      if (glyph != nullptr) rows[static_cast<size_t>(s)].append(*glyph, static_cast<size_t>(s * width), static_cast<size_t>(width));
      else rows[static_cast<size_t>(s)].append(static_cast<size_t>(width), '\0');
    }
    columns += width;
  };
  // Fills columns until 190 are used or the text ends. A single-width glyph may carry columns past
  // 190 (up to 205 for class 2). A double-width one ends the line when it would exceed 200: for
  // example, 176+32=208 breaks, and that character waits for the next pass.
  while (columns < kColumnsLimit && at < t.size()) {
    const unsigned char b1 = static_cast<unsigned char>(t[at]);
    // Bytes below 0x81 are single-byte characters; those below 0x21 become blank cells.
    if (b1 < 0x81) {
      append(b1 >= 0x21 ? glyphs_->FindSingle(cls, b1) : nullptr, single);
      ++at;
      continue;
    }
    const unsigned char b2 = at + 1 < t.size() ? static_cast<unsigned char>(t[at + 1]) : 0;
    if (b2 < 0x40) {  // a broken pair loses its first byte
      append(nullptr, single);
      ++at;
      continue;
    }
    if (columns + dbl > kMaxColumns) break;
    // When both bytes are above 0xA0 the lookup uses the hzk table, and any other pair uses the
    // gbk table; a missing glyph prints blank.
    append(glyphs_->Find(cls, b1 > 0xA0 && b2 > 0xA0, static_cast<uint32_t>(b1 << 8 | b2)), dbl);
    at += 2;
  }
  // Whatever did not fit stays in the record and is rendered on the next pass.
  job.SetString("hzstr", t.substr(at));
  // Each stripe becomes its own printer line, carrying the low byte of the column count, and each
  // one counts toward a pending cut.
  for (const std::string& row : rows) {
    *out += "\x1b\x33\x10\x1b\x72";
    *out += static_cast<char>(color & 0xFF);
    *out += "\x1b\x2a";
    *out += '\0';
    *out += static_cast<char>(columns & 0xFF);
    *out += '\0';
    *out += row;
    *out += "\r\n";
    CountDown(out);
  }
}

Pass Renderer::Next(CMemDbf& job, const std::string& now) {
  Pass pass;
  // A cursor at the end or past the last record means the job has no more lines.
  if (job.IsEof() || job.GetRecNo() > job.Refresh()) {
    pass.end_of_job = true;
    return pass;
  }
  printline::Codes c = printline::Read(job);
  // A record with both size and color negative ends the job: the image is emptied and a cut
  // becomes pending after blank_line more lines.
  if (c.size < 0 && c.color < 0) {
    job.Zap();
    cutPending_ = true;
    feed_ = settings_.blank_line;
    std::string& out = pass.bytes;
    if (settings_.printime) {
      const std::string stamp = jobTime_ + " -> " + now;
      out += std::string("\x1b\x33\x10\x1b\x72", 5) + '\0' + stamp + "\r\n\r\n" + stamp;
    }
    out += "\x1b\x33\x10\r\n";
    // With finishcut the cut is not left for later: feed_+1 blank feed lines go out (one fewer
    // with printime), and the cut follows at once.
    if (settings_.finishcut) {
      if (settings_.printime) --feed_;
      for (int i = 0; i < feed_ + 1; ++i) out += BlankFeedLine();
      out += "\x1b\x69";
      cutPending_ = false;
    }
    pass.end_of_job = true;
    return pass;
  }
  if (c.size < 0) {  // a break: the part before it is cut once it reaches the cutter
    cutPending_ = true;
    // This allows one line more than at the job end before the cut. The break record itself prints
    // nothing, and the record after it is rendered in this same pass.
    feed_ = settings_.blank_line + 1;
    job.Skip(1);
    if (job.IsEof() || job.GetRecNo() > job.Refresh()) return pass;
    c = printline::Read(job);
  }
  // A non-zero color setting forces every line to colour 0.
  if (settings_.color != 0) c.color = 0;
  // Size 0 opens a header pair: this record and the next one give the monitor texts.
  if (c.size == 0) {
    pass.header_pair = true;
    pass.header1 = RightTrim(c.text);
    job.Skip(1);
    if (!job.IsEof() && job.GetRecNo() <= job.Refresh()) {
      pass.header2 = RightTrim(printline::Read(job).text);
      // With printime, the second header record is rewritten in place as a size-8 line of ten
      // spaces and the time. The cursor stays on it, so it prints as the next line, and jobTime_
      // keeps the start time for the end stamp.
      if (settings_.printime) {
        jobTime_ = now;
        job.SetString("size", "8");
        job.SetString("color", "0");
        job.SetString("hzstr", std::string(10, ' ') + now);
      } else {
        job.Skip(1);
      }
    }
    // kHeaderZeros zero bytes go out ahead of the line that follows the header pair.
    pass.bytes.append(kHeaderZeros, '\0');
    if (job.IsEof() || job.GetRecNo() > job.Refresh()) return pass;
    c = printline::Read(job);
    if (c.size < 0) return pass;  // the end or a break comes with the next pass
    if (settings_.color != 0) c.color = 0;
  }
  if (c.size == 8) {
    PrinterFontLine(job, c.text, c.color, &pass.bytes);
  } else if (c.size == 16 || c.size >= 24) {
    // Sizes 25 to 31 are skipped without output; 24, and 32 or more, are rendered as glyphs.
    if (c.size > 24 && c.size < 32) {
      job.Skip(1);
      return pass;
    }
    GlyphLine(job, c.text, c.size, c.color, &pass.bytes);
  } else {
    // Every other size is skipped without output.
    job.Skip(1);
    return pass;
  }
  // The cursor moves on only when hzstr is blank, so a long line prints over several passes from
  // the same record.
  if (fieldtext::Trim(job.GetString("hzstr", false)).empty()) job.Skip(1);
  return pass;
}

}  // namespace spool
