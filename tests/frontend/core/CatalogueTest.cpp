// The table catalogue: complete loads, the backup fallback and the failure message.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "frontend/core/FeatureFlags.h"
#include "common/core/Globals.h"
#include "frontend/core/Images.h"
#include "common/core/MessageHook.h"
#include "common/core/Proc.h"
#include "platform/file/File.h"
#include "platform/system/StationConfig.h"
#include "storage/FieldText.h"
#include "tests/frontend/core/CoreFixture.h"
#ifdef KUV_HAVE_DEMO
#include "platform/file/FileSystem.h"
#include "tools/demo/DemoInstallation.h"
#endif

namespace {

// Splits at each '\n' and keeps empty pieces, so "a\n\nb" gives {"a", "", "b"}, a trailing newline
// gives a last empty line and an empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    // When no newline is left, npos as the length takes the rest of the text.
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return lines;
    start = nl + 1;
  }
}

// Each test starts with every catalogue table written and with every message box recorded instead
// of shown.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.WriteCatalogueTables();
    // Texts and captions go into parallel vectors, so messages[i] and captions[i] come from the
    // same box.
    SetMessageBoxHook([this](const std::string& text, const std::string& caption) {
      messages.push_back(text);
      captions.push_back(caption);
    });
  }
  // The position of a file's first entry in the catalogue.
  static int EntryOf(const std::string& file) {
    // Scans in catalogue order and returns the first match, or -1 when the file is not listed; a
    // file listed in several entries gives only its first position.
    for (int i = 0; i < kCatalogueSize; ++i)
      if (file == TableCatalogue()[i].file) return i;
    return -1;
  }

  // Built before SetUp runs, so the drive mapping and folder values are already set when SetUp
  // writes the tables.
  CoreInstallation inst;
  std::vector<std::string> messages, captions;
};

// Sixty-five entries name only fifty-eight distinct files, so some files are loaded by more than
// one entry; the backup areas must name exactly the catalogue's files, no fewer and no more.
TEST(Catalogue, HasTheSixtyFiveLoadsAndSeventyThreeImages) {
  EXPECT_EQ(TableCatalogue().size(), 65u);
  std::set<TableImage*> distinct;
  // The set removes duplicate pointers, so an image listed twice counts once.
  for (TableImage* image : AllTableImages()) distinct.insert(image);
  EXPECT_EQ(distinct.size(), 73u);
  std::set<std::string> files;
  for (const CatalogueEntry& e : TableCatalogue()) files.insert(e.file);
  EXPECT_EQ(files.size(), 58u);
  // every catalogue file is backed up
  std::set<std::string> backedUp;
  for (const BackupArea& area : BackupAreas())
    for (const char* f : area.files) backedUp.insert(f);
  EXPECT_EQ(backedUp, files);
}

TEST_F(CatalogueTest, LoadsEveryTableWhole) {
  CProc proc;
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_TRUE(messages.empty());
  for (const CatalogueEntry& e : TableCatalogue()) {
    const TableImage& image = images.*e.image;
    // The fixture leaves feature.oldsys at 0, so entries marked oldsysOnly must stay empty.
    if (e.oldsysOnly)
      EXPECT_TRUE(image.Bytes().empty()) << e.file;
    else
      EXPECT_EQ(image.Bytes(), CoreInstallation::TableBytes(e.file)) << e.file;
  }
}

TEST_F(CatalogueTest, FoodnameCountsOnlyWithOldsys) {
  inst.Remove(food_path + "\\foodname.KUV");
  CProc proc;
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);  // a missing foodname.KUV does not matter
  EXPECT_TRUE(images.foodname.Bytes().empty());

  // The same CProc loads again once the file is back and the flag is on, and foodname.KUV must
  // then be filled.
  inst.WriteFile(food_path + "\\foodname.KUV", CoreInstallation::TableBytes("foodname.KUV"));
  feature.oldsys = 1;
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(images.foodname.Bytes(), CoreInstallation::TableBytes("foodname.KUV"));
}

