// Renders arbitrary bytes as a kitchen job the way a spooler prints it, with the same
// bytes also standing in for the glyph tables: every pass ends, nothing is read outside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/printing/SpoolRender.h"
#include "platform/file/File.h"
#include "storage/MemDbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CMemFile glyphTable(bytes);
  auto glyphs = spool::Glyphs::FromImages(&glyphTable, &glyphTable, &glyphTable, &glyphTable, &glyphTable, &glyphTable);
  for (int variant = 0; variant < 2; ++variant) {
    spool::Settings settings;
    settings.blank_line = variant == 0 ? 8 : 0;
    settings.finishcut = variant == 1;
    settings.printime = variant == 1;
    settings.color = variant;
    spool::Renderer renderer(glyphs, settings);
    CMemFile copy(bytes);
    CMemDbf cursor;
    cursor.Attach(&copy);
    cursor.Go(1);
    // A record of 60 bytes takes at most a few passes; the bound only guards the target.
    for (int pass = 0; pass < 20000; ++pass) {
      if (renderer.Next(cursor, "12:00:00").end_of_job) break;
    }
    renderer.IdleCut();
  }
  return 0;
}
