/*
 * Builds a PDF in memory and hands it to a file or to lp. StartDoc opens a cairo PDF surface whose
 * output Collect appends to bytes_, scaled so drawing works in 300-per-inch dots. Drawing calls
 * only act between StartPage and EndPage. DrawText places GBK text cell by cell with the FreeType
 * face that LoadFace shares across all contexts under a mutex. EndDoc finishes the surface and
 * Send delivers the bytes; Abandon drops an unfinished document.
 */
#include "platform/ui/PrintDC.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <mutex>
#include <vector>

#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Program.h"
#include "platform/ui/Text.h"

namespace {

// One face for every printer context: the kit's font file, loaded once per file.
struct SharedFace {
  std::mutex mutex;
  std::string file;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
  // Used until a face with a positive height loads; only the ratio matters.
  double ascent = 7, descent = 1;  // proportion of the cell above and below the baseline
};

SharedFace& Face() {
  // A function-local static, constructed on first use.
  static SharedFace shared;
  return shared;
}

// The cairo face of the kit's font file; null when it cannot be loaded. The faces of
// earlier files stay alive: documents made with them may still hold them.
cairo_font_face_t* LoadFace(double* ascent, double* descent) {
  SharedFace& s = Face();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string file = ui::FontFile();
  // Cache hit: the same file as the last successful load.
  if (s.cairoFace && s.file == file) {
    *ascent = s.ascent;
    *descent = s.descent;
    return s.cairoFace;
  }
  // The library is made once and kept. A failed init leaves it null, so the next call tries again.
  if (!s.lib && FT_Init_FreeType(&s.lib) != 0) s.lib = nullptr;
  if (!s.lib) return nullptr;
  FT_Face face = nullptr;
  // On failure s.file still names the older file, so the next call with this file retries the
  // load.
  if (FT_New_Face(s.lib, file.c_str(), 0, &face) != 0) return nullptr;
  s.file = file;
  s.face = face;
  s.cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  // Font units; the descender is negative, hence the sign flip. For example, ascender 880 and
  // descender -120 store 880 and 120.
  if (face->ascender - face->descender > 0) {
    s.ascent = face->ascender;
    s.descent = -face->descender;
  }
  *ascent = s.ascent;
  *descent = s.descent;
  return s.cairoFace;
}

// cairo's write callback: each chunk is appended to the string passed as closure (bytes_), and
// success is always reported.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Standard UTF-8 by range. For example, 0x4E2D gives 0xE0|4, 0x80|0x38 and 0x80|0x2D, that is E4
// B8 AD.
std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The print system's message as program text; what GBK cannot hold becomes '?'.
std::string MessageText(const std::string& utf8) {
  std::string gbk;
  if (Utf8ToGbk(utf8, &gbk)) return gbk;
  gbk.clear();
  for (char c : utf8) gbk += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return gbk;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

// The context is destroyed before its surface. EndDoc nulls cr after destroying it, so this never
// destroys it twice.
struct CPrintDC::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  ~Cairo() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

CPrintDC::CPrintDC(bool queue, std::string target) : queue_(queue), target_(std::move(target)) {
  // Each context starts with the device's 42 by 21 font selected.
  deviceFont_.Create(kFontHeight, kFontWidth, FW_NORMAL);
  font_ = &deviceFont_;
}

CPrintDC::~CPrintDC() { Abandon(); }

std::unique_ptr<CPrintDC> CPrintDC::ForFile(const std::string& path) {
  return std::unique_ptr<CPrintDC>(new CPrintDC(false, path));
}

std::unique_ptr<CPrintDC> CPrintDC::ForQueue(const std::string& queue) {
  return std::unique_ptr<CPrintDC>(new CPrintDC(true, queue));
}

int CPrintDC::GetDeviceCaps(int index) const {
  switch (index) {
    // Any other index gives 0.
    case HORZRES: return kPageWidth;
    case VERTRES: return kPageHeight;
    case LOGPIXELSX:
    case LOGPIXELSY: return kDotsPerInch;
    default: return 0;
  }
}

// Taken from the selected font's style: a height of 42 gives ascent 36 and descent 6. The widest
// character is a double-byte one of two half widths.
BOOL CPrintDC::GetTextMetrics(TEXTMETRIC* m) const {
  ui::TextStyle s = ui::StyleOf(font_);
  m->tmHeight = s.height;
  m->tmAscent = s.height * 7 / 8;
  m->tmDescent = s.height - m->tmAscent;
  m->tmAveCharWidth = s.halfWidth;
  m->tmMaxCharWidth = 2 * s.halfWidth;
  return TRUE;
}

CFont* CPrintDC::SelectObject(CFont* font) {
  CFont* old = font_;
  // A null font keeps the selection but still reports the current one.
  if (font) font_ = font;
  return old;
}

int CPrintDC::StartDoc(const std::string& docName) {
  // Every piece of state is reset, so one context can make several documents in turn; Document()
  // then holds the latest.
  Abandon();
  title_ = docName;
  error_.clear();
  cause_ = 0;
  pages_ = 0;
  bytes_.clear();
  cairo_ = std::make_unique<Cairo>();
  // 72 / 300 = 0.24, so the page is 595.2 by 841.92 points.
  const double pt = 72.0 / kDotsPerInch;
  cairo_->surface = cairo_pdf_surface_create_for_stream(Collect, &bytes_, kPageWidth * pt, kPageHeight * pt);
  cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_TITLE, ui::GbkToUtf8Text(docName).c_str());
  cairo_pdf_surface_set_metadata(cairo_->surface, CAIRO_PDF_METADATA_CREATOR, "bex");
  cairo_->cr = cairo_create(cairo_->surface);
  // The check on the context's status covers the failures of context creation; on error nothing is
  // kept.
  if (cairo_status(cairo_->cr) != CAIRO_STATUS_SUCCESS) {
    cairo_.reset();
    return SP_ERROR;
  }
  // From here on, every coordinate is in device dots.
  cairo_scale(cairo_->cr, pt, pt);
  return 1;
}

int CPrintDC::StartPage() {
  // Pages do not nest; a second StartPage without EndPage fails.
  if (!cairo_ || inPage_) return SP_ERROR;
  inPage_ = true;
  return 1;
}

int CPrintDC::EndPage() {
  if (!cairo_ || !inPage_) return SP_ERROR;
  // Emits the page; pages_ counts the pages EndDoc needs to be more than 0.
  cairo_show_page(cairo_->cr);
  inPage_ = false;
  ++pages_;
  return 1;
}

// The path is inset half a dot and shrunk by one, so the one-dot line covers dots l to r-1. For
// example, l = 10 and r = 20 draw the path at 10.5 and 19.5, inking dots 10 to 19. The save and
// restore keep the colour and line width from leaking into later drawing.
BOOL CPrintDC::Rectangle(int l, int t, int r, int b) {
  if (!cairo_ || !inPage_ || r - l < 1 || b - t < 1) return FALSE;
  cairo_t* cr = cairo_->cr;
  cairo_save(cr);
  cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
  return TRUE;
}

int CPrintDC::DrawText(const std::string& text, CRect* rect, UINT format) {
  ui::TextStyle s = ui::StyleOf(font_);
  // Returns 0, drawing nothing, outside a page or without a loadable face.
  if (!cairo_ || !inPage_) return 0;
  double ascent = 7, descent = 1;
  cairo_font_face_t* face = LoadFace(&ascent, &descent);
  if (!face) return 0;
  int width = ui::TextWidth(text, s);
  double x = rect->left;
  // Integer halving: a 200-wide rectangle and text 84 wide give left + 58.
  if (format & DT_CENTER) x = rect->left + (rect->Width() - width) / 2;
  else if (format & DT_RIGHT) x = rect->right - width;
  double top = rect->top;
  if ((format & DT_VCENTER) && (format & DT_SINGLELINE)) top = rect->top + (rect->Height() - s.height) / 2;
  else if (format & DT_BOTTOM) top = rect->bottom - s.height;
  // With 42-high text and a 880:120 face, the baseline is top + round(36.96) = top + 37.
  double baseline = top + std::lround(s.height * ascent / (ascent + descent));

  cairo_t* cr = cairo_->cr;
  cairo_save(cr);
  cairo_rectangle(cr, rect->left, rect->top, rect->Width(), rect->Height());
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_face(cr, face);
  cairo_matrix_t m;
  // The em is two half widths wide by the height tall, so a glyph fills a full 42 by 42 cell by
  // default.
  cairo_matrix_init_scale(&m, 2.0 * s.halfWidth, s.height);
  cairo_set_font_matrix(cr, &m);
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);

