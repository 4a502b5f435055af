// kuvdemo: makes the demo installation in a folder.
#include <iostream>
#include <string>

#include "tools/demo/DemoInstallation.h"
#include "tools/glyphs/Glyphs.h"

#ifndef KUV_DATA_DIR
#define KUV_DATA_DIR "data"
#endif

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: kuvdemo OUTDIR [DATADIR]\n"
                 "Builds the demo installation in OUTDIR (drive Y: of the demo station) from the\n"
                 "tables in DATADIR (default: the source tree's data folder) and writes\n"
                 "OUTDIR/station.conf; run the programs with KUV_CONF=OUTDIR/station.conf.\n";
    return 2;
  }
  std::string error;
  if (!demo::BuildDemoInstallation(argc == 3 ? argv[2] : KUV_DATA_DIR, argv[1], &error)) {
    std::cerr << "kuvdemo: " << error << "\n";
    return 1;
  }
  // The kitchen printers' glyph tables in hzk_path (Y:\zovur\hzk).
  if (!glyphs::GenerateGlyphTables(std::string(argv[1]) + "/zovur/hzk", &error)) {
    std::cerr << "kuvdemo: " << error << "\n";
    return 1;
  }
  return 0;
}
