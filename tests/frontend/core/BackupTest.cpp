// Backup copies of the catalogue's tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "tests/frontend/core/CoreFixture.h"

namespace fs = std::filesystem;

namespace {

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override { inst.WriteCatalogueTables(); }

  // Files in a folder's backup copy.
  int BackedUp(const SharedText& folder) const {
    const std::string local = inst.Local(folder + ".bak");
    if (!fs::is_directory(local)) return -1;
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(local)) ++n;
    return n;
  }

  CoreInstallation inst;
};

TEST_F(BackupTest, AnEmptyListCopiesAllFourAreas) {
  CProc proc;
  EXPECT_EQ(proc.BackupTables(""), 0);
  EXPECT_EQ(BackedUp(run_path), 5);
  EXPECT_EQ(BackedUp(work_path), 26);
  EXPECT_EQ(BackedUp(food_path), 15);  // foodname.KUV only with oldsys; foodagio.KUV included
  EXPECT_EQ(BackedUp(day_path), 11);
  EXPECT_EQ(inst.Read(food_path + ".bak\\foodagio.KUV"), CoreInstallation::TableBytes("foodagio.KUV"));
  EXPECT_FALSE(inst.Exists(food_path + ".bak\\foodname.KUV"));

  feature.oldsys = 1;
  EXPECT_EQ(proc.BackupTables(""), 0);
  EXPECT_EQ(BackedUp(food_path), 16);
}

TEST_F(BackupTest, KeywordsChooseTheAreas) {
  const struct {
    const char* keywords;
    int run, work, food, day;
  } cases[] = {
      {"runpath", 0, 0, 0, 0},  // a keyword at the very start does not count
      {" daypath", 0, 0, 0, 11},
      {" runpath foodpath", 5, 0, 15, 0},
      {"xworkpath", 0, 26, 0, 0},
      {"runpath runpath", 0, 0, 0, 0},  // the first place found is the one that counts
  };
  for (const auto& c : cases) {
    for (const SharedText* f : {&run_path, &work_path, &food_path, &day_path})
      fs::remove_all(inst.Local(*f + ".bak"));
    CProc proc;
    EXPECT_EQ(proc.BackupTables(c.keywords), 0) << c.keywords;
    // the four backup folders are made whatever the areas
    EXPECT_EQ(BackedUp(run_path), c.run) << c.keywords;
    EXPECT_EQ(BackedUp(work_path), c.work) << c.keywords;
    EXPECT_EQ(BackedUp(food_path), c.food) << c.keywords;
    EXPECT_EQ(BackedUp(day_path), c.day) << c.keywords;
  }
}

TEST_F(BackupTest, FailedCopiesAreCountedAndTheRunGoesOn) {
  inst.Remove(day_path + "\\bill_log.KUV");
  inst.Remove(day_path + "\\room_tmp.KUV");
  CProc proc;
  LastErrorCode() = 0;
  EXPECT_EQ(proc.BackupTables(" daypath"), 2);
  EXPECT_EQ(BackedUp(day_path), 9);
  EXPECT_EQ(LastErrorCode(), 0);  // the count is the only report
}

TEST_F(BackupTest, AnExistingBackupIsOverwrittenFileByFile) {
  inst.WriteFile(run_path + ".bak\\readroom.KUV", "stale");
  inst.WriteFile(run_path + ".bak\\other.txt", "kept");
  CProc proc;
  EXPECT_EQ(proc.BackupTables(" runpath"), 0);
  EXPECT_EQ(inst.Read(run_path + ".bak\\readroom.KUV"), CoreInstallation::TableBytes("readroom.KUV"));
  EXPECT_EQ(inst.Read(run_path + ".bak\\other.txt"), "kept");
}

// A copy that already holds its table's bytes is left as it is (a second name linked to
// it still names the backup), any other is replaced or made; each then holds the table.
TEST_F(BackupTest, ACopyHoldingTheTableAlreadyIsLeftAsItIs) {
  const struct {
    const char* file;
    const char* copy;  // nullptr: none yet
    bool left;
  } cases[] = {
      {"readroom.KUV", nullptr, false},
      {"workroom.KUV", "stale", false},
      {"accounts.KUV", "same", true},
      {"renewal.KUV", "same but one byte", false},
  };
  for (const auto& c : cases) {
    const std::string copy = run_path + ".bak\\" + c.file;
    const std::string table = CoreInstallation::TableBytes(c.file);
    fs::create_directories(inst.Local(run_path + ".bak"));
    const std::string link = inst.Local(run_path + ".bak") + "/" + c.file + ".link";
    if (c.copy != nullptr) {
      std::string bytes = std::string(c.copy) == "stale" ? "stale" : table;
      if (std::string(c.copy) == "same but one byte") bytes.back() = static_cast<char>(bytes.back() ^ 1);
      inst.WriteFile(copy, bytes);
      fs::create_hard_link(inst.Local(copy), link);
    }
    CProc proc;
    EXPECT_EQ(proc.BackupTables(" runpath"), 0) << c.file;
    EXPECT_EQ(inst.Read(copy), table) << c.file;
    EXPECT_EQ(fs::hard_link_count(inst.Local(copy)), c.left ? 2u : 1u) << c.file;
  }
}

TEST_F(BackupTest, ACopyThatFailsHalfWayKeepsThePreviousBackup) {
  CProc proc;
  ASSERT_EQ(proc.BackupTables(" daypath"), 0);
  // a source that opens but whose reads fail, as a shared drive dropping out mid-copy
  inst.Remove(day_path + "\\bill_log.KUV");
  fs::create_symlink("/proc/self/mem", inst.Local(day_path + "\\bill_log.KUV"));
  EXPECT_EQ(proc.BackupTables(" daypath"), 1);
  EXPECT_EQ(inst.Read(day_path + ".bak\\bill_log.KUV"), CoreInstallation::TableBytes("bill_log.KUV"));
  EXPECT_EQ(BackedUp(day_path), 11);  // no temporary file left behind
}

TEST_F(BackupTest, AnUnsetFolderMakesNoBackupFolderHere) {
  const fs::path previous = fs::current_path();
  fs::current_path(inst.root());
  run_path = "";
  CProc proc;
  EXPECT_EQ(proc.BackupTables(" runpath daypath"), 5);  // the run area's files count as failed
  EXPECT_EQ(BackedUp(day_path), 11);
  EXPECT_FALSE(fs::exists(fs::path(inst.root()) / ".bak"));
  fs::current_path(previous);
}

TEST_F(BackupTest, ABackupRescuesEveryCatalogueTable) {
  CProc proc;
  feature.oldsys = 1;
  ASSERT_EQ(proc.BackupTables(""), 0);
  for (const SharedText* f : {&run_path, &work_path, &food_path, &day_path})
    fs::remove_all(inst.Local(f->Get()));
  std::vector<std::string> messages;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { messages.push_back(text); });
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_TRUE(messages.empty());
  for (const CatalogueEntry& e : TableCatalogue())
    EXPECT_EQ((images.*e.image).Bytes(), CoreInstallation::TableBytes(e.file)) << e.file;
}

}  // namespace
