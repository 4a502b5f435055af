// The demo builder: the installation tree, the station configuration, and failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tools/demo/DemoInstallation.h"
#include "tools/kuvtab/KuvTable.h"

namespace fs = std::filesystem;

namespace {

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// A small data folder of the same shape as data/.
void WriteMiniData(const TempDir& d) {
  WriteTextFile(d / "data/shop/param.csv", "work_no:C:3,lang_no:N:1\n001,1\n");
  WriteTextFile(d / "data/food/food.csv", U8(u8"food_no:C:4,food_namc:C:20,print_no:C:2\n0101,鱼,01\n0102,汤,03\n0103,饭,01\n"));
  WriteTextFile(d / "data/day/bill_tmp.csv", "bill_no:C:5\n");
  WriteTextFile(d / "data/flags/flags.txt", "# flags of the demo\nfaster.bat   # keys act on press\n\ncheck.bat\n");
}

TEST(DemoInstallation, BuildsTheTree) {
  TempDir d;
  WriteMiniData(d);
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  for (const char* file : {"zovur/shop/param.KUV", "zovur/food/food.KUV", "zovur/day/bill_tmp.KUV",
                           "zovur/flags/faster.bat", "zovur/flags/check.bat", "program/exit.bat", "station.conf"})
    EXPECT_TRUE(fs::is_regular_file(d / "inst/" + file)) << file;
  for (const std::string& folder : demo::EmptyFolders()) EXPECT_TRUE(fs::is_directory(d / "inst/" + folder)) << folder;
  for (const auto& m : demo::DataFolders()) EXPECT_TRUE(fs::is_directory(d / "inst/" + m.installFolder));
  // Print-job folders for the printer numbers the menu uses.
  EXPECT_TRUE(fs::is_directory(d / "inst/zovur/print/01"));
  EXPECT_TRUE(fs::is_directory(d / "inst/zovur/print/03"));
  EXPECT_FALSE(fs::exists(d / "inst/zovur/print/02"));
  EXPECT_EQ(fs::file_size(d / "inst/zovur/flags/faster.bat"), 0u);
  EXPECT_FALSE(fs::exists(d / "inst/zovur/flags/flags.txt"));

  std::string csv;
  ASSERT_TRUE(kuvtab::DumpKuvFile(d / "inst/zovur/food/food.KUV", &csv, &error)) << error;
  EXPECT_EQ(csv, ReadTextFile(d / "data/food/food.csv"));
}

TEST(DemoInstallation, StationConfigurationMapsDriveY) {
  TempDir d;
  WriteMiniData(d);
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  const std::string conf = ReadTextFile(d / "inst/station.conf");
  const std::string root = fs::path(d / "inst").lexically_normal().string();
  EXPECT_NE(conf.find("drive.Y = " + root + "\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("station = 1\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("resources = " + root + "/res\n"), std::string::npos) << conf;
  EXPECT_NE(conf.find("port.LPT1 = " + root + "/lpt1.txt\n"), std::string::npos);
  EXPECT_NE(conf.find("cardreader = simulated\ncardreader.file = " + root + "/cardreader.txt\n"), std::string::npos)
      << conf;
}

// A room the demo leaves in use or settled has the working set its station would have
// left; a free or booked room has none.
TEST(DemoInstallation, OccupiedRoomsHaveTheirWorkingFiles) {
  TempDir d;
  WriteMiniData(d);
  WriteTextFile(d / "data/run/readroom.csv",
                "room_no:C:4,status:N:1\nA01,1\nA02,2\nA03,3\n204,5\n205,6\n*,301,5\n../x,5\n");
  for (const char* kind : {"room", "bill", "food", "feel", "pay", "work"})
    WriteTextFile(d / "data/day/" + kind + "_tmp.csv", std::string(kind) + "_no:C:5\n");
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  const struct {
    const char* room;
    bool files;
  } cases[] = {{"A01", false}, {"A02", false}, {"A03", true}, {"204", true}, {"205", true}, {"301", false}};
  for (const auto& c : cases) {
    for (const std::string kind : {"room", "bill", "food", "feel", "pay", "work"}) {
      const std::string file = d / "inst/zovur/tmp/" + kind + "/" + kind + c.room + ".KUV";
      EXPECT_EQ(fs::is_regular_file(file), c.files) << file;
      if (c.files) {
        EXPECT_EQ(ReadTextFile(file), ReadTextFile(d / "inst/zovur/day/" + kind + "_tmp.KUV")) << file;
      }
    }
  }
  EXPECT_FALSE(fs::exists(d / "inst/zovur/tmp/x.KUV"));
  EXPECT_FALSE(fs::exists(d / "inst/zovur/tmp/room/room../x.KUV"));
}

TEST(DemoInstallation, RebuildReplacesTables) {
  TempDir d;
  WriteMiniData(d);
  std::string error, csv;
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  WriteTextFile(d / "data/shop/param.csv", "work_no:C:3,lang_no:N:1\n002,2\n");
  ASSERT_TRUE(demo::BuildDemoInstallation(d / "data", d / "inst", &error)) << error;
  ASSERT_TRUE(kuvtab::DumpKuvFile(d / "inst/zovur/shop/param.KUV", &csv, &error)) << error;
  EXPECT_EQ(csv, "work_no:C:3,lang_no:N:1\n002,2\n");
}

TEST(DemoInstallation, FailuresAreReported) {
  TempDir d;
  std::string error;
  EXPECT_FALSE(demo::BuildDemoInstallation(d / "nothing", d / "inst", &error));
  EXPECT_NE(error.find("nothing"), std::string::npos) << error;

  WriteMiniData(d);
  WriteTextFile(d / "data/work/floor.csv", U8(u8"floor_namc:C:2\n一楼\n"));
  EXPECT_FALSE(demo::BuildDemoInstallation(d / "data", d / "inst2", &error));
  EXPECT_NE(error.find("floor.csv"), std::string::npos) << error;
  EXPECT_NE(error.find("FLOOR_NAMC"), std::string::npos) << error;

  fs::remove(d / "data/work/floor.csv");
  WriteTextFile(d / "data/flags/flags.txt", "../escape.bat\n");
  EXPECT_FALSE(demo::BuildDemoInstallation(d / "data", d / "inst3", &error));
  EXPECT_FALSE(fs::exists(d / "inst3/zovur/escape.bat"));
}

TEST(DemoProgram, MakesTheInstallation) {
  TempDir d;
  WriteMiniData(d);
  const std::string tool = BinaryDir() + "/tools/demo/kuvdemo";
  ASSERT_EQ(std::system((tool + " " + d / "inst" + " " + d / "data").c_str()), 0);
  EXPECT_TRUE(fs::is_regular_file(d / "inst/zovur/food/food.KUV"));
  EXPECT_NE(std::system((tool + " 2>/dev/null").c_str()), 0);
}

}  // namespace
