// A started program for the write hook's environment: writes argv[2] whole files
// (two changes each) into the folder argv[1] through the file layer, then ends with 0
// without running exit handlers, as KUV does.
#include <cstdlib>
#include <string>

#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  StationConfig::LoadText(std::string("drive.Y = ") + argv[1] + "\n");
  const int n = std::atoi(argv[2]);
  for (int i = 1; i <= n; ++i)
    if (!WriteWholeFile("Y:\\f" + std::to_string(i) + ".KUV", std::string(static_cast<size_t>(i), 'x'))) std::_Exit(1);
  std::_Exit(0);
}
