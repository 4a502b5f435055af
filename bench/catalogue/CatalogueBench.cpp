// Time to load the whole table catalogue, beside a plain read of the same files.
// Prints milliseconds, megabytes per second and the ratio for the demo shop (when its
// tables are built) and for a large generated shop. Usage: catalogue_bench [DATADIR]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "bench/catalogue/LargeShop.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/StationConfig.h"
#ifdef KUV_HAVE_DEMO
#include "tools/demo/DemoInstallation.h"
#endif

namespace fs = std::filesystem;

namespace {

// The catalogue's files as local paths (foodname.KUV only with oldsys).
std::vector<std::string> CatalogueFiles() {
  std::vector<std::string> files;
  for (const CatalogueEntry& e : TableCatalogue()) {
    if (e.oldsysOnly && !feature.oldsys.load()) continue;
    files.push_back(MapPath(e.folder->Get() + "\\" + e.file));
  }
  return files;
}

void Measure(const char* label) {
  const std::vector<std::string> files = CatalogueFiles();
  uint64_t bytes = 0;
  for (const std::string& f : files) bytes += fs::file_size(f);

  const int runs = 15;
  std::vector<double> loadMs, plainMs;
  CProc proc;
  for (int i = 0; i < runs; ++i) {
    double t0 = NowMs();
    proc.LoadAllTables();
    double t1 = NowMs();
    if (LastErrorCode() != 0) {
      std::printf("%s: the catalogue failed to load (%d)\n", label, LastErrorCode());
      return;
    }
    loadMs.push_back(t1 - t0);

    t0 = NowMs();
    const uint64_t sum = PlainRead(files);
    t1 = NowMs();
    if (sum != bytes) std::printf("short read\n");
    plainMs.push_back(t1 - t0);
  }
  const double load = Median(loadMs), plain = Median(plainMs);
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  std::printf("%-14s %3zu files %8.2f MB | catalogue %8.2f ms %8.1f MB/s | plain read %8.2f ms %8.1f MB/s | ratio %.2f\n",
              label, files.size(), mb, load, mb / (load / 1000.0), plain, mb / (plain / 1000.0),
              load / plain);
}

void PointAt(const std::string& root) {
  StationConfig::LoadText("drive.Y = " + root + "\n");
  run_path = "Y:\\zovur\\run";
  work_path = "Y:\\zovur\\work";
  food_path = "Y:\\zovur\\food";
  day_path = "Y:\\zovur\\day";
  bat_path = "Y:\\zovur\\bat";
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = fs::temp_directory_path() /
                        ("kuv-catalogue-bench-" + std::to_string(static_cast<long long>(NowMs() * 1000)));
  fs::create_directories(base);
  std::vector<std::string> messages;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { messages.push_back(GbkToUtf8(text)); });

#ifdef KUV_HAVE_DEMO
  {
    const std::string demoRoot = (base / "demo").string();
    std::string error;
    const std::string dataDir = argc > 1 ? argv[1] : KUV_DATA_DIR;
    if (demo::BuildDemoInstallation(dataDir, demoRoot, &error)) {
      StationConfig::LoadText(demo::StationConfText(demoRoot));
      work_path = "y:\\zovur\\work";
      CProc proc;
      if (CProc::LoadFileImage(&images.workshop, work_path + "\\workshop.KUV", 1) == 0) {
        proc.SetPaths();
        proc.LoadFeatureFlags();
        Measure("demo shop");
      } else {
        std::printf("demo shop: no workshop.KUV\n");
      }
    } else {
      std::printf("demo shop: not built (%s)\n", error.c_str());
    }
  }
#else
  (void)argc;
  (void)argv;
  std::printf("demo shop: the demo builder is not part of this build\n");
#endif

  {
    const std::string root = (base / "large").string();
    BuildLargeShop(root);
    PointAt(root);
    feature.oldsys = 0;
    Measure("large shop");
  }
  for (const std::string& m : messages) std::printf("message: %s\n", m.c_str());
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
