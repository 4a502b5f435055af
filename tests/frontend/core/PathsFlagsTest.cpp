// Folders from workshop.KUV, the archive rule and the feature flags.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/Proc.h"
#include "storage/FieldText.h"
#include "tests/frontend/core/CoreFixture.h"
#include "tests/support/DbfImage.h"
#include "tests/support/UnknownFields.h"

namespace fs = std::filesystem;

namespace {

// inst maps drive-letter paths such as Y:\f\plain.bat to local files, through WriteFile and Local.
class PathsTest : public ::testing::Test {
 protected:
  CoreInstallation inst;
};

TEST_F(PathsTest, SetPathsTrimsEveryFolderButKeepsTheShopNumber) {
  // SHOP_NO is 8 wide but holds "00001", so the expected "00001   " shows that the shop number
  // keeps its field padding. The nine path fields are trimmed at both ends.
  std::vector<DbfField> fields = {{"SHOP_NO", 'C', 8}};
  for (const char* name : {"FOOD_PATH", "RUN_PATH", "DAY_PATH", "PRN_PATH", "TMP_PATH",
                           "HIS_PATH", "HZK_PATH", "HELP_PATH", "BAT_PATH"})
    fields.push_back({name, 'C', 40});
  DbfImage workshop(fields);
  workshop.Add({"00001", "  y:\\zovur\\food  ", "y:\\zovur\\run", "y:\\zovur\\day", "y:\\zovur\\prn",
                "y:\\zovur\\tmp", "y:\\zovur\\his", "y:\\zovur\\hzk", "y:\\zovur\\help", " y:\\zovur\\bat"});
  // A second record with other values must not change the result, because only the first record is
  // read.
  workshop.Add({"00002", "other"});
  // SetPaths takes its values from images.workshop, so the built table goes straight into that
  // image.
  images.workshop.Replace(workshop.Bytes());

  CProc proc;
  proc.SetPaths();
  EXPECT_EQ(shop_no.Get(), "00001   ");
  EXPECT_EQ(food_path.Get(), "y:\\zovur\\food");
  EXPECT_EQ(run_path.Get(), "y:\\zovur\\run");
  EXPECT_EQ(day_path.Get(), "y:\\zovur\\day");
  EXPECT_EQ(prn_path.Get(), "y:\\zovur\\prn");
  EXPECT_EQ(tmp_path.Get(), "y:\\zovur\\tmp");
  EXPECT_EQ(his_path.Get(), "y:\\zovur\\his");
  EXPECT_EQ(hzk_path.Get(), "y:\\zovur\\hzk");
  EXPECT_EQ(help_path.Get(), "y:\\zovur\\help");
  EXPECT_EQ(bat_path.Get(), "y:\\zovur\\bat");
}

TEST_F(PathsTest, SetPathsOnATableWithoutRecordsEmptiesTheFolders) {
  std::vector<DbfField> fields = {{"SHOP_NO", 'C', 5}};
  for (const char* path : {"FOOD_PATH", "RUN_PATH", "DAY_PATH", "PRN_PATH", "TMP_PATH", "HIS_PATH", "HZK_PATH",
                           "HELP_PATH", "BAT_PATH"})
    fields.push_back({path, 'C', 100});
  // There are two passes, one over a table that has fields but no records and one over an image of
  // zero bytes, and both must clear the values set just before.
  for (const std::string& bytes : {DbfImage(fields).Bytes(), std::string()}) {
    // An image of no bytes has no fields at all.
    const ExpectUnknownField anyName("", bytes.empty());
    images.workshop.Replace(bytes);
    // Stale values set before the call prove that SetPaths empties the globals, rather than
    // leaving them as they were, when there is no record.
    shop_no = "00001";
    run_path = "y:\\old\\run";
    CProc proc;
    proc.SetPaths();
    EXPECT_EQ(shop_no.Get(), "");
    EXPECT_EQ(run_path.Get(), "");
    EXPECT_EQ(food_path.Get(), "");
  }
}

// FileExists gives 1 only for a regular, writable file whose name does not start with a dot,
// matching names without regard to case. A read-only file, a folder, a missing name or the Q:
// drive, where nothing was written, each give 0.
TEST_F(PathsTest, FileExistsOnlyForAPlainWritableFile) {
  inst.WriteFile("Y:\\f\\plain.bat", "");
  inst.WriteFile("Y:\\f\\ro.bat", "");
  // Removing write permission is the only thing that makes ro.bat fail the check.
  fs::permissions(inst.Local("Y:\\f\\ro.bat"), fs::perms::owner_read);
  inst.WriteFile("Y:\\f\\.hidden.bat", "");
  fs::create_directories(inst.Local("Y:\\f\\dir.bat"));
  const struct {
    const char* path;
    int expected;
  } cases[] = {
      {"Y:\\f\\plain.bat", 1}, {"Y:\\f\\PLAIN.BAT", 1}, {"Y:\\f\\ro.bat", 0},
      {"Y:\\f\\.hidden.bat", 0}, {"Y:\\f\\dir.bat", 0}, {"Y:\\f\\missing.bat", 0},
      {"Q:\\f\\plain.bat", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CProc::FileExists(c.path), c.expected) << c.path;
}

// Flags are .bat files in the folder that bat_path holds when the helper is called. Flag creates
// the file and Unflag removes it.
class FlagsTest : public PathsTest {
 protected:
  void Flag(const std::string& name) const { inst.WriteFile(bat_path.Get() + "\\" + name + ".bat", ""); }
  void Unflag(const std::string& name) const { inst.Remove(bat_path.Get() + "\\" + name + ".bat"); }
};

// With no flag files, printone and printsum start at 1, mode_no at 5, copy_count at 2, and oldsys,
// debug and faster at 0.
TEST_F(FlagsTest, NoFilesGiveTheInitialValues) {
  CProc proc;
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.oldsys.load(), 0);
  EXPECT_EQ(feature.debug.load(), 0);
  EXPECT_EQ(feature.printone.load(), 1);
  EXPECT_EQ(feature.printsum.load(), 1);
  EXPECT_EQ(feature.faster.load(), 0);
  EXPECT_EQ(feature.mode_no.load(), 5);
  EXPECT_EQ(feature.copy_count.load(), 2);
}

// Member pointers let one table cover all the flags. present and absent are the values with and
// without the file, so printone and printsum drop to 0 when their file exists.
TEST_F(FlagsTest, EachSingleFlagFollowsItsFile) {
  const struct {
    const char* file;
    std::atomic<int> FeatureFlags::*flag;
    int present, absent;
  } cases[] = {
      {"oldsys", &FeatureFlags::oldsys, 1, 0},     {"printone", &FeatureFlags::printone, 0, 1},
      {"printsum", &FeatureFlags::printsum, 0, 1}, {"prindept", &FeatureFlags::prindept, 1, 0},
      {"loginone", &FeatureFlags::loginone, 1, 0}, {"kindfood", &FeatureFlags::kindfood, 1, 0},
      {"demo", &FeatureFlags::demo, 1, 0},         {"faster", &FeatureFlags::faster, 1, 0},
      {"invoice", &FeatureFlags::invoice, 1, 0},   {"print", &FeatureFlags::print, 1, 0},
      {"single", &FeatureFlags::single, 1, 0},     {"quick", &FeatureFlags::quick, 1, 0},
      {"oldneed", &FeatureFlags::oldneed, 1, 0},   {"rf10", &FeatureFlags::rf10, 1, 0},
  };
  CProc proc;
  for (const auto& c : cases) {
    Flag(c.file);
    proc.LoadFeatureFlags();
    EXPECT_EQ((feature.*c.flag).load(), c.present) << c.file;
    Unflag(c.file);
    proc.LoadFeatureFlags();  // nothing is cached between calls
    EXPECT_EQ((feature.*c.flag).load(), c.absent) << c.file;
  }
}

// Each file breaks the rule in one way: faster.bat is read-only, demo.bat is a folder, and the
// printone file has a leading dot. None of them may switch its flag.
TEST_F(FlagsTest, AFlagFileCountsOnlyUnderTheArchiveRule) {
  CProc proc;
  Flag("faster");
  fs::permissions(inst.Local(bat_path.Get() + "\\faster.bat"), fs::perms::owner_read);
  fs::create_directories(inst.Local(bat_path.Get() + "\\demo.bat"));
  inst.WriteFile(bat_path.Get() + "\\.printone.bat", "");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.faster.load(), 0);    // read-only
  EXPECT_EQ(feature.demo.load(), 0);      // a folder
  EXPECT_EQ(feature.printone.load(), 1);  // no plain printone.bat
}

