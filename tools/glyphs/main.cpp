// glyphgen FOLDER: writes the kitchen printers' glyph tables into FOLDER.
#include <cstdio>
#include <string>

#include "tools/glyphs/Glyphs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: glyphgen FOLDER\n");
    return 2;
  }
  std::string error;
  if (!glyphs::GenerateGlyphTables(argv[1], &error)) {
    std::fprintf(stderr, "glyphgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
