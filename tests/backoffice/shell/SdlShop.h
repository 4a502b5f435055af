#pragma once
// The demo shop of a check program on the SDL2 back end: built in a folder, its station
// configuration loaded, the window opened.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/system/StationConfig.h"
#include "platform/ui/SdlBackend.h"
#include "tests/support/TempDir.h"
#include "tools/demo/DemoInstallation.h"

// The shop's folder below dir; false with *error when the shop or the window cannot be made.
inline bool OpenDemoShopOnSdl(const TempDir& dir, std::string* shop, std::string* error) {
  *shop = dir.path() + "/demo";
  if (!demo::BuildDemoInstallation(SourceDir() + "/data", *shop, error)) return false;
  std::ofstream(*shop + "/station.conf", std::ios::app) << "lockdir = " << dir.path() << "\n";
  StationConfig::Load(*shop + "/station.conf");
  if (ui::sdl::Use(error)) return true;
  *error = "no SDL window: " + *error;
  return false;
}

// A check program's failure: the reason on standard error, exit status 1.
inline int Fail(const std::string& why) {
  std::fprintf(stderr, "FAIL: %s\n", why.c_str());
  return 1;
}