// When several modeN files exist, the smallest N is taken. Removing every file leaves mode_no at
// its last value, 3, instead of going back to 5.
TEST_F(FlagsTest, ModeNumberLowestWinsAndStaysWhenFilesGo) {
  CProc proc;
  Flag("mode4");
  Flag("mode6");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.mode_no.load(), 4);
  Flag("mode3");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.mode_no.load(), 3);
  for (const char* m : {"mode3", "mode4", "mode6"}) Unflag(m);
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.mode_no.load(), 3);
}

// Among locanumN files, the last one present wins, so locanum1 with locanum3 gives 3 and locanum3
// with locanum4 gives 4. With no file, the value stays at 2.
TEST_F(FlagsTest, CopyCountLastPresentWins) {
  const struct {
    std::vector<const char*> files;
    int expected;
  } cases[] = {
      {{}, 2}, {{"locanum1"}, 1}, {{"locanum3", "locanum4"}, 4}, {{"locanum1", "locanum3"}, 3},
  };
  CProc proc;
  for (const auto& c : cases) {
    feature.copy_count = 2;  // as start-up sets it
    for (const char* f : c.files) Flag(f);
    proc.LoadFeatureFlags();
    EXPECT_EQ(feature.copy_count.load(), c.expected) << c.files.size();
    for (const char* f : c.files) Unflag(f);
  }
}

