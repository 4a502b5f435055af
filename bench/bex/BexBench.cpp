// Time of the back office's start-up sequence (the settings tables, the station lookup,
// the workshop table and the 64 catalogue entries) beside plain reads of the same 70
// files by their real names, on the demo shop and on the large shop, each with its drive
// root at folder depths 4 and 10. Prints the system calls a file and the ratio with its
// spread; the goal is at most 1.5. Usage: bex_bench [DATADIR]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "backoffice/app/App.h"
#include "backoffice/shell/State.h"
#include "bench/catalogue/LargeShop.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "platform/system/Measuring.h"
#include "platform/system/StationConfig.h"
#include "tools/demo/DemoInstallation.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The local file of a Windows path, by its name as it stands in its folder.
std::string RealFile(const std::string& windowsPath) {
  const fs::path local(MapPath(windowsPath));
  for (const auto& e : fs::directory_iterator(local.parent_path()))
    if (Lower(e.path().filename().string()) == Lower(local.filename().string())) return e.path().string();
  return local.string();
}

// The 70 files the start-up reads, in its order (twins twice).
std::vector<std::string> StartupFiles() {
  const bex::State& s = bex::state();
  std::vector<std::string> files;
  for (const char* name : {"station.kuv", "param.kuv", "shop.kuv", "source.kuv", "system.kuv"})
    files.push_back(RealFile(s.folders.system_dir + "\\" + name));
  files.push_back(RealFile(s.folders.work + "\\workshop.kuv"));
  for (const bex::CatalogueEntry& e : bex::TableCatalogue())
    files.push_back(RealFile(s.folders.*e.folder + "\\" + e.file));
  return files;
}

void Measure(const char* label, const std::string& root, int depth) {
  StationConfig::LoadText(demo::StationConfText(root));
  const int runs = 21;
  std::vector<double> startMs, plainMs;
  std::vector<std::string> files;
  uint64_t bytes = 0;
  double startCalls = -1, plainCalls = -1;
  for (int i = 0; i <= runs; ++i) {
    bex::ResetState();
    LastErrorCode() = 0;
    bex::CBexApp app;
    app.program_folder = root + "/program/";
    // Only the first round counts the calls (and warms the caches): a live counter
    // traces every call, which the timed rounds must not pay.
    std::optional<SyscallCounter> counter;
    if (i == 0) counter.emplace();
    double t0 = NowMs();
    app.LoadStartupTables();
    double t1 = NowMs();
    const uint64_t calls = counter ? counter->Count() : 0;
    if (LastErrorCode() != 0) {
      std::printf("%s: the start-up failed (%d)\n", label, LastErrorCode());
      return;
    }
    if (files.empty()) {
      files = StartupFiles();
      for (const std::string& f : files) bytes += fs::file_size(f);
    }
    if (counter) counter->Reset();
    const double p0 = NowMs();
    const uint64_t sum = PlainRead(files);
    const double p1 = NowMs();
    if (sum != bytes) std::printf("short read\n");
    if (i == 0) {
      if (counter->Available()) {
        startCalls = static_cast<double>(calls) / static_cast<double>(files.size());
        plainCalls = static_cast<double>(counter->Count()) / static_cast<double>(files.size());
      }
      continue;
    }
    startMs.push_back(t1 - t0);
    plainMs.push_back(p1 - p0);
  }
  const double start = Median(startMs), plain = Median(plainMs);
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  std::printf("%s, depth %d: %2zu files %7.2f MB | bex start-up %8.2f ms | plain read %8.2f ms | system calls a "
              "file: start-up %.1f, plain read %.1f\n",
              label, depth, files.size(), mb, start, plain, startCalls, plainCalls);
  const std::string what = std::string(label) + ", depth " + std::to_string(depth) + ", bex start-up / plain read";
  PrintRatio(what.c_str(), PairedRatios(startMs, plainMs), 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  SteadyAllocator();
  const std::string base = UniqueBenchFolder("kuv-bex-bench");
  std::vector<std::string> messages;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { messages.push_back(GbkToUtf8(text)); });
  const std::string dataDir = argc > 1 ? argv[1] : KUV_DATA_DIR;
  for (int depth : {4, 10}) {
    const std::string demoRoot = RootAtDepth(base + "/demo" + std::to_string(depth), depth);
    const std::string largeRoot = RootAtDepth(base + "/large" + std::to_string(depth), depth);
    std::string error;
    if (!demo::BuildDemoInstallation(dataDir, demoRoot, &error) ||
        !demo::BuildDemoInstallation(dataDir, largeRoot, &error)) {
      std::printf("demo shop: not built (%s)\n", error.c_str());
      return 1;
    }
    Measure("demo shop", demoRoot, depth);
    // The large shop: the demo's settings, its catalogue tables at a big restaurant's size.
    BuildLargeShop(largeRoot);
    Measure("large shop", largeRoot, depth);
  }
  for (const std::string& m : messages) std::printf("message: %s\n", m.c_str());
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