  // Each character sits in its own cell (a half width per byte), centred in it, as the
  // kit draws on the screen; each glyph keeps its character so the text can be found.
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  double cx = x;
  for (size_t i = 0; i < text.size();) {
    ui::GbkChar c = ui::GbkCharAt(text, i);
    // GbkCharAt reports the byte count; a one-byte character gets a 21-dot cell and a two-byte one
    // a 42-dot cell.
    int cell = c.bytes * s.halfWidth;
    char32_t cp = c.half ? 0 : ui::GbkToCodePoint(c.code);
    // Characters marked half, control characters, spaces and 0x3000 draw nothing but still advance
    // by their cell.
    if (cp > 0x20 && cp != 0x3000) {
      std::string one = Utf8Of(cp);
      cairo_glyph_t* g = nullptr;
      int ng = 0;
      // A character that maps to anything but exactly one glyph is dropped, though its cell still
      // advances.
      if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, one.data(), static_cast<int>(one.size()), &g, &ng,
                                           nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
          ng == 1) {
        cairo_text_extents_t ext;
        cairo_scaled_font_glyph_extents(scaled, g, 1, &ext);
        cairo_glyph_t placed = g[0];
        // The glyph is centred by its advance: a 42 cell and a 40 advance shift it by 1.
        placed.x = cx + (cell - ext.x_advance) / 2;
        placed.y = baseline;
        glyphs.push_back(placed);
        // Each cluster ties this character's UTF-8 bytes to one glyph.
        clusters.push_back({static_cast<int>(one.size()), 1});
        utf8 += one;
      }
      cairo_glyph_free(g);
    }
    cx += cell;
    i += static_cast<size_t>(c.bytes);
  }
  if (!glyphs.empty()) {
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           static_cast<cairo_text_cluster_flags_t>(0));
    // Bold is faked by stroking the outlines, 42 / 24 = 1.75 dots wide at the default height.
    if (s.weight >= FW_BOLD) {
      cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
      cairo_set_line_width(cr, std::max(1.0, s.height / 24.0));
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
  return s.height;
}