// debug.bat is tried here in C:\KUV and in Y:\zovur\prog. When found, it also sets
// storage::DebugSwitch, and both clear once no file is left.
TEST_F(FlagsTest, DebugIsLookedForInThreePlaces) {
  CProc proc;
  inst.WriteFile("C:\\KUV\\debug.bat", "");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.debug.load(), 1);
  EXPECT_TRUE(storage::DebugSwitch().load());
  inst.Remove("C:\\KUV\\debug.bat");

  inst.WriteFile("Y:\\zovur\\prog\\debug.bat", "");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.debug.load(), 1);
  inst.Remove("Y:\\zovur\\prog\\debug.bat");

  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.debug.load(), 0);
  EXPECT_FALSE(storage::DebugSwitch().load());
}

// vuzariv is read only from the program folder, so a file in bat_path alone leaves it at 0.
TEST_F(FlagsTest, VuzarivCountsOnlyInTheProgramFolder) {
  CProc proc;
  Flag("vuzariv");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.vuzariv.load(), 0);
  inst.WriteFile("Y:\\zovur\\prog\\vuzariv.bat", "");
  proc.LoadFeatureFlags();
  EXPECT_EQ(feature.vuzariv.load(), 1);
}

// ReadFeatureFlags(true) rereads only some flags. printone and mode_no follow their new files,
// while oldsys keeps the 0 that the full load gave.
TEST_F(FlagsTest, TheWatchersRereadTouchesOnlyItsSubset) {
  CProc proc;
  proc.LoadFeatureFlags();
  Flag("oldsys");   // not re-read
  Flag("printone"); // re-read
  Flag("mode4");
  ReadFeatureFlags(true);
  EXPECT_EQ(feature.oldsys.load(), 0);
  EXPECT_EQ(feature.printone.load(), 0);
  EXPECT_EQ(feature.mode_no.load(), 4);
}

}  // namespace
