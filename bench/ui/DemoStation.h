#pragma once
// A headless station on a fresh demo installation in the temporary folder, for the
// screen benchmarks: drive Y, the skins and the start-up defaults set.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/core/Globals.h"
#include "platform/system/Measuring.h"
#include "platform/system/StationConfig.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Headless.h"
#include "tools/demo/DemoInstallation.h"

// The installation's folder, fresh for this run (two runs at once never share one);
// empty (after a message on standard error) when it cannot be built.
inline std::filesystem::path StartDemoStation(const char* folder) {
  std::string unique = (std::filesystem::temp_directory_path() / (std::string(folder) + "-XXXXXX")).string();
  if (!MakeUniqueFolder(&unique)) {
    std::fprintf(stderr, "%s: no temporary folder\n", folder);
    return {};
  }
  const std::filesystem::path dir = unique;
  std::string error;
  if (!demo::BuildDemoInstallation(KUV_DATA_DIR, dir.string(), &error)) {
    std::fprintf(stderr, "demo installation: %s\n", error.c_str());
    return {};
  }
  StationConfig::LoadText("drive.Y = " + dir.string() + "\n");
  ui::headless::Use();
  ui::SetResourceFolder((dir / "res").string());
  ui::SetResourceSpace("kuv");
  SetStartupDefaults(false);
  return dir;
}