// Only the main copy of readroom.KUV is gone; the load must read the copy under run_path + ".bak"
// and go on with the rest of the catalogue.
TEST_F(CatalogueTest, MissingMainCopyFallsBackToTheBackupWithoutAMessage) {
  inst.Remove(run_path + "\\readroom.KUV");
  inst.WriteFile(run_path + ".bak\\readroom.KUV", "backup bytes");
  CProc proc;
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(images.readroom.Bytes(), "backup bytes");
  // the loads after it went on: the last entry is loaded too
  EXPECT_EQ(images.room_tmp.Bytes(), CoreInstallation::TableBytes("room_tmp.KUV"));
  // nothing copies the backup back
  EXPECT_FALSE(inst.Exists(run_path + "\\readroom.KUV"));
}

TEST_F(CatalogueTest, BothCopiesMissingShowOneMessageAndStopTheCatalogue) {
  for (bool debug : {false, true}) {
    messages.clear();
    // Each pass starts from cleared state: the last pass left the catalogue failed, and a failed
    // catalogue blocks later loads, as checked further down; clearing also drops the hook, so it
    // is set again.
    ResetCoreState();
    SetMessageBoxHook([this](const std::string& text, const std::string& caption) {
      messages.push_back(text);
      captions.push_back(caption);
    });
    run_path = "Y:\\zovur\\run";
    food_path = "Y:\\zovur\\food";
    day_path = "Y:\\zovur\\day";
    work_path = "Y:\\zovur\\work";
    feature.debug = debug ? 1 : 0;
    storage::DebugSwitch() = debug;
    inst.Remove(run_path + "\\readroom.KUV");
    // The backup folder exists, so only the missing file itself, not a missing folder, makes the
    // fallback fail.
    inst.WriteFile(run_path + ".bak\\keep", "");  // the backup folder exists, the copy not
    // Preset so the check below can show that entries after the failure are not loaded.
    images.workroom.Replace("previous");

    CProc proc;
    proc.LoadAllTables();
    EXPECT_EQ(LastErrorCode(), 1);
    ASSERT_EQ(messages.size(), 1u);
    std::vector<std::string> expected = {"实时房台状态"};
    // The full Windows path appears as a line of its own only with the debug flags on.
    if (debug) expected.push_back("Y:\\zovur\\run\\readroom.KUV");
    expected.push_back("文件没有找到!");
    expected.push_back("文件没有找到!");
    EXPECT_EQ(SplitLines(messages[0]), expected);
    EXPECT_EQ(captions.back(), kProgramTitle);
    // entries 1-2 loaded, entry 3 failed, entries 4-65 untouched
    EXPECT_EQ(images.renewal.Bytes(), CoreInstallation::TableBytes("renewal.KUV"));
    // renewal and renewal_seen are two entries reading the same file, so both hold renewal.KUV's
    // bytes.
    EXPECT_EQ(images.renewal_seen.Bytes(), CoreInstallation::TableBytes("renewal.KUV"));
    EXPECT_EQ(images.workroom.Bytes(), "previous");
    EXPECT_TRUE(images.room_tmp.Bytes().empty());

    // with the catalogue failed, a later single load opens nothing
    EXPECT_EQ(proc.LoadTableImage(&images.room_tmp, day_path.Get(), "room_tmp.KUV", "锁台文件", 1), 0);
    EXPECT_TRUE(images.room_tmp.Bytes().empty());
    EXPECT_EQ(messages.size(), 1u);
    inst.WriteFile(run_path + "\\readroom.KUV", CoreInstallation::TableBytes("readroom.KUV"));
  }
}

// A failure recorded on another thread must not stop this thread's catalogue.
TEST_F(CatalogueTest, AnotherThreadsFailureNeverBlocksTheCatalogue) {
  std::thread other([] {
    CFile f;
    EXPECT_FALSE(f.Open("Y:\\nothing\\here.KUV", CFile::modeRead));
    LastErrorCode() = sysLockViolation;
    CProc::CatalogueError() = 1;
  });
  other.join();
  // and this thread's own failed open before the catalogue neither
  CFile f;
  EXPECT_FALSE(f.Open("Y:\\nothing\\here.KUV", CFile::modeRead));
  // This thread's own code is nonzero before the catalogue starts, yet the run must end with 0.
  LastErrorCode() = sysFileNotFound;

  CProc proc;
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(images.room_tmp.Bytes(), CoreInstallation::TableBytes("room_tmp.KUV"));
}