int CPrintDC::EndDoc() {
  if (!cairo_) return SP_ERROR;
  // An open page is closed first, so its drawing is kept.
  if (inPage_) EndPage();
  cairo_destroy(cairo_->cr);
  cairo_->cr = nullptr;
  // Finishing flushes the rest of the PDF through Collect into bytes_ before the status is
  // checked.
  cairo_surface_finish(cairo_->surface);
  bool made = cairo_surface_status(cairo_->surface) == CAIRO_STATUS_SUCCESS;
  if (!made) error_ = cairo_status_to_string(cairo_surface_status(cairo_->surface));
  cairo_.reset();
  if (!made) return SP_ERROR;
  // A document with no pages is sent nowhere and leaves error_ empty.
  if (pages_ == 0) return SP_ERROR;
  return Send() ? 1 : SP_ERROR;
}

bool CPrintDC::Send() {
  if (!queue_) {
    // On a file write failure only cause_ is set; error_ stays empty.
    RemoveStaleTemporaries(target_);
    if (WriteWholeFile(target_, bytes_)) return true;
    cause_ = FailureCause();
    return false;
  }
  // The queue gets a spool file of its own, removed once lp has taken it.
  std::string dir = getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  std::string spool = dir + "/bex-print-XXXXXX.pdf";
  // mkstemps replaces the six X's and keeps the four-character ".pdf" suffix.
  int fd = ::mkstemps(spool.data(), 4);
  if (fd < 0) {
    error_ = "lp: cannot make a spool file";
    return false;
  }
  size_t done = 0;
  // Loops over partial writes; an error or a zero write stops it short.
  while (done < bytes_.size()) {
    ssize_t n = ::write(fd, bytes_.data() + done, bytes_.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Counts as written only when every byte went out and close succeeded.
  bool written = done == bytes_.size() && ::close(fd) == 0;
  if (!written) {
    ::unlink(spool.c_str());
    error_ = "lp: cannot write the spool file";
    return false;
  }
  // The queue name and title are converted from program text to UTF-8 for lp. The spool file is
  // removed whatever lp's outcome.
  ProgramOutput lp = RunProgramOutput("lp", {"-d", ui::GbkToUtf8Text(target_), "-t", ui::GbkToUtf8Text(title_), spool});
  ::unlink(spool.c_str());
  if (lp.exitCode == 0) return true;
  // stderr is preferred; stdout is used when stderr is empty.
  std::string said = Trimmed(lp.err.empty() ? lp.out : lp.err);
  if (lp.exitCode == kProgramNotStarted && said.empty()) said = "lp: the print system's client is not installed";
  error_ = MessageText(said);
  return false;
}

// Drops the cairo objects without finishing them; bytes_ stays until the next StartDoc.
void CPrintDC::Abandon() {
  cairo_.reset();
  inPage_ = false;
}

BOOL CPrintDC::DeleteDC() {
  Abandon();
  // Also restores the device's own font.
  font_ = &deviceFont_;
  return TRUE;
}
