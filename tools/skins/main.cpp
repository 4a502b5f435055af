// skingen <outdir>: writes the skin bitmaps into a resource folder.
#include <cstdio>
#include <string>

#include "tools/skins/Skins.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen <outdir>\n");
    return 2;
  }
  std::string error;
  if (!GenerateSkins(argv[1], &error)) {
    std::fprintf(stderr, "skingen: %s\n", error.c_str());
    return 1;
  }
  std::printf("skingen: %zu skins written to %s\n", SkinTable().size(), argv[1]);
  return 0;
}