TEST_F(CatalogueTest, SeveralFallbacksInARowKeepLoading) {
  // each failed main open sets the file layer's error; the catalogue must not stop on it
  for (const char* f : {"renewal.KUV", "accounts.KUV"}) {
    inst.Remove(run_path + "\\" + f);
    // Each backup copy's bytes are distinct, so the checks show that this copy, not another file,
    // was read.
    inst.WriteFile(run_path + ".bak\\" + f, std::string("bak:") + f);
  }
  inst.Remove(food_path + "\\foodagio.KUV");
  inst.WriteFile(food_path + ".bak\\foodagio.KUV", "bak:foodagio");
  CProc proc;
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  EXPECT_EQ(images.renewal.Bytes(), "bak:renewal.KUV");
  EXPECT_EQ(images.renewal_seen.Bytes(), "bak:renewal.KUV");
  EXPECT_EQ(images.accounts.Bytes(), "bak:accounts.KUV");
  EXPECT_EQ(images.foodagio.Bytes(), "bak:foodagio");
  EXPECT_TRUE(messages.empty());
}

// Replacing the first image of each pair must leave the second with its file's bytes, so the two
// images share no storage.
TEST_F(CatalogueTest, TwinImagesAreSeparateCopies) {
  CProc proc;
  proc.LoadAllTables();
  ASSERT_EQ(LastErrorCode(), 0);
  images.cur_food.Replace("a room's food lines");
  images.bill_buffer.Replace("a bill");
  EXPECT_EQ(images.food_tmp.Bytes(), CoreInstallation::TableBytes("food_tmp.KUV"));
  EXPECT_EQ(images.ticket_buffer.Bytes(), CoreInstallation::TableBytes("printinf.KUV"));
}

#ifdef KUV_HAVE_DEMO
// Skipped unless the demo tables are present; otherwise the demo shop is built in a temporary
// folder and loaded through the same calls in the same order.
TEST(DemoShop, TheCatalogueLoadsCompletely) {
  const std::string data = SourceDir() + "/data";
  if (!std::filesystem::is_directory(data + "/work")) GTEST_SKIP() << "the demo shop's tables are not in data/ yet";
  TempDir dir;
  std::string error;
  ASSERT_TRUE(demo::BuildDemoInstallation(data, dir.path(), &error)) << error;
  StationConfig::LoadText(demo::StationConfText(dir.path()));
  ResetCoreState();
  std::vector<std::string> messages;
  SetMessageBoxHook([&](const std::string& text, const std::string&) { messages.push_back(text); });

  work_path = "y:\\zovur\\work";
  program_dir = "";
  // The workshop image is loaded before SetPaths and LoadFeatureFlags are called.
  ASSERT_EQ(CProc::LoadFileImage(&images.workshop, work_path + "\\workshop.KUV", 1), 0);
  CProc proc;
  proc.SetPaths();
  proc.LoadFeatureFlags();
  proc.LoadAllTables();
  EXPECT_EQ(LastErrorCode(), 0);
  // Messages are held as GBK text and are converted only for the failure output.
  EXPECT_TRUE(messages.empty()) << GbkToUtf8(messages.empty() ? "" : messages[0]);
  for (const CatalogueEntry& e : TableCatalogue()) {
    // oldsysOnly entries are checked only when the loaded flags turn oldsys on.
    if (e.oldsysOnly && !feature.oldsys.load()) continue;
    EXPECT_GE((images.*e.image).GetLength(), 32u) << e.file;
  }
  // With no fixture in this test, it clears the shared state and the station config itself.
  ResetCoreState();
  StationConfig::Reset();
}
#endif

}  // namespace
