// Time to load the whole table catalogue, beside a plain read of the same files, for the
// demo shop (when its tables are built) and a large generated shop, each with its drive
// root at folder depths 4 and 10. Prints milliseconds, the system calls a file and the
// ratio with its spread (goal: 1.5x). Usage: catalogue_bench [DATADIR]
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
#include "platform/system/Measuring.h"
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

void Measure(const char* label, int depth) {
  const std::vector<std::string> files = CatalogueFiles();
  uint64_t bytes = 0;
  for (const std::string& f : files) bytes += fs::file_size(f);

  CProc proc;
  // The system calls of one load and of one plain read, per file.
  double loadCalls = 0, plainCalls = 0;
  {
    proc.LoadAllTables();  // the images hold storage already, as on every reload
    SyscallCounter counter;
    proc.LoadAllTables();
    loadCalls = static_cast<double>(counter.Count()) / static_cast<double>(files.size());
    counter.Reset();
    PlainRead(files);
    plainCalls = static_cast<double>(counter.Count()) / static_cast<double>(files.size());
    if (!counter.Available()) loadCalls = plainCalls = -1;
  }

  const int runs = 21;
  std::vector<double> loadMs, plainMs;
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
  std::printf("%s, depth %d: %3zu files %8.2f MB | catalogue %8.2f ms | plain read %8.2f ms | system calls a file: "
              "catalogue %.1f, plain read %.1f\n",
              label, depth, files.size(), mb, load, plain, loadCalls, plainCalls);
  const std::string what = std::string(label) + ", depth " + std::to_string(depth) + ", catalogue / plain read";
  PrintRatio(what.c_str(), PairedRatios(loadMs, plainMs), 1.5);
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
  SteadyAllocator();
  const std::string base = UniqueBenchFolder("kuv-catalogue-bench");
  std::vector<std::string> messages;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { messages.push_back(GbkToUtf8(text)); });

  for (int depth : {4, 10}) {
#ifdef KUV_HAVE_DEMO
    const std::string demoRoot = RootAtDepth(base + "/demo" + std::to_string(depth), depth);
    std::string error;
    const std::string dataDir = argc > 1 ? argv[1] : KUV_DATA_DIR;
    if (demo::BuildDemoInstallation(dataDir, demoRoot, &error)) {
      StationConfig::LoadText(demo::StationConfText(demoRoot));
      work_path = "y:\\zovur\\work";
      CProc proc;
      if (CProc::LoadFileImage(&images.workshop, work_path + "\\workshop.KUV", 1) == 0) {
        proc.SetPaths();
        proc.LoadFeatureFlags();
        Measure("demo shop", depth);
      } else {
        std::printf("demo shop: no workshop.KUV\n");
      }
    } else {
      std::printf("demo shop: not built (%s)\n", error.c_str());
    }
#else
    (void)argc;
    (void)argv;
    std::printf("demo shop: the demo builder is not part of this build\n");
#endif
    const std::string root = RootAtDepth(base + "/large" + std::to_string(depth), depth);
    BuildLargeShop(root);
    PointAt(root);
    feature.oldsys = 0;
    Measure("large shop", depth);
  }
  for (const std::string& m : messages) std::printf("message: %s\n", m.c_str());
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
