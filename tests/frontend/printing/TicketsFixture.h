#pragma once
// Tickets of the demo shop's room A01: the printer and category tables loaded, a fixed
// clock, and the jobs under the print folders compared with golden dumps
// (golden/<case>.txt; KUV_UPDATE_GOLDEN=1 rewrites them).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/core/Clock.h"
#include "frontend/core/FeatureFlags.h"
#include "frontend/core/Session.h"
#include "common/printing/PrintLine.h"
#include "platform/file/File.h"
#include "platform/file/FileSystem.h"
#include "frontend/shell/Ports.h"
#include "platform/system/StationConfig.h"
#include "tests/frontend/printing/RoomFixture.h"
#include "tests/support/Pty.h"
#include "tests/support/KuvTables.h"
#include "tests/support/TempDir.h"
#include "tools/glyphs/Glyphs.h"

namespace fs = std::filesystem;

inline std::time_t FixedNow() { return 1709546400 + 3600 * 2 + 61; }  // a morning, 2024-03-04

// Every job under the print folders: "== <number>/<name>" and its records, each its
// prefix and text without trailing blanks.
inline std::string DumpJobs(const ShopInstallation& shop) {
  std::vector<fs::path> jobs;
  const fs::path root = shop.Local("Y:\\zovur\\print");
  if (!fs::exists(root)) return "";
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".KUV") jobs.push_back(e.path());
  std::sort(jobs.begin(), jobs.end());
  std::string out;
  for (const fs::path& job : jobs) {
    std::string bytes = ReadTextFile(job.string());
    CMemFile file(bytes);
    CMemDbf c;
    c.Attach(&file);
    const std::string folder = job.parent_path().filename().string();
    std::string name = job.filename().string();
    if (name.size() == 12 && name.substr(5) != "000.KUV") name = "<random>";  // not a counter name
    out += "== " + folder + "/" + name + "\n";
    for (int r = 1; r <= c.Refresh(); ++r) {
      c.Go(r);
      std::string rec = c.ReadRecords(1);
      while (!rec.empty() && rec.back() == ' ') rec.pop_back();
      out += GbkToUtf8(rec) + "\n";
    }
  }
  return out;
}

class TicketsTest : public RoomTest {
 public:
  void SetUp() override {
    RoomTest::SetUp();
    SetClockSource(FixedNow);
    poll_text = "4人";
    for (auto [image, file] : {std::pair{&images.printgrp, "work\\printgrp.KUV"}, std::pair{&images.foodkind, "food\\foodkind.KUV"},
                               std::pair{&images.units, "food\\units.KUV"}})
      ASSERT_EQ(CProc::LoadFileImage(image, std::string("Y:\\zovur\\") + file, 1), 0) << file;
  }
  void TearDown() override {
    SetClockSource(nullptr);
    for (auto* f : {&feature.prindept, &feature.fourname, &feature.jcy, &feature.loteat}) *f = 0;
    feature.printone = 1;
    feature.printsum = 1;
    RoomTest::TearDown();
  }
  // This station's bill printer on the pseudo-terminal (through a link in dir).
  void BillPortOn(const Pty& pty, const TempDir& dir) {
    ASSERT_FALSE(pty.slave().empty());
    const std::string link = dir / "COM1";
    ASSERT_EQ(::symlink(pty.slave().c_str(), link.c_str()), 0);
    StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM1 = " + link + "\n");
    billport = "COM1";
    port_handles[kBillPortSlot].Close();
  }
  // What a spooler prints with: the glyph tables, the printer tables and port COM2 at
  // device (where a stand-in then listens).
  void KitchenPortAt(const std::string& device) {
    std::string error;
    ASSERT_TRUE(glyphs::GenerateGlyphTables(shop.Local("Y:\\zovur\\hzk"), &error)) << error;
    hzk_path = "Y:\\zovur\\hzk";
    ASSERT_EQ(CProc::LoadFileImage(&images.printsvr, "Y:\\zovur\\work\\printsvr.KUV", 1), 0);
    ASSERT_EQ(CProc::LoadFileImage(&images.printer, "Y:\\zovur\\work\\printer.KUV", 1), 0);
    StationConfig::LoadText("drive.Y = " + shop.root() + "\nport.COM2 = " + device + "\n");
  }
  void Kinds(const std::string& rows) {
    images.foodkind.Replace(TableBytes(GbkToUtf8("kind_no:C:2,prt_sum:C:4,kind_level:N:1,kind_namc:C:8,kind_name:C:8\n" + rows)));
  }
  void CheckGolden(const std::string& name) {
    const std::string got = DumpJobs(shop);
    const std::string path = SourceDir() + "/tests/frontend/printing/golden/" + name + ".txt";
    if (std::getenv("KUV_UPDATE_GOLDEN") != nullptr) WriteTextFile(path, got);
    EXPECT_EQ(got, ReadTextFile(path)) << name;
  }
};

